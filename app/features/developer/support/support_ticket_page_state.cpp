/*
 * Holds the load and send results of one ticket and announces changes by signals. A load replaces
 * the conversation only on success but raises the revision either way; a successful send starts a
 * new load. After awaiting, both coroutines check whether they may still touch the object: a load
 * must be the newest one, a send needs the object alive.
 */
#include "features/developer/support/support_ticket_page_state.h"

#include "core/detached_task.h"
#include "features/developer/support/support_service.h"

#include <exception>
#include <utility>

SupportTicketPageState::SupportTicketPageState(SupportService &service,
                                               QString ticketId,
                                               QObject *parent)
    : QObject(parent), m_service(service), m_ticketId(std::move(ticketId))
{}

QCoro::Task<> SupportTicketPageState::refresh()
{
    const TaskOwner::Ticket load = m_tasks.supersede(u"ticket");
    std::optional<SupportConversation> conversation;
    try {
        QCoro::Task<SupportConversation> request = m_service.loadTicket(m_ticketId);
        conversation = co_await std::move(request);
    } catch (const std::exception &) {
    }
    // Must come before any member is touched.
    if (!load.isCurrent())
        co_return;
    m_hasResult = true;
    ++m_revision;
    m_failed = !conversation;
    if (conversation)
        m_conversation = std::move(conversation);
    Q_EMIT changed();
}

QCoro::Task<> SupportTicketPageState::send(QString text)
{
    // Blank text and a second send during a running one end silently, without a signal.
    if (m_sending || text.trimmed().isEmpty())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    m_sending = true;
    m_sendFailed = false;
    Q_EMIT changed();
    bool sent = false;
    try {
        QCoro::Task<> request = m_service.reply(m_ticketId, text);
        co_await std::move(request);
        sent = true;
    } catch (const std::exception &) {
    }
    if (!alive)
        co_return;
    m_sending = false;
    m_sendFailed = !sent;
    if (sent) {
        Q_EMIT replySent();
        runDetached(refresh(), QStringLiteral("[support] ticket refresh"));
    }
    Q_EMIT changed();
}
