#pragma once

#include "core/auth/quick_login_provider.h"
#include "core/task_owner.h"
#include "features/account/account_deletion_records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class AccountDeletionService;
class AppClock;
class AuthSessionController;

// The state of the account deletion page: the eligibility and the open request, the form
// (e-mail or provider re-authentication, dispositions, acknowledgements), the running action
// and the last message. The newest load wins, and a load started before a request, resend or
// cancellation succeeded is dropped, so a stale answer never puts the form back over an open
// request. The page never submits for another account than the one that opened it.
class AccountDeletionPageState : public QObject
{
    Q_OBJECT

public:
    enum class Message {
        loadFailed,
        reauthIncomplete,
        rateLimited,
        requestFailed,
        resendFailed,
        cancelFailed,
    };
    enum class StatusMessage { deliveryFailed, linkExpired, emailSent, openLink, refreshHint };
    enum class Acknowledgement {
        irreversibleAfterProcessing,
        billingReviewed,
        retentionReviewed,
        personalWorkspaceReviewed,
        businessOrganizationsReviewed,
    };

    AccountDeletionPageState(AccountDeletionService &service,
                             AuthSessionController &session,
                             AppClock &clock,
                             QObject *parent = nullptr);

    void start();
    QCoro::Task<> load();
    // Submits when the request is ready at this moment; languageCode is the page's.
    QCoro::Task<> requestDeletion(QString languageCode);
    QCoro::Task<> reauthenticate(QuickLoginProvider provider);
    QCoro::Task<> cancelRequest();
    QCoro::Task<> resendVerificationEmail();

    void setConfirmation(const QString &text);
    void setAcknowledgement(Acknowledgement which, bool value);
    // Ignored while busy. Leaving transfer forgets the chosen member.
    void setOrganizationAction(const QString &organizationId,
                               AccountDeletionOrganizationAction action);
    void setTransferTarget(const QString &organizationId, const QString &userId);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool emailSent() const { return m_emailSent; }
    const std::optional<Message> &message() const { return m_message; }
    const std::optional<AccountDeletionOverview> &overview() const { return m_overview; }
    // Bumped whenever a load brings a new eligibility, so views rebuild what depends on it.
    quint64 eligibilityRevision() const { return m_eligibilityRevision; }
    const QString &confirmation() const { return m_confirmation; }
    const AccountDeletionAcknowledgements &acknowledgements() const { return m_acknowledgements; }
    std::optional<AccountDeletionOrganizationAction>
    organizationAction(const QString &organizationId) const;
    std::optional<QString> transferTarget(const QString &organizationId) const;
    const std::optional<QString> &reauthChallenge() const { return m_reauthChallenge; }

    // The signed-in user's trimmed e-mail, empty without one.
    QString accountEmail() const;
    bool usesSso() const;
    // The known providers the account signs in with, in the order google, apple, github.
    QList<QuickLoginProvider> reauthProviders() const;
    // The challenge was asked for by the user signed in now.
    bool reauthBySameUser() const;
    bool requestReady() const;
    // The message of the open request's status section; none without an open request.
    std::optional<StatusMessage> statusMessage() const;

Q_SIGNALS:
    void changed();
    // A cancellation went through: the page says so.
    void requestCanceled();

private:
    bool sameAccount() const;
    void applyRequest(std::optional<AccountDeletionRequestSummary> request);
    void resetForm();
    void setBusy(bool busy);

    AccountDeletionService &m_service;
    AuthSessionController &m_session;
    AppClock &m_clock;
    std::optional<QString> m_deletionUserId;
    std::optional<AccountDeletionOverview> m_overview;
    quint64 m_eligibilityRevision = 0;
    // Counts successful requests, resends and cancellations; a load that saw another count
    // when it started is out of date.
    quint64 m_actionCount = 0;
    bool m_loading = true;
    bool m_busy = false;
    bool m_emailSent = false;
    std::optional<Message> m_message;
    QString m_confirmation;
    AccountDeletionAcknowledgements m_acknowledgements;
    QHash<QString, AccountDeletionOrganizationAction> m_actions;
    QHash<QString, QString> m_targets;
    std::optional<QString> m_reauthChallenge;
    std::optional<QString> m_reauthUserId;
    std::optional<QString> m_reauthAccessToken;
    TaskOwner m_tasks;
};
