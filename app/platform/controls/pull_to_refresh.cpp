/*
 * Wraps a scroll area and turns mouse drags and wheel turns on its viewport into a pull that can
 * start an asynchronous refresh. The event filter sorts input into handleMouse() and
 * handleWheel(), which change the distance through setPull(); F5 and the accessible action go
 * straight to refresh(). From there run() awaits the task and setRefreshing() brackets it,
 * resetting the pull and telling assistive technology. Both setters end in placeIndicator(), which
 * derives the disc's position from m_pull and m_refreshing, so these must be up to date before it
 * is called.
 */
#include "platform/controls/pull_to_refresh.h"

#include "core/detached_task.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/pull_to_refresh_indicator.h"
#include "platform/platform_texts.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Past the threshold the disc follows the pull at this rate, up to kOvershoot.
constexpr qreal kOvershootRate = 0.25;
// At a rate of a quarter, the disc stops moving once the pull is four times this distance past the
// threshold.
constexpr int kOvershoot = VantleToken::kPaddingS;
// Where the disc rests, below the top of the viewport, while the refresh runs.
constexpr int kRestingOffset = VantleToken::kPaddingL;

// A pane whose one action refreshes it, and which says it is busy while the refresh runs.
class PullToRefreshAccessible : public QAccessibleWidget
{
public:
    explicit PullToRefreshAccessible(PullToRefresh *pull)
        : QAccessibleWidget(pull, QAccessible::Pane)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = pull()->isRefreshing();
        return state;
    }

    QStringList actionNames() const override
    {
        // Added to the inherited actions, so those stay available; doAction() and the two label
        // methods likewise pass other names on to the base class.
        return QAccessibleWidget::actionNames() << PullToRefresh::kRefreshAction;
    }

    QString localizedActionName(const QString &action) const override
    {
        if (action == PullToRefresh::kRefreshAction)
            return PlatformTexts::of(pull()).refreshActionLabel();
        return QAccessibleWidget::localizedActionName(action);
    }

    QString localizedActionDescription(const QString &action) const override
    {
        if (action == PullToRefresh::kRefreshAction)
            return PlatformTexts::of(pull()).refreshActionDescription();
        return QAccessibleWidget::localizedActionDescription(action);
    }

    void doAction(const QString &action) override
    {
        if (action == PullToRefresh::kRefreshAction)
            pull()->refresh();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PullToRefresh *pull() const { return static_cast<PullToRefresh *>(widget()); }
};

// Qt calls this with a class name and the object; null leaves the object to other factories or the
// default interface. A returned interface belongs to Qt's accessibility cache.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className != QLatin1String(PullToRefresh::staticMetaObject.className()))
        return nullptr;
    auto *pull = qobject_cast<PullToRefresh *>(object);
    return pull ? new PullToRefreshAccessible(pull) : nullptr;
}

} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, Refresh refresh, QWidget *parent)
    : QWidget(parent)
    , m_area(area)
    , m_refresh(std::move(refresh))
    , m_indicator(new PullToRefreshIndicator(this))
{
    // Comes before anything can ask for this widget's interface, since Qt keeps the first one it
    // creates for an object.
    installAccessibility();
    setObjectName(u"pull-to-refresh"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    // Mouse and wheel events of a scroll area are delivered to its viewport, so a filter on the
    // area itself would not see them first.
    area->viewport()->installEventFilter(this);
    m_indicator->hide();
    // The indicator was created before the layout took in the area, which therefore lies above it
    // until it is raised.
    m_indicator->raise();
    // Each wheel event restarts this timer, so it fires only once the events have paused for
    // kWheelGestureGap.
    m_wheelGesture.setSingleShot(true);
    m_wheelGesture.setInterval(kWheelGestureGap);
    connect(&m_wheelGesture, &QTimer::timeout, this, [this] { endWheelGesture(); });
    refreshTexts();
}

PullToRefresh::~PullToRefresh() = default;

void PullToRefresh::installAccessibility()
{
    // The static's initialiser runs once per process, however many of these widgets are built.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

void PullToRefresh::setRefresh(Refresh refresh)
{
    // A refresh under way keeps its own copy, so the new function is first used by the next one.
    m_refresh = std::move(refresh);
}

void PullToRefresh::refreshTexts()
{
    m_indicator->setAccessibleName(PlatformTexts::of(this).refreshingLabel());
}

int PullToRefresh::threshold() const
{
    const int height = m_area ? m_area->viewport()->height() : 0;
    // Were kControlHeight 40, a viewport 300 high would give 50, one of 120 would be held at 40
    // and one of 1200 at 80. Without an area the height counts as 0 and the lower bound applies,
    // which keeps the divisions by threshold() from dividing by zero.
    return std::clamp(height / 6, VantleToken::kControlHeight, 2 * VantleToken::kControlHeight);
}

bool PullToRefresh::atTop() const
{
    const QScrollBar *bar = m_area ? m_area->verticalScrollBar() : nullptr;
    // Without overflow the bar's minimum, maximum and value coincide, so such a view is at its top
    // all the time.
    return bar && bar->value() <= bar->minimum();
}

bool PullToRefresh::refresh()
{
    if (m_refreshing || !m_refresh)
        return false;
    // Must precede run(): the task starts at once and may finish before run() returns, and its
    // setRefreshing(false) has to come last.
    setRefreshing(true);
    runDetached(run(this, m_refresh), u"pull to refresh"_s);
    return true;
}

// The refresh's failure is its caller's to report; the indicator goes either way, and the
// failure travels on to runDetached, which logs it.
QCoro::Task<> PullToRefresh::run(QPointer<PullToRefresh> self, Refresh refresh)
{
    std::exception_ptr failure;
    try {
        // The callable is a by-value parameter, so it and its captures live in this coroutine's
        // frame until the task ends, even if the widget is destroyed or setRefresh() is called
        // meanwhile.
        QCoro::Task<> task = refresh();
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // The widget may have been destroyed during the await; the QPointer is then null and there is
    // no indicator to reset.
    if (self)
        self->setRefreshing(false);
    if (failure)
        std::rethrow_exception(failure);
}

void PullToRefresh::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_pull = 0;
    m_indicator->setRefreshing(refreshing);
    m_indicator->setProgress(0);
    placeIndicator();
    QAccessible::State busy;
    busy.busy = true;
    // The event names the state that changed, not its new value. A reader asks state() for that,
    // so m_refreshing is set before this is sent.
    QAccessibleStateChangeEvent change(this, busy);
    QAccessible::updateAccessibility(&change);
    Q_EMIT refreshingChanged(refreshing);
}

void PullToRefresh::setPull(qreal pull)
{
    // Dragging back above the origin gives a negative distance, which counts as no pull and hides
    // the disc.
    m_pull = std::max<qreal>(0, pull);
    m_indicator->setProgress(m_pull / threshold());
    placeIndicator();
}

// The disc comes down from above the viewport as the pull grows, reaches its resting place
// at the threshold and goes a little further beyond it.
void PullToRefresh::placeIndicator()
{
    const bool shown = m_refreshing || m_pull > 0;
    m_indicator->setVisible(shown);
    if (!shown || !m_area)
        return;
    const QWidget *viewport = m_area->viewport();
    // The indicator is a child of this widget, not of the viewport, so the viewport's rectangle is
    // mapped into this widget's coordinates.
    const QRect box(viewport->mapTo(this, QPoint()), viewport->size());
    const qreal hidden = -m_indicator->height();
    qreal top = kRestingOffset;
    if (!m_refreshing) {
        const qreal progress = std::min<qreal>(1, m_pull / threshold());
        const qreal beyond = std::max<qreal>(0, m_pull - threshold()) * kOvershootRate;
        // With an indicator 48 high, a resting offset of 16 and a threshold of 80, a pull of 40
        // gives -48 + 64 * 0.5 = -16 and one of 80 gives 16. A pull of 100 adds 20 * 0.25 = 5, if
        // kOvershoot allows that much.
        top = hidden + (kRestingOffset - hidden) * progress + std::min<qreal>(beyond, kOvershoot);
    }
    // The shadow margin is taken off so that the offset applies to the disc's edge and not to the
    // widget's.
    m_indicator->move(box.x() + (box.width() - m_indicator->width()) / 2,
                      box.top() + qRound(top) - PullToRefreshIndicator::kStyle.shadowMargin);
    m_indicator->raise();
}

void PullToRefresh::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

void PullToRefresh::keyPressEvent(QKeyEvent *event)
{
    // The view and its children leave F5 alone, so it reaches this widget.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        // The key is accepted even when refresh() declines because one is already running.
        refresh();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_area || watched != m_area->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(m_area->viewport(), static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return handleWheel(static_cast<QWheelEvent *>(event));
    case QEvent::Resize:
        // The viewport can change size while this widget does not, for instance when a scroll bar
        // appears.
        placeIndicator();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Presses and releases reach the view as usual; the moves of a pull do not, and its release
// is replaced by one outside every item, so the view ends its press without a click. Touches
// arrive here as the mouse events Qt makes of them.
bool PullToRefresh::handleMouse(QWidget *viewport, QMouseEvent *event)
{
    // sendEvent() below passes through this filter again; without this check the substitute
    // release would be handled as a new one.
    if (m_endingPress)
        return false;
    const qreal y = event->globalPosition().y();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            // Decided once per press: one made during a refresh cannot become a pull, even if the
            // refresh ends while the button is held.
            m_pressAtTop = !m_refreshing && atTop();
            m_dragging = false;
            m_dragOrigin = y;
        }
        return false;
    case QEvent::MouseMove:
        if (!m_pressAtTop || !(event->buttons() & Qt::LeftButton))
            return false;
        if (!m_dragging) {
            if (m_refreshing || !atTop() || y - m_dragOrigin < QApplication::startDragDistance())
                return false;
            m_dragging = true;
            // The origin moves to where the drag was recognised, so the pull starts at 0 instead
            // of jumping. With a press at 100 and a drag distance of 10, a move to 112 starts it
            // and a move to 150 pulls 38.
            m_dragOrigin = y;
        }
        setPull(y - m_dragOrigin);
        return true;
    case QEvent::MouseButtonRelease: {
        if (event->button() != Qt::LeftButton)
            return false;
        const bool dragged = m_dragging;
        m_pressAtTop = false;
        m_dragging = false;
        if (!dragged)
            return false;
        // Read before setPull(0) wipes the distance. The reset comes before refresh(), so the disc
        // is gone if no refresh starts and otherwise goes to its resting place.
        const bool armed = m_pull >= threshold();
        setPull(0);
        if (armed)
            refresh();
        QMouseEvent outside(QEvent::MouseButtonRelease,
                            QPointF(-1, -1),
                            viewport->mapToGlobal(QPointF(-1, -1)),
                            Qt::LeftButton,
                            event->buttons(),
                            event->modifiers());
        m_endingPress = true;
        QCoreApplication::sendEvent(viewport, &outside);
        m_endingPress = false;
        return true;
    }
    default:
        return false;
    }
}

bool PullToRefresh::handleWheel(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    // Mostly sideways turns belong to the view and do not count towards a gesture.
    if (std::abs(angle.x()) > std::abs(angle.y()))
        return false;
    // Has to be asked before the timer is restarted below: an inactive timer means this event
    // opens a new gesture.
    if (!m_wheelGesture.isActive())
        m_wheelFromTop = atTop();
    m_wheelGesture.start();
    if (m_refreshing || !m_wheelFromTop)
        return false;
    // Pixel deltas, as touchpads send them, are used as they are. Otherwise 120 units make one
    // notch, so 120 pulls 40 pixels and a finer step of 30 pulls 10.
    const qreal delta = pixels.y() != 0 ? pixels.y() : angle.y() / 120.0 * kPullPerWheelNotch;
    if (delta > 0 && atTop()) {
        // There is no release to wait for with a wheel, so the refresh starts as soon as the
        // threshold is reached.
        setPull(m_pull + delta);
        // The rest of this gesture must not pull again once a quick refresh has ended.
        if (m_pull >= threshold() && refresh())
            m_wheelFromTop = false;
        return true;
    }
    if (delta < 0 && m_pull > 0) {
        // Turning back first takes the pull down, and the view does not scroll with that event,
        // even when the turn is larger than the pull left.
        setPull(m_pull + delta);
        return true;
    }
    // Scrolling down: coming back up in the same gesture only scrolls.
    if (delta < 0)
        m_wheelFromTop = false;
    return false;
}

void PullToRefresh::endWheelGesture()
{
    // A wheel pull that stopped short of the threshold is dropped here. One held by the mouse is
    // left alone, since its release decides.
    if (!m_refreshing && !m_dragging && m_pull > 0)
        setPull(0);
}
