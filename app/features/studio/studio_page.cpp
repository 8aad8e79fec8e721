/*
 * Draws the studio home from StudioPageState and gives that state the dialogs and routes it asks
 * for. Clicks start detached tasks on the state; the state emits changed, and rebuild replaces the
 * whole body with the view that fits. Only the recent creations widget is carried from one body to
 * the next, so that its own state survives. The state must have its dialogs, its strings and a
 * connected changed signal before it is started.
 */
#include "features/studio/studio_page.h"

#include "features/studio/desktop/studio_desktop_featured.h"
#include "features/studio/desktop/studio_desktop_home.h"
#include "features/studio/desktop/studio_desktop_mode_card.h"
#include "features/studio/studio_canvas_workspace_page.h"
#include "features/studio/studio_confirm_dialog.h"
#include "features/studio/studio_creation_dialog.h"
#include "features/studio/studio_glyphs.h"
#include "features/studio/studio_inline_error.h"
#include "features/studio/studio_recent_creations.h"
#include "features/studio/studio_state_message.h"
#include "features/studio/studio_story_workspace_page.h"
#include "features/studio/studio_template_sheet.h"
#include "features/studio/tavvi/tavvi_projects_page.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/texts/studio_texts.h"

#include "core/app_clock.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/desktop/app_toast.h"
#include "platform/navigation/app_navigator.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor kStoryAccent(0x76, 0x62, 0xCA);
const QColor kCanvasAccent(0x23, 0x8A, 0x78);

} // namespace

// The session, the studio service and a given clock are kept by reference, here or in the state,
// so they must outlive the page. A null clock selects the system clock.
StudioPage::StudioPage(Inputs inputs, QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
    , m_tavvi(std::move(inputs.tavvi))
    , m_onLogin(std::move(inputs.onLogin))
    , m_clock(inputs.clock ? *inputs.clock : AppClock::system())
{
    setObjectName(u"studio-page"_s);
    m_host = PageScaffold::body();
    auto *column = new QVBoxLayout(m_host);
    column->setContentsMargins(0, 0, 0, 0);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"studio-refresh"_s);
    m_refresh->setAutoRaise(true);
    appBar()->addAction(m_refresh);
    // Made before any connection below uses it, and owned by this page as its QObject parent.
    m_state = new StudioPageState(inputs.session, inputs.studio, this);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        runDetached(m_state->load(), u"studio home refresh"_s);
    });
    // The state reaches the user interface only through these callbacks. They capture this page,
    // which is the parent of the state that holds them.
    StudioPageState::Dialogs dialogs;
    dialogs.confirm = [this](StudioPageState::Confirmation confirmation) {
        return StudioConfirmDialog::ask(
            this, confirmation.title, confirmation.message, confirmation.confirmEnabled);
    };
    dialogs.chooseTemplate = [this] {
        return StudioTemplateSheet::choose(this);
    };
    dialogs.creation = [this](std::optional<StudioCanvasTemplate> canvasTemplate) {
        return StudioCreationDialog::show(this, *m_state, canvasTemplate);
    };
    dialogs.openProject = [this](StudioProject project) {
        return pushRoute(StudioStoryWorkspacePage::route(
            new StudioStoryWorkspacePage(std::move(project), m_state->studio())));
    };
    dialogs.openCanvas = [this](StudioCanvas canvas) {
        return pushRoute(StudioCanvasWorkspacePage::route(
            new StudioCanvasWorkspacePage(std::move(canvas), m_state->studio())));
    };
    // The short-drama page keeps the client alive for as long as it is open.
    dialogs.openTavvi = [this, controller = &inputs.session] {
        return push(new TavviProjectsPage(m_tavvi, *controller));
    };
    dialogs.showError = [this](QString message) {
        AppToast::show(this, message, AppToastTone::error);
    };
    m_state->setDialogs(std::move(dialogs));
    // Connected before start, because a signed-in start runs load up to its first wait and so can
    // emit changed at once.
    connect(m_state, &StudioPageState::changed, this, [this] { rebuild(); });
    m_state->setStrings(strings(this));
    m_state->start();
    // Signed out, start emits nothing, so this call is what gives the page its first body.
    rebuild();
}

StudioPage::~StudioPage() = default;

QCoro::Task<> StudioPage::push(QWidget *page)
{
    return pushRoute(AppRoute::page(page));
}

// Takes over the route and completes when the navigator's push task does. The state awaits this
// for projects and canvases and reloads the home afterwards, so finishing early would reload too
// soon.
QCoro::Task<> StudioPage::pushRoute(AppRoute route)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator) {
        // With no navigator to take the route, its widget has no other owner and is deleted here.
        delete route.widget;
        co_return;
    }
    QCoro::Task<AppNavigator::Result> pushed = navigator->push(std::move(route));
    co_await std::move(pushed);
}

// Runs on each change of the state and on a change of theme or language, so it must cope with
// being called at any time and as often as needed. The app bar is updated in place, the body is
// made anew.
void StudioPage::rebuild()
{
    // A call can come before the constructor has made the state; the constructor's own rebuild
    // covers it.
    if (!m_state)
        return;
    const AppStrings &table = strings(this);
    // Errors and confirmations are worded by the state, so it needs the same language as the page.
    m_state->setStrings(table);
    const StudioTexts texts(table);
    appBar()->setTitle(texts.homeTitle());
    // Signed out there is nothing to refresh, since load returns at once without a user.
    m_refresh->setVisible(m_state->signedIn());
    m_refresh->setEnabled(!m_state->loading());
    m_refresh->setToolTip(texts.refreshTooltip());
    m_refresh->setAccessibleName(texts.refreshTooltip());
    m_refresh->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kRestore, 20, ThemeScope::of(this).scheme.onSurface));
    // The recent creations live on across rebuilds of the same organisation: their page and
    // fetched pages are theirs.
    const std::optional<QString> org = m_state->scope().orgId;
    // Dropped when there is no workspace or the organisation differs from the one it was made for;
    // otherwise its pages would mix two organisations. The pointer is cleared at once because
    // deleteLater leaves the widget alive for now, and buildHome tests the pointer to decide
    // whether to make a new one.
    if (m_recent && (!m_state->workspace() || org != m_recentOrg)) {
        m_recent->deleteLater();
        m_recent = nullptr;
    }
    // Taken out of the old body first, since a QWidget deletes its children with it.
    if (m_recent)
        m_recent->setParent(nullptr);
    // The old body may hold the button whose click led here, so it is deleted later, from the
    // event loop. Hiding it keeps it from sharing the layout with the new body until then.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = buildBody();
    m_host->layout()->addWidget(m_current);
}

// The order of the tests matters: login comes before everything, progress shows only while there
// is nothing to show, and a missing workspace comes before the home. With a workspace at hand, a
// refresh therefore keeps the home on screen, and a failed refresh shows its message inside the
// home instead of replacing it.
QWidget *StudioPage::buildBody()
{
    const AppStrings &table = strings(this);
    if (!m_state->signedIn())
        return new StudioStateMessage(u"studio-login-required"_s,
                                      LucideGlyphs::kLogin,
                                      table.loginRequiredTitle(),
                                      true,
                                      table.loginLabel(),
                                      m_onLogin,
                                      m_host);
    if (m_state->loading() && !m_state->workspace()) {
        auto *box = new QWidget(m_host);
        box->setObjectName(u"studio-loading"_s);
        auto *layout = new QVBoxLayout(box);
        layout->addWidget(new CircularProgressIndicator(box), 0, Qt::AlignCenter);
        return box;
    }
    const auto retry = [this] {
        runDetached(m_state->load(), u"studio home retry"_s);
    };
    // Not loading and still no workspace: the state's message is used if there is one, else a
    // general text.
    if (!m_state->workspace()) {
        const QString message =
            m_state->error() ? *m_state->error() : StudioTexts(table).loadFailed();
        // The short-drama entry does not depend on the workspace, so it stays reachable when the
        // home cannot load.
        return withTavviEntry(new StudioStateMessage(u"studio-error-state"_s,
                                                     LucideGlyphs::kAlert,
                                                     message,
                                                     false,
                                                     table.retryLabel(),
                                                     retry));
    }
    return buildHome();
}

// Makes a new card per call, without a parent; the caller has to place it in a layout or widget
// that takes ownership.
StudioDesktopFeatured *StudioPage::tavviEntry()
{
    const StudioTexts texts = StudioTexts::of(this);
    const TavviStrings tavvi = TavviStrings::of(this);
    auto *featured = new StudioDesktopFeatured({.title = tavvi.tavviTitle(),
                                                .description = tavvi.tavviDescription(),
                                                .actionLabel = texts.openTavviAction(),
                                                .tapKey = u"studio-open-tavvi"_s});
    connect(featured, &QAbstractButton::clicked, this, [this] {
        runDetached(m_state->openTavvi(), u"studio short drama"_s);
    });
    return featured;
}

// The stretch of 1 gives the error the height left under the entry, and the scroll area takes over
// when the window is too low for both.
QWidget *StudioPage::withTavviEntry(QWidget *error)
{
    auto *scroll = new QScrollArea(m_host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(tavviEntry());
    column->addWidget(error, 1);
    scroll->setWidget(content);
    // Must come after setWidget, which turns the automatic background on. Turned off here and on
    // the viewport, the page's own background shows through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Runs only with a workspace present. The cards and the error are new each time; the recent
// creations are made once per organisation and otherwise only handed the new workspace.
QWidget *StudioPage::buildHome()
{
    const StudioTexts texts = StudioTexts::of(this);
    auto *story = new StudioDesktopModeCard({.icon = StudioGlyphs::kStory,
                                             .accent = kStoryAccent,
                                             .title = texts.storyModeTitle(),
                                             .description = texts.storyModeDescription(),
                                             .actionLabel = texts.storyModeAction(),
                                             .tapKey = u"studio-create-story"_s});
    connect(story, &QAbstractButton::clicked, this, [this] {
        runDetached(m_state->showCreationDialog(std::nullopt), u"studio new story"_s);
    });
    auto *canvas = new StudioDesktopModeCard({.icon = StudioGlyphs::kCanvas,
                                              .accent = kCanvasAccent,
                                              .title = texts.canvasModeTitle(),
                                              .description = texts.canvasModeDescription(),
                                              .actionLabel = texts.canvasModeAction(),
                                              .tapKey = u"studio-create-canvas"_s});
    connect(canvas, &QAbstractButton::clicked, this, [this] {
        runDetached(m_state->chooseCanvasTemplate(), u"studio new canvas"_s);
    });
    // Stays null when the last load left no error.
    QWidget *error = nullptr;
    if (m_state->error())
        error = new StudioInlineError(
            *m_state->error(), [this] { runDetached(m_state->load(), u"studio home retry"_s); });
    if (!m_recent) {
        // Callbacks return tasks, so the recent creations can wait for the new workspace or for
        // whether a deletion went through. The actions further down are started detached and
        // report nothing back.
        StudioRecentCreationsState::Callbacks callbacks{
            .refresh = [this] { return m_state->reload(); },
            .deleteProject =
                [this](StudioProject project) {
                    return m_state->confirmProjectDeletion(std::move(project));
                },
            .deleteCanvas =
                [this](StudioCanvas canvas) {
                    return m_state->confirmCanvasDeletion(std::move(canvas));
                },
        };
        StudioRecentCreations::Actions actions{
            .create =
                [this] {
                    runDetached(m_state->showCreationDialog(std::nullopt), u"studio new story"_s);
                },
            .openProject =
                [this](StudioProject project) {
                    runDetached(m_state->openProject(std::move(project)), u"studio open project"_s);
                },
            .openCanvas =
                [this](StudioCanvas canvas) {
                    runDetached(m_state->openCanvas(std::move(canvas)), u"studio open canvas"_s);
                },
        };
        m_recent = new StudioRecentCreations(m_state->studio(),
                                             m_state->workspace(),
                                             std::move(callbacks),
                                             std::move(actions),
                                             m_clock);
        // Remembered so that rebuild can tell when the organisation has changed.
        m_recentOrg = m_state->scope().orgId;
    } else {
        // Keeps the widget and replaces only its data, for example after a created project was put
        // at the front of the list.
        m_recent->state().setWorkspace(m_state->workspace());
    }
    auto *home = new StudioDesktopHome({.featured = tavviEntry(),
                                        .storyCard = story,
                                        .canvasCard = canvas,
                                        .error = error,
                                        .recent = m_recent},
                                       m_host);
    return home;
}
