/*
 * Tests the developer area at two depths. Most tests build the page directly over a fake service,
 * switch its section tabs by object name, then check what is shown and how many requests were
 * made. One test goes through the module, its area registry and the router instead, to follow the
 * docs button to the page it opens. The CLI section is also built alone, from a configuration, for
 * the package name. Results that arrive later are awaited with the QTRY macros, while plain
 * comparisons mark what must already hold at that moment.
 */
#include "core/app_services.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/developer/api_key_service.h"
#include "features/developer/api_keys_page.h"
#include "features/developer/developer_cli_section.h"
#include "features/developer/developer_copyable_command.h"
#include "features/developer/developer_doc_detail_page.h"
#include "features/developer/developer_docs_page.h"
#include "features/developer/developer_models_section.h"
#include "features/developer/developer_module.h"
#include "features/developer/developer_page.h"
#include "features/developer/developer_page_state.h"
#include "features/developer/developer_service.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/navigation/app_router_scope.h"

#include "support/button_drive.h"
#include "support/session_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The two entries are what the tests count as two rows and as "2 models". The first name,
// gpt-4o-mini, is expected on screen as "GPT 4o Mini", so changing it here means changing that
// expectation too.
Json catalogue()
{
    return {{"models",
             Json::array({{{"name", "gpt-4o-mini"}, {"max_tokens", 128000}},
                          {{"name", "sdxl-turbo"}, {"type", "image"}}})}};
}

// Signs in on construction but builds the page only in open(), so a test can replace a route in
// between and have the page's first request meet the new answer.
struct PageFixture
{
    PageFixture()
    {
        session.service.route("GET", "/api/models", FakeResponse::json(catalogue()));
        session.service.route("GET", "/api/api-keys", FakeResponse::json(Json::array()));
        session.signIn();
        // Drops whatever signing in recorded, so the request counts in the tests start at zero.
        session.service.clearRequests();
    }

    void open()
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(navigator);
        page = new DeveloperPage(
            session.config,
            *session.controller,
            keys,
            developer,
            AppClock::system(),
            [this] { ++docsOpened; },
            [] {});
        // The theme and the navigator are already in the window here, so the page is pushed into a
        // tree that has them above it.
        navigator->push(AppRoute::page(page, u"developer"_s));
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Searches the whole window by object name and returns null when nothing matches. Hidden
    // widgets are found too, so a test that needs a widget to be on screen checks isVisible()
    // itself.
    template <class T> T *find(const QString &name) const { return window.findChild<T *>(name); }
    // The QVERIFY macros return from this helper alone when they fail: the test is marked as
    // failed, but its function runs on after the call.
    void select(const QString &tab) const
    {
        auto *button = find<DesktopSectionTab>(tab);
        QVERIFY(button);
        QVERIFY(ButtonDrive::drive(button, u"press action"_s));
    }
    int catalogueRequests() const
    {
        return int(session.service.requests("GET", "/api/models").size());
    }

    // Declaration order matters: the services are built from the session's client, so the session
    // comes first. Members are destroyed in reverse, so the window goes, with the page inside it,
    // while the services the page refers to are still alive.
    SessionFixture session;
    ApiKeyService keys{*session.client};
    DeveloperService developer{*session.client};
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    DeveloperPage *page = nullptr;
    int docsOpened = 0;
};

// The area as the application registers it, behind a router.
struct ModuleFixture
{
    ModuleFixture()
    {
        // The three list routes answer with nothing in them. The document route alone has content,
        // since the test here ends on a document.
        session.service.route(
            "GET", "/api/docs/mobile", FakeResponse::json({{"page", {{"title", "Guide"}}}}));
        session.service.route("GET", "/api/api-keys", FakeResponse::json(Json::array()));
        session.service.route("GET", "/api/models", FakeResponse::json(Json::array()));
        session.service.route("GET", "/api/v1/models", FakeResponse::json(Json::object()));
        session.signIn();
        auto *theme = new ThemeScope;
        window.setChild(theme);
        // The router scope sits between the theme and the navigator, which makes it an ancestor of
        // the pages the navigator shows.
        auto *routerScope = new AppRouterScope(&router);
        theme->setChild(routerScope);
        routerScope->setChild(navigator);
        window.resize(1000, 800);
        window.show();
    }

    SessionFixture session;
    AiSharingController sharing{*session.client, *session.controller};
    // Declared before the caches because their folders are named inside it, and so removed after
    // they are gone.
    QTemporaryDir cacheFolder;
    ImageFileCache imageCache{cacheFolder.filePath(QStringLiteral("images"))};
    MediaFileCache mediaCache{cacheFolder.filePath(QStringLiteral("media"))};
    AppServices services{.config = session.config,
                         .messenger = session.appMessenger,
                         .preferences = *session.preferences,
                         .session = *session.controller,
                         .api = *session.client,
                         .aiSharing = sharing,
                         .imageCache = imageCache,
                         .mediaCache = mediaCache,
                         .clock = AppClock::system(),
                         .versionInfo = {}};
    AppAreaRegistry areas;
    // The members from here on build on the ones above: the module takes the services and the
    // registry, and the router takes the same registry. Moving one above what it uses would hand
    // out a reference to an object not yet constructed.
    DeveloperModule module{services, areas};
    AppNavigator *navigator = new AppNavigator;
    // There is one navigator, so the widget that asks makes no difference. The member is read when
    // the router calls this, not when the lambda is made.
    AppRouter router{areas, [this](const QWidget *) {
                         return navigator;
                     }};
    // Last, so that it is destroyed first and its widgets go before the router and the services.
    AppStringsScope window;
};

} // namespace

class TestDeveloperPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheCliWithoutACatalogueRequest();
    void oneCatalogueRequestAcrossSwitches();
    void refreshAndRetryRequestAgain();
    void emptyCatalogue();
    void keysSectionIsMadeAnew();
    void packageByProductionHost_data();
    void packageByProductionHost();
    void terminalCommandCopiedWithoutPrompt();
    void toolChoiceChangesTheToolWords();
    void docsButtonRunsTheDocsAction();
    void docsButtonOpensTheGuideDocument();
};

void TestDeveloperPage::opensOnTheCliWithoutACatalogueRequest()
{
    PageFixture fixture;
    fixture.open();
    QTRY_VERIFY(fixture.find<DeveloperCliSection>(u"developer-cli-section"_s));
    QVERIFY(fixture.find<DesktopSectionTab>(u"developer-cli-tab"_s)->isSelected());
    // The absence of a request cannot be awaited, so the test gives a late one 50 ms to turn up
    // before it compares the count with zero.
    QTest::qWait(50);
    QCOMPARE(fixture.catalogueRequests(), 0);
}

// Goes from the models to the CLI and back. The second visit must show the same rows with the
// count still at one, which means the catalogue outlives the switch.
void TestDeveloperPage::oneCatalogueRequestAcrossSwitches()
{
    PageFixture fixture;
    fixture.open();
    fixture.select(u"developer-models-tab"_s);
    QListView *list = nullptr;
    QTRY_VERIFY((list = fixture.find<QListView>(u"developer-models-list"_s)) && list->isVisible());
    QTRY_COMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->model()->index(0, 0).data().toString(), u"GPT 4o Mini"_s);
    QCOMPARE(fixture.find<QLabel>(u"developer-models-count"_s)->text(), u"2 models"_s);
    fixture.select(u"developer-cli-tab"_s);
    QTRY_VERIFY(fixture.find<DeveloperCliSection>(u"developer-cli-section"_s));
    fixture.select(u"developer-models-tab"_s);
    // Looked up afresh instead of using the earlier pointer, so the check holds whether the
    // section was kept or rebuilt.
    QTRY_VERIFY((list = fixture.find<QListView>(u"developer-models-list"_s)) && list->isVisible());
    // Compared without waiting: once the list is visible again its rows must already be there.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(fixture.catalogueRequests(), 1);
}

void TestDeveloperPage::refreshAndRetryRequestAgain()
{
    PageFixture fixture;
    // Replaces the fixture's route before the page exists, so the first load fails with 500 and
    // the retry gets the catalogue.
    fixture.session.service.routeSequence(
        "GET",
        "/api/models",
        {FakeResponse::error(500, u"down"_s, u"down"_s), FakeResponse::json(catalogue())});
    fixture.open();
    fixture.select(u"developer-models-tab"_s);
    QPushButton *retry = nullptr;
    QTRY_VERIFY((retry = fixture.find<QPushButton>(u"developer-models-retry"_s)) &&
                retry->isVisible());
    QVERIFY(ButtonDrive::drive(retry, u"press action"_s));
    QTRY_COMPARE(fixture.find<QListView>(u"developer-models-list"_s)->model()->rowCount(), 2);
    // One failed load and one retry make two. Each press of refresh below must add exactly one
    // more, giving three and then four.
    QCOMPARE(fixture.catalogueRequests(), 2);
    auto *refresh = fixture.find<QToolButton>(u"developer-models-refresh"_s);
    refresh->click();
    QTRY_COMPARE(fixture.catalogueRequests(), 3);
    // The count can reach three before the answer has been taken in. Waiting for the load to end
    // makes the next press a new refresh and not a press in the middle of a load.
    QTRY_VERIFY(!fixture.page->state().isLoadingModels());
    refresh->click();
    QTRY_COMPARE(fixture.catalogueRequests(), 4);
}

// An empty catalogue is a successful answer: the section shows its own message and a count of "0
// models", in the plural.
void TestDeveloperPage::emptyCatalogue()
{
    PageFixture fixture;
    fixture.session.service.route("GET", "/api/models", FakeResponse::json(Json::array()));
    fixture.open();
    fixture.select(u"developer-models-tab"_s);
    QLabel *empty = nullptr;
    QTRY_VERIFY((empty = fixture.find<QLabel>(u"developer-models-empty"_s)) && empty->isVisible());
    QCOMPARE(empty->text(), u"No models found"_s);
    QCOMPARE(fixture.find<QLabel>(u"developer-models-count"_s)->text(), u"0 models"_s);
}

// Unlike the catalogue, the keys are loaded again on each visit, so two visits make two requests.
void TestDeveloperPage::keysSectionIsMadeAnew()
{
    PageFixture fixture;
    fixture.open();
    fixture.select(u"developer-api-keys-tab"_s);
    QTRY_VERIFY(fixture.find<ApiKeysPage>(u"api-keys-page"_s));
    QTRY_COMPARE(fixture.session.service.requests("GET", "/api/api-keys").size(), 1);
    // The keys page shows the hub's tabs first in its own side column.
    QVERIFY(fixture.find<ApiKeysPage>(u"api-keys-page"_s)
                ->findChild<DesktopSectionTab *>(u"developer-api-keys-tab"_s)
                ->isSelected());
    fixture.select(u"developer-cli-tab"_s);
    // find() also returns hidden widgets, so this passes only when the keys page has been removed
    // and not merely hidden.
    QTRY_VERIFY(!fixture.find<ApiKeysPage>(u"api-keys-page"_s));
    fixture.select(u"developer-api-keys-tab"_s);
    QTRY_COMPARE(fixture.session.service.requests("GET", "/api/api-keys").size(), 2);
}

void TestDeveloperPage::packageByProductionHost_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("package");
    const QUrl production = envProdConfig().apiBaseUrl;
    QTest::newRow("production") << production.toString() << u"@kestrin/cli"_s;
    // Host names do not depend on case, so the production address in capitals must still give the
    // production package.
    QUrl capitals = production;
    capitals.setHost(production.host().toUpper());
    QTest::newRow("production in capitals") << capitals.toString() << u"@kestrin/cli"_s;
    QTest::newRow("qa") << envQaConfig().apiBaseUrl.toString() << u"@kestrin-dev/cli"_s;
    QTest::newRow("dev") << envDevConfig().apiBaseUrl.toString() << u"@kestrin-dev/cli"_s;
}

void TestDeveloperPage::packageByProductionHost()
{
    QFETCH(QString, base);
    QFETCH(QString, package);
    // Everything but the address stays as in the development configuration, so a production
    // package can only come from the address.
    AppConfig config = envDevConfig();
    config.apiBaseUrl = QUrl(base);
    QCOMPARE(DeveloperCliSection::packageName(config), package);
    AppStringsScope window;
    auto *section = new DeveloperCliSection(config);
    window.setChild(section);
    QStringList commands;
    for (const DeveloperCopyableCommand *command :
         section->findChildren<DeveloperCopyableCommand *>())
        commands.append(command->command());
    // The name must also reach the user: the section, built from the same configuration, has to
    // offer the install command with that package.
    QVERIFY(commands.contains(u"npm install -g "_s + package));
}

void TestDeveloperPage::terminalCommandCopiedWithoutPrompt()
{
    PageFixture fixture;
    fixture.open();
    QTRY_VERIFY(fixture.find<DeveloperCliSection>(u"developer-cli-section"_s));
    QToolButton *copy = nullptr;
    // The copy buttons share one object name, so the right one is told apart by the command it
    // holds as a property.
    for (QToolButton *button :
         fixture.window.findChildren<QToolButton *>(u"developer-cli-copy"_s)) {
        if (button->property("command").toString() == u"kestrin login")
            copy = button;
    }
    QVERIFY(copy);
    // Searched from the button's parent, so the label is the one beside this button and not that
    // of another command.
    auto *shown = copy->parentWidget()->findChild<QLabel *>(u"developer-cli-command-text"_s);
    QCOMPARE(shown->text(), u"$ kestrin login"_s);
    // Emptied first, so text left from earlier cannot pass for the result. The label shows "$
    // kestrin login", but the copy must leave out the prompt.
    QGuiApplication::clipboard()->clear();
    QVERIFY(ButtonDrive::drive(copy, u"press action"_s));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"kestrin login"_s);
}

void TestDeveloperPage::toolChoiceChangesTheToolWords()
{
    PageFixture fixture;
    fixture.open();
    QTRY_VERIFY(fixture.find<DeveloperCliSection>(u"developer-cli-section"_s));
    auto *section = fixture.find<DeveloperCliSection>(u"developer-cli-section"_s);
    // Collects the commands anew on each call, so QTRY_COMPARE sees the instructions as they are
    // at that try. The comparison covers their order as well as their text.
    const auto commands = [section] {
        QStringList found;
        auto *instructions = section->findChild<QWidget *>(u"developer-cli-instructions"_s);
        for (const DeveloperCopyableCommand *command :
             instructions->findChildren<DeveloperCopyableCommand *>())
            found.append(command->command());
        return found;
    };
    QCOMPARE(commands(), QStringList{u"kestrin code"_s});
    // Each round ends with the Claude tool chosen, so choosing Codex in the next round is a real
    // change again, whichever way the button is driven.
    for (const QString &way : ButtonDrive::ways()) {
        auto *codex = fixture.find<QPushButton>(u"developer-codex-tool"_s);
        QVERIFY(ButtonDrive::drive(codex, way));
        QTRY_COMPARE(section->tool(), DeveloperCliSection::Tool::codex);
        QTRY_COMPARE(commands(),
                     (QStringList{u"kestrin connect codex"_s,
                                  u"codex"_s,
                                  u"kestrin status codex"_s,
                                  u"kestrin restore codex"_s}));
        QVERIFY(ButtonDrive::drive(fixture.find<QPushButton>(u"developer-claude-tool"_s), way));
        QTRY_COMPARE(commands(),
                     (QStringList{u"kestrin connect claude"_s,
                                  u"claude"_s,
                                  u"kestrin status claude"_s,
                                  u"kestrin restore claude"_s}));
    }
}

void TestDeveloperPage::docsButtonRunsTheDocsAction()
{
    PageFixture fixture;
    fixture.open();
    auto *docs = fixture.find<QToolButton>(u"developer-docs-button"_s);
    QVERIFY(docs);
    QCOMPARE(docs->toolTip(), u"Integration guide"_s);
    QVERIFY(ButtonDrive::drive(docs, u"press action"_s));
    // The counter is raised by the action handed to the page in open(), so one press must run it
    // exactly once.
    QTRY_COMPARE(fixture.docsOpened, 1);
}

void TestDeveloperPage::docsButtonOpensTheGuideDocument()
{
    ModuleFixture fixture;
    QVERIFY(fixture.router.open(u"developer"_s));
    QToolButton *docs = nullptr;
    QTRY_VERIFY((docs = fixture.window.findChild<QToolButton *>(u"developer-docs-button"_s)));
    docs->click();
    DeveloperDocsPage *page = nullptr;
    // The cast gives null while another page is on top, so this waits until the docs page is the
    // current route.
    QTRY_VERIFY((page = qobject_cast<DeveloperDocsPage *>(
                     fixture.navigator->currentRoute()->widget.data())));
    // The document is known to the page from the start. The checks below follow its slug from
    // there into the query of the request that loads it.
    QVERIFY(page->initialDocument());
    QCOMPARE(page->initialDocument()->target().slug, u"api-key/integration-guide"_s);
    QCOMPARE(page->initialDocument()->title(), u"Integration guide"_s);
    QTRY_VERIFY(!fixture.session.service.requests("GET", "/api/docs/mobile").isEmpty());
    const RecordedRequest request =
        fixture.session.service.requests("GET", "/api/docs/mobile").first();
    QCOMPARE(request.queryValue(u"slug"), u"api-key/integration-guide"_s);
    // The settings row is the hub now, not the placeholder.
    QVERIFY(fixture.areas.findSettings(SettingsDestination::developer));
    QCOMPARE(fixture.areas.findSettings(SettingsDestination::developer)->id, u"developer"_s);
}

QTEST_MAIN(TestDeveloperPage)
#include "tst_developer_page.moc"
