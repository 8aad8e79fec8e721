#pragma once

#include <QString>

#include <memory>

class ProjectWorkspace;

// One row of the project sidebar as the page state makes it: what it shows, what it stands
// for and whether it can be acted on now. Rows are values; the model keeps a list of them.
struct DevelopmentSidebarRow
{
    enum class Kind { newChat, noProjects, project, chat, showMore };
    // What a painted row offers besides itself: a project's expand control and actions
    // button, a chat's indicator.
    enum class Part { row, toggle, menu, indicator };
    enum class Indicator { none, working, review };

    Kind kind = Kind::noProjects;
    QString text;
    QString toolTip;
    // The project's path for project, chat and "Show more" rows.
    QString path;
    std::weak_ptr<ProjectWorkspace> chat;
    bool enabled = true;
    bool highlighted = false;
    // A project with recorded chats has an expand control.
    bool expandable = false;
    bool expanded = false;
    Indicator indicator = Indicator::none;
    QString indicatorText;
    // The expand control's tooltip, or the actions button's for a project row.
    QString toggleText;
    QString menuText;
    // The last row of an expanded project keeps a small gap below it.
    bool gapAfter = false;

    // The same project, chat or line, whatever it shows now.
    bool sameItem(const DevelopmentSidebarRow &other) const;
    // Whether the part acts here: every row but the "No recent projects" line acts as a whole.
    bool hasPart(Part part) const;
};
