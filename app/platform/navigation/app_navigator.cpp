/*
 * Keeps a stack of route widgets, each filling the navigator, and gives whoever pushes one a task
 * that ends with the route's result. Routes enter through insertTop() and leave through
 * removeTop(), or through forgetDestroyed() when their widget is deleted elsewhere. After a
 * change, visibility is settled first, then focus, and last notifyChanged() tells the listeners.
 * Navigators can be nested: a change is also announced on those around, and keys left unhandled
 * travel outward.
 */
#include "platform/navigation/app_navigator.h"

#include "core/async_wakeup.h"
#include "core/inherited_scope.h"
#include "platform/reduced_motion.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>

// Shared by the stack entry and the waiting coroutine, so either may go first. The wakeup belongs
// to the coroutine's frame, hence the guarded pointer.
struct AppNavigator::Completion
{
    Result result;
    bool finished = false;
    QPointer<AsyncWakeup> wakeup;

    void finish(Result value)
    {
        // The first result stands; later calls change nothing.
        if (finished)
            return;
        finished = true;
        result = std::move(value);
        if (wakeup)
            wakeup->wake();
    }
};

namespace {

// A control that takes focus by click alone does not count. isVisible() needs every parent shown
// too, so a route must be shown before its controls can qualify.
bool takesTabFocus(const QWidget *widget)
{
    return widget->isEnabled() && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus);
}

bool isInside(const QWidget *root, const QWidget *widget)
{
    return widget && (widget == root || root->isAncestorOf(widget));
}

// The field the route asked for, else its first control in tab order, else the route itself,
// so that Escape reaches the navigator and the page below no longer holds the focus.
void focusInto(QWidget *root)
{
    if (QWidget *inner = root->focusWidget(); isInside(root, inner) && takesTabFocus(inner)) {
        inner->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring through the whole window, so widgets outside root are skipped and
    // the walk ends when it is back at root.
    QWidget *candidate = root;
    do {
        if (isInside(root, candidate) && takesTabFocus(candidate)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    } while (candidate && candidate != root);
    root->setFocus(Qt::OtherFocusReason);
}

} // namespace

AppNavigator::AppNavigator(QWidget *parent) : QWidget(parent)
{}

AppNavigator::~AppNavigator()
{
    // QWidget deletes the route widgets after this body; their destroyed signals must not
    // reach a navigator that is half gone.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        // From the top down; callers still waiting resume without a result.
        disconnect(it->destroyedConnection);
        it->completion->finish(std::nullopt);
    }
}

AppNavigator *AppNavigator::of(const QWidget *widget)
{
    return nearestScope<AppNavigator>(widget);
}

// Climbs from each navigator's parent: with A around B around C, a widget in C gives A. Null when
// no navigator is around widget.
AppNavigator *AppNavigator::rootOf(const QWidget *widget)
{
    AppNavigator *outermost = of(widget);
    while (outermost) {
        AppNavigator *outer = of(outermost->parentWidget());
        if (!outer)
            break;
        outermost = outer;
    }
    return outermost;
}

QCoro::Task<AppNavigator::Result>
AppNavigator::awaitCompletion(std::shared_ptr<Completion> completion)
{
    // The wakeup lives in this frame, not in the navigator, so the navigator's destruction
    // still resumes the awaiter.
    AsyncWakeup wakeup;
    completion->wakeup = &wakeup;
    // A push that was refused is finished already and returns without waiting. The pointer is held
    // by value, so the result outlives the stack entry.
    while (!completion->finished)
        co_await wakeup.wait();
    co_return std::move(completion->result);
}

QCoro::Task<AppNavigator::Result> AppNavigator::push(AppRoute route)
{
    // The focused widget is read before insertTop() moves the focus into the new route.
    QCoro::Task<Result> task = insertTop(std::move(route), window()->focusWidget());
    notifyChanged();
    return task;
}

// The new route inherits the focus memory of the one it replaces: with B over A, replacing B by C
// and then popping C returns the focus to its place in A. On an empty stack this is a plain push.
// Listeners get one changed signal for both steps.
QCoro::Task<AppNavigator::Result> AppNavigator::pushReplacement(AppRoute route, Result result)
{
    QPointer<QWidget> focusBefore = window()->focusWidget();
    if (!m_entries.empty())
        focusBefore = removeTop(std::move(result));
    QCoro::Task<Result> task = insertTop(std::move(route), focusBefore);
    notifyChanged();
    return task;
}

QCoro::Task<AppNavigator::Result> AppNavigator::insertTop(AppRoute route,
                                                          QPointer<QWidget> focusBefore)
{
    auto completion = std::make_shared<Completion>();
    QWidget *widget = route.widget;
    // A widget nested inside a route counts as on the stack too. The refused push leaves the stack
    // as it was, and its task ends at once without a result.
    if (!widget || indexOf(widget) >= 0) {
        qWarning("AppNavigator: a route needs a widget that is not on the stack yet");
        completion->finish(std::nullopt);
        return awaitCompletion(completion);
    }
    // Focus outside this navigator is not remembered, so a later pop does not send it there.
    if (!isInside(this, focusBefore))
        focusBefore = nullptr;

    widget->setParent(this);
    widget->setGeometry(rect());
    Entry entry{route, widget, completion, focusBefore, {}};
    entry.destroyedConnection = connect(
        widget, &QObject::destroyed, this, [this](QObject *gone) { forgetDestroyed(gone); });
    m_entries.push_back(std::move(entry));
    widget->show();
    widget->raise();
    // The first route has no page below to fade over, so it appears at once, as overlays do.
    if (m_fadesInPages && !route.isOverlay() && m_entries.size() > 1)
        fadeIn(widget);
    updateVisibility();
    focusInto(widget);
    Q_EMIT routePushed(route);
    return awaitCompletion(completion);
}

// The stack must not be empty. The entry leaves it before the caller is resumed and the signal
// sent, so both see the stack without it. The focus memory is returned, not applied, as the widget
// it names may still be hidden.
QPointer<QWidget> AppNavigator::removeTop(Result result)
{
    Entry entry = std::move(m_entries.back());
    m_entries.pop_back();
    disconnect(entry.destroyedConnection);
    if (QWidget *widget = entry.route.widget) {
        // pop() is often called from a click inside the route itself.
        widget->hide();
        widget->deleteLater();
    }
    entry.completion->finish(std::move(result));
    Q_EMIT routePopped(entry.route);
    return entry.focusBefore;
}

// Pops without asking the route's guard; maybePop() is the way that asks.
bool AppNavigator::pop(Result result)
{
    if (!canPop())
        return false;
    const QPointer<QWidget> focusBefore = removeTop(std::move(result));
    // Before the focus, because restoreFocus() passes over a widget that is still hidden.
    updateVisibility();
    restoreFocus(focusBefore);
    notifyChanged();
    return true;
}

bool AppNavigator::maybePop()
{
    if (!canPop())
        return false;
    const AppRoute &top = m_entries.back().route;
    if (!top.allowsPop()) {
        // Copied, since the callback may change the stack and leave top dangling.
        if (const auto refused = top.onPopRefused)
            refused();
        return false;
    }
    return pop();
}

// Stops with the matching route on top, or when canPop() says no; an empty predicate goes all the
// way down. Guards are not asked. From A, B, C, D down to B, the routes D and C go, and the focus
// returns to where it was when C was pushed.
void AppNavigator::popUntil(const RoutePredicate &predicate)
{
    QPointer<QWidget> focusBefore;
    bool popped = false;
    while (canPop() && !(predicate && predicate(m_entries.back().route))) {
        focusBefore = removeTop(std::nullopt);
        popped = true;
    }
    if (!popped)
        return;
    updateVisibility();
    restoreFocus(focusBefore);
    notifyChanged();
}

void AppNavigator::popToFirst()
{
    popUntil({});
}

std::optional<AppRoute> AppNavigator::currentRoute() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.back().route;
}

QList<AppRoute> AppNavigator::routes() const
{
    QList<AppRoute> list;
    list.reserve(qsizetype(m_entries.size()));
    for (const Entry &entry : m_entries)
        list.append(entry.route);
    return list;
}

// Climbs to the direct child of this navigator, so any widget inside a page finds its route. Gives
// -1 for null, for the navigator itself and for widgets outside the routes.
int AppNavigator::indexOf(const QWidget *widget) const
{
    const QWidget *child = widget;
    while (child && child->parentWidget() != this)
        child = child->parentWidget();
    if (!child)
        return -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].rawWidget == child)
            return int(i);
    }
    return -1;
}

std::optional<AppRoute> AppNavigator::routeOf(const QWidget *widget) const
{
    const int index = indexOf(widget);
    if (index < 0)
        return std::nullopt;
    return m_entries[std::size_t(index)].route;
}

QVariant AppNavigator::routeArgument(const QWidget *widget) const
{
    const std::optional<AppRoute> route = routeOf(widget);
    return route ? route->argument : QVariant();
}

// True for the top route alone: a page still visible under a dialog is not current.
bool AppNavigator::isCurrent(const QWidget *widget) const
{
    const int index = indexOf(widget);
    return index >= 0 && index == depth() - 1;
}

void AppNavigator::forgetDestroyed(QObject *widget)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Compared by address only, as the widget part is already destroyed when this signal
        // arrives.
        if (m_entries[i].rawWidget != widget)
            continue;
        // Worked out before the erase shifts the positions. When a lower route goes, the focus in
        // the top one is left alone.
        const bool wasTop = i + 1 == m_entries.size();
        Entry entry = std::move(m_entries[i]);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
        entry.completion->finish(std::nullopt);
        Q_EMIT routePopped(entry.route);
        updateVisibility();
        if (wasTop)
            restoreFocus(entry.focusBefore);
        notifyChanged();
        return;
    }
}

void AppNavigator::updateVisibility()
{
    // Walks down until an opaque route has been passed: with page A, page B and a dialog that is
    // not opaque, the dialog and B are shown and A is hidden.
    bool covered = false;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (QWidget *widget = it->route.widget)
            widget->setVisible(!covered);
        covered = covered || it->route.opaque;
    }
}

void AppNavigator::restoreFocus(const QPointer<QWidget> &focusBefore)
{
    if (focusBefore && focusBefore->isVisible() && focusBefore->isEnabled()) {
        focusBefore->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The remembered widget is gone, hidden or disabled, so the focus goes into the route now on
    // top.
    if (!m_entries.empty() && m_entries.back().route.widget)
        focusInto(m_entries.back().route.widget);
}

void AppNavigator::fadeIn(QWidget *widget)
{
    // The length of a standard page transition.
    constexpr int kFadeMilliseconds = 300;
    if (ReducedMotion::instance().isReduced())
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    // Owned by the effect, which the widget owns, so a page deleted in the middle of its fade
    // takes the animation along.
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kFadeMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // An opacity effect renders the page offscreen; drop it once the page is fully shown.
    connect(animation, &QPropertyAnimation::finished, widget, [widget, effect] {
        if (widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
    });
    animation->start();
}

void AppNavigator::notifyChanged()
{
    // A listener may delete this navigator, so self is tested after each signal before any member
    // is touched.
    const QPointer<AppNavigator> self = this;
    Q_EMIT changed();
    if (!self)
        return;
    // m_canPop is the value last announced; the signal goes out only when it differs.
    if (m_canPop != canPop()) {
        m_canPop = canPop();
        Q_EMIT canPopChanged(m_canPop);
        if (!self)
            return;
    }
    // Sent on this navigator and then on each one around it, always naming this one as the origin.
    for (QPointer<AppNavigator> navigator = this; navigator && self;
         navigator = navigator ? of(navigator->parentWidget()) : nullptr)
        Q_EMIT navigator->navigationChanged(this);
}

void AppNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Hidden routes are resized too, so they fit when a pop uncovers them.
    for (const Entry &entry : m_entries) {
        if (QWidget *widget = entry.route.widget)
            widget->setGeometry(rect());
    }
}

void AppNavigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && canPop()) {
        const AppRoute &top = m_entries.back().route;
        if (top.isOverlay() && top.dismissible) {
            // Through maybePop(), so the route may still refuse. The key counts as handled either
            // way, and a navigator further out does not act on it.
            maybePop();
            event->accept();
            return;
        }
    }
    // Unhandled keys go on to the navigator around this one.
    event->ignore();
}

bool AppNavigator::focusNextPrevChild(bool next)
{
    // Tab stays inside a dialog or popover instead of reaching the page below it.
    if (m_entries.empty() || !m_entries.back().route.isOverlay() || !m_entries.back().route.widget)
        return QWidget::focusNextPrevChild(next);
    QWidget *root = m_entries.back().route.widget;
    QWidget *start = window()->focusWidget();
    // With the focus elsewhere, the search begins at the overlay itself.
    if (!isInside(root, start))
        start = root;
    QWidget *candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Tested before the loop's end condition, so an overlay with a single control comes full
        // circle and keeps the focus there.
        if (isInside(root, candidate) && takesTabFocus(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate && candidate != start);
    // True even when nothing was found, which keeps the focus from moving to the page below.
    return true;
}
