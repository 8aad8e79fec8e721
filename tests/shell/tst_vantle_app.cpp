/*
 * Drives the whole application window against a fake HTTP service and checks launch timing,
 * navigation, appearance, session history, accessibility and image requests. Each test builds its
 * own App, whose constructor creates and shows the window; waitForShell must then succeed before
 * the chat shell or the content navigator is used. State that has to exist at launch goes in
 * through the prepare callback, because the stores move into the application right after it.
 * Server answers are routes on the fake service, set before the request that needs them.
 */
#include "shell/vantle_app.h"

#include "core/auth/auth_session_controller.h"
#include "core/auth/in_memory_secure_store.h"
#include "core/auth/supabase_auth_service.h"
#include "core/binary_messenger.h"
#include "core/consent/ai_sharing_scope.h"
#include "core/http/http_client.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/method_channel.h"
#include "core/preferences.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/legal/legal_consent_gate.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/desktop/compact_back_button.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/desktop/desktop_rail_button.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/navigation/desktop_rail_destination.h"
#include "shell/app_drawer.h"
#include "shell/chat_shell_page.h"
#include "shell/chat_shell_state.h"

#include "shell/session_history_model.h"
#include "shell/session_history_panel.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The whole application over one fake service, with stores in memory.
struct App
{
    // Members are destroyed in reverse order, so the window goes before the messenger and the
    // service it talks to. Keep app below them.
    FakeService service;
    FakeAuthService auth{service, u"anon-key"_s};
    BinaryMessenger messenger;
    std::unique_ptr<VantleApp> app;

    AppConfig config;
    // Both stores are filled only until the constructor hands them to the platform. Afterwards
    // these pointers are null, so tests write to them from prepare and nowhere later.
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::unique_ptr<InMemorySecureStore> secureStore = std::make_unique<InMemorySecureStore>();

    // prepare gets this half-built App: service, configuration and stores are ready, but app is
    // still null.
    explicit App(std::function<void(App &)> prepare = {})
    {
        // The API and Supabase addresses both lead to the one fake service, and the key is the
        // same one its auth part was built with.
        config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        config.supabaseUrl = service.baseUrl().toString();
        config.supabaseAnonKey = u"anon-key"_s;
        // An empty function tests as false, so a plain App starts with untouched stores.
        if (prepare)
            prepare(*this);
        VantleApp::Platform platform;
        platform.preferences = std::move(preferences);
        platform.secureStore = std::move(secureStore);
        app = std::make_unique<VantleApp>(config, messenger, std::move(platform));
        app->resize(1000, 700);
        app->show();
    }

    // Leaves a signed-in session in the stores, as an earlier run would have.
    void storeSession()
    {
        // Call this from prepare only, since it dereferences both stores. It signs in through a
        // separate controller that is gone when the method returns; what lasts is what that
        // sign-in wrote to the stores.
        auth.addAccount(u"ada@example.com"_s, u"secret-pass"_s, QString(), {});
        // Declared before the controller so that it outlives the service that uses it.
        HttpClient transport;
        AuthSessionController earlier(
            config,
            std::make_unique<SupabaseAuthService>(*secureStore, *preferences, messenger, transport),
            *preferences);
        awaitTask(earlier.initialize());
        awaitTask(earlier.signInWithPassword(u"ada@example.com"_s, u"secret-pass"_s, std::nullopt));
    }

    // Longer than the usual five seconds of QTRY_VERIFY, because the launch has a minimum time and
    // can also wait for a slow first profile.
    void waitForShell() { QTRY_VERIFY_WITH_TIMEOUT(app->chatShell() != nullptr, 9000); }
};

// The blank widget stands for any page. Tests look up scopes from it or use it as the starting
// point for opening further pages.
QWidget *pushPage(AppNavigator *navigator)
{
    auto *page = new QWidget;
    navigator->push(AppRoute::page(page, u"probe"_s));
    return page;
}

// An account with one organisation and two earlier conversations.
void routeSignedInAccount(App &app)
{
    app.auth.addAccount(u"ada@example.com"_s, u"secret-pass"_s, QString(), {});
    // The role, organisation and account type come from this answer, not from the account added
    // above, which only makes the password sign-in succeed.
    app.service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json({{"user", {{"id", "u1"}, {"email", "ada@example.com"}}},
                            {"organizations",
                             Json::array({{{"org_id", "org-a"},
                                           {"role", "owner"},
                                           {"organization",
                                            {{"name", "Ada"}, {"account_type", "personal"}}}}})}}));
    app.service.route("GET", "/api/chat/agentic-access", FakeResponse::json({{"enabled", false}}));
    // Compliant means that the consent gate has nothing to ask. The screen reader test sets this
    // route again with another answer to make the gate block.
    app.service.route("GET", "/api/legal/consent", FakeResponse::json({{"compliant", true}}));
    // The conversations lie on different days (20 and 1 December), so the list holds day headers
    // besides its two conversations.
    app.service.route(
        "GET",
        "/api/assistant/sessions",
        FakeResponse::json({{"sessions",
                             Json::array({{{"id", "s1"},
                                           {"title", "Trip to Lisbon"},
                                           {"updated_at", "2026-12-20T09:00:00Z"}},
                                          {{"id", "s2"},
                                           {"title", "Quarterly report"},
                                           {"updated_at", "2026-12-01T09:00:00Z"}}})}}));
}

// The rows of the history list that assistive technology is told are showing. The list's
// interface is made afresh: without a platform accessibility bridge (offscreen) the view does
// not tell a kept one about its model changes.
int showingHistoryRows(SessionHistoryPanel *panel)
{
    // Deletion goes by id, so the kept interface is looked up first. The next query then has to
    // build a new one from the model as it is now.
    if (QAccessibleInterface *kept = QAccessible::queryAccessibleInterface(panel->listView()))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(panel->listView());
    int showing = 0;
    // A missing list interface ends the loop at once and gives 0, the same answer as a closed
    // panel.
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        // A row counts only if it exists, is not marked invisible and has a name to read out.
        // Headers count as well as conversations.
        if (row && !row->state().invisible && !row->text(QAccessible::Name).isEmpty())
            ++showing;
    }
    return showing;
}

// Reads what a screen reader reads of every element below accessible: name, role, state,
// place, description, and the children again. Returns how many elements it read.
int readAccessibleTree(QAccessibleInterface *accessible, int depth = 0)
{
    // Null and invalid interfaces count as nothing, so callers can pass on whatever a query or
    // child() returned. The depth limit ends a tree that loops back on itself: levels 0 to 80 are
    // read, deeper ones are not.
    if (!accessible || !accessible->isValid() || depth > 80)
        return 0;
    // The element itself counts as one, so a parent with two leaf children gives 3. The answers
    // below are thrown away, because the point is that each call makes the interface reach for its
    // widget.
    int read = 1;
    (void)accessible->text(QAccessible::Name);
    (void)accessible->text(QAccessible::Description);
    (void)accessible->role();
    (void)accessible->state();
    (void)accessible->rect();
    (void)accessible->parent();
    (void)QAccessible::uniqueId(accessible);
    const int children = accessible->childCount();
    for (int i = 0; i < children; ++i)
        read += readAccessibleTree(accessible->child(i), depth + 1);
    return read;
}

// What a screen reader does while the program runs: it reads the whole window again and
// again. Accessibility is switched on for its life, so widgets report their changes as they
// do to a screen reader (where a platform has no accessibility, nothing is reported).
struct ScreenReader
{
    // The window is held through a QPointer, so a reader that outlives it skips its walks instead
    // of reading a deleted widget.
    explicit ScreenReader(QWidget *window) : m_window(window)
    {
        QAccessible::setActive(true);
        // The timer fires only while the event loop runs, so walks fall between the events handled
        // while a test waits, not in the middle of a statement.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // Adds 1 for a walk that read at least one element, however many it read, so walks
            // counts passes over the window and not elements.
            if (m_window)
                walks += readAccessibleTree(QAccessible::queryAccessibleInterface(m_window)) > 0;
        });
        m_timer.start();
    }
    ~ScreenReader()
    {
        // Walking stops before accessibility is switched off, so no walk runs in the inactive
        // state.
        m_timer.stop();
        QAccessible::setActive(false);
    }

    QPointer<QWidget> m_window;
    QTimer m_timer;
    int walks = 0;
};

// Gives no value when the current route's argument names no rail destination, which is how tests
// see that a page was opened without a highlight.
std::optional<DesktopRailDestination> topDestination(AppNavigator *navigator)
{
    return DesktopRail::fromRouteArgument(navigator->currentRoute()->argument);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table, and
// the test of that name runs once for each of its rows.
class TestVantleApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchWaitsForStartupAndMinimumTime();
    void launchWaitsForASlowFirstProfile();
    void pagesOnBothNavigatorsFindTheScopes();
    void navigatorRule();
    void openersTagTheirAreas();
    void settingsBuildersInOrder();
    void railOrderFromTheAreas();
    void routerOpensFromThePaneWhereTheNavigatorRuleSays();
    void appearanceReachesTheOpenView();
    void systemThemeFollowsTheDesktopAfterADarkStart();
    void signedInShellShowsTheHistory();
    void historyToggleEveryWay_data();
    void historyToggleEveryWay();
    void backLabelsFollowTheLanguage_data();
    void backLabelsFollowTheLanguage();
    void screenReaderReadsTheWindowDuringSignIn_data();
    void screenReaderReadsTheWindowDuringSignIn();
    void imageCacheSendsSessionHeadersOnlyToTheApi();
};

void TestVantleApp::launchWaitsForStartupAndMinimumTime()
{
    // Started before App, so the measured time includes building the window.
    QElapsedTimer clock;
    clock.start();
    App app;
    // Pages opened before the shell exists land on the root navigator.
    QVERIFY(!app.app->contentNavigator());
    // With no widget to start from, the lookup falls back to the root navigator now and to the
    // content navigator once the shell exists, as checked again below.
    QCOMPARE(app.app->contentNavigatorFor(nullptr), app.app->rootNavigator());
    app.waitForShell();
    // Nothing is stored and no profile is delayed here, so this lower bound comes from the minimum
    // launch time alone.
    QVERIFY(clock.elapsed() >= 1100);
    QVERIFY(app.app->contentNavigator());
    QCOMPARE(app.app->contentNavigatorFor(nullptr), app.app->contentNavigator());
    QVERIFY(app.app->startup().isFinished());
}

// A stored session: the start waits for the first profile, so the launch lasts as long.
void TestVantleApp::launchWaitsForASlowFirstProfile()
{
    QElapsedTimer clock;
    // The clock starts at the end of prepare, so the time that storeSession spends signing in is
    // not counted as launch time.
    App app([&clock](App &app) {
        app.storeSession();
        FakeResponse profile = FakeResponse::json(
            {{"user", {{"id", "u1"}, {"email", "ada@example.com"}}},
             {"organizations",
              Json::array({{{"org_id", "org-a"},
                            {"role", "owner"},
                            {"organization", {{"account_type", "personal"}}}}})}});
        // Well above the 1100 ms that the test before this one expects at least, so the profile
        // and not the minimum time decides when the shell appears.
        profile.delayMs = 2500;
        app.service.route("GET", "/api/auth/profile", profile);
        clock.start();
    });
    // At 2000 ms the minimum time has passed but the answer, due after 2500 ms, has not come. A
    // shell at this point would mean that the launch did not wait.
    QTest::qWait(2000);
    QVERIFY(!app.app->chatShell());
    app.waitForShell();
    // The lower bound leaves 100 ms of slack for timer inaccuracy. The upper one fails a launch
    // that goes on for about two seconds after the profile has arrived.
    QVERIFY(clock.elapsed() >= 2400);
    QVERIFY(clock.elapsed() < 4500);
    QVERIFY(app.app->session().user().has_value());
    // The profile names one organisation and nobody picked it, so it must have become the current
    // one by itself.
    QCOMPARE(app.app->session().currentOrgIdValue(), std::optional(u"org-a"_s));
}

void TestVantleApp::pagesOnBothNavigatorsFindTheScopes()
{
    App app;
    app.waitForShell();
    // A page on the root navigator lies outside the content area, so the scopes have to sit above
    // both navigators for the two rounds to pass.
    for (AppNavigator *navigator : {app.app->rootNavigator(), app.app->contentNavigator()}) {
        QWidget *page = pushPage(navigator);
        QVERIFY(AppStringsScope::scopeOf(page));
        QVERIFY(DesktopPopoverScope::of(page));
        // Compares addresses: the scope must hand out the application's own object, not an equal
        // copy.
        QCOMPARE(AiSharingScope::of(page), &app.app->aiSharing());
        QVERIFY(ContentReportScope::maybeOf(page));
        QVERIFY(ContentReportScope::controllerOf(page));
    }
    // One chain of scopes around the root navigator, not one per route.
    QCOMPARE(app.app->findChildren<AiSharingScope *>().size(), 1);
    QCOMPARE(app.app->findChildren<ContentReportScope *>().size(), 1);
    QCOMPARE(app.app->findChildren<DesktopPopoverScope *>().size(), 1);
    QCOMPARE(app.app->findChildren<LegalConsentGate *>().size(), 1);
}

void TestVantleApp::navigatorRule()
{
    App app;
    app.waitForShell();
    AppNavigator *root = app.app->rootNavigator();
    AppNavigator *content = app.app->contentNavigator();
    // From the root level (a root dialog, the rail) into the content area.
    QWidget *rootDialog = new QWidget;
    // The dialog's nearest navigator is the root one, so this passes only if the lookup replaces
    // root by the content navigator.
    root->push(AppRoute::dialog(rootDialog, u"dialog"_s));
    QCOMPARE(app.app->contentNavigatorFor(rootDialog), content);
    root->pop();
    // From inside a content page: that page's navigator.
    QWidget *contentPage = pushPage(content);
    QCOMPARE(app.app->contentNavigatorFor(contentPage), content);
    // From inside a navigator nested in a page: the nested one.
    auto *nested = new AppNavigator;
    content->push(AppRoute::page(nested, u"nested"_s));
    QWidget *inner = pushPage(nested);
    QCOMPARE(app.app->contentNavigatorFor(inner), nested);
    // The nested navigator held one route, the inner page. Storage opened from that page makes it
    // 2, which shows that the openers follow the same rule as the lookup.
    app.app->openStorage(inner);
    QCOMPARE(nested->depth(), 2);
}

void TestVantleApp::openersTagTheirAreas()
{
    App app;
    app.waitForShell();
    AppNavigator *content = app.app->contentNavigator();
    app.app->openStorage(app.app->chatShell());
    QCOMPARE(topDestination(content), DesktopRailDestination::storage);
    // The route is on top at once, but the shell's state may follow later, so this comparison
    // waits.
    QTRY_COMPARE(app.app->chatShell()->state().currentRailDestination(),
                 std::optional(DesktopRailDestination::storage));
    // The second argument decides the tag: false leaves the route without a rail destination, true
    // marks it as login.
    app.app->openLogin(nullptr, false);
    QCOMPARE(topDestination(content), std::nullopt);
    app.app->openLogin(nullptr, true);
    QCOMPARE(topDestination(content), DesktopRailDestination::login);
    // Compares the class by name, so the page's header is not needed here.
    QCOMPARE(content->currentRoute()->widget->metaObject()->className(), "LoginPage");
    app.app->openRegister(nullptr);
    QCOMPARE(topDestination(content), DesktopRailDestination::register_);
    app.app->openBilling(nullptr, true, u"Top up"_s);
    QCOMPARE(topDestination(content), std::nullopt);
}

void TestVantleApp::settingsBuildersInOrder()
{
    App app;
    // The lists are compared item by item, so a new, removed or moved destination has to be
    // changed here too.
    const QList<SettingsDestination> expected{SettingsDestination::help,
                                              SettingsDestination::billing,
                                              SettingsDestination::accountDeletion,
                                              SettingsDestination::permissions,
                                              SettingsDestination::dashboard,
                                              SettingsDestination::usage,
                                              SettingsDestination::developer,
                                              SettingsDestination::developerDocs,
                                              SettingsDestination::memberQuotas,
                                              SettingsDestination::auditLog,
                                              SettingsDestination::referral};
    // There is no wait for the shell: the builders have to be available as soon as the application
    // object exists.
    const SettingsPageBuilders builders = app.app->settingsPageBuilders();
    QCOMPARE(builders.destinations(), expected);
    // The page is built without being pushed on a navigator, so the unique_ptr deletes it.
    std::unique_ptr<QWidget> permissions(builders.builder(SettingsDestination::permissions)());
    QCOMPARE(permissions->metaObject()->className(), "PermissionManagementPage");
}

void TestVantleApp::railOrderFromTheAreas()
{
    App app;
    const AuthSessionController &session = app.app->session();
    const auto ids = [](const QList<const AppArea *> &areas) {
        QStringList list;
        for (const AppArea *area : areas)
            list << area->id;
        return list;
    };
    // The first argument alone switches between the signed-out and the signed-in rail. The session
    // passed in is the same signed-out one both times.
    QCOMPARE(ids(app.app->areas().railAreas(false, session)),
             QStringList({u"login"_s, u"register"_s}));
    QCOMPARE(ids(app.app->areas().railAreas(true, session)),
             QStringList({u"image"_s,
                          u"video"_s,
                          u"studio"_s,
                          u"storage"_s,
                          u"marketplace"_s,
                          u"ai-development"_s}));
    // Covers the two signed-out and the six signed-in areas, so each of the eight ids checked
    // above is also tied to its highlight.
    const QList<std::pair<QString, DesktopRailDestination>> highlights{
        {u"login"_s, DesktopRailDestination::login},
        {u"register"_s, DesktopRailDestination::register_},
        {u"image"_s, DesktopRailDestination::image},
        {u"video"_s, DesktopRailDestination::video},
        {u"studio"_s, DesktopRailDestination::studio},
        {u"storage"_s, DesktopRailDestination::storage},
        {u"marketplace"_s, DesktopRailDestination::marketplace},
        {u"ai-development"_s, DesktopRailDestination::aiDevelopment}};
    for (const auto &[id, destination] : highlights)
        QCOMPARE(app.app->areas().find(id)->railDestination, std::optional(destination));
}

// A page inside a navigator of its own (the settings pane) opens areas on that navigator; the
// root level opens them in the content area.
void TestVantleApp::routerOpensFromThePaneWhereTheNavigatorRuleSays()
{
    App app;
    app.waitForShell();
    AppNavigator *content = app.app->contentNavigator();
    auto *pane = new AppNavigator;
    content->push(AppRoute::page(pane, u"settings"_s));
    QWidget *inPane = pushPage(pane);
    AppRouter *router = AppRouter::of(inPane);
    QCOMPARE(router, &app.app->router());
    // The pane goes from 1 to 2: the page in it, then storage on top.
    QVERIFY(router->open(u"storage"_s, {}, inPane));
    QCOMPARE(pane->depth(), 2);
    // Taken after the pane was pushed and storage opened inside it, so the difference below comes
    // from the second open alone.
    const int depth = content->depth();
    // Without a widget to start from, the router uses the content navigator, although a pane with
    // its own navigator is on top there.
    QVERIFY(router->open(u"storage"_s));
    QCOMPARE(content->depth(), depth + 1);
}

void TestVantleApp::appearanceReachesTheOpenView()
{
    App app([](App &app) {
        // Written before the window is built, so the first appearance already comes from the
        // stored values.
        app.preferences->setString(VantleAppearanceController::kThemeKey, u"dark"_s);
        app.preferences->setString(VantleAppearanceController::kLocaleKey, u"zh"_s);
    });
    app.waitForShell();
    // The same page stays open through the whole test, so the later checks show that an open view
    // changes without being pushed again.
    QWidget *page = pushPage(app.app->contentNavigator());
    QCOMPARE(ThemeScope::of(page).brightness, VantleBrightness::Dark);
    QVERIFY(strings(page).isChinese());

    app.app->appearance().setThemePreference(AppThemePreference::light);
    app.app->appearance().setLocalePreference(AppLocalePreference::english);
    // Checked without waiting, so theme and language must have reached the page by the time the
    // setters return.
    QCOMPARE(ThemeScope::of(page).brightness, VantleBrightness::Light);
    QVERIFY(!strings(page).isChinese());
}

void TestVantleApp::systemThemeFollowsTheDesktopAfterADarkStart()
{
    // The host applies the stored dark theme before the library starts, on a light desktop.
    VantleAppTheme::standard(VantleBrightness::Dark).applyTo(*qApp);
    // The stored choice agrees with the dark theme already applied, so nothing changes at launch.
    App app([](App &app) {
        app.preferences->setString(VantleAppearanceController::kThemeKey, u"dark"_s);
    });
    app.waitForShell();
    QWidget *page = pushPage(app.app->contentNavigator());
    QCOMPARE(ThemeScope::of(page).brightness, VantleBrightness::Dark);

    // Following the system must give the desktop's own brightness. If the dark look the
    // application put on itself were taken for the desktop's, this would stay dark.
    app.app->appearance().setThemePreference(AppThemePreference::system);
    QCOMPARE(ThemeScope::of(page).brightness, VantleBrightness::Light);
}

void TestVantleApp::signedInShellShowsTheHistory()
{
    App app;
    // The routes are in place before the launch, so whatever the sign-in below asks for is already
    // answered.
    app.auth.addAccount(u"ada@example.com"_s, u"secret-pass"_s, QString(), {});
    app.service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json({{"user", {{"id", "u1"}, {"email", "ada@example.com"}}},
                            {"organizations",
                             Json::array({{{"org_id", "org-a"},
                                           {"role", "owner"},
                                           {"organization",
                                            {{"name", "Ada"}, {"account_type", "personal"}}}}})}}));
    app.service.route("GET", "/api/chat/agentic-access", FakeResponse::json({{"enabled", false}}));
    app.service.route(
        "GET",
        "/api/assistant/sessions",
        FakeResponse::json({{"sessions",
                             Json::array({{{"id", "s1"},
                                           {"title", "Trip to Lisbon"},
                                           {"updated_at", "2026-12-20T09:00:00Z"}},
                                          {{"id", "s2"},
                                           {"title", "Quarterly report"},
                                           {"updated_at", "2026-12-01T09:00:00Z"}}})}}));
    app.waitForShell();
    ChatShellPage *shell = app.app->chatShell();
    // Signed out, the toggle does not exist at all, which is stricter than being hidden.
    QVERIFY(!shell->findChild<QWidget *>(u"chat-shell-history"_s));
    QCOMPARE(shell->chatPage()->objectName(), u"chat-page"_s);

    awaitTask(app.app->session().signInWithPassword(
        u"ada@example.com"_s, u"secret-pass"_s, std::nullopt));
    // As the sign-in page does: the profile follows the sign-in.
    awaitTask(app.app->session().loadProfile());
    QTRY_VERIFY(app.app->session().user().has_value());
    QTRY_VERIFY(shell->findChild<QToolButton *>(u"chat-shell-history"_s));
    auto *toggle = shell->findChild<QToolButton *>(u"chat-shell-history"_s);
    QTRY_VERIFY(toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    auto *panel = shell->findChild<SessionHistoryPanel *>();
    // The sessions arrive from the service, so the count is waited for.
    QTRY_COMPARE(panel->sessions().size(), 2);
    QVERIFY(panel->isVisible());

    // The key starts with the selected session's id, or with new-chat when none is selected, and
    // is compared before and after the choice.
    const QString before = shell->state().chatPageKey();
    shell->state().selectSession(panel->sessions().first());
    QVERIFY(shell->state().chatPageKey().startsWith(u"s1:"_s));
    QVERIFY(shell->state().chatPageKey() != before);
    // The page on show carries its key as a property. Equality shows that the page followed the
    // state and not only that the state changed.
    QCOMPARE(shell->chatPage()->property("key").toString(), shell->state().chatPageKey());
    // Runs the event loop briefly so that the new page is laid out and painted before the picture
    // is taken.
    QTest::qWait(50);
    // A fixed name in the temporary folder, so each run replaces the last picture. Only the saving
    // is checked, not what the picture shows.
    const QString path = QDir::temp().filePath(u"kestrin-shell-signed-in.png"_s);
    QVERIFY(app.app->grab().save(path));
    qInfo("screenshot: %s", qPrintable(path));

    // Signing out leaves nothing of the account on screen.
    awaitTask(shell->state().signOut());
    QTRY_VERIFY(!shell->findChild<QToolButton *>(u"chat-shell-history"_s));
    // The same panel is still there after signing out, only hidden and emptied, so the pointer
    // found earlier remains usable.
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->sessions().isEmpty());
    QVERIFY(shell->state().chatPageKey().startsWith(u"new-chat:"_s));
    QCOMPARE(shell->chatPage()->property("key").toString(), shell->state().chatPageKey());
    const auto *bar = shell->findChild<PageAppBar *>();
    QCOMPARE(bar->title(), u"Create Chat"_s);
}

void TestVantleApp::historyToggleEveryWay_data()
{
    QTest::addColumn<QString>("way");
    // The ways come from the helper, so one added there gets a row here without a change.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// The history toggle opens and closes the panel whichever way it is used, and the rows of a
// closed panel are not showing to assistive technology.
void TestVantleApp::historyToggleEveryWay()
{
    QFETCH(QString, way);
    App app;
    routeSignedInAccount(app);
    app.waitForShell();
    ChatShellPage *shell = app.app->chatShell();
    awaitTask(app.app->session().signInWithPassword(
        u"ada@example.com"_s, u"secret-pass"_s, std::nullopt));
    awaitTask(app.app->session().loadProfile());
    QTRY_VERIFY(shell->findChild<QToolButton *>(u"chat-shell-history"_s));
    auto *toggle = shell->findChild<QToolButton *>(u"chat-shell-history"_s);
    QTRY_VERIFY(toggle->isVisible());
    // The panel exists and loads its sessions while it is still closed, so 2 sessions can be
    // expected before the toggle is touched.
    auto *panel = shell->findChild<SessionHistoryPanel *>();
    QTRY_COMPARE(panel->sessions().size(), 2);
    QVERIFY(!panel->isVisible());
    QCOMPARE(showingHistoryRows(panel), 0);

    // State and check mark must change together within the call, whereas the panel's appearance is
    // waited for.
    QVERIFY(ButtonDrive::drive(toggle, way));
    QVERIFY(shell->state().historyPanelVisible());
    QVERIFY(toggle->isChecked());
    QTRY_VERIFY(panel->isVisible());
    // The day headers and the two conversations.
    QVERIFY(panel->model()->rowCount() >= 3);
    // With the two conversations and at least one header there are 3 rows or more, and every one
    // of them must be reported as showing.
    QTRY_COMPARE(showingHistoryRows(panel), panel->model()->rowCount());

    QVERIFY(ButtonDrive::drive(toggle, way));
    QVERIFY(!shell->state().historyPanelVisible());
    QVERIFY(!toggle->isChecked());
    QVERIFY(!panel->isVisible());
    // The model still holds its rows here, so 0 shows that they are hidden from assistive
    // technology and not merely gone.
    QCOMPARE(showingHistoryRows(panel), 0);

    // Opening a second time shows that the rows come back after having been reported as hidden.
    QVERIFY(ButtonDrive::drive(toggle, way));
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(showingHistoryRows(panel), panel->model()->rowCount());
}

void TestVantleApp::backLabelsFollowTheLanguage_data()
{
    QTest::addColumn<bool>("chineseFirst");
    QTest::addColumn<QString>("back");
    QTest::newRow("switched to Chinese") << false << u"返回"_s;
    QTest::newRow("Chinese from the start") << true << u"返回"_s;
    QTest::newRow("English") << false << u"Back"_s;
}

// The window chrome speaks the interface's language: the label sent to the host, the strip's
// back button and the back buttons of the bars lifted into the strip.
void TestVantleApp::backLabelsFollowTheLanguage()
{
    QFETCH(bool, chineseFirst);
    QFETCH(QString, back);
    // Together the columns decide when the language changes: false with the Chinese label switches
    // after the settings are open, true switches before the shell appears, and the English row
    // never switches.
    const bool chinese = back != u"Back"_s;
    // Plays the host's end of the window channel. Declared before App so that it and the handler's
    // list outlive the application.
    BinaryMessenger host;
    MethodChannel window(host, DesktopWindowChrome::channelName());
    QStringList labels;
    // Keeps every label sent, in order. Other methods, and calls without a label, are answered but
    // leave the list as it is.
    window.setMethodCallHandler([&labels](const MethodCall &call, const MethodResult &result) {
        if (call.method == u"setBackButton"_s) {
            if (const auto *map = call.arguments.as<EncodableMap>()) {
                if (const EncodableValue *label = map->find(EncodableValue("label")))
                    labels << *label->as<QString>();
            }
        }
        result.success(true);
    });
    // Linked from prepare, before the window is built, so the host also gets the calls made during
    // construction.
    App app([&host](App &prepared) { BinaryMessenger::link(prepared.messenger, host); });
    if (chineseFirst)
        app.app->appearance().setLocalePreference(AppLocalePreference::chinese);
    app.waitForShell();
    auto *drawer = app.app->chatShell()->findChild<AppDrawer *>();
    QTRY_VERIFY(drawer->settingsButton());
    QTest::mouseClick(drawer->settingsButton(), Qt::LeftButton);
    // The chat page is the first route and the settings page the second.
    QTRY_COMPARE(app.app->chatShell()->contentNavigator()->depth(), 2);
    // The buttons already exist in English at this point, so this row tests that they are updated
    // in place or rebuilt.
    if (chinese && !chineseFirst)
        app.app->appearance().setLocalePreference(AppLocalePreference::chinese);

    // Only the last label counts, because the host may have been sent the English one before the
    // switch.
    QTRY_VERIFY(!labels.isEmpty() && labels.last() == back);
    // Looked up afresh on each call, since buttons may be replaced while a check is being retried.
    const auto backButtons = [&app] {
        return app.app->findChildren<CompactBackButton *>();
    };
    // The strip's own button and the settings page's lifted one at least.
    QVERIFY(backButtons().size() >= 2);
    const auto visibleCount = [&backButtons] {
        int visible = 0;
        for (CompactBackButton *button : backButtons())
            visible += button->isVisible();
        return visible;
    };
    QTRY_VERIFY(visibleCount() >= 1);
    // Hidden buttons have to match too, in both name and tooltip. An empty list would pass, which
    // is why the count of at least two is checked beforehand.
    const auto allSay = [&backButtons](const QString &text) {
        const QList<CompactBackButton *> buttons = backButtons();
        return std::all_of(buttons.begin(), buttons.end(), [&text](CompactBackButton *button) {
            return button->accessibleName() == text && button->toolTip() == text;
        });
    };
    QTRY_VERIFY(allSay(back));
}

void TestVantleApp::screenReaderReadsTheWindowDuringSignIn_data()
{
    QTest::addColumn<bool>("outstandingAgreements");
    // How the walks fall against the sign-in varies from run to run, so both cases are repeated: 4
    // runs of 2 cases make 8 rows.
    for (int run = 0; run < 4; ++run) {
        QTest::addRow("nothing outstanding, run %d", run) << false;
        QTest::addRow("agreements outstanding, run %d", run) << true;
    }
}

// A screen reader reads the whole window while the sign-in completes (the login page goes,
// the rail and the settings are rebuilt for the account, the consent gate may block): nothing
// it reaches may already be gone.
void TestVantleApp::screenReaderReadsTheWindowDuringSignIn()
{
    QFETCH(bool, outstandingAgreements);
    App app;
    routeSignedInAccount(app);
    if (outstandingAgreements) {
        // Takes the place of the compliant answer set by routeSignedInAccount. It has to happen
        // before the sign-in, after which the consent is asked for.
        app.service.route(
            "GET",
            "/api/legal/consent",
            FakeResponse::json({{"compliant", false}, {"outstandingDocuments", {"terms"}}}));
        app.service.route(
            "GET",
            "/api/legal/consent/documents",
            FakeResponse::json(
                {{"terms", {{"en", "# Terms\n\nBe fair."}, {"zh", "# 条款\n\n请公平。"}}}}));
    }
    app.waitForShell();
    auto *drawer = app.app->chatShell()->findChild<AppDrawer *>();
    QTRY_VERIFY(drawer->findChild<DesktopRailButton *>(u"app-drawer-login"_s));
    QTest::mouseClick(drawer->findChild<DesktopRailButton *>(u"app-drawer-login"_s),
                      Qt::LeftButton);
    QLineEdit *email = nullptr;
    // The assignment is intended: each retry searches again, and the pointer holds the field once
    // the check passes.
    QTRY_VERIFY((email = app.app->findChild<QLineEdit *>(u"login.email.input"_s)));
    auto *password = app.app->findChild<QLineEdit *>(u"login.password.input"_s);
    email->setText(u"ada@example.com"_s);
    password->setText(u"secret-pass"_s);

    // Declared after App, so it is destroyed first and stops walking before the window is torn
    // down.
    ScreenReader reader(app.app.get());
    // At least one walk must have succeeded before the submit. Otherwise the test could pass
    // without anything being read.
    QTRY_VERIFY(reader.walks > 0);
    QTest::mouseClick(app.app->findChild<QPushButton *>(u"login.submit"_s), Qt::LeftButton);
    // Generous: a screen reader outside the process slows everything down.
    constexpr int kWait = 20000;
    // The three waits follow what the sign-in changes: the profile is loaded, the login page is
    // gone, and the rail has its signed-in buttons.
    QTRY_VERIFY_WITH_TIMEOUT(app.app->session().user().has_value(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!app.app->findChild<QLineEdit *>(u"login.email.input"_s), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(drawer->findChild<DesktopRailButton *>(u"app-drawer-new-chat"_s),
                             kWait);
    if (outstandingAgreements)
        QTRY_VERIFY_WITH_TIMEOUT(app.app->findChild<LegalConsentGate *>()->isBlocking(), kWait);
    // The count must rise by more than 3, so at least four further walks get through the rebuilt
    // window, including the blocking gate in the rows that have one.
    const int walksAfterSignIn = reader.walks;
    QTRY_VERIFY_WITH_TIMEOUT(reader.walks > walksAfterSignIn + 3, kWait);
}

void TestVantleApp::imageCacheSendsSessionHeadersOnlyToTheApi()
{
    // The cache's folder goes under the test locations, not the user's own cache.
    QStandardPaths::setTestModeEnabled(true);
    // Built after the test locations are switched on, so any cache path it asks for is already a
    // test one.
    App app;
    // A second server with its own address plays the foreign host. Both serve the same path, so
    // only the server differs between the two requests.
    FakeService other;
    for (FakeService *server : {&app.service, &other})
        server->route("GET", "/img/pic.png", FakeResponse::bytes("picture", "image/png"));
    ImageFileCache *cache = ImageCacheScope::of(app.app->rootNavigator());
    QVERIFY(cache);
    const HttpHeaders headers{{u"authorization"_s, u"Bearer secret"_s},
                              {u"x-org-id"_s, u"org-1"_s}};

    // Both calls pass the same headers, so any difference in what arrives is made by the cache.
    awaitTask(cache->getFile(app.service.url(u"/img/pic.png"_s).toString(), headers));
    awaitTask(cache->getFile(other.url(u"/img/pic.png"_s).toString(), headers));

    const QList<RecordedRequest> own = app.service.requests(u"GET", u"/img/pic.png");
    QCOMPARE(own.size(), 1);
    QCOMPARE(own.first().header("authorization"), QByteArray("Bearer secret"));
    QCOMPARE(own.first().header("x-org-id"), QByteArray("org-1"));
    const QList<RecordedRequest> foreign = other.requests(u"GET", u"/img/pic.png");
    QCOMPARE(foreign.size(), 1);
    // The foreign picture is still requested, exactly once, but without the two session headers.
    QVERIFY(!foreign.first().hasHeader("authorization"));
    QVERIFY(!foreign.first().hasHeader("x-org-id"));
    // Leaves no picture behind. One kept from an earlier run could be served without a request,
    // and the counts of 1 above would fail.
    awaitTask(cache->clear());
}

// Supplies main with the application object that the widgets need. The moc file is included below
// because the test class is declared in this source file.
QTEST_MAIN(TestVantleApp)
#include "tst_vantle_app.moc"
