#pragma once

#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QString>

class AccountDeletionBusinessSection;
class AccountDeletionForm;
class AccountDeletionPageState;
class AccountDeletionService;
class AppClock;
class AuthSessionController;
class PullToRefresh;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Where a signed-in user reviews what deleting the account means, settles each business
// organisation, confirms and submits the request, and then follows, resends or cancels it.
// Opening the page deletes nothing. A view over AccountDeletionPageState.
class AccountDeletionPage : public PageScaffold
{
    Q_OBJECT

public:
    // privacyPolicyUrl: the service's privacy page. service, session and clock outlive the page.
    AccountDeletionPage(AccountDeletionService &service,
                        AuthSessionController &session,
                        QString privacyPolicyUrl,
                        AppClock &clock,
                        QWidget *parent = nullptr);
    ~AccountDeletionPage() override;

    AccountDeletionPageState &state() const { return *m_state; }
    PullToRefresh *pullToRefresh() const { return m_pull; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupContent();
    QWidget *setupStatus();
    void refresh();
    void refreshStatus();
    void rebuildCards();
    void openExternal(const QString &url);

    AccountDeletionPageState *m_state;
    QString m_privacyPolicyUrl;
    PullToRefresh *m_pull = nullptr;
    QWidget *m_holder = nullptr;
    QWidget *m_column = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureMessage = nullptr;
    QPushButton *m_failureRetry = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_intro = nullptr;
    QVBoxLayout *m_topCards = nullptr;
    AccountDeletionBusinessSection *m_business = nullptr;
    QVBoxLayout *m_bottomCards = nullptr;
    QLabel *m_inlineError = nullptr;
    AccountDeletionForm *m_form = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_statusTitle = nullptr;
    QLabel *m_statusMessage = nullptr;
    QLabel *m_scheduled = nullptr;
    QLabel *m_deadline = nullptr;
    QPushButton *m_resend = nullptr;
    QPushButton *m_refreshStatus = nullptr;
    QPushButton *m_cancel = nullptr;
    // What the cards were last built from: the eligibility's revision and the language.
    quint64 m_builtRevision = 0;
    bool m_builtChinese = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
