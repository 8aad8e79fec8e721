/*
 * Checks how the studio home's state loads, reloads, creates and deletes while the session changes
 * under it, and how the whole application opens the studio. StateFixture holds a session in two
 * organisations with short listings; a test signs in, calls makeState() and waits for the first
 * load. The race tests delay an answer, switch organisation or sign out while it is pending, then
 * wait past the delay to show that the late result is not applied. Dialogs are replaced by small
 * coroutines that answer at once, so no window is needed except in the last test.
 */
#include "features/studio/shared/studio_service.h"
#include "features/studio/studio_creation_dialog.h"
#include "features/studio/studio_page.h"
#include "features/studio/studio_page_state.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/auth/in_memory_secure_store.h"
#include "core/binary_messenger.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/desktop_rail_destination.h"
#include "shell/chat_shell_page.h"
#include "shell/chat_shell_state.h"
#include "shell/vantle_app.h"

#include "support/await_task.h"
#include "support/fake_auth_service.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The listing entry says the project can be deleted; the protected project test relies on that
// being overruled by the deletion summary.
Json projectJson(const QString &id, const QString &title = u"Tide"_s)
{
    return Json{{"id", id},
                {"creationMode", "story_creation"},
                {"title", title},
                {"canDelete", true},
                {"updatedAt", "2026-01-01T11:00:00Z"}};
}

Json canvasJson(const QString &id)
{
    return Json{{"id", id}, {"title", "Board"}, {"canDelete", true}};
}

// A signed-in session in two organisations over the fake service, and the studio over it.
struct StateFixture
{
    // Routes for creation modes, projects and canvases are in place before any sign-in, so a first
    // load finds an answer for each. Tests replace single routes afterwards to delay or fail them.
    StateFixture()
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-a"_s, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"personal"_s)}));
        service().route("GET",
                        "/api/studio/creation-modes",
                        FakeResponse::json(Json{{"modes", Json::array()}}));
        setProjects(Json::array({projectJson(u"p1"_s)}));
        service().route("GET",
                        "/api/studio/canvases",
                        FakeResponse::json(Json{{"canvases", Json::array({canvasJson(u"c1"_s)})}}));
        studio = std::make_unique<StudioService>(*session.client);
    }

    FakeService &service() { return session.service; }

    // Sets the answer for the projects listing, replacing the earlier one. The delay, in
    // milliseconds, is what keeps a load running long enough to interfere with it.
    void setProjects(const Json &projects, int delayMs = 0)
    {
        service().route("GET",
                        "/api/studio/projects",
                        FakeResponse::json(Json{{"projects", projects}}).withDelay(delayMs));
    }

    // Returns a started state. With a signed-in session it is already loading on return, so a test
    // that needs a slow first load must set the delay beforehand. The state refers to the
    // fixture's controller and service, so the fixture has to be declared before it.
    std::unique_ptr<StudioPageState> makeState()
    {
        auto state = std::make_unique<StudioPageState>(*session.controller, *studio);
        state->start();
        return state;
    }

    // Derived from the current scope, so the tests need not know which of the two organisations a
    // sign-in selects.
    QString otherOrg(const StudioPageState &state) const
    {
        return state.scope().orgId == u"org-a"_s ? u"org-b"_s : u"org-a"_s;
    }

    // The session is declared first so that it outlives the service built on its client.
    SessionFixture session;
    std::unique_ptr<StudioService> studio;
};

} // namespace

// The studio home's state against the fake service with delayed answers, and the studio in
// the whole application.
class TstStudioPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutThenIn();
    void organisationSwitchDropsTheRunningLoad();
    void reloadKeepsTheListsAndRunsOnce();
    void signOutDuringALoadClearsEverything();
    void failedReloadKeepsTheWorkspace();
    void creationGoesFirstAndOpens();
    void creationAcrossAnOrganisationSwitchStaysOut();
    void deletionAcrossAnOrganisationSwitchYieldsFalse();
    void protectedProjectCannotBeDeleted();
    void friendlyError_data();
    void friendlyError();
    void railOpensTheStudioWithATavviClientPerOpening();
};

void TstStudioPage::signedOutThenIn()
{
    StateFixture fixture;
    fixture.session.initialize();
    auto state = fixture.makeState();
    // While signed out, start() must not begin a load.
    QVERIFY(!state->signedIn());
    QVERIFY(!state->loading());
    // Nobody calls load() here: the state has to notice the sign-in and fetch by itself.
    fixture.session.signIn();
    QTRY_VERIFY(state->workspace());
    QCOMPARE(state->workspace()->projects.size(), 1);
    // The loaded scope records whom the workspace belongs to; after a finished load it equals the
    // current scope.
    QCOMPARE(state->loadedScope(), std::optional(state->scope()));
}

// Switching organisation while answers are slow must end with the new organisation's projects,
// however late the slow answer arrives.
void TstStudioPage::organisationSwitchDropsTheRunningLoad()
{
    StateFixture fixture;
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    // The delay is set before the switch, so that a listing started by the switch can still be
    // pending when the route changes below.
    fixture.setProjects(Json::array({projectJson(u"old"_s)}), 400);
    awaitTask(fixture.session.controller->switchOrg(fixture.otherOrg(*state)));
    fixture.setProjects(Json::array({projectJson(u"new"_s)}));
    // A different scope: the old organisation's workspace is gone at once.
    QVERIFY(!state->workspace());
    QVERIFY(state->loading());
    QTRY_VERIFY(state->workspace() && !state->loading());
    // 500 ms is longer than the 400 ms delay, so a late "old" answer has had its chance to
    // overwrite "new" by the time of the check.
    QTest::qWait(500);
    QCOMPARE(state->workspace()->projects.first().id, u"new"_s);
    QVERIFY(!state->error());
}

// A reload within the same scope keeps showing the old lists until the new ones arrive, and a
// second call during the reload does not send a second request.
void TstStudioPage::reloadKeepsTheListsAndRunsOnce()
{
    StateFixture fixture;
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    const StudioPageState::Workspace shown = state->workspace();
    fixture.setProjects(Json::array({projectJson(u"p1"_s), projectJson(u"p2"_s)}), 200);
    // Forgets the first load's requests, so the count at the end covers only the reload.
    fixture.service().clearRequests();
    // A QCoro task starts running when it is called, not when it is awaited. Both calls have
    // therefore run up to their first suspension before the checks below.
    QCoro::Task<> first = state->load();
    QCoro::Task<> second = state->load();
    QCOMPARE(state->workspace(), shown);
    QVERIFY(state->loading());
    // The second task is awaited first on purpose: it must finish too, although it sent nothing of
    // its own.
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    QCOMPARE(fixture.service().requests("GET", "/api/studio/projects").size(), 1);
    QCOMPARE(state->workspace()->projects.size(), 2);
    // The finished reload puts a different workspace in place, so a holder of the old one can tell
    // that it changed.
    QVERIFY(state->workspace() != shown);
}

void TstStudioPage::signOutDuringALoadClearsEverything()
{
    StateFixture fixture;
    fixture.session.signIn();
    // Has to come before makeState(), whose start() sends the first request.
    fixture.setProjects(Json::array({projectJson(u"late"_s)}), 300);
    auto state = fixture.makeState();
    QVERIFY(state->loading());
    // Remembered because signing out must raise the serial, which separates the load running now
    // from anything after it.
    const qint64 serial = state->loadSerial();
    awaitTask(fixture.session.controller->signOut());
    QVERIFY(!state->loading());
    QVERIFY(!state->workspace());
    QVERIFY(state->loadSerial() > serial);
    // 450 ms goes past the 300 ms delay, so the answer with "late" is due by now and must have
    // left neither a workspace nor an error.
    QTest::qWait(450);
    QVERIFY(!state->workspace());
    QVERIFY(!state->error());
}

// Unlike a change of scope, a failed reload keeps the lists: the error is shown alongside the old
// workspace.
void TstStudioPage::failedReloadKeepsTheWorkspace()
{
    StateFixture fixture;
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    fixture.service().route(
        "GET", "/api/studio/projects", FakeResponse::error(500, u"down"_s, u"Studio is down"_s));
    awaitTask(state->load());
    // The text comes from the server's message, "Studio is down", not from its code "down".
    QCOMPARE(state->error(), std::optional<QString>(u"Studio is down"_s));
    QVERIFY(state->workspace());
}

// Follows a creation from the dialog to the opened item: showCreationDialog() runs the creation
// dialog, the dialog calls create(), and the returned project is passed to openProject.
void TstStudioPage::creationGoesFirstAndOpens()
{
    StateFixture fixture;
    fixture.session.signIn();
    fixture.service().route(
        "POST",
        "/api/studio/projects",
        FakeResponse::json(Json{{"project", projectJson(u"p9"_s, u"Summer"_s)}}));
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    QList<QString> opened;
    StudioPageState::Dialogs dialogs;
    // Stands in for the real dialog and submits "Summer" at once. A coroutine lambda keeps its
    // captures in the lambda object and not in the coroutine frame, so the stored dialogs must
    // stay alive while the task runs.
    dialogs.creation = [&state](std::optional<StudioCanvasTemplate> canvasTemplate)
        -> QCoro::Task<std::optional<StudioCreatedItem>> {
        QCoro::Task<StudioCreatedItem> creating = state->create(canvasTemplate, u"Summer"_s);
        co_return co_await std::move(creating);
    };
    // The project is taken by value, so the coroutine owns its copy even if it were suspended.
    dialogs.openProject = [&opened](StudioProject project) -> QCoro::Task<> {
        opened.append(project.id);
        co_return;
    };
    state->setDialogs(std::move(dialogs));
    // No template means a story project, so the request goes to the projects path; a template
    // makes it a canvas instead.
    awaitTask(state->showCreationDialog(std::nullopt));
    QCOMPARE(opened, QList<QString>{u"p9"_s});
    const RecordedRequest sent = fixture.service().requests("POST", "/api/studio/projects").first();
    QCOMPARE(QString::fromStdString(sent.json()["title"].get<std::string>()), u"Summer"_s);
}

void TstStudioPage::creationAcrossAnOrganisationSwitchStaysOut()
{
    StateFixture fixture;
    fixture.session.signIn();
    // The 300 ms delay leaves room to switch organisation between the request and its answer.
    fixture.service().route(
        "POST",
        "/api/studio/canvases",
        FakeResponse::json(Json{{"canvas", canvasJson(u"c9"_s)}}).withDelay(300));
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    bool opened = false;
    StudioPageState::Dialogs dialogs;
    dialogs.openCanvas = [&opened](StudioCanvas) -> QCoro::Task<> {
        opened = true;
        co_return;
    };
    state->setDialogs(std::move(dialogs));
    // The creation is already running once the call returns; it is only awaited after the switch.
    QCoro::Task<StudioCreatedItem> creating =
        state->create(StudioCanvasTemplate::videoRecreation, u"Video recreation canvas"_s);
    QVERIFY(fixture.service().waitForRequests(1));
    awaitTask(fixture.session.controller->switchOrg(fixture.otherOrg(*state)));
    QTRY_VERIFY(state->workspace() && !state->loading());
    // Held for comparison: the late answer must leave the other organisation's workspace exactly
    // as it is.
    const StudioPageState::Workspace other = state->workspace();
    const StudioCreatedItem created = awaitTask(std::move(creating));
    // The canvas was created on the server and is still returned, but scopeKept is false: it
    // belongs to the organisation that was left, so it must not enter the lists shown now.
    QVERIFY(!created.scopeKept);
    QCOMPARE(created.canvas->id, u"c9"_s);
    QCOMPARE(state->workspace(), other);
    for (const StudioCanvas &canvas : state->workspace()->canvases)
        QVERIFY(canvas.id != u"c9"_s);
    QVERIFY(!opened);
}

void TstStudioPage::deletionAcrossAnOrganisationSwitchYieldsFalse()
{
    StateFixture fixture;
    fixture.session.signIn();
    fixture.service().route(
        "DELETE", "/api/studio/canvases/c1", FakeResponse::noContent().withDelay(300));
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    StudioPageState::Dialogs dialogs;
    QString asked;
    // Agrees at once and keeps the message, so the DELETE goes out without a window.
    dialogs.confirm = [&asked](StudioPageState::Confirmation confirmation) -> QCoro::Task<bool> {
        asked = confirmation.message;
        co_return true;
    };
    state->setDialogs(std::move(dialogs));
    // Id and title are enough: the id forms the request path and the title goes into the question.
    StudioCanvas canvas;
    canvas.id = u"c1"_s;
    canvas.title = u"Board"_s;
    QCoro::Task<bool> deleting = state->confirmCanvasDeletion(canvas);
    QVERIFY(fixture.service().waitForRequests(1));
    awaitTask(fixture.session.controller->switchOrg(fixture.otherOrg(*state)));
    QTRY_VERIFY(state->workspace() && !state->loading());
    const StudioPageState::Workspace other = state->workspace();
    // The server did delete the canvas, yet the result is false, since the scope in which the
    // deletion was asked for is no longer the current one.
    QVERIFY(!awaitTask(std::move(deleting)));
    QCOMPARE(state->workspace(), other);
    QCOMPARE(asked, u"Delete \"Board\"? This cannot be undone."_s);
    QCOMPARE(fixture.service().requests("DELETE", "/api/studio/canvases/c1").size(), 1);
}

void TstStudioPage::protectedProjectCannotBeDeleted()
{
    StateFixture fixture;
    fixture.session.signIn();
    // The listing calls p1 deletable, while this summary does not. The summary is the one that
    // decides.
    fixture.service().route("GET",
                            "/api/studio/projects/p1/deletion-summary",
                            FakeResponse::json(Json{{"summary", Json{{"canDelete", false}}}}));
    auto state = fixture.makeState();
    QTRY_VERIFY(state->workspace() && !state->loading());
    std::optional<StudioPageState::Confirmation> asked;
    StudioPageState::Dialogs dialogs;
    dialogs.confirm = [&asked](StudioPageState::Confirmation confirmation) -> QCoro::Task<bool> {
        asked = confirmation;
        co_return false;
    };
    state->setDialogs(std::move(dialogs));
    QVERIFY(!awaitTask(state->confirmProjectDeletion(state->workspace()->projects.first())));
    QVERIFY(asked);
    // The question is still asked for a protected project, but only to explain: its confirm button
    // is disabled and the message gives the reason.
    QVERIFY(!asked->confirmEnabled);
    QCOMPARE(asked->message,
             u"This project contains protected production records and cannot be deleted."_s);
    QCOMPARE(fixture.service().requests("DELETE", "/api/studio/projects/p1").size(), 0);
}

void TstStudioPage::friendlyError_data()
{
    // The column holds shared pointers to the base class, so each failure keeps its real type on
    // the way through the test table; stored by value, the derived exceptions would be sliced.
    QTest::addColumn<std::shared_ptr<AppException>>("failure");
    QTest::addColumn<QString>("expected");
    // Missing credits get a fixed sentence, whatever the exception carries. A request failure
    // keeps its text unchanged, even the leading "Exception: ", while for other exceptions that
    // prefix is cut off, so "Exception: broken" becomes "broken".
    QTest::newRow("billing") << std::shared_ptr<AppException>(
                                    std::make_shared<ApiBillingRequiredException>(std::nullopt,
                                                                                  std::nullopt))
                             << u"Add credits or choose a plan to continue chatting."_s;
    QTest::newRow("request") << std::shared_ptr<AppException>(
                                    std::make_shared<ApiRequestException>(u"Exception: kept"_s))
                             << u"Exception: kept"_s;
    QTest::newRow("other") << std::shared_ptr<AppException>(
                                  std::make_shared<AppException>(u"Exception: broken"_s))
                           << u"broken"_s;
}

void TstStudioPage::friendlyError()
{
    QFETCH(std::shared_ptr<AppException>, failure);
    QFETCH(QString, expected);
    StateFixture fixture;
    // Never started: turning an exception into text needs neither a load nor a signed-in session.
    StudioPageState state(*fixture.session.controller, *fixture.studio);
    QCOMPARE(state.friendlyError(*failure), expected);
}

// Runs the real application window on in-memory storage and a fake server, opens the studio twice
// and checks that each opening gets its own TavviService, which goes away with its page.
void TstStudioPage::railOpensTheStudioWithATavviClientPerOpening()
{
    // Declared before the application so that it outlives it. The same fake serves as both the API
    // and the sign-in server, which is why both addresses in the config point to it.
    FakeService service;
    FakeAuthService auth{service, u"anon-key"_s};
    BinaryMessenger messenger;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = service.baseUrl();
    config.supabaseUrl = service.baseUrl().toString();
    config.supabaseAnonKey = u"anon-key"_s;
    VantleApp::Platform platform;
    platform.preferences = Preferences::inMemory();
    platform.secureStore = std::make_unique<InMemorySecureStore>();
    VantleApp app(config, messenger, std::move(platform));
    app.resize(1100, 760);
    app.show();
    // The shell appears only after startup has finished, which gets more time here than the 5
    // seconds QTRY_VERIFY allows by default.
    QTRY_VERIFY_WITH_TIMEOUT(app.chatShell() != nullptr, 9000);
    AppNavigator *content = app.contentNavigator();
    QVERIFY(content);

    app.openStudio(nullptr);
    // The page is current as soon as openStudio() returns, so no wait is needed. The cast gives
    // null if something else is on top.
    auto *first = qobject_cast<StudioPage *>(content->currentRoute()->widget);
    QVERIFY(first);
    // The route's argument names its rail destination; the shell picks it up later and highlights
    // the entry, hence the wait in the next check.
    QCOMPARE(DesktopRail::fromRouteArgument(content->currentRoute()->argument),
             std::optional(DesktopRailDestination::studio));
    QTRY_COMPARE(app.chatShell()->state().currentRailDestination(),
                 std::optional(DesktopRailDestination::studio));
    // Held weakly on purpose: a shared pointer in the test would keep the client alive and the
    // expiry checks at the end could never pass.
    const std::weak_ptr<TavviService> firstTavvi = first->tavvi();
    QVERIFY(!firstTavvi.expired());

    // Signed out: the home asks for a sign-in.
    QTRY_VERIFY(first->findChild<QWidget *>(u"studio-login-required"_s));

    // Opening again stacks a second page on the first instead of reusing it, so both clients exist
    // at this point.
    app.openStudio(nullptr);
    auto *second = qobject_cast<StudioPage *>(content->currentRoute()->widget);
    QVERIFY(second);
    const std::weak_ptr<TavviService> secondTavvi = second->tavvi();
    QVERIFY(!secondTavvi.expired());
    QVERIFY(secondTavvi.lock() != firstTavvi.lock());
    // Drops both studio pages at once. Their destruction may come later through the event loop, so
    // the expiry is waited for.
    content->popToFirst();
    QTRY_VERIFY(secondTavvi.expired());
    QTRY_VERIFY(firstTavvi.expired());
}

QTEST_MAIN(TstStudioPage)
#include "tst_studio_page.moc"
