/*
 * Turns the page's size into pixel limits by taking shares of width and height, cutting off
 * fractions and clamping, with a negative size read as zero.
 */
#include "features/dev_agent/view/ai_development_layout.h"

#include <QtMath>

#include <algorithm>

AiDevelopmentLayout AiDevelopmentLayout::of(QSize available, bool menuShown)
{
    const qreal width = std::max(0, available.width());
    const qreal height = std::max(0, available.height());
    AiDevelopmentLayout layout;
    layout.wide = width >= kWideFrom;
    if (layout.wide)
        layout.sidebarWidth = std::clamp(int(width * 0.23), kSidebarMin, kSidebarMax);
    layout.menuBudget = menuShown ? std::clamp(int(height * 0.3), 0, kMenuBudgetMax) : 0;
    // Height 800 with a menu: 240 go to the menus, so the review gets 360 - 240 = 120.
    layout.reviewMaxHeight = std::max(0, int(height * 0.45) - layout.menuBudget);
    layout.menuMaxHeight = std::clamp(layout.menuBudget - 8, 0, kMenuBudgetMax);
    layout.composerMaxHeight = int(height * 0.52);
    return layout;
}
