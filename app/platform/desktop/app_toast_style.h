#pragma once

#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_toast.h"

#include <QColor>
#include <QFont>
#include <QMargins>

struct VantleAppTheme;

// How a toast looks for one tone; the view paints from this and nothing else.
struct AppToastStyle
{
    QColor background;
    QColor foreground;
    QColor icon;
    QColor shadow; // already at its opacity
    QFont font;
    qreal lineHeight = 0;

    // Kept from the overlay's edges: left and right, and at the top.
    int sideMargin = VantleToken::kPaddingL;
    int topMargin = VantleToken::kPaddingM;
    QMargins padding{VantleToken::kPaddingL,
                     VantleToken::kPaddingM,
                     VantleToken::kPaddingL,
                     VantleToken::kPaddingM};
    int radius = 14;
    int maxWidth = 560;
    int iconSize = VantleScale::kSpace20;
    int iconGap = 10;
    int maxLines = 4;
    int elevation = 6;
    // The action's button, after the message: its label, its inset and the gap before it.
    QColor actionForeground;
    QFont actionFont;
    int actionPadding = VantleToken::kPaddingM;
    int actionHeight = VantleScale::kSpace32 + VantleScale::kSpace4;
    int actionGap = VantleToken::kPaddingS;
    int actionRadius = VantleToken::kRadiusM;
    // The card slides down by this much while it fades in.
    int entranceOffset = VantleScale::kSpace8;

    static constexpr qreal kShadowOpacity = 0.24;

    static AppToastStyle of(const VantleAppTheme &theme, AppToastTone tone, qreal textScale);
};
