/*
 * Puts the workspace on screen as a stack of three views: the workspace itself, the full-screen
 * script editor and a notice for a changed scope. The page makes the state and gives it openers,
 * so the state can ask for further pages without building them. Clicks and edits go to the state,
 * and its changed() leads to rebuild(), which picks the view and brings its widgets up to date.
 * The widgets are built once, except for the deck's card, which is replaced whenever a key made
 * from the state differs. Leaving runs through the route's hooks, which hold a back step while
 * something is open, unsaved or running.
 */
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/desktop/studio_desktop_save_shortcut.h"
#include "features/studio/desktop/tavvi_desktop_workflow.h"
#include "features/studio/desktop/tavvi_desktop_workspace.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_assistant_page.h"
#include "features/studio/tavvi/tavvi_delivery_page.h"
#include "features/studio/tavvi/tavvi_desktop_episodes.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_import_page.h"
#include "features/studio/tavvi/tavvi_media_page.h"
#include "features/studio/tavvi/tavvi_more_actions.h"
#include "features/studio/tavvi/tavvi_navigation_entries.h"
#include "features/studio/tavvi/tavvi_scoped_authoring.h"
#include "features/studio/tavvi/tavvi_scroll_memory.h"
#include "features/studio/tavvi/tavvi_shot_groups.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_task_history.h"
#include "features/studio/tavvi/tavvi_version_picker.h"
#include "features/studio/tavvi/tavvi_workspace_messages.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_page_ui.h"

#include "core/app_clock.h"
#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The editor field counts UTF-16 units, so a character outside the basic plane uses up two of
// these.
constexpr int kScriptLimit = 40000;
constexpr int kIconSize = 18;
constexpr int kMoreButtonSize = 48;
// The More-actions sheet takes at most this share of the window's height.
constexpr int kSheetHeightPercent = 75;

// Made without a parent, since the layout it is added to takes it over. Icon, tooltip and
// accessible name are set by the refresh methods, which run again when the language or the theme
// changes.
QToolButton *iconButton(const QString &key)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The order of the steps counts. m_service and m_ui are set in the initialiser list because the
// state's dependencies are formed from them, and the service parameter is already moved from in
// the body. The views are built from m_state, so they come after it. start() comes last, when
// changed() is connected and the page can show what the state reports.
TavviWorkspacePage::TavviWorkspacePage(TavviProject project,
                                       TavviSession session,
                                       std::shared_ptr<TavviService> service,
                                       AuthSessionController &auth,
                                       QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
    , m_service(std::move(service))
    , m_auth(auth)
    , m_ui(std::make_unique<TavviWorkspacePageUi>(this))
{
    setObjectName(u"tavvi-workspace-page"_s);
    m_memory = new TavviScrollMemory(this);
    // The null reports and the English strings only serve until followScopes() puts in those of
    // the scopes around the page.
    m_state = new TavviWorkspacePageState(
        std::move(project),
        std::move(session),
        TavviWorkspacePageState::Dependencies{.service = *m_service,
                                              .auth = auth,
                                              .reports = nullptr,
                                              .lifecycle = AppLifecycle::instance(),
                                              .clock = AppClock::system(),
                                              .ui = *m_ui,
                                              .strings = AppStrings::english()},
        this);
    // The editor page goes through scopedAuthoring(), which ties it to the state's scope.
    m_state->setShotGroupEditor([this](Json group) {
        return TavviShotGroupEditor::open(
            this, std::move(group), [this](QWidget *page) { return scopedAuthoring(page); });
    });
    m_state->setRelationshipsEditor([this] { return editRelationships(); });

    // An opener passes on the task of the page it opens, so a caller that awaits the opener
    // resumes only when that task ends.
    m_state->setPreviewer([this](TavviJob job) -> QCoro::Task<> {
        QCoro::Task<> shown = TavviMediaPage::open(this,
                                                   m_service,
                                                   m_auth,
                                                   m_state->session().orgId,
                                                   m_state->project().id,
                                                   std::move(job));
        co_await std::move(shown);
    });
    // Project and session are read when the delivery page opens, not when this page is made, so it
    // starts from what they are by then.
    m_state->setDeliveryOpener([this]() -> QCoro::Task<> {
        QCoro::Task<> shown = TavviDeliveryPage::open(
            this, m_state->project(), m_state->session(), m_service, m_auth);
        co_await std::move(shown);
    });

    m_state->setImportOpener([this](TavviImportPageState::Inputs inputs) -> QCoro::Task<> {
        QCoro::Task<> shown =
            TavviImportPage::open(this,
                                  std::move(inputs),
                                  m_service->authoring(),
                                  m_service->preferences(),
                                  AppClock::system(),
                                  [this](QWidget *page) { return scopedAuthoring(page); });
        co_await std::move(shown);
    });
    m_state->setAssistantOpener([this](TavviAssistantPageState::Inputs inputs) -> QCoro::Task<> {
        QCoro::Task<> shown =
            TavviAssistantPage::open(this,
                                     std::move(inputs),
                                     m_service->authoring(),
                                     m_service->preferences(),
                                     [this](QWidget *page) { return scopedAuthoring(page); });
        co_await std::move(shown);
    });

    buildTitleBar();
    m_views = new QStackedWidget;
    m_workspaceView = buildWorkspace();
    // The shortcut widget wraps the workspace view and takes its place in the stack. That is why
    // rebuild() switches to m_shortcut and not to m_workspaceView, and why the editor and the
    // notice lie outside the wrapper.
    m_shortcut = new StudioDesktopSaveShortcut([this] { m_state->startSave(); }, m_workspaceView);
    m_views->addWidget(m_shortcut);
    m_editorView = buildEditor();
    m_views->addWidget(m_editorView);
    m_changedView = buildChanged();
    m_views->addWidget(m_changedView);
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_views);

    connect(m_state, &TavviWorkspacePageState::changed, this, [this] { rebuild(); });
    connect(m_state, &TavviWorkspacePageState::leaveAccepted, this, [this] {
        // The page goes after this frame: the question's route is still being removed.
        QTimer::singleShot(0, this, [this] {
            // Makes allowPop answer true at once, so the pop below is not refused for edits that
            // are still unsaved.
            m_closing = true;
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pop();
        });
    });
    // Ends in rebuild(), so the page is filled once before the state starts.
    followScopes();
    m_state->start();
}

TavviWorkspacePage::~TavviWorkspacePage()
{
    // The state is a child object, deleted by the QObject base after this class's members, m_ui
    // and m_service among them, have been destroyed. It is closed here while they still exist and
    // must not use them afterwards.
    m_state->close();
}

// Ends at once, without making a page, when context has no navigator. The project, session and
// service are taken by value because the coroutine can outlast the caller's arguments; auth is a
// reference, so it has to outlive the page.
QCoro::Task<> TavviWorkspacePage::open(QWidget *context,
                                       TavviProject project,
                                       TavviSession session,
                                       std::shared_ptr<TavviService> service,
                                       AuthSessionController &auth)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        co_return;
    auto *page =
        new TavviWorkspacePage(std::move(project), std::move(session), std::move(service), auth);
    QCoro::Task<AppNavigator::Result> shown = navigator->push(route(page));
    co_await std::move(shown);
}

// Joins the page to the navigator by two hooks: allowPop says whether a back step may remove the
// page, and onPopRefused acts when it may not. Both hold a guarded pointer, so a route that
// outlives the page does not reach into it.
AppRoute TavviWorkspacePage::route(TavviWorkspacePage *page)
{
    AppRoute route = AppRoute::page(page, u"tavvi-workspace"_s);
    QPointer<TavviWorkspacePage> guarded(page);
    route.allowPop = [guarded] {
        // Three cases let the page go without a question: it is already destroyed, its leave was
        // accepted, or its scope has changed. The null test has to stay first, because the other
        // two read the page.
        if (!guarded || guarded->m_closing || guarded->state().scopeChanged())
            return true;
        const TavviWorkspaceNavigation &navigation = guarded->state().navigation();
        // An open script editor or task history refuses the pop even when nothing is unsaved;
        // backRequested() then closes it and the page stays.
        if (navigation.scriptEditorOpen || navigation.tasksOpen)
            return false;
        const TavviWorkspacePageState &state = guarded->state();
        // An unsaved draft or running work refuses the pop, unless the state is already leaving.
        return state.leaving() || (!state.dirty() && !state.busy());
    };
    route.onPopRefused = [guarded] {
        if (guarded)
            guarded->backRequested();
    };
    return route;
}

// Wraps a page opened over the workspace together with a check that it can ask at a later time.
// The check holds a guarded pointer and answers false once the state is gone.
QWidget *TavviWorkspacePage::scopedAuthoring(QWidget *page)
{
    return new TavviScopedAuthoring(
        page, [state = QPointer(m_state)] { return state && state->validScope(); }, m_auth);
}

// Gives the desktop widgets a callback instead of m_memory itself. A call after the memory is gone
// does nothing.
TavviDesktopWorkflow::ScrollMemory TavviWorkspacePage::scrollMemory() const
{
    return [memory = QPointer(m_memory)](QAbstractScrollArea *area, const QString &key) {
        if (memory)
            memory->follow(area, key);
    };
}

// Takes back one layer per call: the script editor, then the task history, then the page. Only the
// last step asks the state to leave, and the page itself goes when leaveAccepted arrives.
void TavviWorkspacePage::backRequested()
{
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    if (navigation.scriptEditorOpen) {
        // Focus goes first, so that text an input method is still composing can be committed while
        // scriptEditorOpen still lets it through to writeScript().
        clearFocus();
        m_state->setScriptEditorOpen(false);
    } else if (navigation.tasksOpen) {
        m_state->setTasksOpen(false);
    } else {
        runDetached(m_state->leave(), u"tavvi workspace leave"_s);
    }
}

// Hides QWidget::clearFocus(), which would act on the page alone. This one takes the focus from
// whichever widget of the application holds it, and does nothing when none does.
void TavviWorkspacePage::clearFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// Makes the buttons and their handlers once. Text, icon, lock and visibility are left to
// refreshTitleBar(), so a new button needs an entry there too.
void TavviWorkspacePage::buildTitleBar()
{
    appBar()->setCenterTitle(false);

    m_actions = new QWidget;
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_tasks = iconButton(u"tavvi-tasks"_s);
    connect(m_tasks, &QToolButton::clicked, this, [this] { m_state->setTasksOpen(true); });
    m_assistant = iconButton(u"tavvi-assistant"_s);
    connect(m_assistant, &QToolButton::clicked, this, [this] {
        runDetached(m_state->assistant(), u"tavvi assistant"_s);
    });
    m_settings = iconButton(u"tavvi-project-settings"_s);
    connect(m_settings, &QToolButton::clicked, this, [this] {
        clearFocus();
        m_state->selectDesktopSection(TavviDesktopSection::editor, 0, 1);
    });
    m_refresh = iconButton(u"tavvi-refresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        runDetached(m_state->manualRefresh(), u"tavvi workspace refresh"_s);
    });
    m_save = iconButton(u"tavvi-save"_s);
    connect(m_save, &QToolButton::clicked, this, [this] { m_state->startSave(); });
    m_done = new QPushButton;
    m_done->setObjectName(u"tavvi-script-done"_s);
    m_done->setProperty("variant", u"text"_s);
    // Ends the editor by the same two steps as a back press.
    connect(m_done, &QPushButton::clicked, this, [this] {
        clearFocus();
        m_state->setScriptEditorOpen(false);
    });
    // The casts give the list one element type; tool button and push button pointers side by side
    // would not let the compiler deduce one.
    for (QWidget *button : {static_cast<QWidget *>(m_tasks),
                            static_cast<QWidget *>(m_assistant),
                            static_cast<QWidget *>(m_settings),
                            static_cast<QWidget *>(m_refresh),
                            static_cast<QWidget *>(m_save),
                            static_cast<QWidget *>(m_done)})
        row->addWidget(button);
    appBar()->addAction(m_actions);
}

// Sets the messages, the progress bar and the error line above the shell. The shell's content is a
// second stack, with the task history, the episodes, the overview and the deck, from which
// refreshWorkspace() chooses.
QWidget *TavviWorkspacePage::buildWorkspace()
{
    auto *view = new QWidget;
    view->setObjectName(u"tavvi-workspace-view"_s);
    // The workspace messages banner, above everything else.
    m_messages = new QWidget;
    m_messages->setObjectName(u"tavvi-workspace-messages-slot"_s);
    auto *messages = new QVBoxLayout(m_messages);
    messages->setContentsMargins(16, 0, 16, 0);
    messages->addWidget(new TavviWorkspaceMessages(*m_state));
    m_progress = new QProgressBar;
    m_progress->setObjectName(u"tavvi-progress"_s);
    // An empty range makes Qt show a moving bar without a percentage, as the length of the work is
    // not known here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_error = tavviPlainLabel(u"tavvi-workspace-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_error->setContentsMargins(16, 8, 16, 8);

    m_content = new QStackedWidget;
    m_taskHistory = new TavviTaskHistory(*m_state, *m_memory);
    m_content->addWidget(m_taskHistory);
    m_episodes = new TavviDesktopEpisodes(*m_memory);
    m_content->addWidget(m_episodes);

    m_overview = new QWidget;
    m_overview->setObjectName(u"tavvi-overview-view"_s);
    auto *overview = new QVBoxLayout(m_overview);
    overview->setContentsMargins(24, 24, 24, 24);
    overview->setSpacing(12);
    m_overviewHeading = tavviPlainLabel();
    m_overviewTitle = tavviPlainLabel(u"tavvi-overview-title"_s);
    m_manage = new QPushButton;
    m_manage->setObjectName(u"tavvi-overview-manage"_s);
    connect(m_manage, &QPushButton::clicked, this, [this] {
        m_state->selectDesktopSection(TavviDesktopSection::episodes);
    });
    overview->addWidget(m_overviewHeading);
    overview->addWidget(m_overviewTitle);
    overview->addWidget(m_manage, 0, Qt::AlignLeft);
    overview->addStretch(1);
    auto *overviewScroll = new QScrollArea;
    overviewScroll->setFrameShape(QFrame::NoFrame);
    overviewScroll->setWidgetResizable(true);
    overviewScroll->setWidget(m_overview);
    // Both fills are switched off so that the page's background shows through. This has to follow
    // setWidget(), which turns the content's fill on.
    overviewScroll->viewport()->setAutoFillBackground(false);
    m_overview->setAutoFillBackground(false);
    m_content->addWidget(overviewScroll);

    m_deck = new QWidget;
    m_deck->setObjectName(u"tavvi-deck-view"_s);
    auto *deck = new QVBoxLayout(m_deck);
    deck->setContentsMargins(0, 0, 0, 0);
    deck->setSpacing(0);
    m_deckTitle = new QLabel;
    m_deckTitle->setObjectName(u"tavvi-deck-title"_s);
    m_deckTitle->setTextFormat(Qt::PlainText);
    m_deckTitle->setContentsMargins(16, 12, 16, 8);
    m_header = new QWidget;
    m_header->setObjectName(u"tavvi-workflow-header"_s);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_headerProgress = tavviPlainLabel(u"tavvi-shot-progress"_s);
    header->addWidget(m_headerProgress);
    buildShotHeader(header);
    m_cards = new QWidget;
    m_cards->setObjectName(u"tavvi-deck-cards"_s);
    m_cardsColumn = new QVBoxLayout(m_cards);
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(12);
    m_footer = buildFooter();
    // The workflow widget receives header, cards and footer ready made, while the page keeps its
    // own pointers to them for later refreshes.
    m_workflow = new TavviDesktopWorkflow(scrollMemory(), m_header, m_cards, m_footer);
    // The page does not swap the card here. The index goes to the state, and the new card is built
    // by refreshDeck() once the state reports the change.
    m_workflow->setOnChanged([this](int index) { m_state->cardChanged(index); });
    deck->addWidget(m_deckTitle);
    deck->addWidget(m_workflow, 1);
    m_content->addWidget(m_deck);

    m_shell = new TavviDesktopWorkspace(scrollMemory(), m_content);

    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_messages);
    column->addWidget(m_progress);
    column->addWidget(m_error);
    column->addWidget(m_shell, 1);
    return view;
}

QWidget *TavviWorkspacePage::buildFooter()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"tavvi-action-bar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_main = new QPushButton;
    m_main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_main, &QPushButton::clicked, this, [this] {
        // The action is worked out again at the click instead of being kept from the last refresh,
        // and one that may no longer run is dropped.
        const TavviWorkspaceAction action = m_state->mainAction();
        if (action.enabled)
            m_state->runAction(action.kind);
    });
    m_more = iconButton(u"tavvi-more-actions"_s);
    m_more->setMinimumSize(kMoreButtonSize, kMoreButtonSize);
    connect(m_more, &QToolButton::clicked, this, [this] {
        runDetached(openMoreActions(), u"tavvi more actions"_s);
    });
    row->addWidget(m_main, 1);
    row->addWidget(m_more);
    return bar;
}

QWidget *TavviWorkspacePage::buildEditor()
{
    auto *view = new QWidget;
    view->setObjectName(u"tavvi-script-editor"_s);
    m_fullScript =
        new CountedTextField(CountedTextField::Counting::utf16Units, kScriptLimit, 12, 400);
    m_fullScript->setObjectName(u"tavvi-script-fullscreen"_s);
    m_fullScript->editor()->setObjectName(u"tavvi-script-fullscreen-editor"_s);
    connect(m_fullScript, &CountedTextField::textChanged, this, [this] {
        // Only typing should reach the state. When rebuild() fills the field on opening, the flag
        // is already set, but the text equals the draft's script and nothing is written back. A
        // change that comes while the editor is closed is not written either.
        if (m_state->navigation().scriptEditorOpen &&
            m_fullScript->text() != JsonRead::string(m_state->draft(), "script"))
            m_state->writeScript(m_fullScript->text());
    });
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(m_fullScript, 1);
    return view;
}

QWidget *TavviWorkspacePage::buildChanged()
{
    auto *view = new QWidget;
    view->setObjectName(u"tavvi-workspace-changed"_s);
    m_changedText = tavviPlainLabel(u"tavvi-workspace-changed-text"_s);
    m_changedText->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(view);
    column->addWidget(m_changedText, 1);
    return view;
}

void TavviWorkspacePage::followScopes()
{
    // A call that comes before the state exists does nothing; the constructor makes its own once
    // the page is built.
    if (!m_state)
        return;
    // Each emits changed(), which rebuilds the page.
    const AppStrings &table = strings(this);
    if (&table != m_strings) {
        m_strings = &table;
        m_state->setStrings(table);
    }
    // Passed on only when the controller is another one than last time, so that an unrelated scope
    // change does not set it again.
    ReportedContentController *reports = ContentReportScope::controllerOf(this);
    if (reports != m_reports) {
        m_reports = reports;
        m_state->setReports(reports);
    }
    // Runs even when neither of the two has changed, because a new theme alters neither and still
    // needs new icons and fonts.
    rebuild();
}

// Picks the view by rank: a changed scope goes before the script editor, and the editor before the
// workspace. The title bar is refreshed for whichever view was picked.
void TavviWorkspacePage::rebuild()
{
    if (!m_state || !m_views)
        return;
    const AppStrings &table = strings(this);
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    if (m_state->scopeChanged()) {
        m_views->setCurrentWidget(m_changedView);
        m_changedText->setText(TavviStrings(table).tavviWorkspaceChanged());
    } else if (navigation.scriptEditorOpen) {
        // The script is copied into the field only when the editor opens. Each keystroke reaches
        // the state through writeScript(), and setting the text again on every refresh would
        // disturb the cursor while the user types.
        if (m_views->currentWidget() != m_editorView) {
            m_fullScript->setText(JsonRead::string(m_state->draft(), "script"));
            m_views->setCurrentWidget(m_editorView);
            m_fullScript->editor()->setFocus();
        }
        // Followed on each pass, so a lock that sets in while the editor is open takes hold.
        m_fullScript->setEnabled(!m_state->blocked());
        m_fullScript->setLabel(TavviStrings(table).tavviScript());
    } else {
        m_views->setCurrentWidget(m_shortcut);
        refreshWorkspace();
    }
    refreshTitleBar();
}

void TavviWorkspacePage::refreshTitleBar()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor ink = theme.scheme.onSurface;
    const auto icon = [this, &ink](char32_t glyph) {
        return LucideGlyphs::icon(glyph, kIconSize, ink, devicePixelRatioF());
    };
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    // Exactly one of changed, editor and workspace is true, in the same rank as in rebuild(), and
    // tasks is a special case of workspace. With both the editor and the task history open, editor
    // is true and tasks is false.
    const bool changed = m_state->scopeChanged();
    const bool editor = !changed && navigation.scriptEditorOpen;
    const bool workspace = !changed && !editor;
    const bool tasks = workspace && navigation.tasksOpen;

    // This title is left standing only for a changed scope; the other cases replace it.
    QString title = texts.tavviTitle();
    if (editor)
        title = texts.frameEditScript();
    else if (tasks)
        title = texts.frameTaskHistory();
    else if (workspace)
        title = m_state->project().title();

    // The close button stands in for the back button only while the task history is open.
    if (tasks && !m_closeTasks) {
        m_closeTasks = iconButton(u"tavvi-close-tasks"_s);
        connect(
            m_closeTasks, &QToolButton::clicked, this, [this] { m_state->setTasksOpen(false); });
        appBar()->setLeading(m_closeTasks);
    } else if (!tasks && m_closeTasks) {
        appBar()->setLeading(nullptr);
    }
    if (m_closeTasks) {
        m_closeTasks->setToolTip(strings(this).closeLabel());
        m_closeTasks->setAccessibleName(m_closeTasks->toolTip());
        m_closeTasks->setIcon(icon(LucideGlyphs::kClear));
    }

    // One row per button keeps its visibility, lock, tooltip, accessible name and icon together.
    // In the task history only refresh and save stay visible, since their rows ask for workspace
    // alone.
    const struct
    {
        QToolButton *button;
        QString label;
        char32_t glyph;
        bool shown;
        bool enabled;
    } buttons[] = {
        {m_tasks, texts.frameTaskHistory(), LucideGlyphs::kCalendar, workspace && !tasks, true},
        {m_assistant,
         texts.frameAssistant(),
         LucideGlyphs::kCode,
         workspace && !tasks,
         m_state->canAuthor()},
        {m_settings,
         texts.frameProjectSettings(),
         LucideGlyphs::kDetails,
         workspace && !tasks,
         true},
        {m_refresh,
         texts.tavviRefresh(),
         LucideGlyphs::kRestore,
         workspace,
         !m_state->busy() && !m_state->loading()},
        {m_save,
         studioDesktopSaveTooltip(texts.tavviSave()),
         LucideGlyphs::kDownload,
         workspace,
         m_state->saveEnabled()},
    };
    for (const auto &entry : buttons) {
        entry.button->setVisible(entry.shown);
        entry.button->setEnabled(entry.enabled);
        entry.button->setToolTip(entry.label);
        entry.button->setAccessibleName(entry.label);
        entry.button->setIcon(icon(entry.glyph));
    }
    m_done->setVisible(editor);
    m_done->setText(texts.frameDone());
    // The box is fitted to the buttons still shown before the title is set, so that hidden ones do
    // not count in the width the bar is laid out with.
    m_actions->adjustSize();
    // Setting the title lays the bar out again around the shown actions.
    appBar()->setTitle(title);
}

void TavviWorkspacePage::refreshWorkspace()
{
    using Section = TavviDesktopSection;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    // Loading reports moves the progress bar, but does not lock the refresh button, which goes by
    // busy and loading.
    const bool busy = m_state->busy() || m_state->loading() || m_state->reportsLoading();
    m_progress->setVisible(busy);
    const Section section = navigation.desktopSection;
    // The page's error line belongs to these two sections. In a deck or under the task history it
    // stays hidden, though its text is still set.
    const bool listed = section == Section::episodes || section == Section::overview;
    const std::exception_ptr failure = m_state->error();
    m_error->setVisible(!navigation.tasksOpen && listed && failure);
    if (failure)
        m_error->setText(texts.tavviError(failure));

    TavviDesktopWorkspaceModel model = m_state->desktopWorkspace();
    if (m_state->canAuthor()) {
        // first() needs a list that is not empty, so the model must hold a material entry whenever
        // canAuthor() is true. Otherwise the entry keeps the handler it came with.
        model.materials.first().open = [this] {
            runDetached(m_state->importMaterials(), u"tavvi import"_s);
        };
    }
    // While saving is not possible this is an empty function, which the episodes view has to test
    // for before a call.
    const std::function<void()> save = m_state->saveEnabled()
                                           ? std::function<void()>([this] { m_state->startSave(); })
                                           : std::function<void()>();
    m_shell->setToggleTexts(texts.deskCollapse(), texts.deskExpand());
    m_shell->setEntries(tavviNavigationEntries(model,
                                               texts,
                                               {.section =
                                                    [this](TavviDesktopSection section) {
                                                        clearFocus();
                                                        m_state->selectDesktopSection(section);
                                                    },
                                                .tasks =
                                                    [this] {
                                                        m_state->setTasksOpen(true);
                                                    }}));
    // The task history goes before the section. The section stays set beneath it and is shown
    // again when the history closes.
    if (navigation.tasksOpen) {
        m_content->setCurrentWidget(m_taskHistory);
    } else if (section == Section::episodes) {
        m_episodes->setModel(model, save);
        m_content->setCurrentWidget(m_episodes);
    } else if (section == Section::overview) {
        m_overviewHeading->setText(texts.deskOverview());
        m_overviewHeading->setFont(theme.textTheme.titleLarge.font());
        m_overviewTitle->setText(m_state->project().title());
        m_manage->setText(
            tavviButtonText(texts.deskManageEpisodesCount(qint64(model.episodes.size()))));
        m_manage->setIcon(LucideGlyphs::icon(LucideGlyphs::kLayoutList,
                                             kIconSize,
                                             theme.components.filledButton.foreground,
                                             devicePixelRatioF()));
        // The stack holds the scroll area, not m_overview. The first parent is the scroll area's
        // viewport and the second is the scroll area itself, so another wrapper around m_overview
        // would change this climb.
        m_content->setCurrentWidget(m_overview->parentWidget()->parentWidget());
    } else {
        // The deck is refreshed only while it is the view to show. Its card may be out of date
        // after a time in another section, which the comparison with m_cardsKey finds out on
        // return.
        refreshDeck();
        m_content->setCurrentWidget(m_deck);
    }
}

void TavviWorkspacePage::refreshDeck()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    QString title = m_state->project().title();
    // The project's title stands in when no episode has the current number. The loop runs to the
    // end, so of several with that number the last one gives the heading.
    for (const Json &episode : m_state->episodes()) {
        if (JsonRead::integer(episode, "number") == m_state->episodeNumber())
            title = m_state->episodeName(episode);
    }
    m_deckTitle->setText(title);
    m_deckTitle->setFont(theme.textTheme.titleMedium.font());

    const int index = m_state->cardIndex();
    // Revision 3, deck key d and card 2 give 3:d:2. A raised revision changes the key for the same
    // card as well, so the card is then built again.
    const QString storageKey = QString::number(navigation.revision) + u':' + m_state->deckKey() +
                               u':' + QString::number(index);
    // The headings are taken from the English and the Chinese table at once, whichever of them the
    // page itself uses.
    m_workflow->setActionsHeadings(TavviStrings(AppStrings::english()).deskWorkspaceActions(),
                                   TavviStrings(AppStrings::chinese()).deskWorkspaceActions());
    m_workflow->setDeck({.title = texts.tavviStages().value(navigation.stage),
                         .labels = m_state->cardLabels(),
                         .index = index,
                         .storageKey = storageKey});

    const std::optional<QString> progress = m_state->headerProgress();
    // Hiding the header also hides what buildShotHeader() put into it, not just the progress text.
    m_header->setVisible(progress.has_value());
    m_headerProgress->setText(progress.value_or(QString()));
    m_headerProgress->setFont(theme.textTheme.bodySmall.font());
    refreshShotHeader();

    // Only the chosen card is built, again when the card or the document behind it changes.
    // An asset card goes by its asset, not by its name, so renaming keeps it. The script and
    // asset cards follow the state in place; the shot and export cards are rebuilt when what
    // they show changes.
    const QString identity =
        navigation.stage == 1 ? m_state->assetCardKey() : m_state->cardLabels().value(index);
    // With the storage key 3:d:2, draft generation 7 and identity x, the key is 3:d:2:7:x, and
    // from stage 2 on the card signature follows. A difference in one part is enough for a new
    // card; an equal key leaves the card alone, along with its focus and cursor.
    QString cardsKey =
        storageKey + u':' + QString::number(m_state->draftGeneration()) + u':' + identity;
    if (navigation.stage >= 2)
        cardsKey += u':' + m_state->cardSignature();
    if (cardsKey != m_cardsKey) {
        // Stored before the work begins, so a refresh that comes in while the card is being built
        // finds the key equal and does not start a second one.
        m_cardsKey = cardsKey;
        // The field being typed in comes back focused in the new card.
        QString fieldKey;
        int cursor = -1;
        // Focus sits on the editor inside a field, so the search climbs from there to the field.
        // Without a field above the focus the key stays empty and nothing is restored. The cursor
        // stays at -1 for an editor that is neither a line edit nor a plain text edit.
        for (QWidget *focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
            if (auto *field = qobject_cast<TavviField *>(focus)) {
                fieldKey = field->fieldKey();
                QWidget *editor = field->input()->editor();
                if (auto *line = qobject_cast<QLineEdit *>(editor))
                    cursor = line->cursorPosition();
                else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
                    cursor = text->textCursor().position();
                break;
            }
        }
        // A card's own control may be what changed the state: it goes once its signal returns.
        while (QLayoutItem *item = m_cardsColumn->takeAt(0)) {
            if (QWidget *card = item->widget()) {
                // Without its parent the old card disappears at once, instead of standing beside
                // the new one until the event loop deletes it.
                card->setParent(nullptr);
                card->deleteLater();
            }
            // takeAt() hands the item over to the caller, and the item does not own its widget, so
            // each is freed separately.
            delete item;
        }
        m_cardsColumn->addWidget(cardWidget());
        if (!fieldKey.isEmpty())
            restoreFieldFocus(fieldKey, cursor);
    }

    const TavviWorkspaceAction action = m_state->mainAction();
    m_main->setVisible(action.kind != TavviWorkspaceAction::Kind::none);
    // The one button serves every action, so its object name changes with what it currently does.
    m_main->setObjectName(action.key);
    m_main->setText(tavviButtonText(action.label));
    m_main->setEnabled(action.enabled);
    m_more->setEnabled(!m_state->busy());
    m_more->setToolTip(texts.actionMore());
    m_more->setAccessibleName(texts.actionMore());
    m_more->setIcon(LucideGlyphs::icon(
        LucideGlyphs::kMenu, kIconSize, theme.scheme.onSurface, devicePixelRatioF()));
}

// Returns a new widget without a parent for the chosen card only; the caller's layout takes it
// over.
QWidget *TavviWorkspacePage::cardWidget()
{
    const TavviStrings texts = TavviStrings::of(this);
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    const int stage = navigation.stage;
    const int index = m_state->cardIndex();
    // An index outside the list gives an empty label.
    const QString label = m_state->cardLabels().value(index);
    const QString key = u"tavvi-card-"_s + m_state->deckKey() + u'-' + QString::number(index);
    const auto notice = [](const QString &text) {
        QLabel *label = tavviPlainLabel(u"tavvi-deck-empty"_s);
        label->setText(text);
        return label;
    };
    // Storyboard and video cards need a shot to show. The export stage has no such condition and
    // gets its card even without shots.
    if ((stage == 2 || stage == 3) && m_state->shots().empty())
        return notice(texts.deckAnalyzeFirst());
    switch (stage) {
    case 0:
        return scriptStageCard(index, key, label);
    case 1:
        return assetStageCard(index, key, label);
    case 2:
    case 3:
        return shotStageCard(index, key, label);
    default:
        // Takes stage 4 and every number outside 0 to 3.
        return exportStageCard(index, key, label);
    }
}

// Shows the sheet, waits for the key of the chosen entry and only then runs it, so the step does
// not start while the page is still waiting for the sheet's answer.
QCoro::Task<> TavviWorkspacePage::openMoreActions()
{
    // m_moreOpen stays set until the answer is back, so a second press in the meantime does not
    // open another sheet.
    if (m_moreOpen || m_state->busy())
        co_return;
    clearFocus();
    // The page may be destroyed during the wait. This pointer tells afterwards whether its members
    // may still be touched.
    const QPointer<TavviWorkspacePage> self(this);
    const int stage = m_state->navigation().stage;
    TavviMoreActions::Options options;
    options.workflowShown = stage == 0;
    options.workflowEnabled = m_state->workflowEnabled();
    options.deliveryEnabled = !m_state->busy() && !m_state->loading();
    // Stage 4 is the last and offers no next step; stage 0 offers the name at position 1.
    if (stage < 4)
        options.next = TavviStrings::of(this).tavviStages().value(stage + 1);
    options.nextEnabled = !m_state->busy();
    AppModalOptions modal;
    // A window 1000 high gives 1000 * 75 / 100 = 750, and without a window the assumed 800 gives
    // 600. The multiplication has to come first, because 75 / 100 alone is 0 in whole numbers.
    const int available = window() ? window()->height() : 800;
    modal.desktopConstraints = AppBoxConstraints{
        .minWidth = 360, .maxWidth = 520, .maxHeight = available * kSheetHeightPercent / 100};
    modal.scrollDesktopContent = true;
    m_moreOpen = true;
    auto *sheet = new TavviMoreActions(options, this);
    // A version switch closes the sheet first; its question then stands alone.
    auto *picker = new TavviVersionPicker(
        *m_state,
        [sheet] {
            // The sheet can be captured as a bare pointer, since the picker sits inside it.
            // Popping it without a result leaves the wait below with no choice, so no entry runs
            // after a version switch.
            if (AppNavigator *navigator = AppNavigator::of(sheet))
                navigator->pop();
        },
        sheet->versionPickerSlot());
    sheet->versionPickerSlot()->layout()->addWidget(picker);
    QCoro::Task<std::optional<QString>> showing =
        showAppModal<QString>(this, sheet, std::move(modal));
    const std::optional<QString> chosen = co_await std::move(showing);
    if (!self)
        co_return;
    // Reset before the choice is looked at, because a dismissed sheet returns early just below and
    // the button would otherwise stay without effect.
    m_moreOpen = false;
    if (!chosen)
        co_return;
    // A key that matches none of these four cases does nothing.
    if (*chosen == u"workflow") {
        m_state->startWorkflow();
    } else if (*chosen == u"settings") {
        m_state->openCreationSettings();
    } else if (*chosen == u"delivery") {
        QCoro::Task<> delivery = m_state->openDelivery();
        co_await std::move(delivery);
    } else if (*chosen == u"next") {
        m_state->crossStep(1);
    }
}
