/*
 * Runs the marketplace page's app actions against a fake service and a scripted host, then
 * compares the requests sent, the questions and errors shown, the links opened and the catalogue
 * reloads. The tests of actions build an ActionFixture, set the service's routes once the first
 * catalogue load is over, and pass a parsed app to the page state. Actions that end on their own
 * are awaited. A launch that has to wait is started detached instead, because its timers fire only
 * when the test advances the manual clock. The tests at the end check the error helpers directly,
 * with no fixture.
 */
#include "marketplace_page_harness.h"
#include "scripted_action_host.h"

#include "features/marketplace/page/marketplace_page_state.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "platform/external_link.h"

#include "support/await_task.h"
#include "support/manual_clock.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using MarketplaceCardPresentation::MenuAction;

// The data tables carry Json values through Qt's meta-type system, both in addColumn and in
// QFETCH. The macro has to stand at global scope, before the first use as a column.
Q_DECLARE_METATYPE(Json)

namespace {

// The plain body in startingAnswer spells this sentence out again, and launchGivesUpAfterTheLimit
// compares the error shown with this constant. Change both together.
const QString kStartingMessage = u"The app is starting."_s;

// Builds an app whose deployment is ready, can be activated and is installable, then lays the
// row's overrides on top, so a row names only what differs. The slug "run" gives the spec id
// "blueprint-run", which appears in the install paths, while launch and purchase paths use the
// slug itself. Fields in extra go to the app's top level, beside private_app.
Json privateJson(const QString &slug, Json deployment, Json extra = Json::object())
{
    Json base{{"status", "ready"},
              {"can_activate", true},
              {"app_spec_id", (u"blueprint-"_s + slug).toStdString()},
              {"access", {{"installable", true}}}};
    // update replaces whole top-level keys and does not merge nested objects. An override of
    // access therefore drops the default access object entirely.
    base.update(deployment);
    // Set after the caller's fields, so a private_app key in extra would be overwritten.
    extra["private_app"] = base;
    return appJson(slug, std::move(extra));
}

// Builds a shared app without a subscription; the slug "sub" gives the spec id "blue-sub" used in
// the shared-apps paths. Rows add subscription_status or publisher_self through extra, which is
// applied last and so wins over the defaults here.
Json sharedJson(const QString &slug, Json extra = Json::object())
{
    Json shared{{"kind", "app_platform_shared"}, {"spec_id", (u"blue-"_s + slug).toStdString()}};
    shared.update(extra);
    return appJson(slug, std::move(shared));
}

// Gives the same 409 refusal in either of two body shapes, because a launch must recognise both.
// The plain shape has the code as the string value of error with message beside it; the other is
// the one FakeResponse::error builds.
FakeResponse startingAnswer(bool nested)
{
    if (nested)
        return FakeResponse::error(409, u"app_platform_app_starting"_s, kStartingMessage);
    return FakeResponse::json(
        {{"error", "app_platform_app_starting"}, {"message", "The app is starting."}}, 409);
}

FakeResponse launchAnswer(const QString &slug)
{
    return FakeResponse::json(
        {{"launch_url", (u"https://"_s + slug + u".apps.example.com/"_s).toStdString()}});
}

// A signed-in page state with a scripted host and a manual clock; the desktop opener
// records what it was given and answers as told.
struct ActionFixture
{
    ActionFixture()
    {
        fixture.session.signIn();
        state = fixture.makeState();
        state->setActionHost(&host);
        state->setClock(clock);
        // Records the length of each timer as it starts, so a test can check how many waits there
        // were and how long each was, not only how the action ended.
        clock.setTimerStartedHook([this](std::chrono::milliseconds delay) { waits.append(delay); });
        // The replacement opener is set through a free function and captures this fixture, so the
        // destructor has to take it out again. It notes the address before it answers, which means
        // refused links are in opened too.
        setExternalLinkOpenerForTesting([this](const QUrl &url) {
            opened.append(url.toString());
            return openerAccepts;
        });
        // The first catalogue load must be over before a test changes routes or counts requests.
        // It is the one load behind the counts of 1 that tests expect from catalogueRequests when
        // nothing reloads.
        QTRY_VERIFY(!state->isLoading());
    }

    // Without this the opener would keep a pointer to a destroyed fixture, and a later call would
    // write through it.
    ~ActionFixture() { setExternalLinkOpenerForTesting({}); }

    // The requests other than the catalogue loads, as "METHOD path".
    QStringList actionRequests() const
    {
        QStringList lines;
        // Requests outside the marketplace, app platform and model paths, such as those a session
        // may send, are skipped so that they cannot disturb the exact lists the tests compare.
        for (const RecordedRequest &request : fixture.session.service.requests()) {
            if (!request.path.startsWith(u"/api/marketplace"_s) &&
                !request.path.startsWith(u"/api/app-platform"_s) &&
                request.path != u"/api/models"_s)
                continue;
            // The path is compared whole and the method must be GET. A launch below
            // /api/marketplace/apps/ and the GET of a shared app's usage therefore stay in the
            // list.
            if (request.method == u"GET"_s && request.path == u"/api/marketplace/apps"_s)
                continue;
            lines.append(request.method + u' ' + request.path);
        }
        return lines;
    }

    // Starts an action without waiting for its end. QCoro tasks start eagerly, so the action has
    // already run to its first suspension when this returns; that is why tests can check busyAppId
    // on the very next line.
    void run(QCoro::Task<> task) { runDetached(std::move(task), u"test action"_s); }

    // The app goes straight to the action as an argument, so it need not be in the catalogue the
    // page state has loaded.
    MarketplaceApp app(const Json &json) const { return MarketplaceApp::fromJson(json); }

    PageFixture fixture;
    ScriptedActionHost host;
    ManualClock clock;
    // Declared after the session fixture, host and clock it works with, so it is destroyed before
    // them. Being a pointer, it can also be destroyed in the middle of an action, which
    // closedDuringAWait does.
    std::unique_ptr<MarketplacePageState> state;
    QList<std::chrono::milliseconds> waits;
    QStringList opened;
    // Read at the time of each call, so a test can change the answer between two actions.
    bool openerAccepts = true;
};

} // namespace

// The app actions of the marketplace page: what each card's action asks of the service and
// of the user, on a manual clock.
class TstMarketplaceActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a _data slot first and then the slot of the same base name once for each row.
    // The fixtures are local to the test bodies, so no row sees the requests or host calls of
    // another.
    void primaryDispatch_data();
    void primaryDispatch();
    void launchWaitsWhileStarting_data();
    void launchWaitsWhileStarting();
    void launchGivesUpAfterTheLimit();
    void openerRefuses();
    void refusalInTheLaunchLanguage();
    void closedDuringAWait();
    void resumeThenLaunch();
    void menuActions_data();
    void menuActions();
    void uninstallAsked_data();
    void uninstallAsked();
    void install_data();
    void install();
    void installModelsFail();
    void subscribe_data();
    void subscribe();
    void subscribeKeyAfterAFailedReload();
    void sharedOpen();
    void manage_data();
    void manage();
    void secondActionIsDropped();
    void reloadKeepsLoadingAndClearsError();
    void reloadOfAnotherOrganisationIsDropped();
    void friendlyError_data();
    void friendlyError();
    void startingTest_data();
    void startingTest();
};

// One row for each way the primary action can go. The requests column holds what is sent without a
// question, and calls holds what the host is asked to show. Both empty means the action must do
// nothing at all.
void TstMarketplaceActions::primaryDispatch_data()
{
    QTest::addColumn<Json>("app");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("calls");
    const QString launch = u"POST /api/marketplace/apps/%1/private-app/launch"_s;
    // The publisher's own app carries no subscription status; publisher_self alone is enough to
    // open it.
    QTest::newRow("own shared app opens unsubscribed")
        << sharedJson(u"own"_s, {{"publisher_self", true}})
        << QStringList{u"POST /api/marketplace/shared-apps/blue-own/launch"_s} << QStringList();
    QTest::newRow("subscribed shared app opens")
        << sharedJson(u"sub"_s, {{"subscription_status", "active"}})
        << QStringList{u"POST /api/marketplace/shared-apps/blue-sub/launch"_s} << QStringList();
    QTest::newRow("other shared app asks to subscribe")
        << sharedJson(u"new"_s, {{"subscription_status", "inactive"}}) << QStringList()
        << QStringList{u"confirm subscribe"_s};
    QTest::newRow("static app shows its details")
        << appJson(u"plain"_s) << QStringList() << QStringList{u"details app-plain"_s};
    QTest::newRow("provisioning does nothing")
        << privateJson(u"prov"_s, {{"status", "provisioning"}}) << QStringList() << QStringList();
    QTest::newRow("ready launches") << privateJson(u"run"_s, Json::object())
                                    << QStringList{launch.arg(u"run"_s)} << QStringList();
    // The order matters: the resume has to be sent before the launch. The two requests also name
    // the app differently, the first by its spec id "blueprint-rest" and the second by its slug
    // "rest".
    QTest::newRow("paused resumes, then launches")
        << privateJson(u"rest"_s, {{"status", "paused"}})
        << QStringList{u"PATCH /api/app-platform/marketplace/blueprint-rest/install"_s,
                       launch.arg(u"rest"_s)}
        << QStringList();
    // The install dialog is shown and then cancelled by the test body, so no purchase request is
    // expected.
    QTest::newRow("not started installs") << privateJson(u"fresh"_s, {{"status", "not_started"}})
                                          << QStringList() << QStringList{u"install"_s};
    // A failed deployment can be installed again because privateJson leaves can_activate and
    // installable true. The two rows after this one switch off one of them each, and either is
    // enough to stop the action.
    QTest::newRow("failed installs again") << privateJson(u"broke"_s, {{"status", "failed"}})
                                           << QStringList() << QStringList{u"install"_s};
    QTest::newRow("failed without activation does nothing")
        << privateJson(u"stuck"_s, {{"status", "failed"}, {"can_activate", false}}) << QStringList()
        << QStringList();
    QTest::newRow("failed and not installable does nothing")
        << privateJson(u"shut"_s, {{"status", "failed"}, {"access", {{"installable", false}}}})
        << QStringList() << QStringList();
}

void TstMarketplaceActions::primaryDispatch()
{
    QFETCH(Json, app);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, calls);
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    const QString slug = QString::fromStdString(app.at("slug").get<std::string>());
    // The wildcard routes answer for whatever app is asked about, so a request to a wrong path
    // still ends up in the comparison with the expected list.
    service.route("POST", "/api/marketplace/apps/*", launchAnswer(slug));
    service.route("POST",
                  "/api/marketplace/shared-apps/*",
                  FakeResponse::json({{"launch_url", "https://shared.example.com/"}}));
    service.route("PATCH", "/api/app-platform/marketplace/*", FakeResponse::json(Json::object()));
    // Questions are declined and dialogs cancelled: only what runs without one is sent.
    f.host.confirmAnswer = false;
    // An empty optional means the dialog was cancelled, which differs from an empty selection:
    // that one installs without chosen models.
    f.host.installAnswer = std::nullopt;
    awaitTask(f.state->runPrimaryAction(f.app(app), nullptr));
    QCOMPARE(f.actionRequests(), requests);
    QCOMPARE(f.host.calls, calls);
    // Holds for the rows that do nothing as well: a mark left behind would block later actions.
    QVERIFY(!f.state->busyAppId());
}

// The column starting counts the refusals before the launch succeeds. The row with 0 shows that a
// launch which succeeds at once starts no timer.
void TstMarketplaceActions::launchWaitsWhileStarting_data()
{
    QTest::addColumn<int>("starting");
    QTest::addColumn<bool>("nested");
    QTest::newRow("three plain answers") << 3 << false;
    QTest::newRow("three nested answers") << 3 << true;
    QTest::newRow("none") << 0 << false;
}

// Follows a launch through its retries. With starting at 3, requests 1 to 3 are refused and each
// is followed by a wait of 3000 ms, then request 4 brings the address: four requests, three waits,
// one opened link and no error shown.
void TstMarketplaceActions::launchWaitsWhileStarting()
{
    QFETCH(int, starting);
    QFETCH(bool, nested);
    ActionFixture f;
    QList<FakeResponse> answers;
    for (int i = 0; i < starting; ++i)
        answers.append(startingAnswer(nested));
    answers.append(launchAnswer(u"run"_s));
    // The answers are handed out in order, one for each request, so the success has to be the last
    // in the list.
    f.fixture.session.service.routeSequence(
        "POST", "/api/marketplace/apps/run/private-app/launch", answers);
    const MarketplaceApp app = f.app(privateJson(u"run"_s, Json::object()));
    f.run(f.state->launchPrivateApp(app));
    // The app is busy from the start, even before the service has answered; the starting mark
    // comes later, with the first refusal.
    QCOMPARE(f.state->busyAppId(), std::optional<QString>(app.id));
    for (int i = 0; i < starting; ++i) {
        // A pending timer shows that the refusal of round i has been handled. Only then is the
        // request count settled at i + 1, and only then does advancing the clock end the wait.
        QTRY_COMPARE(f.clock.pendingTimers(), 1);
        // The card shows the starting state from the first such answer on.
        QCOMPARE(f.state->startingAppId(), std::optional<QString>(app.id));
        QCOMPARE(f.actionRequests().size(), i + 1);
        f.clock.advance(std::chrono::seconds(3));
    }
    QTRY_COMPARE(f.opened, QStringList{u"https://run.apps.example.com/"_s});
    QTRY_VERIFY(!f.state->busyAppId());
    QVERIFY(!f.state->startingAppId());
    QCOMPARE(f.actionRequests().size(), starting + 1);
    QCOMPARE(f.waits.size(), starting);
    for (const std::chrono::milliseconds wait : std::as_const(f.waits))
        QCOMPARE(wait, std::chrono::milliseconds(3000));
    QVERIFY(f.host.calls.isEmpty());
}

// The service never stops answering that the app is starting, so the limit on attempts is the only
// way out.
void TstMarketplaceActions::launchGivesUpAfterTheLimit()
{
    ActionFixture f;
    f.fixture.session.service.route(
        "POST", "/api/marketplace/apps/run/private-app/launch", startingAnswer(false));
    const MarketplaceApp app = f.app(privateJson(u"run"_s, Json::object()));
    f.run(f.state->launchPrivateApp(app));
    // One round fewer than the attempts, because the last refusal is not followed by a wait. 40
    // attempts make 39 waits, or 117 seconds on the manual clock.
    for (int i = 0; i < MarketplacePageState::kLaunchAttempts - 1; ++i) {
        QTRY_COMPARE(f.clock.pendingTimers(), 1);
        f.clock.advance(std::chrono::seconds(3));
    }
    QTRY_VERIFY(!f.state->busyAppId());
    // The numbers are written out and not derived from kLaunchAttempts. The loop above follows a
    // change of that constant, but these two lines then fail and make the change visible.
    QCOMPARE(f.actionRequests().size(), 40);
    QCOMPARE(f.waits.size(), 39);
    QCOMPARE(f.clock.pendingTimers(), 0);
    // The service's own message from the refusal is shown, and just once, not after each attempt.
    QCOMPARE(f.host.calls, QStringList{u"error "_s + kStartingMessage});
    QVERIFY(f.opened.isEmpty());
    QVERIFY(!f.state->startingAppId());
}

// A refused link is an error to show and not a reason to retry: one launch request, one try at
// opening, no timer, and the app is free again afterwards.
void TstMarketplaceActions::openerRefuses()
{
    ActionFixture f;
    f.openerAccepts = false;
    f.fixture.session.service.route(
        "POST", "/api/marketplace/apps/run/private-app/launch", launchAnswer(u"run"_s));
    awaitTask(f.state->launchPrivateApp(f.app(privateJson(u"run"_s, Json::object()))));
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(f.actionRequests().size(), 1);
    QCOMPARE(f.host.calls, QStringList{u"error Could not open the app. Try again shortly."_s});
    QCOMPARE(f.clock.pendingTimers(), 0);
    QVERIFY(!f.state->busyAppId());
}

void TstMarketplaceActions::refusalInTheLaunchLanguage()
{
    ActionFixture f;
    f.openerAccepts = false;
    f.state->setStrings(&AppStrings::chinese());
    // The first answer creates a wait in which the language can change; the second lets the launch
    // get as far as the opener, which refuses.
    f.fixture.session.service.routeSequence("POST",
                                            "/api/marketplace/apps/run/private-app/launch",
                                            {startingAnswer(false), launchAnswer(u"run"_s)});
    f.run(f.state->launchPrivateApp(f.app(privateJson(u"run"_s, Json::object()))));
    QTRY_COMPARE(f.clock.pendingTimers(), 1);
    // The language changes during the wait; the refusal keeps the launch's.
    f.state->setStrings(&AppStrings::english());
    f.clock.advance(std::chrono::seconds(3));
    QTRY_VERIFY(!f.state->busyAppId());
    // The expected text is built from the Chinese strings although the page is in English by now.
    // A launch that looked up its strings only when the refusal came would fail here.
    QCOMPARE(f.host.calls,
             QStringList{u"error "_s + MarketplaceTexts(AppStrings::chinese()).launchRefused()});
}

// The page state goes away while its launch is suspended in a wait. The launch must end with it,
// without touching the destroyed object, sending another request or calling the host.
void TstMarketplaceActions::closedDuringAWait()
{
    ActionFixture f;
    f.fixture.session.service.route(
        "POST", "/api/marketplace/apps/run/private-app/launch", startingAnswer(false));
    f.run(f.state->launchPrivateApp(f.app(privateJson(u"run"_s, Json::object()))));
    QTRY_COMPARE(f.clock.pendingTimers(), 1);
    f.state.reset();
    // The wait ends at once; nothing more is asked.
    QTRY_COMPARE(f.clock.pendingTimers(), 0);
    // Ten times the length of a wait. The route would refuse again at any time, so a launch that
    // had survived would show up as a second request.
    f.clock.advance(std::chrono::seconds(30));
    ManualClock::settle();
    QCOMPARE(f.actionRequests().size(), 1);
    QVERIFY(f.host.calls.isEmpty());
}

// The error and the opened link are both expected, since a failure of the first step must not hide
// the second. The error comes from the resume alone.
void TstMarketplaceActions::resumeThenLaunch()
{
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    // A failed resume is told and the launch still tries.
    service.route("PATCH",
                  "/api/app-platform/marketplace/blueprint-rest/install",
                  FakeResponse::error(500, u"resume_failed"_s, u"Could not resume."_s));
    service.route("POST", "/api/marketplace/apps/rest/private-app/launch", launchAnswer(u"rest"_s));
    awaitTask(f.state->handlePrivateAction(f.app(privateJson(u"rest"_s, {{"status", "paused"}})),
                                           MenuAction::resume));
    QTRY_COMPARE(f.opened, QStringList{u"https://rest.apps.example.com/"_s});
    QCOMPARE(f.host.calls, QStringList{u"error Could not resume."_s});
    const QList<RecordedRequest> patches =
        service.requests("PATCH", "/api/app-platform/marketplace/blueprint-rest/install");
    QCOMPARE(patches.size(), 1);
    // The whole body is compared, so an additional field would fail the test as well.
    QVERIFY(patches.first().json() == Json({{"action", "resume"}}));
    // Neither a resume nor a launch reloads the catalogue.
    QCOMPARE(f.fixture.catalogueRequests(), 1);
}

// Each row gives the deployment as it stands and the body the action must send for it. MenuAction
// travels as an int and is cast back in menuActions.
void TstMarketplaceActions::menuActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<Json>("deployment");
    QTest::addColumn<Json>("body");
    QTest::newRow("pause") << int(MenuAction::pause) << Json::object()
                           << Json({{"action", "pause"}});
    QTest::newRow("upgrade") << int(MenuAction::upgrade) << Json::object()
                             << Json({{"action", "upgrade"}});
    // The action sends the opposite of the current setting, and a missing flag counts as on. No
    // flag therefore sends enabled false, while a flag of false in the next row sends enabled
    // true.
    QTest::newRow("auto-pause flag missing")
        << int(MenuAction::autoPause) << Json::object()
        << Json({{"action", "set_auto_pause"}, {"enabled", false}});
    QTest::newRow("auto-pause off")
        << int(MenuAction::autoPause) << Json({{"auto_pause_enabled", false}})
        << Json({{"action", "set_auto_pause"}, {"enabled", true}});
}

void TstMarketplaceActions::menuActions()
{
    QFETCH(int, action);
    QFETCH(Json, deployment);
    QFETCH(Json, body);
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    service.route("PATCH", "/api/app-platform/marketplace/*", FakeResponse::json(Json::object()));
    // Set after the first load, so only a reload can bring it in. The app given to the action is
    // ready and the one in this catalogue is paused; finding paused in apps() below proves that
    // the new answer was applied.
    f.fixture.setCatalogue(Json::array({privateJson(u"run"_s, {{"status", "paused"}})}));
    awaitTask(
        f.state->handlePrivateAction(f.app(privateJson(u"run"_s, deployment)), MenuAction(action)));
    const QList<RecordedRequest> patches =
        service.requests("PATCH", "/api/app-platform/marketplace/blueprint-run/install");
    QCOMPARE(patches.size(), 1);
    // On a mismatch the raw body that was sent is printed.
    QVERIFY2(patches.first().json() == body, patches.first().body.constData());
    // The catalogue comes again.
    QCOMPARE(f.fixture.catalogueRequests(), 2);
    QCOMPARE(f.state->apps().size(), 1);
    QCOMPARE(f.state->apps().first().privateApp->status, MarketplacePrivateAppStatus::paused);
    QVERIFY(f.host.calls.isEmpty());
    QVERIFY(!f.state->busyAppId());
}

// The host's answer has three states: true, false and empty for a dismissed question. Only true
// may send the request, so empty must not be taken for a yes.
void TstMarketplaceActions::uninstallAsked_data()
{
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("confirmed") << std::optional<bool>(true) << true;
    QTest::newRow("later") << std::optional<bool>(false) << false;
    QTest::newRow("dismissed") << std::optional<bool>() << false;
}

void TstMarketplaceActions::uninstallAsked()
{
    QFETCH(std::optional<bool>, answer);
    QFETCH(bool, sent);
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    service.route("DELETE", "/api/app-platform/marketplace/*", FakeResponse::json(Json::object()));
    f.host.confirmAnswer = answer;
    awaitTask(f.state->handlePrivateAction(f.app(privateJson(u"run"_s, Json::object())),
                                           MenuAction::uninstall));
    QCOMPARE(f.host.calls, QStringList{u"confirm uninstall"_s});
    QCOMPARE(
        service.requests("DELETE", "/api/app-platform/marketplace/blueprint-run/install").size(),
        sent ? 1 : 0);
    // The first load counts 1 and the reload after a successful uninstall makes it 2. Without a
    // request there is nothing to reload for.
    QCOMPARE(f.fixture.catalogueRequests(), sent ? 2 : 1);
}

// The model list is fetched only if the configuration is marked configurable and also has a slot
// to fill. The first three rows each miss one of these, so the dialog opens without slots and the
// purchase body is an empty object.
void TstMarketplaceActions::install_data()
{
    QTest::addColumn<Json>("modelConfig");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<bool>("modelsAsked");
    QTest::addColumn<std::optional<MarketplaceModelSelections>>("answer");
    QTest::addColumn<Json>("body");
    const Json slot{{"env", "CHAT_MODEL"}, {"slot", "chat"}, {"model_type", "chat"}};
    const MarketplaceModelSelections chosen{{u"CHAT_MODEL"_s, u"m-1"_s}};
    QTest::newRow("no configuration")
        << Json() << 0 << false
        << std::optional<MarketplaceModelSelections>(MarketplaceModelSelections())
        << Json::object();
    QTest::newRow("configurable without slots")
        << Json({{"configurable", true}, {"slots", Json::array()}}) << 0 << false
        << std::optional<MarketplaceModelSelections>(MarketplaceModelSelections())
        << Json::object();
    QTest::newRow("slots not configurable")
        << Json({{"configurable", false}, {"slots", {slot}}}) << 0 << false
        << std::optional<MarketplaceModelSelections>(MarketplaceModelSelections())
        << Json::object();
    // The selection maps a slot's env name to a model name and becomes the runtime_models object:
    // CHAT_MODEL with m-1 is sent as {"CHAT_MODEL": "m-1"}. An empty selection leaves the key out.
    QTest::newRow("one slot") << Json({{"configurable", true}, {"slots", {slot}}}) << 1 << true
                              << std::optional<MarketplaceModelSelections>(chosen)
                              << Json({{"runtime_models", {{"CHAT_MODEL", "m-1"}}}});
    // The null body is a filler; install compares bodies only when the dialog was answered.
    QTest::newRow("cancelled") << Json({{"configurable", true}, {"slots", {slot}}}) << 1 << true
                               << std::optional<MarketplaceModelSelections>() << Json();
}

void TstMarketplaceActions::install()
{
    QFETCH(Json, modelConfig);
    QFETCH(int, slotCount);
    QFETCH(bool, modelsAsked);
    QFETCH(std::optional<MarketplaceModelSelections>, answer);
    QFETCH(Json, body);
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    // Two models of different types, while the slot wants chat. Both are expected at the host
    // further down, so the page state passes the list on without filtering it by type.
    service.route("GET",
                  "/api/models",
                  FakeResponse::json({{"models",
                                       {{{"name", "m-1"}, {"model_type", "chat"}},
                                        {{"name", "img"}, {"model_type", "image"}}}}}));
    service.route("POST", "/api/marketplace/apps/*", FakeResponse::json(Json::object()));
    f.host.installAnswer = answer;
    Json extra = Json::object();
    // A null configuration leaves the key out of the app, which is the case the first row is
    // about, instead of sending an explicit null.
    if (!modelConfig.is_null())
        extra["model_config"] = modelConfig;
    awaitTask(f.state->installPrivateApp(
        f.app(privateJson(u"fresh"_s, {{"status", "not_started"}}, extra))));
    QCOMPARE(f.host.calls, QStringList{u"install"_s});
    QCOMPARE(f.host.shownSlots.size(), slotCount);
    QCOMPARE(service.requests("GET", "/api/models").size(), modelsAsked ? 1 : 0);
    // The wrapped catalogue of the shared models route is read too.
    QCOMPARE(f.host.shownModels.size(), modelsAsked ? 2 : 0);
    const QList<RecordedRequest> purchases =
        service.requests("POST", "/api/marketplace/apps/fresh/private-app/purchase");
    // The purchase depends on whether the dialog was answered and not on what was chosen: an empty
    // selection still buys, a cancelled dialog does not.
    QCOMPARE(purchases.size(), answer ? 1 : 0);
    if (answer) {
        QVERIFY2(purchases.first().json() == body, purchases.first().body.constData());
        QCOMPARE(f.fixture.catalogueRequests(), 2);
    }
}

// The dialog needs the model list when there are slots to fill, so a failed fetch ends the
// install. The service's message is the only thing the host shows, and the app must not stay busy.
void TstMarketplaceActions::installModelsFail()
{
    ActionFixture f;
    f.fixture.session.service.route(
        "GET", "/api/models", FakeResponse::error(503, u"down"_s, u"Models are down."_s));
    const Json config{{"configurable", true},
                      {"slots", {{{"env", "CHAT_MODEL"}, {"model_type", "chat"}}}}};
    awaitTask(f.state->installPrivateApp(
        f.app(privateJson(u"fresh"_s, {{"status", "not_started"}}, {{"model_config", config}}))));
    // Stopped before the dialog.
    QCOMPARE(f.host.calls, QStringList{u"error Models are down."_s});
    QVERIFY(!f.state->busyAppId());
}

// A key is shown only if it has visible characters; the last row's two spaces count as no key.
void TstMarketplaceActions::subscribe_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("with a key") << Json({{"api_key", "sk-one"}})
                                << QStringList{u"confirm subscribe"_s, u"key sk-one"_s};
    QTest::newRow("without a key") << Json::object() << QStringList{u"confirm subscribe"_s};
    QTest::newRow("with an empty key")
        << Json({{"api_key", "  "}}) << QStringList{u"confirm subscribe"_s};
}

// The app has no subscription status, so the primary action leads to the subscribe question. The
// host keeps its default answer, which has to be a yes for the request to go out.
void TstMarketplaceActions::subscribe()
{
    QFETCH(Json, answer);
    QFETCH(QStringList, calls);
    ActionFixture f;
    f.fixture.session.service.route(
        "POST", "/api/marketplace/shared-apps/blue-new/subscribe", FakeResponse::json(answer));
    awaitTask(f.state->runPrimaryAction(f.app(sharedJson(u"new"_s)), nullptr));
    QCOMPARE(f.host.calls, calls);
    // Reloaded either way.
    QCOMPARE(f.fixture.catalogueRequests(), 2);
    QVERIFY(!f.state->busyAppId());
}

void TstMarketplaceActions::subscribeKeyAfterAFailedReload()
{
    ActionFixture f;
    f.fixture.session.service.route("POST",
                                    "/api/marketplace/shared-apps/blue-new/subscribe",
                                    FakeResponse::json({{"api_key", "sk-kept"}}));
    // Replaces the catalogue route after the fixture's first load has succeeded, so it is the
    // reload after subscribing that fails.
    f.fixture.session.service.route(
        "GET",
        "/api/marketplace/apps",
        FakeResponse::error(500, u"broken"_s, u"Catalogue is broken."_s));
    awaitTask(f.state->subscribe(f.app(sharedJson(u"new"_s))));
    // The order is part of the check: the reload comes before the key is shown, and its failure is
    // reported without keeping the key from the user.
    QCOMPARE(
        f.host.calls,
        (QStringList{u"confirm subscribe"_s, u"error Catalogue is broken."_s, u"key sk-kept"_s}));
}

// Two failures in turn on the same app: first an address that is not accepted and never reaches
// the opener, then a good address that the opener refuses.
void TstMarketplaceActions::sharedOpen()
{
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    // Not an https address: the service layer's own message.
    service.route("POST",
                  "/api/marketplace/shared-apps/blue-sub/launch",
                  FakeResponse::json({{"launch_url", "http://plain.example.com/"}}));
    const MarketplaceApp app = f.app(sharedJson(u"sub"_s, {{"subscription_status", "active"}}));
    awaitTask(f.state->openSharedApp(app));
    QCOMPARE(f.host.calls, QStringList{u"error App launch URL was not returned"_s});
    QVERIFY(f.opened.isEmpty());
    // Cleared so that the second half compares only its own calls. The request count at the end is
    // not cleared, hence 2, one for each open.
    f.host.calls.clear();
    f.openerAccepts = false;
    service.route("POST",
                  "/api/marketplace/shared-apps/blue-sub/launch",
                  FakeResponse::json({{"launch_url", "https://sub.example.com/"}}));
    awaitTask(f.state->openSharedApp(app));
    QCOMPARE(f.host.calls, QStringList{u"error Could not open the app. Try again shortly."_s});
    // No waiting and no retry for shared apps.
    QCOMPARE(service.requests("POST", "/api/marketplace/shared-apps/blue-sub/launch").size(), 2);
    QCOMPARE(f.waits.size(), 0);
    QVERIFY(!f.state->busyAppId());
}

// The usage is fetched first in every row, then the dialog opens and its answer decides what
// follows. Only unsubscribing reloads the catalogue, so it alone expects 2 loads; rotating the key
// shows the new key and leaves the catalogue as it is.
void TstMarketplaceActions::manage_data()
{
    QTest::addColumn<bool>("usageFails");
    QTest::addColumn<std::optional<MarketplaceSharedManageAction>>("pick");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("catalogueLoads");
    const QString usage = u"GET /api/marketplace/shared-apps/blue-sub/usage"_s;
    using Action = MarketplaceSharedManageAction;
    QTest::newRow("closed") << false << std::optional<Action>() << QStringList{u"manage"_s}
                            << QStringList{usage} << 1;
    QTest::newRow("rotate") << false << std::optional<Action>(Action::rotateKey)
                            << QStringList{u"manage"_s, u"key sk-new"_s}
                            << QStringList{usage,
                                           u"POST /api/marketplace/shared-apps/keys/rotate"_s}
                            << 1;
    QTest::newRow("unsubscribe")
        << false << std::optional<Action>(Action::unsubscribe) << QStringList{u"manage"_s}
        << QStringList{usage, u"DELETE /api/marketplace/shared-apps/blue-sub/subscribe"_s} << 2;
    // Usage is only extra information for the dialog. Its failure is shown first and the dialog
    // still opens afterwards, without usage.
    QTest::newRow("usage fails, the dialog opens")
        << true << std::optional<Action>() << QStringList{u"error No usage."_s, u"manage"_s}
        << QStringList{usage} << 1;
}

void TstMarketplaceActions::manage()
{
    QFETCH(bool, usageFails);
    QFETCH(std::optional<MarketplaceSharedManageAction>, pick);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, requests);
    QFETCH(int, catalogueLoads);
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    service.route("GET",
                  "/api/marketplace/shared-apps/blue-sub/usage",
                  usageFails ? FakeResponse::error(500, u"usage"_s, u"No usage."_s)
                             : FakeResponse::json({{"free_quota", 10}, {"call_count_period", 3}}));
    service.route("POST",
                  "/api/marketplace/shared-apps/keys/rotate",
                  FakeResponse::json({{"api_key", "sk-new"}}));
    service.route("DELETE",
                  "/api/marketplace/shared-apps/blue-sub/subscribe",
                  FakeResponse::json(Json::object()));
    f.host.manageAnswer = pick;
    awaitTask(
        f.state->manageSharedApp(f.app(sharedJson(u"sub"_s, {{"subscription_status", "active"}}))));
    QCOMPARE(f.host.calls, calls);
    QCOMPARE(f.actionRequests(), requests);
    QCOMPARE(f.fixture.catalogueRequests(), catalogueLoads);
    // After a failed fetch the host must get an empty optional and not a usage record full of
    // zeros, which would look like real numbers.
    QCOMPARE(f.host.shownUsage.has_value(), !usageFails);
    if (!usageFails)
        QCOMPARE(f.host.shownUsage->callCountPeriod, 3);
    QVERIFY(!f.state->busyAppId());
}

// Only one action runs at a time for the whole page, not one per app: while "one" is being paused,
// neither an uninstall nor a launch of "two" may send anything.
void TstMarketplaceActions::secondActionIsDropped()
{
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    // The delay keeps the pause unfinished while the two other actions are tried.
    service.route("PATCH",
                  "/api/app-platform/marketplace/*",
                  FakeResponse::json(Json::object()).withDelay(300));
    service.route("DELETE", "/api/app-platform/marketplace/*", FakeResponse::json(Json::object()));
    const MarketplaceApp first = f.app(privateJson(u"one"_s, Json::object()));
    const MarketplaceApp second = f.app(privateJson(u"two"_s, Json::object()));
    f.run(f.state->handlePrivateAction(first, MenuAction::pause));
    QCOMPARE(f.state->busyAppId(), std::optional<QString>(first.id));
    // Confirmed while the pause runs: dropped without a word.
    awaitTask(f.state->handlePrivateAction(second, MenuAction::uninstall));
    awaitTask(f.state->runPrimaryAction(second, nullptr));
    // The uninstall question was still asked, so the busy check that drops the action comes after
    // the answer.
    QCOMPARE(f.host.calls, QStringList{u"confirm uninstall"_s});
    // The requests are counted once the pause has ended, since an action queued behind it could
    // send its own only then.
    QTRY_VERIFY(!f.state->busyAppId());
    QCOMPARE(
        service.requests("DELETE", "/api/app-platform/marketplace/blueprint-two/install").size(),
        0);
    QCOMPARE(service.requests("POST", "/api/marketplace/apps/two/private-app/launch").size(), 0);
}

// A failed load leaves an error on the page; the reload that follows a menu action must then
// replace the apps, clear that error and leave no loading mark behind.
void TstMarketplaceActions::reloadKeepsLoadingAndClearsError()
{
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    service.route("GET",
                  "/api/marketplace/apps",
                  FakeResponse::error(500, u"broken"_s, u"Catalogue is broken."_s));
    awaitTask(f.state->load());
    QVERIFY(f.state->error());
    f.fixture.setCatalogue(catalogueOf(5));
    service.route("PATCH", "/api/app-platform/marketplace/*", FakeResponse::json(Json::object()));
    awaitTask(f.state->handlePrivateAction(f.app(privateJson(u"run"_s, Json::object())),
                                           MenuAction::pause));
    QCOMPARE(f.state->apps().size(), 5);
    QVERIFY(!f.state->error());
    QVERIFY(!f.state->isLoading());
}

// An answer counts only for the organisation it was asked for. The slow reload would bring 7 apps,
// the load after the switch brings 2, and the page must end up with 2 whichever arrives last.
void TstMarketplaceActions::reloadOfAnotherOrganisationIsDropped()
{
    ActionFixture f;
    FakeService &service = f.fixture.session.service;
    f.fixture.setCatalogue(catalogueOf(7), 300);
    service.route("PATCH", "/api/app-platform/marketplace/*", FakeResponse::json(Json::object()));
    f.run(f.state->handlePrivateAction(f.app(privateJson(u"run"_s, Json::object())),
                                       MenuAction::pause));
    // Waits until the reload has been sent, so that it is under way when the organisation changes.
    // Switching earlier would test an ordinary load instead.
    QTRY_COMPARE(f.fixture.catalogueRequests(), 2);
    // The reload's answer comes after the switch and belongs to the organisation left.
    f.fixture.setCatalogue(catalogueOf(2));
    // Takes whichever of the two organisations is not current, so the switch is a real one.
    const QString other = f.state->orgId() == u"org-a"_s ? u"org-b"_s : u"org-a"_s;
    f.run(f.fixture.session.controller->switchOrg(other));
    QTRY_VERIFY(!f.state->busyAppId());
    QTRY_VERIFY(!f.state->isLoading());
    // The first load, the reload after the pause and the load for the new organisation.
    QCOMPARE(f.fixture.catalogueRequests(), 3);
    QCOMPARE(f.state->apps().size(), 2);
}

// Trimming serves only to find out whether a message is blank. " Quota reached " keeps its spaces
// when shown, while three spaces give way to the general text in the page's language.
void TstMarketplaceActions::friendlyError_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("expected");
    const QString en = u"The marketplace is temporarily unavailable. Try again shortly."_s;
    const QString zh = MarketplaceTexts(AppStrings::chinese()).marketplaceUnavailable();
    QTest::newRow("server message kept untrimmed") << u"message"_s << false << u" Quota reached "_s;
    QTest::newRow("blank message") << u"blank"_s << false << en;
    QTest::newRow("not a request failure") << u"other"_s << false << en;
    QTest::newRow("not a request failure, Chinese") << u"other"_s << true << zh;
}

// The table holds a kind instead of an exception, and the matching exception is built here. The
// text of the runtime_error must not reach the user, so the general message is expected for it.
void TstMarketplaceActions::friendlyError()
{
    QFETCH(QString, kind);
    QFETCH(bool, chinese);
    QFETCH(QString, expected);
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    if (kind == u"other"_s) {
        const std::runtime_error failure("platform");
        QCOMPARE(MarketplacePageState::friendlyError(failure, strings), expected);
    } else {
        const ApiRequestException failure(kind == u"blank"_s ? u"   "_s : u" Quota reached "_s,
                                          402);
        QCOMPARE(MarketplacePageState::friendlyError(failure, strings), expected);
    }
}

// The code counts if it is the value of error itself or sits at error.code. A code at the top
// level does not, and an array or a missing body must give false without throwing.
void TstMarketplaceActions::startingTest_data()
{
    QTest::addColumn<Json>("body");
    QTest::addColumn<bool>("starting");
    QTest::newRow("plain code") << Json({{"error", "app_platform_app_starting"}}) << true;
    QTest::newRow("nested code") << Json({{"error", {{"code", "app_platform_app_starting"}}}})
                                 << true;
    QTest::newRow("other code") << Json({{"error", "app_platform_app_paused"}}) << false;
    QTest::newRow("top-level code only") << Json({{"code", "app_platform_app_starting"}}) << false;
    QTest::newRow("not an object") << Json::array({"app_platform_app_starting"}) << false;
    QTest::newRow("no body") << Json() << false;
}

void TstMarketplaceActions::startingTest()
{
    QFETCH(Json, body);
    QFETCH(bool, starting);
    // A null Json stands for an answer without a decoded body, so the last row passes an empty
    // optional and not a JSON null.
    const std::optional<Json> decoded = body.is_null() ? std::nullopt : std::optional<Json>(body);
    // The status is 409 in every row, which leaves the body alone to decide the result.
    const ApiRequestException failure(u"Starting"_s, 409, decoded);
    QCOMPARE(MarketplacePageState::isStartingError(failure), starting);
}

// The test class with Q_OBJECT is defined in a source file and not in a header, so the code moc
// generates for it is included below, after the class definition.
QTEST_MAIN(TstMarketplaceActions)
#include "tst_marketplace_actions.moc"
