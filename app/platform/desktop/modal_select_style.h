#pragma once

#include "core/theme/vantle_text_style.h"

#include <QColor>

#include <optional>

struct VantleAppTheme;

// What a caller may lay over the compact pill's own look.
struct ModalSelectCompactStyle
{
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    std::optional<int> minHeight;
};

// The select field in both looks: the outlined form field and the compact pill.
struct ModalSelectFieldStyle
{
    // Form field.
    int radius = 4;
    int height = 56;
    int denseHeight = 48;
    int padding = 12;
    int iconSize = 24;
    QColor border;
    QColor focusBorder;
    QColor background; // behind the floating label, where it cuts the border
    QColor text;
    QColor label;
    QColor icon;
    VantleTextStyle textStyle;
    VantleTextStyle floatingLabelStyle;
    // Compact pill.
    int pillMinHeight = 38;
    int pillPadding = 10;
    int pillGap = 6;
    int pillIconSize = 16;
    QColor pillBackground;
    QColor pillForeground;
    VantleTextStyle pillTextStyle;
    // Both.
    QColor hoverOverlay;
    QColor focusRing;
    qreal disabledOpacity = 0.38;

    static ModalSelectFieldStyle standard(const VantleAppTheme &theme);
    ModalSelectFieldStyle mergedWith(const std::optional<ModalSelectCompactStyle> &compact) const;
};

// The drop-down menu's header and items.
struct ModalSelectMenuStyle
{
    int headerPadding = 10;
    int itemMinHeight = 40;
    int itemPaddingX = 10;
    int itemPaddingY = 6;
    int itemRadius = 10;
    int itemGap = 10;
    int checkSize = 16;
    int leadingSize = 20;
    int searchIconSize = 16;
    VantleTextStyle headerStyle;
    VantleTextStyle labelStyle;
    VantleTextStyle descriptionStyle;
    QColor check;
    QColor hoverOverlay;
    QColor selectedOverlay;
    qreal disabledOpacity = 0.38;

    static ModalSelectMenuStyle standard(const VantleAppTheme &theme);
};
