#pragma once

#include "core/task_owner.h"
#include "features/account/member_quota_records.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AuthSessionController;
class OrgManagementService;

// The state of the member quotas page: the last snapshot loaded (kept through later
// failures), the loading flag and the last failure's text. The newest load wins. Saves go to
// the organisation the snapshot was loaded for, and every successful save reloads.
class MemberQuotasPageState : public QObject
{
    Q_OBJECT

public:
    // The failure a save gives when the session's user or organisation is no longer the
    // snapshot's: nothing was sent.
    static inline const QString kScopeChanged = QStringLiteral("organization_changed");

    MemberQuotasPageState(AuthSessionController &session,
                          OrgManagementService &service,
                          QObject *parent = nullptr);

    bool isSignedIn() const;
    // The current membership is of a personal workspace.
    bool isPersonal() const;
    bool isLoading() const { return m_loading; }
    const std::optional<MemberQuotaSnapshot> &snapshot() const { return m_snapshot; }
    const std::optional<QString> &errorMessage() const { return m_error; }

    // The first load, when someone is signed in.
    void start();
    QCoro::Task<> load();
    // PATCHes the member's quota; fails without sending when the session moved to another
    // user or organisation since the snapshot (and reloads then). Reloads after a success,
    // also when the dialog that asked has gone.
    QCoro::Task<> saveQuota(MemberQuotaUpdate update, QString userId);

Q_SIGNALS:
    void changed();

private:
    using Scope = std::pair<QString, QString>;
    Scope sessionScope() const;

    AuthSessionController &m_session;
    OrgManagementService &m_service;
    bool m_loading = false;
    std::optional<MemberQuotaSnapshot> m_snapshot;
    std::optional<Scope> m_snapshotScope;
    std::optional<QString> m_error;
    TaskOwner m_tasks;
};
