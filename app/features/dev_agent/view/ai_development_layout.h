#pragma once

#include <QSize>

// Where the AI development page puts its parts for the space it has: the wide layout with a
// sidebar from 760 up, and the height budgets of the main column's slots.
struct AiDevelopmentLayout
{
    static constexpr int kWideFrom = 760;
    static constexpr int kSidebarMin = 224;
    static constexpr int kSidebarMax = 280;
    static constexpr int kMenuBudgetMax = 300;

    bool wide = false;
    // 0 in the compact layout.
    int sidebarWidth = 0;
    // What the suggestion menus together may take; 0 while none shows.
    int menuBudget = 0;
    int reviewMaxHeight = 0;
    // Each shown menu's own limit.
    int menuMaxHeight = 0;
    int composerMaxHeight = 0;

    static AiDevelopmentLayout of(QSize available, bool menuShown);
};
