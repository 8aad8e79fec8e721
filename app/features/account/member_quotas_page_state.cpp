/*
 * Loads the quota snapshot and saves single members' limits, telling the page through changed.
 * Each snapshot is stored with the user and organisation it was requested for, and saveQuota()
 * compares that pair with the session before sending.
 */
#include "features/account/member_quotas_page_state.h"

#include "core/app_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "features/account/org_management_service.h"
#include "features/account/org_page_format.h"

using namespace Qt::StringLiterals;

MemberQuotasPageState::MemberQuotasPageState(AuthSessionController &session,
                                             OrgManagementService &service,
                                             QObject *parent)
    : QObject(parent), m_session(session), m_service(service)
{}

bool MemberQuotasPageState::isSignedIn() const
{
    return m_session.user().has_value();
}

bool MemberQuotasPageState::isPersonal() const
{
    const std::optional<AuthOrgMembership> membership = m_session.currentOrg();
    return membership && membership->organization.accountType == u"personal";
}

MemberQuotasPageState::Scope MemberQuotasPageState::sessionScope() const
{
    return {m_session.userId(), m_session.currentOrgId()};
}

void MemberQuotasPageState::start()
{
    if (isSignedIn())
        runDetached(load(), u"[account] member quotas"_s);
}

QCoro::Task<> MemberQuotasPageState::load()
{
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"load");
    // Taken before the wait: if the organisation changes meanwhile, the snapshot still carries the
    // one it was requested for.
    const Scope scope = sessionScope();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<MemberQuotaSnapshot> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await m_service.loadMemberQuotas();
    } catch (...) {
        // Kept rather than handled here, so that success and failure both pass the ticket check
        // below.
        failure = std::current_exception();
    }
    // A superseded load changes nothing, not even m_loading, which now belongs to the newer load.
    if (!ticket.isCurrent())
        co_return;
    if (loaded) {
        m_snapshot = std::move(loaded);
        m_snapshotScope = scope;
    } else {
        m_error = OrgPageFormat::readableError(failure);
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> MemberQuotasPageState::saveQuota(MemberQuotaUpdate update, QString userId)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Limits read from one organisation's snapshot must never be written into another's.
    if (m_snapshotScope != sessionScope()) {
        runDetached(load(), u"[account] member quotas"_s);
        throw AppException(kScopeChanged);
    }
    QCoro::Task<> saving = m_service.saveMemberQuota(std::move(update), std::move(userId));
    co_await std::move(saving);
    // Checked again after the wait, before load() touches the members. A failed save throws above
    // and does not reload.
    if (guard)
        runDetached(load(), u"[account] member quotas"_s);
}
