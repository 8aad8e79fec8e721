/*
 * Switches the body of a page between its states by raising one view in a stacked layout. The page
 * turns its facts into a state with stateFor(), then calls one of the show functions, which all
 * end in bringUp() except when showScrolled() swaps the column in place. Views registered with
 * keep() stay in the stack; others are deleted once replaced.
 */
#include "platform/controls/state_page_body.h"

#include "platform/controls/circular_progress_indicator.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

StatePageBody::StatePageBody(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

StatePageBody::~StatePageBody() = default;

StatePageBody::State StatePageBody::stateFor(const Facts &facts)
{
    // The order is the rule: data already loaded wins over a reload in progress or a failed one,
    // so a refresh doesn't blank the page.
    if (!facts.signedIn)
        return State::signIn;
    if (facts.loaded)
        return State::content;
    if (facts.loading)
        return State::progress;
    return facts.failed ? State::error : State::empty;
}

QWidget *StatePageBody::progressView(const QString &name)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(new CircularProgressIndicator, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

PullToRefresh *StatePageBody::scrolled(QWidget *column, const Scrolled &scrolled)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(scrolled.name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column);
    // The scroll area fills its widget; the page's surface must show through.
    column->setAutoFillBackground(false);
    auto *pull = new PullToRefresh(scroll, scrolled.refresh);
    if (!scrolled.pullName.isEmpty())
        pull->setObjectName(scrolled.pullName);
    return pull;
}

QScrollArea *StatePageBody::scrollArea() const
{
    const auto *pull = qobject_cast<PullToRefresh *>(m_view.data());
    return pull ? qobject_cast<QScrollArea *>(pull->area()) : nullptr;
}

// A QStackedLayout makes the first widget it gets current by itself, but m_state and m_view change
// only in bringUp().
void StatePageBody::keep(State state, QWidget *view)
{
    m_kept[state] = view;
    m_stack->addWidget(view);
}

void StatePageBody::show(State state)
{
    const auto kept = m_kept.find(state);
    // The pointer is null once the kept view was deleted elsewhere; then, as for a state without a
    // kept view, nothing changes.
    if (kept != m_kept.end() && kept->second)
        bringUp(state, kept->second);
}

void StatePageBody::show(State state, QWidget *view)
{
    if (m_stack->indexOf(view) < 0)
        m_stack->addWidget(view);
    bringUp(state, view);
}

void StatePageBody::showScrolled(QWidget *column, const Scrolled &scrolled)
{
    QScrollArea *scroll = shows(State::content) ? scrollArea() : nullptr;
    if (!scroll) {
        // Qualified because the parameter scrolled hides the function of that name.
        show(State::content, StatePageBody::scrolled(column, scrolled));
        return;
    }
    const int position = scroll->verticalScrollBar()->value();
    // takeWidget() hands the old column back to the caller, so it has to be deleted here. Names
    // and refresh callback from scrolled are not applied on this path; those of the existing view
    // stay.
    QWidget *old = scroll->takeWidget();
    scroll->setWidget(column);
    column->setAutoFillBackground(false);
    if (old)
        old->deleteLater();
    // The scroll bar clamps the value to its range, so a shorter column ends up at its end.
    scroll->verticalScrollBar()->setValue(position);
}

bool StatePageBody::isKept(const QWidget *view) const
{
    for (const auto &[state, kept] : m_kept) {
        if (kept == view)
            return true;
    }
    return false;
}

void StatePageBody::bringUp(State state, QWidget *view)
{
    QWidget *old = m_view;
    m_state = state;
    m_stale = false;
    m_view = view;
    m_stack->setCurrentWidget(view);
    // Done after the new view is current: removing the current widget would make the layout raise
    // a neighbour first. The old view remains a child of the body until it is deleted, hence the
    // hide().
    if (old && old != view && !isKept(old)) {
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}
