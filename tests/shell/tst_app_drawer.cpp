/*
 * Runs the app drawer inside a small shell and checks its rail, its actions and the settings page
 * it opens. Shell places an AppDrawer beside an AppNavigator under shared string and theme scopes,
 * signs in through a SessionFixture and notes in ran what the buttons triggered. The tests change
 * the session, language, window width or current destination, then read the rail back from top to
 * bottom. For settings, the drawer hands a route to the shell, which pushes it on the navigator;
 * the tests follow that route to the page inside it.
 */
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/appearance/appearance_preference_section.h"
#include "features/appearance/preference_tile.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/image/image_texts.h"
#include "features/marketplace/texts/marketplace_texts.h"
#include "features/studio/texts/studio_texts.h"
#include "features/video/video_texts.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/controls/app_version_label.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_rail_button.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/app_navigator.h"
#include "shell/app_drawer.h"
#include "shell/desktop_settings_layout.h"
#include "shell/drawer_brand_header.h"
#include "shell/drawer_settings_route_page.h"
#include "shell/settings_menu_row.h"
#include "shell/signed_out_drawer.h"
#include "shell/signed_out_settings_page.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Destination = DesktopRailDestination;
using OptionalDestination = std::optional<DesktopRailDestination>;

// The rail places the shell's areas register, added out of order: the rail sorts them.
AppAreaRegistry railAreas(bool withAiDevelopment)
{
    using Glyph = ShellGlyphs::Glyph;
    // One row of the table below. title is a plain function pointer, so the lambdas in the table
    // must not capture anything; it takes the string table as an argument, which lets a label be
    // asked for again in another language.
    struct Place
    {
        const char16_t *id;
        Glyph glyph;
        int order;
        bool signedOut;
        Destination destination;
        QString (*title)(const AppStrings &);
    };
    // Sorted by order, the signed-in places run image 10, video 20, studio 30, storage 40,
    // marketplace 50, AI development 60, so storage comes first here but fourth among the areas on
    // the rail. Login and register use 10 and 20 again without a clash, because they belong to the
    // signed-out rail.
    const Place places[] = {
        {u"storage",
         Glyph::storage,
         40,
         false,
         Destination::storage,
         [](const AppStrings &s) {
             return s.storageTitle();
         }},
        {u"image",
         Glyph::image,
         10,
         false,
         Destination::image,
         [](const AppStrings &s) {
             return ImageTexts(s).generateImagesLabel();
         }},
        {u"video",
         Glyph::video,
         20,
         false,
         Destination::video,
         [](const AppStrings &s) {
             return VideoTexts(s).createVideosLabel();
         }},
        {u"studio",
         Glyph::studio,
         30,
         false,
         Destination::studio,
         [](const AppStrings &s) {
             return StudioTexts(s).dramaStudioLabel();
         }},
        {u"marketplace",
         Glyph::marketplace,
         50,
         false,
         Destination::marketplace,
         [](const AppStrings &s) {
             return MarketplaceTexts(s).marketplaceRailLabel();
         }},
        {u"ai-development",
         Glyph::aiDevelopment,
         60,
         false,
         Destination::aiDevelopment,
         [](const AppStrings &s) {
             return DevAgentTexts(s).aiDevelopmentLabel();
         }},
        {u"register",
         Glyph::registerAccount,
         20,
         true,
         Destination::register_,
         [](const AppStrings &s) {
             return s.registerLabel();
         }},
        {u"login",
         Glyph::login,
         10,
         true,
         Destination::login,
         [](const AppStrings &s) {
             return s.loginLabel();
         }},
    };
    AppAreaRegistry registry;
    for (const Place &place : places) {
        const QString id = QString::fromUtf16(place.id);
        // The area is left out of the registry altogether, so the drawer never hears of it, rather
        // than being registered and hidden.
        if (id == u"ai-development"_s && !withAiDevelopment)
            continue;
        AppArea area;
        area.id = id;
        area.title = place.title;
        area.railDestination = place.destination;
        // signedIn is the opposite of signedOut, so a place belongs to exactly one of the two
        // states. The key ends up in the button's name: "storage" is found as
        // "app-drawer-storage".
        area.rail = AppArea::Rail{.key = id,
                                  .glyph = place.glyph,
                                  .order = place.order,
                                  .signedIn = !place.signedOut,
                                  .signedOut = place.signedOut};
        registry.add(std::move(area));
    }
    return registry;
}

// Gives the version without any lookup. The signed-out settings page shows these two values as
// "1.4.0 (12)".
QCoro::Task<AppVersionInfo> knownVersion()
{
    AppVersionInfo info;
    info.version = u"1.4.0"_s;
    info.buildNumber = u"12"_s;
    co_return info;
}

// The shell around the drawer: the window's scopes, the content navigator and what the
// actions did.
struct Shell
{
    explicit Shell(bool withOrganizationMenu = true, bool withAiDevelopment = true)
    {
        // The scopes nest as strings, theme, window, with the drawer and the content side by side
        // in the window. That is why the tests resize stringsScope and set its strings to reach
        // both.
        auto *theme = new ThemeScope;
        stringsScope.setChild(theme);
        auto *window = new QWidget;
        auto *row = new QHBoxLayout(window);
        // Without margins and spacing the content is exactly as wide as the window less the rail.
        // The form test relies on this when it adds the rail's width to the width it wants for the
        // page.
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        theme->setChild(window);

        AppDrawer::Actions actions;
        // Makes an action that appends the given name to ran when it runs. The actions hold this,
        // so a Shell has to stay where it was built.
        const auto record = [this](const QString &name) {
            return [this, name] {
                ran << name;
            };
        };
        actions.newChat = record(u"new-chat"_s);
        actions.openArea = [this](const QString &areaId) {
            ran << areaId;
        };
        // Filled before the drawer is constructed from it further down; until this point the
        // registry is empty.
        areas = railAreas(withAiDevelopment);
        actions.returnToChat = [] {
            return true;
        };
        // As the shell does it: never a second settings page.
        actions.openSettings = [this](AppRoute route) {
            // Counted before the check, so a refused route counts too: after two clicks handOvers
            // is 2 while the navigator still holds a single settings page.
            ++handOvers;
            const bool open = std::ranges::any_of(content->routes(), [](const AppRoute &r) {
                return DesktopRail::fromRouteArgument(r.argument) == Destination::settings;
            });
            if (open) {
                // The route arrives with its page already built. A refused one is never pushed, so
                // nobody else takes the page over and it has to be deleted here; otherwise a
                // second DrawerSettingsRoutePage would be left behind.
                delete route.widget.data();
                return;
            }
            content->push(std::move(route));
        };
        AppDrawer::SettingsInputs settings;
        // A plain label takes the place of the signed-in page. The tests recognise it by its
        // object name.
        settings.signedInPage = [](QWidget *parent) -> QWidget * {
            auto *page = new QLabel(u"signed-in settings"_s, parent);
            page->setObjectName(u"signed-in-settings"_s);
            return page;
        };
        settings.versionInfo = SharedTask<AppVersionInfo>(knownVersion());
        AppDrawer::OrganizationMenuFactory factory;
        // Left empty otherwise, which gives the drawer no way to build a menu however many
        // memberships there are.
        if (withOrganizationMenu) {
            factory = [this](AuthSessionController &, AppDrawer::ReturnToChat, QWidget *parent) {
                ++menusBuilt;
                auto *menu = new QWidget(parent);
                menu->setObjectName(u"organization-menu"_s);
                // A bare QWidget has no size hint of its own, so it is given the size of a rail
                // button to take up room in the rail.
                menu->setFixedSize(DesktopRailButton::kSize, DesktopRailButton::kSize);
                return menu;
            };
        }
        drawer = new AppDrawer(*session.controller,
                               appearance,
                               areas,
                               std::move(actions),
                               std::move(settings),
                               std::move(factory),
                               window);
        row->addWidget(drawer);
        // Created after the drawer although openSettings uses it: the lambda reads the pointer
        // through this when it runs, and by then it is set.
        content = new AppNavigator(window);
        // The home page is the bottom of the stack, so the depth starts at 1 and an open settings
        // page makes it 2.
        content->push(AppRoute::page(new QLabel(u"chat home"_s), u"home"_s));
        row->addWidget(content, 1);
        // Shown for real, since the tests check visibility, compare positions and click with the
        // mouse.
        stringsScope.resize(1000, 700);
        stringsScope.show();
    }

    // The first membership, org-0, is the personal one and the rest are organizations. The list is
    // handed over before signIn() so that the session starts with it; the comparison at the end
    // makes sure the controller has as many as asked for.
    void signInWith(int memberships)
    {
        Json list = Json::array();
        for (int i = 0; i < memberships; ++i)
            list.push_back(SessionFixture::membership(u"org-%1"_s.arg(i),
                                                      i == 0 ? u"personal"_s : u"organization"_s));
        session.setMemberships(list);
        session.signIn();
        QCOMPARE(session.controller->organizations().size(), memberships);
    }

    // The keys of the rail's buttons, top to bottom, and which of them are highlighted.
    QStringList buttons() const
    {
        // findChildren follows the object tree, not the layout, so the buttons are sorted by their
        // y in window coordinates. The organization menu built by Shell is no DesktopRailButton
        // and does not appear in this list.
        QList<DesktopRailButton *> found = drawer->rail()->findChildren<DesktopRailButton *>();
        std::ranges::sort(
            found, {}, [](QWidget *w) { return w->mapTo(w->window(), QPoint()).y(); });
        QStringList keys;
        for (DesktopRailButton *button : found)
            keys << button->objectName();
        return keys;
    }
    // Goes through buttons() to keep the same top to bottom order. An empty list means that
    // nothing is highlighted, and more than one highlight would show up as extra keys.
    QStringList selected() const
    {
        QStringList keys;
        for (const QString &key : buttons()) {
            if (drawer->button(key)->isSelected())
                keys << key;
        }
        return keys;
    }

    // The order of these members matters. They are destroyed from the bottom up, so stringsScope
    // takes the drawer and its pages down while the session, the areas and the appearance
    // controller still exist. The preferences likewise come before the controller that is
    // constructed from them.
    SessionFixture session;
    AppAreaRegistry areas;
    std::unique_ptr<Preferences> appearancePreferences = Preferences::inMemory();
    VantleAppearanceController appearance{*appearancePreferences};
    AppStringsScope stringsScope;
    // Both widgets belong to the widget tree under stringsScope, so these pointers do not own
    // them.
    AppDrawer *drawer = nullptr;
    AppNavigator *content = nullptr;
    QStringList ran;
    int handOvers = 0;
    int menusBuilt = 0;
};

// No area in railAreas registers this button; the drawer adds it by itself in either session
// state, as it does with "app-drawer-new-chat" when signed in.
const QString kSettings = u"app-drawer-settings"_s;

} // namespace

class TestAppDrawer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsOnlyLoginRegisterAndSettings();
    void signedInEntries_data();
    void signedInEntries();
    void organizationMenu_data();
    void organizationMenu();
    void highlight_data();
    void highlight();
    void buttonsRunTheirActions();
    void settingsHandOverRefusesASecondRoute();
    void settingsPageFollowsTheSession();
    void signedOutSettingsForm_data();
    void signedOutSettingsForm();
    void signedOutSettingsTexts();
};

void TestAppDrawer::signedOutShowsOnlyLoginRegisterAndSettings()
{
    Shell shell;
    QCOMPARE(shell.buttons(),
             QStringList({u"app-drawer-login"_s, u"app-drawer-register"_s, kSettings}));
    QCOMPARE(shell.drawer->button(u"app-drawer-login"_s)->toolTip(), u"Login"_s);
    QCOMPARE(shell.drawer->button(u"app-drawer-register"_s)->toolTip(), u"Register"_s);
    QCOMPARE(shell.drawer->settingsButton()->toolTip(), u"Settings"_s);
    QVERIFY(!shell.drawer->organizationMenu());
    // The factory must not even have been called, which a missing menu alone would not prove.
    QCOMPARE(shell.menusBuilt, 0);
}

void TestAppDrawer::signedInEntries_data()
{
    QTest::addColumn<bool>("aiDevelopment");
    QTest::addColumn<QStringList>("labels");

    const QStringList areas{u"Create Chat"_s,
                            u"Generate Images"_s,
                            u"Create Videos"_s,
                            u"Drama Studio"_s,
                            u"Storage"_s,
                            u"Marketplace"_s};
    QTest::newRow("with AI development") << true << (areas + QStringList{u"AI Development"_s});
    QTest::newRow("without AI development") << false << areas;
}

void TestAppDrawer::signedInEntries()
{
    QFETCH(bool, aiDevelopment);
    QFETCH(QStringList, labels);

    Shell shell(true, aiDevelopment);
    shell.signInWith(1);

    QStringList shown;
    for (const QString &key : shell.buttons())
        shown << shell.drawer->button(key)->toolTip();
    // The tooltips stand for the labels. Settings is appended here because it closes the list with
    // or without AI development.
    QCOMPARE(shown, labels + QStringList{u"Settings"_s});

    shell.stringsScope.setStrings(AppStrings::chinese());
    // Lets updates queued by the language change run before the tooltips are read again.
    QCoreApplication::processEvents();
    shown.clear();
    for (const QString &key : shell.buttons())
        shown << shell.drawer->button(key)->toolTip();
    QCOMPARE(shown.first(), u"创建对话"_s);
    // Positions 1 to 5, between chat and AI development, are the same in both data rows, so one
    // comparison serves both.
    QCOMPARE(
        shown.mid(1, 5),
        QStringList({u"生成图片"_s, u"制作视频"_s, u"短剧制作"_s, u"存储中心"_s, u"应用市场"_s}));
    QCOMPARE(shown.last(), u"设置"_s);
}

void TestAppDrawer::organizationMenu_data()
{
    QTest::addColumn<int>("memberships");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<bool>("shown");

    // The menu needs a factory and at least two memberships. The first and last rows each lack one
    // of the two.
    QTest::newRow("one membership") << 1 << true << false;
    QTest::newRow("two memberships") << 2 << true << true;
    QTest::newRow("three memberships") << 3 << true << true;
    QTest::newRow("two memberships, no menu built yet") << 2 << false << false;
}

void TestAppDrawer::organizationMenu()
{
    QFETCH(int, memberships);
    QFETCH(bool, factory);
    QFETCH(bool, shown);

    Shell shell(factory);
    shell.signInWith(memberships);

    QWidget *menu = shell.drawer->organizationMenu();
    QCOMPARE(menu != nullptr, shown);
    if (!shown)
        return;
    QCOMPARE(menu->objectName(), u"organization-menu"_s);
    // Above the settings button, below the areas.
    QWidget *settings = shell.drawer->settingsButton();
    QVERIFY(menu->isVisible());
    // Both positions are mapped to the drawer, because y() alone is relative to the parent of each
    // widget and may not be comparable.
    QVERIFY(menu->mapTo(shell.drawer, QPoint()).y() < settings->mapTo(shell.drawer, QPoint()).y());

    // Signing out takes it away with the areas.
    awaitTask(shell.session.controller->signOut());
    // Polled, since the menu may disappear only after the event loop has run.
    QTRY_VERIFY(!shell.drawer->organizationMenu());
}

void TestAppDrawer::highlight_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("chatHighlighted");
    QTest::addColumn<OptionalDestination>("destination");
    QTest::addColumn<QStringList>("selected");

    // An empty destination leaves the highlight to the chat flag: with the flag set the chat
    // button is selected, without it nothing is.
    const OptionalDestination none;
    QTest::newRow("chat only") << true << true << none << QStringList{u"app-drawer-new-chat"_s};
    QTest::newRow("history session open") << true << false << none << QStringList();
    QTest::newRow("image") << true << false << OptionalDestination(Destination::image)
                           << QStringList{u"app-drawer-image"_s};
    QTest::newRow("video") << true << false << OptionalDestination(Destination::video)
                           << QStringList{u"app-drawer-video"_s};
    QTest::newRow("studio") << true << false << OptionalDestination(Destination::studio)
                            << QStringList{u"app-drawer-studio"_s};
    QTest::newRow("storage") << true << false << OptionalDestination(Destination::storage)
                             << QStringList{u"app-drawer-storage"_s};
    QTest::newRow("marketplace") << true << false << OptionalDestination(Destination::marketplace)
                                 << QStringList{u"app-drawer-marketplace"_s};
    QTest::newRow("AI development")
        << true << false << OptionalDestination(Destination::aiDevelopment)
        << QStringList{u"app-drawer-ai-development"_s};
    QTest::newRow("settings") << true << false << OptionalDestination(Destination::settings)
                              << QStringList{kSettings};
    // A destination whose button is not on the current rail selects nothing, and no other button
    // steps in. The last row checks the same for chat while signed out.
    QTest::newRow("signed in, login page")
        << true << false << OptionalDestination(Destination::login) << QStringList();
    QTest::newRow("signed out, login") << false << false << OptionalDestination(Destination::login)
                                       << QStringList{u"app-drawer-login"_s};
    QTest::newRow("signed out, register")
        << false << false << OptionalDestination(Destination::register_)
        << QStringList{u"app-drawer-register"_s};
    QTest::newRow("signed out, settings")
        << false << false << OptionalDestination(Destination::settings) << QStringList{kSettings};
    QTest::newRow("signed out, chat") << false << true << none << QStringList();
}

void TestAppDrawer::highlight()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, chatHighlighted);
    QFETCH(OptionalDestination, destination);
    QFETCH(QStringList, selected);

    Shell shell;
    if (signedIn)
        shell.signInWith(1);
    // Taken after signing in, so that the two highlight calls are all that happens between this
    // pointer and the comparison at the end.
    DesktopNavigationRail *rail = shell.drawer->rail();

    shell.drawer->setChatHighlighted(chatHighlighted);
    shell.drawer->setCurrentDestination(destination);

    QCOMPARE(shell.selected(), selected);
    // The highlight moves on the same rail; nothing is rebuilt under the pointer.
    QCOMPARE(shell.drawer->rail(), rail);
}

void TestAppDrawer::buttonsRunTheirActions()
{
    Shell shell;
    // Clicked before signing in, because the register button leaves the rail afterwards. The entry
    // stays in ran and comes first in the expected list.
    QTest::mouseClick(shell.drawer->button(u"app-drawer-register"_s), Qt::LeftButton);
    shell.signInWith(1);
    for (const QString &key :
         {u"app-drawer-new-chat"_s, u"app-drawer-storage"_s, u"app-drawer-ai-development"_s})
        QTest::mouseClick(shell.drawer->button(key), Qt::LeftButton);
    QCOMPARE(shell.ran,
             QStringList({u"register"_s, u"new-chat"_s, u"storage"_s, u"ai-development"_s}));
}

void TestAppDrawer::settingsHandOverRefusesASecondRoute()
{
    Shell shell;
    QTest::mouseClick(shell.drawer->settingsButton(), Qt::LeftButton);
    QCOMPARE(shell.handOvers, 1);
    QCOMPARE(shell.content->depth(), 2);
    // A copy, so its argument and widget can still be compared after the second click has offered
    // another route.
    const AppRoute route = *shell.content->currentRoute();
    QCOMPARE(DesktopRail::fromRouteArgument(route.argument),
             OptionalDestination(Destination::settings));
    QVERIFY(qobject_cast<DrawerSettingsRoutePage *>(route.widget));

    QTest::mouseClick(shell.drawer->settingsButton(), Qt::LeftButton);
    QCOMPARE(shell.handOvers, 2);
    QCOMPARE(shell.content->depth(), 2);
    QCOMPARE(shell.content->currentRoute()->widget, route.widget);
    // Searched from the outermost scope, so a refused page left anywhere in the window would be
    // counted as well.
    QCOMPARE(shell.stringsScope.findChildren<DrawerSettingsRoutePage *>().size(), 1);
}

void TestAppDrawer::settingsPageFollowsTheSession()
{
    Shell shell;
    shell.signInWith(1);
    shell.drawer->openSettings();
    auto *page = qobject_cast<DrawerSettingsRoutePage *>(shell.content->currentRoute()->widget);
    QVERIFY(page);
    QVERIFY(page->showsSignedIn());
    QCOMPARE(page->page()->objectName(), u"signed-in-settings"_s);

    // Signed out by other means (a session that could not be refreshed) while it is open.
    awaitTask(shell.session.controller->signOut());
    // The route page stays the same object and swaps the page inside it. This is checked without
    // waiting, so the swap has to be done by the time signOut() has finished.
    QVERIFY(!page->showsSignedIn());
    QVERIFY(qobject_cast<SignedOutSettingsPage *>(page->page()));
    // The old page may outlive the swap until the event loop deletes it, so its removal is polled.
    QTRY_VERIFY(!page->findChild<QWidget *>(u"signed-in-settings"_s));
    // The rail follows as well: only the signed-out entries are left.
    QCOMPARE(shell.buttons(),
             QStringList({u"app-drawer-login"_s, u"app-drawer-register"_s, kSettings}));

    // Works on the route page opened at the start. Its first signed-in page is gone by now, so a
    // new one has to be built for this to pass.
    shell.session.signIn();
    QVERIFY(page->showsSignedIn());
    QCOMPARE(page->page()->objectName(), u"signed-in-settings"_s);
}

void TestAppDrawer::signedOutSettingsForm_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<SignedOutDrawer::Form>("form");

    // The two sides of the boundary: 759 is the widest single form and 760 the narrowest split
    // one.
    QTest::newRow("759") << 759 << SignedOutDrawer::Form::single;
    QTest::newRow("760") << 760 << SignedOutDrawer::Form::split;
}

void TestAppDrawer::signedOutSettingsForm()
{
    QFETCH(int, width);
    QFETCH(SignedOutDrawer::Form, form);

    Shell shell;
    // The rail's width is added so that the page itself gets the tested width; for the second row
    // the window is 760 plus the rail.
    shell.stringsScope.resize(width + DesktopNavigationRail::kWidth, 700);
    QTest::mouseClick(shell.drawer->settingsButton(), Qt::LeftButton);
    auto *route = qobject_cast<DrawerSettingsRoutePage *>(shell.content->currentRoute()->widget);
    auto *page = qobject_cast<SignedOutSettingsPage *>(route->page());
    QVERIFY(page);
    QCOMPARE(page->appBar()->title(), u"Settings"_s);
    SignedOutDrawer *drawer = page->drawer();
    QCOMPARE(drawer->width(), width);
    QCOMPARE(drawer->form(), form);

    // The menu: brand, Login (filled), Register (outlined), appearance, version.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pending deletions have just been carried out, so a menu that was already replaced cannot be
    // found here or add widgets to the column.
    auto *menu = drawer->findChild<QScrollArea *>(u"settings-menu"_s);
    QVERIFY(menu && menu->isVisible());
    QList<QWidget *> column;
    // Takes the direct child widgets and leaves out hidden ones and plain objects such as the
    // layout. Children come in the order they were added, so they are sorted by y before their
    // places are compared.
    for (QObject *child : menu->widget()->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isHidden())
            column << widget;
    }
    std::ranges::sort(column, {}, [](QWidget *w) { return w->y(); });
    // Both forms have five entries. They differ at index 3, which holds the appearance section
    // itself in the single form and a row for it in the split form.
    QCOMPARE(column.size(), 5);
    QVERIFY(qobject_cast<DrawerBrandHeader *>(column.at(0)));
    QCOMPARE(column.at(1), drawer->loginButton());
    QCOMPARE(drawer->loginButton()->text(), u"Login"_s);
    // The filled look is the default: the property is not set at all, while the register button
    // names its variant.
    QVERIFY(!drawer->loginButton()->property("variant").isValid());
    QCOMPARE(column.at(2), drawer->registerButton());
    QCOMPARE(drawer->registerButton()->text(), u"Register"_s);
    QCOMPARE(drawer->registerButton()->property("variant").toString(), u"outlined"_s);
    QCOMPARE(column.at(4), drawer->versionLabel());
    // The version comes from a task, so the label may fill in a moment after the page is shown.
    QTRY_COMPARE(drawer->versionLabel()->text(), u"1.4.0 (12)"_s);
    QCOMPARE(drawer->versionLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    AppearancePreferenceSection *section = drawer->appearanceSection();
    QVERIFY(section && section->isVisible());
    if (form == SignedOutDrawer::Form::single) {
        QCOMPARE(column.at(3), section);
        QVERIFY(!drawer->splitLayout());
    } else {
        // A selected, inert row; the section itself fills the detail pane.
        QCOMPARE(column.at(3), drawer->appearanceRow());
        QVERIFY(drawer->appearanceRow()->isSelected());
        QVERIFY(!drawer->appearanceRow()->isEnabled());
        QCOMPARE(drawer->appearanceRow()->text(), u"Appearance"_s);
        DesktopSettingsLayout *split = drawer->splitLayout();
        QVERIFY(split);
        QCOMPARE(split->menu()->width(), DesktopSettingsLayout::kMenuWidth);
        QVERIFY(split->detailNavigator()->isAncestorOf(section));
        QCOMPARE(split->selectedDestination(), SettingsDestination::appearance);
    }

    // Both buttons go through openArea like the rail's own, which records the area ids. The
    // earlier click on settings leaves no entry in ran, so exactly these two are expected.
    QTest::mouseClick(drawer->loginButton(), Qt::LeftButton);
    QTest::mouseClick(drawer->registerButton(), Qt::LeftButton);
    QCOMPARE(shell.ran, QStringList({u"login"_s, u"register"_s}));

    // Narrowing or widening the window switches the form in place.
    const int other = form == SignedOutDrawer::Form::single ? 760 : 759;
    // Row 759 goes to 760 and row 760 to 759, so the boundary is crossed in both directions. The
    // drawer pointer from before is used again, which means the form has to change without the
    // page being built anew.
    shell.stringsScope.resize(other + DesktopNavigationRail::kWidth, 700);
    QCOMPARE(drawer->form(), SignedOutDrawer::formFor(other));
    QVERIFY(drawer->appearanceSection()->isVisible());
}

void TestAppDrawer::signedOutSettingsTexts()
{
    Shell shell;
    // The window keeps Shell's width of 1000. The appearance row read below is the one the split
    // menu shows, so what remains beside the rail has to be at least 760 for this test to cover
    // that form.
    shell.drawer->openSettings();
    auto *route = qobject_cast<DrawerSettingsRoutePage *>(shell.content->currentRoute()->widget);
    auto *page = qobject_cast<SignedOutSettingsPage *>(route->page());
    QVERIFY(page);
    auto *brand = page->findChild<DrawerBrandHeader *>();
    QCOMPARE(brand->title(), u"Kestrin"_s);
    QCOMPARE(brand->subtitle(), u"Native neural workspace"_s);

    // The page and the brand header were fetched before this change and no events are processed
    // after it, so the existing widgets have to take the new texts at once.
    shell.stringsScope.setStrings(AppStrings::chinese());

    QCOMPARE(page->appBar()->title(), u"设置"_s);
    QCOMPARE(page->drawer()->loginButton()->text(), u"登录"_s);
    QCOMPARE(page->drawer()->registerButton()->text(), u"注册"_s);
    QCOMPARE(brand->subtitle(), u"原生智能工作区"_s);
    QCOMPARE(page->drawer()->appearanceRow()->text(), u"外观语言"_s);
    // The section in the detail pane follows the same table.
    QCOMPARE(page->drawer()->appearanceSection()->themeTile()->title(), u"主题"_s);
}

QTEST_MAIN(TestAppDrawer)
#include "tst_app_drawer.moc"
