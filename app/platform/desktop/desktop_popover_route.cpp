/*
 * Builds the route for a popover and decides what it points at. A candidate rectangle in global
 * coordinates is checked against the navigator's bounds, shifted into the navigator's own
 * coordinates and handed to a barrier that holds the panel, which in turn holds the content. When
 * no candidate passes, the placement simply has no anchor. The route comes back with its barrier
 * hidden, so showing it is left to whoever pushes it.
 */
#include "platform/desktop/desktop_popover_route.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_popover_barrier.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QApplication>

namespace {

constexpr int kDefaultInsetPadding = 24;

QRectF globalBounds(const QWidget *widget)
{
    return QRectF(widget->mapToGlobal(QPointF(0, 0)), QSizeF(widget->size()));
}

std::optional<QRectF> candidateAnchor(const QWidget *context, const DesktopPopoverOptions &options)
{
    if (options.anchorToWindow)
        return std::nullopt;
    // A widget destroyed since the options were filled reads as null here, so the search falls
    // through to the last press.
    if (options.anchor)
        return globalBounds(options.anchor);
    if (const DesktopPopoverScope *scope = DesktopPopoverScope::of(context)) {
        if (std::optional<QRectF> pressed = scope->recentPointerAnchor())
            return pressed;
    }
    // Keyboard-opened popovers anchor to the focused control.
    if (const QWidget *focused = QApplication::focusWidget(); focused && focused->isVisible())
        return globalBounds(focused);
    return std::nullopt;
}

} // namespace

std::optional<QRectF> desktopPopoverAnchor(const QRectF &windowBounds,
                                           const QWidget *context,
                                           const DesktopPopoverOptions &options)
{
    if (windowBounds.isEmpty())
        return std::nullopt;
    const std::optional<QRectF> anchor = candidateAnchor(context, options);
    // The centre alone decides whether the anchor is inside, so a control partly cut off by the
    // window edge still counts. In a window 800 high, an anchor 399 high passes and one 400 high
    // is refused.
    if (!anchor || !windowBounds.contains(anchor->center()) ||
        anchor->height() >= windowBounds.height() / 2)
        return std::nullopt;
    return anchor;
}

AppRoute desktopPopoverRoute(AppNavigator *navigator,
                             QWidget *context,
                             QWidget *content,
                             const DesktopPopoverOptions &options)
{
    const QRectF windowBounds =
        navigator && navigator->isVisible() ? globalBounds(navigator) : QRectF();
    DesktopPopoverBarrier::Placement placement;
    // With the window at (100, 50), an anchor at global (300, 200) becomes (200, 150), matching
    // the barrier's position as a child of the navigator.
    if (std::optional<QRectF> anchor = desktopPopoverAnchor(windowBounds, context, options))
        placement.anchor = anchor->translated(-windowBounds.topLeft());
    placement.insetPadding = options.insetPadding.value_or(kDefaultInsetPadding);
    placement.gap = options.gap;
    placement.dismissible = options.barrierDismissible;

    // A popover on the root navigator looks like its opener, not like the root.
    QWidget *themed = content;
    const ThemeScope *openerScope = context ? ThemeScope::scopeOf(context) : nullptr;
    // A different scope with an equal theme needs no wrapper, as the content would look the same
    // either way.
    if (openerScope && openerScope != ThemeScope::scopeOf(navigator) &&
        openerScope->theme() != ThemeScope::of(navigator)) {
        auto *scope = new ThemeScope(openerScope->theme());
        scope->setAutoFillBackground(false);
        scope->setChild(content);
        themed = scope;
    }

    auto *panel = new DesktopPopoverPanel(themed, options.panelStyle);
    auto *barrier = new DesktopPopoverBarrier(panel, placement, navigator);
    // An explicitly hidden child stays hidden when its parent is shown, so the barrier cannot
    // appear along with a navigator that becomes visible later.
    barrier->hide();
    AppRoute route = AppRoute::popover(barrier, options.name);
    route.dismissible = options.barrierDismissible;
    return route;
}
