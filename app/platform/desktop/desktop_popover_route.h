#pragma once

#include "platform/desktop/desktop_popover_panel.h"
#include "platform/desktop/popover_alignment.h"
#include "platform/navigation/app_route.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

class AppNavigator;

struct DesktopPopoverOptions
{
    bool barrierDismissible = true;
    // Top centre of the window, whatever was pressed or focused.
    bool anchorToWindow = false;
    // Anchors to this widget while it exists, instead of the last press or the focus.
    QPointer<QWidget> anchor;
    qreal gap = PopoverAlignment::kGap;
    // Kept free around the panel; 24 when unset.
    std::optional<int> insetPadding;
    DesktopPopoverPanel::StyleFor panelStyle = &DesktopPopoverPanelStyle::dialog;
    QString name;
};

// The anchor a popover opened now from context would use, in global coordinates: the given
// anchor widget, else the last press in the DesktopPopoverScope around context, else the
// focused widget; none when anchored to the window, when the anchor's centre lies outside
// windowBounds or when it is at least half the window's height.
std::optional<QRectF> desktopPopoverAnchor(const QRectF &windowBounds,
                                           const QWidget *context,
                                           const DesktopPopoverOptions &options);

// A popover route for navigator showing content next to what opened it, in the theme in force
// at context. Push it on navigator; the route takes ownership of content.
AppRoute desktopPopoverRoute(AppNavigator *navigator,
                             QWidget *context,
                             QWidget *content,
                             const DesktopPopoverOptions &options = {});
