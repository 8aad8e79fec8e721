#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <memory>

class AuthSessionController;
class LegalDocumentState;
class MarkdownView;
class PageScaffold;
class QProgressBar;
class QPushButton;
class QStackedLayout;

// The terms of service or the privacy policy in the user's language, as the account settings
// open it. A view over its LegalDocumentState, which loads the documents with a client of its
// own (its transport is closed with the page) and does not follow session changes.
class LegalDocumentPage : public QWidget
{
    Q_OBJECT

public:
    // documentKey: "terms" or "privacy". The session outlives the page.
    LegalDocumentPage(AuthSessionController &session,
                      const QString &documentKey,
                      QWidget *parent = nullptr);
    ~LegalDocumentPage() override;

    QString documentKey() const;

protected:
private:
    void load();
    void refresh();

    // Goes with the page, not after it: closing the page closes the transport.
    std::unique_ptr<LegalDocumentState> m_state;
    PageScaffold *m_scaffold = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progressPane = nullptr;
    QProgressBar *m_progress = nullptr;
    MarkdownView *m_document = nullptr;
    QWidget *m_failedPane = nullptr;
    QPushButton *m_retry = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
