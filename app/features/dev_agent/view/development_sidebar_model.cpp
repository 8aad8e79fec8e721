/*
 * Turns the page state into a flat list of sidebar rows and serves that list to Qt's item views.
 * The static builders read the state and return plain row values; setRows takes such a list and
 * compares it with the stored one by row identity to choose between a repaint and a reset.
 * Lookups, roles and flags read just the stored rows, so a change in the page state shows only
 * once a newly built list is handed to setRows.
 */
#include "features/dev_agent/view/development_sidebar_model.h"

#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <utility>

using Row = DevelopmentSidebarRow;

namespace {

// Appends the project's own row and, if it is expanded, its chats and the show-more line right
// behind it, so list order alone carries the tree. A collapsed project adds one row and leaves
// gapAfter unset.
void appendProject(QList<Row> &rows,
                   const AiDevelopmentPageState &state,
                   const DevelopmentWorkspaceTexts &texts,
                   const QString &path)
{
    const bool busy = state.busy();
    Row project;
    project.kind = Row::Kind::project;
    project.path = path;
    project.text = AiDevelopmentPageState::projectName(path);
    project.toolTip = project.text;
    project.enabled = !busy;
    project.highlighted = state.highlightsProject(path);
    project.expandable = state.hasChats(path);
    project.expanded = state.isExpanded(path);
    project.toggleText = project.expanded ? texts.collapseProject() : texts.expandProject();
    project.menuText = texts.projectActions();
    rows.append(project);
    if (!project.expanded)
        return;

    // The active chat is looked up only when this path is the open project. For another project it
    // stays null, so none of that project's chats is highlighted.
    const std::shared_ptr<ProjectChats> chats = state.projectChats(path);
    const std::shared_ptr<ProjectWorkspace> active =
        chats && state.projectPath() == path ? chats->active() : nullptr;
    for (const std::shared_ptr<ProjectWorkspace> &chat : state.listedChats(path)) {
        Row item;
        item.kind = Row::Kind::chat;
        item.path = path;
        item.chat = chat;
        // A chat is named by the task of its first turn, and has an empty title before it has one.
        // The row gets the text folded into a single line, while the tooltip keeps its line
        // breaks.
        const QString task = chat->turns.isEmpty() ? QString() : chat->turns.constFirst()->task;
        item.text = task.simplified();
        item.toolTip = task;
        item.enabled = !busy;
        item.highlighted = chat == active;
        // Working wins over review: a chat that is busy or holds a cancellation shows the working
        // mark even if it also has a review.
        if (chat->cancellation || chat->busy) {
            item.indicator = Row::Indicator::working;
            item.indicatorText = texts.chatWorking();
        } else if (chat->review) {
            item.indicator = Row::Indicator::review;
            item.indicatorText = texts.changesToReview();
        }
        rows.append(item);
    }
    // Counts all the project's chats, not the listed ones, so the line stays once everything is
    // shown and can offer the way back. With exactly kListedChats chats it is left out.
    if (chats && chats->chats.size() > AiDevelopmentPageState::kListedChats) {
        Row more;
        more.kind = Row::Kind::showMore;
        more.path = path;
        more.text =
            state.showAllChats().contains(path) ? texts.showLessChats() : texts.showMoreChats();
        // Listing chats changes nothing else, so it stays open while the page is busy.
        more.enabled = true;
        rows.append(more);
    }
    // The list cannot be empty here because the project row was appended above. An expanded
    // project with nothing below it carries the gap itself.
    rows.last().gapAfter = true;
}

} // namespace

Row DevelopmentSidebarModel::newChatRow(const AiDevelopmentPageState &state,
                                        const DevelopmentWorkspaceTexts &texts)
{
    Row row;
    row.kind = Row::Kind::newChat;
    row.text = texts.sidebarNewChat();
    row.enabled = !state.busy();
    return row;
}

QList<Row> DevelopmentSidebarModel::sectionRows(const AiDevelopmentPageState &state,
                                                const DevelopmentWorkspaceTexts &texts)
{
    QList<Row> rows;
    const QStringList paths = state.sidebarPaths();
    if (paths.isEmpty()) {
        Row empty;
        empty.kind = Row::Kind::noProjects;
        empty.text = texts.noRecentProjects();
        rows.append(empty);
    }
    for (const QString &path : paths)
        appendProject(rows, state, texts, path);
    return rows;
}

void DevelopmentSidebarModel::setRows(QList<Row> rows)
{
    // The sizes are compared first because this form of std::equal reads as many elements from
    // m_rows as rows has, and would run past the end of a shorter list.
    const bool sameShape =
        rows.size() == m_rows.size() &&
        std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const Row &a, const Row &b) {
            return a.sameItem(b);
        });
    if (!sameShape) {
        // The swap has to sit between the begin and end calls, since views drop their indexes on a
        // reset. Expanding a project with three listed chats makes the list longer and ends up
        // here.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // The row count and each row's identity are unchanged, so existing indexes stay right and no
    // reset is needed. All rows are reported as changed without comparing what they show; an empty
    // list has no valid first index to report.
    m_rows = std::move(rows);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// The pointer leads into m_rows, so it must not be kept across a call to setRows.
const Row *DevelopmentSidebarModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

std::optional<int> DevelopmentSidebarModel::rowOf(const Row &item) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).sameItem(item))
            return row;
    }
    return std::nullopt;
}

int DevelopmentSidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has children only under the invisible root, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DevelopmentSidebarModel::data(const QModelIndex &index, int role) const
{
    const Row *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->text;
    case Qt::ToolTipRole:
        return row->toolTip.isEmpty() ? QVariant() : QVariant(row->toolTip);
    case Qt::AccessibleDescriptionRole:
        return row->indicatorText;
    case RowKindRole:
        return QVariant::fromValue(row->kind);
    case PathRole:
        return row->path;
    case EnabledRole:
        return row->enabled;
    case HighlightedRole:
        return row->highlighted;
    case ExpandableRole:
        return row->expandable;
    case ExpandedRole:
        return row->expanded;
    case IndicatorRole:
        return QVariant::fromValue(row->indicator);
    case IndicatorTextRole:
        return row->indicatorText;
    case GapAfterRole:
        return row->gapAfter;
    default:
        return {};
    }
}

Qt::ItemFlags DevelopmentSidebarModel::flags(const QModelIndex &index) const
{
    const Row *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return Qt::NoItemFlags;
    // Rows that cannot act now stay reachable by the keyboard; the view tells them apart. A
    // busy project's expand control still works.
    if (row->kind == Row::Kind::noProjects)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
