/*
 * Watches the application's input events and keeps one rectangle with the time it was recorded. A
 * press on a descendant replaces the rectangle, a key press clears it, and reading it back fails
 * once it is too old. The filter runs before the pressed control's own handler, so a popover
 * opened from that handler already finds the new anchor.
 */
#include "platform/desktop/desktop_popover_scope.h"

#include "core/inherited_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

bool isTapTarget(const QWidget *widget)
{
    // A widget without the property yields an invalid variant, which converts to false.
    return qobject_cast<const QAbstractButton *>(widget) ||
           widget->property(DesktopPopoverScope::kTapTargetProperty).toBool();
}

// Left and top inclusive, right and bottom exclusive.
bool containsPoint(const QRectF &rect, const QPointF &point)
{
    // Half-open edges give a point on the border between two touching controls to just one of
    // them.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

QRectF globalBounds(const QWidget *widget)
{
    return QRectF(widget->mapToGlobal(QPointF(0, 0)), QSizeF(widget->size()));
}

} // namespace

DesktopPopoverScope::DesktopPopoverScope(QWidget *parent, AppClock &clock)
    : QWidget(parent), m_clock(clock)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Presses are seen before any widget handles them and never consumed; the filter goes
    // with this object.
    qApp->installEventFilter(this);
}

void DesktopPopoverScope::setChild(QWidget *child)
{
    // Without this early return, setting the current child again would delete it and then add the
    // dead pointer to the layout.
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

std::optional<QRectF> DesktopPopoverScope::recentPointerAnchor() const
{
    // An anchor exactly two seconds old has already expired.
    if (!m_anchor || m_clock.monotonicNow() - m_recordedAt >= kAnchorLifetime)
        return std::nullopt;
    return m_anchor;
}

DesktopPopoverScope *DesktopPopoverScope::of(const QWidget *widget)
{
    return nearestScope<DesktopPopoverScope>(widget);
}

void DesktopPopoverScope::markTapTarget(QWidget *widget)
{
    widget->setProperty(kTapTargetProperty, true);
}

bool DesktopPopoverScope::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Any key press in the application clears the anchor, even outside this scope, so a
        // popover opened by keyboard falls back to the focused control.
        m_anchor.reset();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The filter also sees events sent to objects that are not widgets, and isAncestorOf is
        // false for widgets in other windows, so presses in a separate dialog window leave the
        // anchor unchanged.
        if (auto *target = qobject_cast<QWidget *>(watched); target && isAncestorOf(target))
            recordPress(target, static_cast<QMouseEvent *>(event)->globalPosition());
        break;
    default:
        break;
    }
    return false;
}

void DesktopPopoverScope::recordPress(QWidget *target, const QPointF &globalPos)
{
    // The fallback is a 1 x 1 square centred on the pointer: a press at (10, 20) covers 9.5 to
    // 10.5 across and 19.5 to 20.5 down.
    m_anchor = QRectF(globalPos - QPointF(0.5, 0.5), QSizeF(1, 1));
    // Climbing from the pressed widget lets the innermost tap target win, so a press on a label
    // inside a button anchors to the whole button.
    for (QWidget *widget = target; widget && widget != this; widget = widget->parentWidget()) {
        if (!isTapTarget(widget) || !widget->isVisible() || widget->size().isEmpty())
            continue;
        const QRectF bounds = globalBounds(widget);
        if (containsPoint(bounds, globalPos)) {
            m_anchor = bounds;
            break;
        }
    }
    m_recordedAt = m_clock.monotonicNow();
}
