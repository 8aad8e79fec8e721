/*
 * Shows one page of the user's tickets and redraws it from SupportTicketsPageState. Control runs
 * in a circle: a button calls reload(), the state stores the offset and loads, and its changed()
 * signal brings rebuild(), which makes the whole content anew and hands it to m_body. Nothing else
 * writes to the body, so what is on screen follows from the state alone. The two coroutines that
 * open other pages reload the list once the awaited navigation is done.
 */
#include "features/developer/support/support_tickets_page.h"

#include "core/detached_task.h"
#include "features/developer/support/support_body.h"
#include "features/developer/support/support_date.h"
#include "features/developer/support/support_error.h"
#include "features/developer/support/support_link_card.h"
#include "features/developer/support/support_tickets_page_state.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {} // namespace

SupportTicketsPage::SupportTicketsPage(SupportContext support, QWidget *parent)
    : QWidget(parent), m_support(std::move(support))
{
    setObjectName(u"support-tickets-page"_s);
    // support was moved into m_support above, so the copy and the service are read from the member
    // from here on. The state is a child of the page and goes with it; the service is only
    // borrowed.
    m_state = new SupportTicketsPageState(*m_support.service, this);
    auto *appBar = new PageAppBar(m_support.copy.tickets());
    auto *refresh = new QPushButton(m_support.copy.refresh());
    refresh->setObjectName(u"support-tickets-refresh"_s);
    refresh->setToolTip(m_support.copy.refresh());
    refresh->setProperty("variant", u"text"_s);
    connect(refresh, &QPushButton::clicked, this, [this] { reload(); });
    appBar->addAction(refresh);
    m_body = new SupportBody;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, m_body));
    // Connected before the first load, because a QCoro task runs at once up to its first
    // suspension: the changed() that starts a load calls rebuild() while still inside this
    // constructor. For the same reason m_body has to exist by now.
    connect(m_state, &SupportTicketsPageState::changed, this, &SupportTicketsPage::rebuild);
    reload(0);
}

// Without an offset the state keeps its own, so the refresh button and the retry of the error view
// load the page the user was on, also when it was that page that failed.
void SupportTicketsPage::reload(std::optional<int> offset)
{
    runDetached(m_state->reload(offset), u"[support] tickets"_s);
}

QCoro::Task<> SupportTicketsPage::openTicket(QString ticketId)
{
    // The user may leave while the other page is open, and this widget can be deleted during the
    // co_await. The guarded pointer lives in the coroutine frame and turns null then, so no member
    // may be used after the await without checking it.
    const QPointer<SupportTicketsPage> self(this);
    QCoro::Task<AppNavigator::Result> shown = openSupportTicket(this, m_support, ticketId);
    co_await std::move(shown);
    if (self)
        self->reload();
}

QCoro::Task<> SupportTicketsPage::openNewTicket()
{
    const QPointer<SupportTicketsPage> self(this);
    QCoro::Task<AppNavigator::Result> shown = openNewSupportTicket(this, m_support);
    co_await std::move(shown);
    // Offset 0 leads back to the first page, whereas openTicket() stays on the current one.
    if (self)
        self->reload(0);
}

// Runs on each changed(), so twice for a load that applies: when it starts and when its result is
// in. Widgets are never updated in place; a new control has to take its whole look from the state
// here.
void SupportTicketsPage::rebuild()
{
    const SupportCopy &copy = m_support.copy;
    QList<QWidget *> children;
    auto *create = new QPushButton(u"+  "_s + copy.create());
    create->setObjectName(u"support-create"_s);
    connect(create, &QPushButton::clicked, this, [this] {
        runDetached(openNewTicket(), u"[support] new ticket"_s);
    });
    auto *createRow = new QWidget;
    auto *createLayout = new QHBoxLayout(createRow);
    createLayout->setContentsMargins(0, 0, 0, 0);
    createLayout->addWidget(create);
    createLayout->addStretch();
    children.append(createRow);

    // hasResult() stays true after the first answer, so the progress bar belongs to the first load
    // only. Later loads leave the old list, or the old error, in place until they finish.
    if (!m_state->hasResult()) {
        children.append(SupportBody::linearProgress(u"support-tickets-progress"_s));
    } else if (m_state->failed()) {
        children.append(new SupportError(u"support-tickets-error"_s, copy, [this] { reload(); }));
    } else {
        // An empty list also occurs past the end: with exactly 50 tickets, the page at offset 50
        // has none. The pager is therefore added in either case, so that the user can go back.
        if (m_state->tickets().isEmpty()) {
            auto *empty = new QLabel(copy.noTickets());
            empty->setObjectName(u"support-tickets-empty"_s);
            children.append(empty);
        }
        for (const SupportTicket &ticket : m_state->tickets()) {
            auto *card = new SupportLinkCard(u"support-ticket-"_s + ticket.id,
                                             ticket.subject,
                                             copy.status(ticket.status) + u" · "_s +
                                                 copy.category(ticket.category) + u'\n' +
                                                 supportDate(QLocale(), ticket.lastActivityAt));
            // The id is captured by value because ticket refers into the state's list, which the
            // next successful load replaces. openTicket() takes it by value too, which keeps it in
            // the coroutine frame.
            connect(card, &SupportLinkCard::clicked, this, [this, id = ticket.id] {
                runDetached(openTicket(id), u"[support] ticket"_s);
            });
            children.append(card);
        }
        auto *pager = new QWidget;
        auto *pagerLayout = new QHBoxLayout(pager);
        pagerLayout->setContentsMargins(0, 0, 0, 0);
        auto *previous = new QPushButton(copy.previousPage());
        previous->setObjectName(u"support-tickets-previous"_s);
        previous->setProperty("variant", u"outlined"_s);
        previous->setEnabled(m_state->canGoBack());
        // The offset is read at the click, not when the button is made. Paging starts at 0 and
        // moves in steps of 50, and the button is enabled only above 0, so the lowest result is 50
        // - 50 = 0.
        connect(previous, &QPushButton::clicked, this, [this] {
            reload(m_state->offset() - SupportTicketsPageState::kPageSize);
        });
        auto *next = new QPushButton(copy.nextPage());
        next->setObjectName(u"support-tickets-next"_s);
        next->setProperty("variant", u"outlined"_s);
        next->setEnabled(m_state->canGoForward());
        connect(next, &QPushButton::clicked, this, [this] {
            reload(m_state->offset() + SupportTicketsPageState::kPageSize);
        });
        pagerLayout->addStretch();
        pagerLayout->addWidget(previous);
        pagerLayout->addWidget(next);
        children.append(pager);
    }
    m_body->setChildren(children);
}
