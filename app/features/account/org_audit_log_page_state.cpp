/*
 * Fetches audit pages from the service and announces them through signals. start() and setFilter()
 * both go through load(), which takes a ticket, waits for the service and then stores either the
 * page or an error text.
 */
#include "features/account/org_audit_log_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "features/account/org_management_service.h"
#include "features/account/org_page_format.h"

using namespace Qt::StringLiterals;

OrgAuditLogPageState::OrgAuditLogPageState(AuthSessionController &session,
                                           OrgManagementService &service,
                                           QObject *parent)
    : QObject(parent), m_session(session), m_service(service)
{}

bool OrgAuditLogPageState::isSignedIn() const
{
    return m_session.user().has_value();
}

void OrgAuditLogPageState::start()
{
    if (isSignedIn())
        runDetached(load(true), u"[account] audit log"_s);
}

QCoro::Task<> OrgAuditLogPageState::setFilter(std::optional<OrgAuditAction> filter)
{
    m_filter = filter;
    co_await load(true);
}

QCoro::Task<> OrgAuditLogPageState::load(bool reset)
{
    const QString org = m_session.currentOrgId();
    // A next page belongs to the list it continues; for any other list start afresh.
    if (!reset && (!m_nextCursor || org != m_listOrg || m_filter != m_listFilter))
        reset = true;
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"load");
    // Copied because m_filter can change during the wait, and m_listFilter must record what was
    // actually requested.
    const std::optional<OrgAuditAction> filter = m_filter;
    const std::optional<OrgAuditCursor> cursor =
        reset ? std::nullopt : std::optional<OrgAuditCursor>(m_nextCursor);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<OrgAuditPage> page;
    std::exception_ptr failure;
    try {
        QCoro::Task<OrgAuditPage> loading = m_service.loadAuditEvents(filter, cursor);
        page = co_await std::move(loading);
    } catch (...) {
        // Held until after the ticket check, so the failure of a superseded load is not shown.
        failure = std::current_exception();
    }
    // Leaves m_loading alone, as it now belongs to the newer load.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    // The events and cursor stay as they were, so the same page can be requested again.
    if (!page) {
        m_error = OrgPageFormat::readableError(failure);
        Q_EMIT changed();
        co_return;
    }
    m_nextCursor = page->nextCursor;
    m_listOrg = org;
    m_listFilter = filter;
    if (reset) {
        m_events = std::move(page->events);
        Q_EMIT eventsReplaced();
        Q_EMIT changed();
        co_return;
    }
    // The old size is the index of the first new event: 50 listed events give 50.
    const qsizetype first = m_events.size();
    m_events.append(page->events);
    Q_EMIT eventsAppended(first);
    Q_EMIT changed();
}
