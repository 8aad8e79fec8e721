/*
 * Loads the ticket list page by page and lets only the newest load write its result. reload()
 * announces itself with changed(), waits for the service, and emits changed() again once the
 * result is stored. The paging checks combine the current offset with the last result applied.
 */
#include "features/developer/support/support_tickets_page_state.h"

#include "features/developer/support/support_service.h"

#include <exception>

SupportTicketsPageState::SupportTicketsPageState(SupportService &service, QObject *parent)
    : QObject(parent), m_service(service)
{}

bool SupportTicketsPageState::canGoBack() const
{
    return m_hasResult && !m_failed && m_offset > 0;
}

// The service sends no total here, so a full page is the sign that more may follow: 50 tickets
// enable the button, 49 do not. Paging ends at kMaxOffset, which can itself still be loaded from
// 99,950.
bool SupportTicketsPageState::canGoForward() const
{
    return m_hasResult && !m_failed && m_tickets.size() == kPageSize && m_offset < kMaxOffset;
}

QCoro::Task<> SupportTicketsPageState::reload(std::optional<int> offset)
{
    // The offset moves before the answer is known and is not put back on failure, so a retry
    // without an offset asks for the same page.
    if (offset)
        m_offset = *offset;
    const TaskOwner::Ticket load = m_tasks.supersede(u"tickets");
    m_loading = true;
    Q_EMIT changed();
    // The outcome waits in locals until the load is known to be current; writing to the members
    // earlier would let a late answer overwrite a newer one.
    QList<SupportTicket> tickets;
    bool failed = false;
    try {
        QCoro::Task<QList<SupportTicket>> request = m_service.loadTickets(m_offset);
        tickets = co_await std::move(request);
    } catch (const std::exception &) {
        failed = true;
    }
    // An overtaken load ends without a signal and leaves m_loading alone, since that flag now
    // belongs to the newer load.
    if (!load.isCurrent())
        co_return;
    m_loading = false;
    m_hasResult = true;
    m_failed = failed;
    // After a failure the old tickets stay stored, but failed() tells the view not to show them.
    if (!failed)
        m_tickets = std::move(tickets);
    Q_EMIT changed();
}
