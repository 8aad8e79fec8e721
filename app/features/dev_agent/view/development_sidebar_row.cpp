/*
 * Decides from a row's kind and a few of its fields whether two rows stand for the same item and
 * which parts a row offers.
 */
#include "features/dev_agent/view/development_sidebar_row.h"

#include "features/dev_agent/page/project_workspace.h"

bool DevelopmentSidebarRow::sameItem(const DevelopmentSidebarRow &other) const
{
    // Expired chats lock to null and compare equal to each other.
    return kind == other.kind && path == other.path && chat.lock() == other.chat.lock();
}

bool DevelopmentSidebarRow::hasPart(Part part) const
{
    switch (part) {
    case Part::row:
        return kind != Kind::noProjects;
    case Part::toggle:
        return kind == Kind::project && expandable;
    case Part::menu:
        return kind == Kind::project;
    case Part::indicator:
        return kind == Kind::chat && indicator != Indicator::none;
    }
    return false;
}
