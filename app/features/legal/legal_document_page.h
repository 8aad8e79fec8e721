#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class ApiClient;
class AuthSessionController;
class HttpClient;
class LegalMarkdownView;
class PageScaffold;
class QProgressBar;
class QPushButton;
class QStackedLayout;

// The terms of service or the privacy policy in the user's language, as the account settings
// open it. It loads the documents with a client of its own (no AI-sharing hook; its
// transport is closed with the page) and does not follow session changes.
class LegalDocumentPage : public QWidget
{
    Q_OBJECT

public:
    // documentKey: "terms" or "privacy". The session outlives the page.
    LegalDocumentPage(AuthSessionController &session,
                      const QString &documentKey,
                      QWidget *parent = nullptr);
    ~LegalDocumentPage() override;

    QString documentKey() const { return m_documentKey; }

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<> load();
    void refresh();

    QString m_documentKey;
    std::unique_ptr<HttpClient> m_transport;
    std::unique_ptr<ApiClient> m_api;
    // The documents reply; none while loading or after a failure.
    std::optional<Json> m_documents;
    bool m_loading = false;
    int m_generation = 0;
    bool m_connected = false;
    PageScaffold *m_scaffold = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progressPane = nullptr;
    QProgressBar *m_progress = nullptr;
    LegalMarkdownView *m_document = nullptr;
    QWidget *m_failedPane = nullptr;
    QPushButton *m_retry = nullptr;
};
