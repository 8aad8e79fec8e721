#include "features/dev_agent/view/development_project_sidebar.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_sidebar_row.h"
#include "features/dev_agent/view/development_workspace_glyphs.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Glyph = DevelopmentWorkspaceGlyphs::Glyph;

namespace {

constexpr int kCompactButton = 48;
constexpr int kWideButton = 32;
constexpr int kChatIndent = 28;

QToolButton *toolButton(const QString &name,
                        const QString &tip,
                        Glyph glyph,
                        int size,
                        const QColor &color,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(size, size);
    button->setIcon(DevelopmentWorkspaceGlyphs::icon(glyph, 18, color, parent));
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

DevelopmentProjectSidebar::DevelopmentProjectSidebar(AiDevelopmentPageState *state,
                                                     bool compact,
                                                     QWidget *parent)
    : QWidget(parent), m_state(state), m_compact(compact)
{
    setObjectName(compact ? u"ai-development-projects-compact"_s : u"ai-development-sidebar"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_rows = new QWidget;
    m_rows->setObjectName(u"ai-development-sidebar-rows"_s);
    m_column = new QVBoxLayout(m_rows);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(2);
    if (compact) {
        outer->addWidget(m_rows);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(m_rows);
        scroll->viewport()->setAutoFillBackground(false);
        m_rows->setAutoFillBackground(false);
        scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
        outer->addWidget(scroll);
    }
    if (m_state)
        connect(m_state, &AiDevelopmentPageState::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

void DevelopmentProjectSidebar::scheduleRebuild()
{
    // A burst of changes (a run's activity) rebuilds once.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_scheduled)
                rebuild();
        },
        Qt::QueuedConnection);
}

void DevelopmentProjectSidebar::rebuild()
{
    m_scheduled = false;
    if (!m_state)
        return;
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // Rebuilds run queued, never inside a row's own signal, so the rows can go at once.
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *layout = item->layout())
            delete layout;
        delete item;
    }
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const bool busy = m_state->busy();
    const int button = m_compact ? kCompactButton : kWideButton;

    auto *newChat = new DevelopmentSidebarRow(m_rows);
    newChat->setObjectName(u"ai-development-new-chat"_s);
    newChat->setText(texts.sidebarNewChat());
    newChat->setGlyph(Glyph::noteAdd);
    newChat->setColors(scheme.onSurface, scheme.secondaryContainer, scheme.onSecondaryContainer);
    newChat->setTextFont(theme.textTheme.labelLarge.font());
    newChat->setRowHeight(m_compact ? 48 : 36);
    newChat->setEnabled(!busy);
    connect(newChat, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->newChatShortcut();
    });
    m_column->addWidget(newChat);

    auto *header = new QWidget(m_rows);
    header->setObjectName(u"ai-development-projects-header"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 0, 4);
    headerRow->setSpacing(0);
    auto *title = new QLabel(m_compact ? texts.recentProjects() : texts.projectsSection(), header);
    title->setObjectName(u"ai-development-projects-title"_s);
    title->setFont(theme.textTheme.titleSmall.font());
    title->setStyleSheet(u"color: %1;"_s.arg(scheme.onSurfaceVariant.name()));
    headerRow->addWidget(title, 1);
    const QColor ink = scheme.onSurfaceVariant;
    QToolButton *open = toolButton(
        u"ai-development-open-project"_s, texts.openProject(), Glyph::pencil, button, ink, header);
    QToolButton *create = toolButton(
        u"ai-development-new-project"_s, texts.newProject(), Glyph::noteAdd, button, ink, header);
    QToolButton *codex = toolButton(u"ai-development-choose-codex"_s,
                                    texts.chooseCodex(),
                                    Glyph::terminal,
                                    button,
                                    ink,
                                    header);
    QToolButton *plugins = toolButton(u"ai-development-manage-plugins"_s,
                                      texts.managePlugins(),
                                      Glyph::puzzle,
                                      button,
                                      ink,
                                      header);
    open->setEnabled(!busy);
    create->setEnabled(!busy);
    codex->setEnabled(!busy);
    plugins->setEnabled(m_state->canManagePlugins());
    connect(open, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->pickProject(false);
    });
    connect(create, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->pickProject(true);
    });
    connect(codex, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->pickCodex();
    });
    connect(plugins, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->managePlugins();
    });
    for (QToolButton *each : {open, create, codex, plugins})
        headerRow->addWidget(each);
    m_column->addWidget(header);

    const QStringList paths = m_state->sidebarPaths();
    if (paths.isEmpty()) {
        auto *empty = new QLabel(texts.noRecentProjects(), m_rows);
        empty->setObjectName(u"ai-development-no-recent-projects"_s);
        empty->setFont(theme.textTheme.bodyMedium.font());
        empty->setContentsMargins(8, 4, 8, 4);
        empty->setStyleSheet(u"color: %1;"_s.arg(scheme.onSurfaceVariant.name()));
        m_column->addWidget(empty);
    }
    for (const QString &path : paths)
        addProject(path, button);
    m_column->addStretch(1);
}

void DevelopmentProjectSidebar::addProject(const QString &path, int button)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const bool busy = m_state->busy();
    const bool hasChats = m_state->hasChats(path);
    const bool expanded = m_state->isExpanded(path);

    auto *row = new QWidget(m_rows);
    row->setObjectName(u"ai-development-project-row"_s);
    row->setProperty("projectPath", path);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    if (hasChats) {
        auto *toggle = new DevelopmentDisclosureButton(row);
        toggle->setObjectName(u"ai-development-project-toggle"_s);
        toggle->setGlyph(expanded ? Glyph::chevronDown : Glyph::chevronRight,
                         DevelopmentDisclosureButton::GlyphPlace::before);
        toggle->setExpandedState(expanded);
        toggle->setToolTip(expanded ? texts.collapseProject() : texts.expandProject());
        toggle->setAccessibleName(expanded ? texts.collapseProject() : texts.expandProject());
        toggle->setColor(scheme.onSurfaceVariant);
        toggle->setFixedSize(button, button);
        connect(toggle, &QAbstractButton::clicked, this, [this, path] {
            if (m_state)
                m_state->toggleProject(path);
        });
        line->addWidget(toggle);
    } else {
        auto *icon = new QLabel(row);
        icon->setFixedSize(button, button);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(
            DevelopmentWorkspaceGlyphs::icon(Glyph::chevronRight, 18, scheme.outline, row)
                .pixmap(18, 18));
        line->addWidget(icon);
    }
    auto *title = new DevelopmentSidebarRow(row);
    title->setObjectName(u"ai-development-project-title"_s);
    const QString name = AiDevelopmentPageState::projectName(path);
    title->setText(name);
    title->setToolTip(name);
    title->setColors(scheme.onSurface, scheme.secondaryContainer, scheme.onSecondaryContainer);
    title->setTextFont(theme.textTheme.labelLarge.font());
    title->setRowHeight(m_compact ? 48 : 36);
    title->setSelected(m_state->highlightsProject(path));
    title->setEnabled(!busy);
    connect(title, &QAbstractButton::clicked, this, [this, path] {
        if (m_state)
            m_state->tapProject(path);
    });
    line->addWidget(title, 1);
    auto *actions = new QToolButton(row);
    actions->setObjectName(u"ai-development-project-actions"_s);
    actions->setText(u"\u22ef"_s);
    actions->setToolTip(texts.projectActions());
    actions->setAccessibleName(texts.projectActions());
    actions->setAutoRaise(true);
    actions->setFixedSize(button, button);
    actions->setEnabled(!busy);
    connect(actions, &QToolButton::clicked, this, [this, path, actions] {
        showProjectMenu(path, actions);
    });
    line->addWidget(actions);
    m_column->addWidget(row);

    if (!expanded)
        return;
    const std::shared_ptr<ProjectChats> chats = m_state->projectChats(path);
    const std::shared_ptr<ProjectWorkspace> active =
        m_state->projectPath() == path && chats ? chats->active() : nullptr;
    for (const std::shared_ptr<ProjectWorkspace> &chat : m_state->listedChats(path)) {
        auto *chatRow = new DevelopmentSidebarRow(m_rows);
        chatRow->setObjectName(u"ai-development-chat-row"_s);
        const QString task = chat->turns.isEmpty() ? QString() : chat->turns.first()->task;
        chatRow->setText(task.simplified());
        chatRow->setIndent(kChatIndent);
        chatRow->setColors(
            scheme.onSurfaceVariant, scheme.secondaryContainer, scheme.onSecondaryContainer);
        chatRow->setTextFont(theme.textTheme.bodyMedium.font());
        chatRow->setRowHeight(m_compact ? 48 : 34);
        chatRow->setSelected(chat == active);
        chatRow->setEnabled(!busy);
        QString indicator;
        if (chat->cancellation || chat->busy) {
            indicator = texts.chatWorking();
            chatRow->setTrailing(Glyph::terminal);
        } else if (chat->review) {
            indicator = texts.changesToReview();
            chatRow->setTrailing(Glyph::pencil);
        }
        chatRow->setToolTip(indicator.isEmpty() ? task : task + u'\n' + indicator);
        chatRow->setAccessibleDescription(indicator);
        const std::weak_ptr<ProjectWorkspace> weak = chat;
        connect(chatRow, &QAbstractButton::clicked, this, [this, path, weak] {
            const std::shared_ptr<ProjectWorkspace> chosen = weak.lock();
            const std::shared_ptr<ProjectChats> owner =
                m_state ? m_state->projectChats(path) : nullptr;
            if (chosen && owner && !m_state->busy())
                m_state->selectChat(owner, chosen);
        });
        m_column->addWidget(chatRow);
    }
    if (chats && chats->chats.size() > AiDevelopmentPageState::kListedChats) {
        auto *more = new DevelopmentSidebarRow(m_rows);
        more->setObjectName(u"ai-development-show-more"_s);
        more->setText(m_state->showAllChats().contains(path) ? texts.showLessChats()
                                                             : texts.showMoreChats());
        more->setIndent(kChatIndent);
        more->setColors(scheme.primary, scheme.secondaryContainer, scheme.onSecondaryContainer);
        more->setTextFont(theme.textTheme.labelMedium.font());
        more->setRowHeight(m_compact ? 48 : 30);
        connect(more, &QAbstractButton::clicked, this, [this, path] {
            if (m_state)
                m_state->toggleShowAllChats(path);
        });
        m_column->addWidget(more);
    }
    m_column->addSpacing(6);
}

void DevelopmentProjectSidebar::showProjectMenu(const QString &path, QWidget *anchor)
{
    if (!m_state)
        return;
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"ai-development-project-menu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(u"QMenu::item { min-height: 48px; padding: 0 16px; }"_s);
    QAction *newChat = menu->addAction(texts.sidebarNewChat());
    newChat->setObjectName(u"newChat"_s);
    connect(newChat, &QAction::triggered, this, [this, path] {
        if (m_state)
            m_state->newChat(path);
    });
    QAction *remove = menu->addAction(texts.removeProjectRecord());
    remove->setObjectName(u"remove"_s);
    remove->setEnabled(m_state->canRemoveProjectRecord(path));
    connect(remove, &QAction::triggered, this, [this, path] {
        if (m_state)
            m_state->removeProjectRecord(path);
    });
    m_menu = menu;
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}
