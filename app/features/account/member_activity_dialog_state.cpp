/*
 * Runs the load of one member's activity and keeps its outcome, announcing with changed() both the
 * start and the end.
 */
#include "features/account/member_activity_dialog_state.h"

#include "features/account/org_management_service.h"
#include "features/account/org_page_format.h"

MemberActivityDialogState::MemberActivityDialogState(MemberQuotaMember member,
                                                     OrgManagementService &service,
                                                     QObject *parent)
    : QObject(parent), m_member(std::move(member)), m_service(service)
{}

QCoro::Task<> MemberActivityDialogState::load()
{
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"load");
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<MemberActivity> loaded;
    std::exception_ptr failure;
    try {
        QCoro::Task<MemberActivity> loading = m_service.loadMemberActivity(m_member.userId);
        loaded = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load() has taken over and now owns the fields, so this run must not touch them,
    // m_loading included.
    if (!ticket.isCurrent())
        co_return;
    // A failure sets just the error, so an activity loaded earlier survives it.
    if (loaded)
        m_activity = std::move(loaded);
    else
        m_error = OrgPageFormat::readableError(failure);
    m_loading = false;
    Q_EMIT changed();
}
