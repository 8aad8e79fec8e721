/*
 * Lays out the project column and keeps it in step with the page state. The state's changed signal
 * passes through scheduleRebuild, which queues a rebuild that refreshes the header and gives both
 * models new rows. Activated rows come back from either list through act, which only calls the
 * state; the rows follow once the state reports a change. The state is held weakly, so the entry
 * points test it before use.
 */
#include "features/dev_agent/view/development_project_sidebar.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_sidebar_list.h"
#include "features/dev_agent/view/development_sidebar_model.h"
#include "features/dev_agent/view/development_workspace_glyphs.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = DevelopmentWorkspaceGlyphs::Glyph;
using Row = DevelopmentSidebarRow;
using Part = DevelopmentSidebarRow::Part;

namespace {

constexpr int kCompactButton = 48;
constexpr int kWideButton = 32;
// The same in both layouts: only the button around the icon grows.
constexpr int kIconSize = 18;

// Auto-raise keeps the button flat until the pointer is over it.
QToolButton *toolButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    return button;
}

} // namespace

DevelopmentProjectSidebar::DevelopmentProjectSidebar(AiDevelopmentPageState *state,
                                                     bool compact,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_compact(compact)
    , m_shortcutModel(new DevelopmentSidebarModel(this))
    , m_model(new DevelopmentSidebarModel(this))
{
    setObjectName(compact ? u"ai-development-projects-compact"_s : u"ai-development-sidebar"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kPaddingS, 0, kPaddingS);
    column->setSpacing(0);

    m_shortcut = new DevelopmentSidebarList(m_shortcutModel, compact, true, this);
    m_shortcut->setObjectName(u"ai-development-new-chat"_s);
    column->addWidget(m_shortcut);

    auto *header = new QWidget(this);
    header->setObjectName(u"ai-development-projects-header"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(2 * kPaddingS, kPaddingS, kPaddingS, kPaddingXs);
    headerRow->setSpacing(0);
    m_title = new QLabel(header);
    m_title->setObjectName(u"ai-development-projects-title"_s);
    headerRow->addWidget(m_title, 1);
    m_open = toolButton(u"ai-development-open-project"_s, header);
    m_create = toolButton(u"ai-development-new-project"_s, header);
    m_codex = toolButton(u"ai-development-choose-codex"_s, header);
    m_plugins = toolButton(u"ai-development-manage-plugins"_s, header);
    for (QToolButton *each : {m_open, m_create, m_codex, m_plugins})
        headerRow->addWidget(each);
    column->addWidget(header);
    // Opening and creating share pickProject; the flag is false for an existing project and true
    // for a new one.
    connect(m_open, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->pickProject(false);
    });
    connect(m_create, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->pickProject(true);
    });
    connect(m_codex, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->pickCodex();
    });
    connect(m_plugins, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->managePlugins();
    });

    m_list = new DevelopmentSidebarList(m_model, compact, compact, this);
    m_list->setObjectName(u"ai-development-project-list"_s);
    // Only the wide layout gives the list the spare height; with a stretch of 0 the compact list
    // claims none.
    column->addWidget(m_list, compact ? 0 : 1);

    // Row numbers start at 0 in both lists, so the handler also captures the list, and act looks
    // the row up in the right one.
    for (DevelopmentSidebarList *list : {m_shortcut, m_list}) {
        connect(list,
                &DevelopmentSidebarList::partActivated,
                this,
                [this, list](int row, Part part) { act(list, row, part); });
    }
    if (m_state)
        connect(m_state, &AiDevelopmentPageState::changed, this, [this] { scheduleRebuild(); });
    // Comes last because it touches the title, the four buttons and both lists. It ends in
    // rebuild, so the first rows do not wait for a changed signal.
    refreshStyle();
}

DevelopmentProjectSidebar::~DevelopmentProjectSidebar() = default;

void DevelopmentProjectSidebar::scheduleRebuild()
{
    // A burst of changes (a run's activity) rebuilds once, and never inside a row's own click.
    if (m_scheduled)
        return;
    m_scheduled = true;
    // With this widget as the context object, a call still queued when the widget is destroyed is
    // dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct rebuild in the meantime has cleared the flag, and then there is nothing
            // left to do here. If another change sets it again before this call runs, this call
            // does the work and the later one finds the flag cleared.
            if (m_scheduled)
                rebuild();
        },
        Qt::QueuedConnection);
}

void DevelopmentProjectSidebar::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.titleSmall.font(VantleTextScaleBoundary::of(this)));
    // Starts from the label's own palette so that only the text colour changes.
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_title->setPalette(palette);
    const int size = m_compact ? kCompactButton : kWideButton;
    const std::pair<QToolButton *, Glyph> icons[] = {
        {m_open, Glyph::pencil},
        {m_create, Glyph::noteAdd},
        {m_codex, Glyph::terminal},
        {m_plugins, Glyph::puzzle},
    };
    for (const auto &[button, glyph] : icons) {
        button->setFixedSize(size, size);
        button->setIcon(DevelopmentWorkspaceGlyphs::icon(
            glyph, kIconSize, theme.scheme.onSurfaceVariant, this));
    }
    m_shortcut->relayoutRows();
    m_list->relayoutRows();
    // Texts are looked up through the scopes too, so the header and rows are filled again, not
    // just restyled.
    rebuild();
}

// Reads m_state without a test: rebuild calls it only after making its own.
void DevelopmentProjectSidebar::refreshHeader()
{
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    m_title->setText(m_compact ? texts.recentProjects() : texts.projectsSection());
    const std::pair<QToolButton *, QString> tips[] = {
        {m_open, texts.openProject()},
        {m_create, texts.newProject()},
        {m_codex, texts.chooseCodex()},
        {m_plugins, texts.managePlugins()},
    };
    // The buttons show just an icon, so the tooltip and the accessible name carry their meaning.
    for (const auto &[button, tip] : tips) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
    const bool busy = m_state->busy();
    m_open->setEnabled(!busy);
    m_create->setEnabled(!busy);
    m_codex->setEnabled(!busy);
    // Plugins follow a rule of their own in the state rather than the busy flag.
    m_plugins->setEnabled(m_state->canManagePlugins());
}

void DevelopmentProjectSidebar::rebuild()
{
    // Cleared before anything else, so a change that arrives during the rebuild can queue the next
    // one.
    m_scheduled = false;
    if (!m_state)
        return;
    refreshHeader();
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    m_shortcutModel->setRows({DevelopmentSidebarModel::newChatRow(*m_state, texts)});

    // A new shape resets the list: the keyboard stays on the same project or chat, and the
    // list where it was scrolled to.
    const Row *current = m_model->rowAt(m_list->currentIndex().row());
    // Copied because rowAt points into the model, whose rows are about to be replaced.
    const std::optional<Row> focused = current ? std::optional<Row>(*current) : std::nullopt;
    const int scrolled = m_list->verticalScrollBar()->value();
    m_model->setRows(DevelopmentSidebarModel::sectionRows(*m_state, texts));
    // An index that survived setRows is left alone. Otherwise the old row is searched for in the
    // new ones; if its project or chat is gone, no row becomes current.
    if (focused && !m_list->currentIndex().isValid()) {
        if (const std::optional<int> row = m_model->rowOf(*focused))
            m_list->setCurrentIndex(m_model->index(*row));
    }
    // Set after the current index, since making a row current can scroll the view to it. The bar
    // clamps the value to its range, so a list that became shorter cannot be scrolled past its
    // end.
    m_list->verticalScrollBar()->setValue(scrolled);
}

// The one handler for both lists: the kind of row chooses the action, and the part matters only
// for project rows.
void DevelopmentProjectSidebar::act(const DevelopmentSidebarList *list, int row, Part part)
{
    if (!m_state)
        return;
    // The row is looked up again at the moment of the click and may no longer exist.
    const Row *shown = list->rowAt(row);
    if (!shown)
        return;
    // A copy: the action may rebuild the rows before it returns.
    const Row item = *shown;
    switch (item.kind) {
    case Row::Kind::newChat:
        m_state->newChatShortcut();
        break;
    // The toggle and menu parts have their own actions; a click on any other part of the row taps
    // the project itself.
    case Row::Kind::project:
        if (part == Part::toggle)
            m_state->toggleProject(item.path);
        else if (part == Part::menu)
            showProjectMenu(item.path, list->partRect(row, Part::menu));
        else
            m_state->tapProject(item.path);
        break;
    case Row::Kind::chat: {
        // The row holds its chat weakly, so it may be gone while the row is still on screen. The
        // locked pointers keep chat and owner alive during the call, and a busy state ignores the
        // click.
        const std::shared_ptr<ProjectWorkspace> chosen = item.chat.lock();
        const std::shared_ptr<ProjectChats> owner = m_state->projectChats(item.path);
        if (chosen && owner && !m_state->busy())
            m_state->selectChat(owner, chosen);
        break;
    }
    case Row::Kind::showMore:
        m_state->toggleShowAllChats(item.path);
        break;
    case Row::Kind::noProjects:
        break;
    }
}

// The anchor is in the coordinates of the list's viewport, as partRect gives it.
void DevelopmentProjectSidebar::showProjectMenu(const QString &path, const QRect &anchor)
{
    if (!m_state || m_state->busy())
        return;
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"ai-development-project-menu"_s);
    // The menu deletes itself on closing, and m_menu, a QPointer, then becomes null, so openMenu
    // needs no cleanup.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(u"QMenu::item { min-height: 48px; padding: 0 16px; }"_s);
    QAction *newChat = menu->addAction(texts.sidebarNewChat());
    newChat->setObjectName(u"newChat"_s);
    // popup returns at once, so the path is captured by value to last until an action is chosen,
    // and the state is tested again then.
    connect(newChat, &QAction::triggered, this, [this, path] {
        if (m_state)
            m_state->newChat(path);
    });
    QAction *remove = menu->addAction(texts.removeProjectRecord());
    remove->setObjectName(u"remove"_s);
    // Decided when the menu opens and not updated while it stays open.
    remove->setEnabled(m_state->canRemoveProjectRecord(path));
    connect(remove, &QAction::triggered, this, [this, path] {
        if (m_state)
            m_state->removeProjectRecord(path);
    });
    m_menu = menu;
    // The button ends the row: the menu opens leftwards under it, inside the window.
    const QPoint corner = m_list->viewport()->mapToGlobal(anchor.bottomRight() + QPoint(1, 1));
    // QRect's bottomRight lies one pixel inside the edge, hence the added point. An anchor from x
    // 200, 32 wide, ends at 231, so the corner is 232, and a menu 180 wide starts at 52.
    menu->popup(corner - QPoint(menu->sizeHint().width(), 0));
}
