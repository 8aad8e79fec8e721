/*
 * Checks how app areas are registered, ordered and filtered for the rail and the settings, and how
 * a router turns an area's id and arguments into a page on a navigator. The registry feeds both
 * sides: rail lists, settings builders and access rights are read from it, and each router is
 * built on one. Tests declare the registry before its router, so it is destroyed after it. Sign-in
 * state comes from a session fixture where rights or visibility depend on it.
 */
#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/navigation/app_router_scope.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Makes an area that belongs to either the signed-in or the signed-out rail, never to both. Its
// page shows the id and the slug argument, so a test can read from the label which area was opened
// and what reached it: "docs" with the slug "intro" gives "docs:intro".
AppArea railArea(const QString &id, int order, bool signedOut = false)
{
    AppArea area;
    area.id = id;
    // The id is captured by value because the area keeps these functions after the call has
    // returned.
    area.title = [id](const AppStrings &) {
        return id;
    };
    area.page = [id](const AppAreaContext &context) -> QWidget * {
        auto *page = new QLabel(id + u":"_s + context.arguments.value(u"slug"_s).toString());
        page->setObjectName(id);
        return page;
    };
    area.railDestination = DesktopRailDestination::storage;
    area.rail =
        AppArea::Rail{.key = id, .order = order, .signedIn = !signedOut, .signedOut = signedOut};
    return area;
}

// Keeps the order of the areas, so one comparison checks both sorting and filtering.
QStringList ids(const QList<const AppArea *> &areas)
{
    QStringList list;
    for (const AppArea *area : areas)
        list << area->id;
    return list;
}

} // namespace

class TestAppAreaRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void railIsSortedAndSplitBySignIn();
    void aLaterAreaReplacesTheFirstInPlace();
    void settingsRights_data();
    void settingsRights();
    void routerPushesTaggedPagesWithTheirArguments();
    void routerIsFoundThroughTheWidgetTree();
};

void TestAppAreaRegistry::railIsSortedAndSplitBySignIn()
{
    SessionFixture session;
    AppAreaRegistry registry;
    registry.add(railArea(u"storage"_s, 40));
    registry.add(railArea(u"register"_s, 20, true));
    registry.add(railArea(u"image"_s, 10));
    registry.add(railArea(u"login"_s, 10, true));
    // Its order of 5 would put it ahead of image in the signed-in rail, so its absence comes from
    // the visible function alone.
    AppArea hidden = railArea(u"hidden"_s, 5);
    hidden.visible = [](const AuthSessionController &) {
        return false;
    };
    registry.add(hidden);
    // The areas were added out of order: image with 10 has to come before storage with 40, and
    // login with 10 before register with 20.
    QCOMPARE(ids(registry.railAreas(true, *session.controller)),
             QStringList({u"image"_s, u"storage"_s}));
    QCOMPARE(ids(registry.railAreas(false, *session.controller)),
             QStringList({u"login"_s, u"register"_s}));
}

void TestAppAreaRegistry::aLaterAreaReplacesTheFirstInPlace()
{
    AppAreaRegistry registry;
    registry.add(unavailableSettingsArea(u"a"_s, {}, SettingsDestination::billing, 2));
    registry.add(unavailableSettingsArea(u"b"_s, {}, SettingsDestination::help, 1));
    // The same id again: the count stays at two and billing is gone. The builders then list help
    // with order 1 before usage with order 3, although a was added first.
    registry.add(unavailableSettingsArea(u"a"_s, {}, SettingsDestination::usage, 3));
    QCOMPARE(registry.areas().size(), 2);
    QCOMPARE(registry.find(u"a"_s)->settings->destination, SettingsDestination::usage);
    const SettingsPageBuilders builders =
        registry.settingsPageBuilders([](const AppArea &) { return new QWidget; });
    QCOMPARE(builders.destinations(),
             QList<SettingsDestination>({SettingsDestination::help, SettingsDestination::usage}));
}

// Quotas go with the admin role in either type of account, while the audit log needs an
// organisation and the role of admin or owner. " Owner " shows that spaces and capitals in a role
// do not matter.
void TestAppAreaRegistry::settingsRights_data()
{
    QTest::addColumn<QString>("accountType");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("quotas");
    QTest::addColumn<bool>("auditLog");

    QTest::newRow("organisation admin") << u"organization"_s << u"admin"_s << true << true;
    QTest::newRow("organisation owner") << u"organization"_s << u" Owner "_s << false << true;
    QTest::newRow("organisation member") << u"organization"_s << u"member"_s << false << false;
    QTest::newRow("personal admin") << u"personal"_s << u"admin"_s << true << false;
    QTest::newRow("personal owner") << u"personal"_s << u"owner"_s << false << false;
}

void TestAppAreaRegistry::settingsRights()
{
    QFETCH(QString, accountType);
    QFETCH(QString, role);
    QFETCH(bool, quotas);
    QFETCH(bool, auditLog);

    SessionFixture session;
    // A personal workspace after the organisation keeps the sign-in from provisioning one.
    session.setMemberships(Json::array({SessionFixture::membership(u"org-1"_s, accountType, role),
                                        SessionFixture::membership(u"me"_s, u"personal"_s)}));
    session.signIn();
    // Rights are judged by the current organisation, so org-1 is made current after sign-in, and
    // the next line confirms it before any right is checked.
    awaitTask(session.controller->switchOrg(u"org-1"_s));
    QCOMPARE(session.controller->currentOrg()->organization.accountType, accountType);
    AppAreaRegistry registry;
    registry.add(unavailableSettingsArea(u"member-quotas"_s,
                                         {},
                                         SettingsDestination::memberQuotas,
                                         1,
                                         AppAreaRights::memberQuotaManager));
    registry.add(unavailableSettingsArea(
        u"audit-log"_s, {}, SettingsDestination::auditLog, 2, AppAreaRights::organizationManager));
    QCOMPARE(registry.settingsAllowed(SettingsDestination::memberQuotas, *session.controller),
             quotas);
    QCOMPARE(registry.settingsAllowed(SettingsDestination::auditLog, *session.controller),
             auditLog);
    // A destination no area claims is the panel's own.
    QVERIFY(registry.settingsAllowed(SettingsDestination::appearance, *session.controller));
}

void TestAppAreaRegistry::routerPushesTaggedPagesWithTheirArguments()
{
    AppAreaRegistry registry;
    registry.add(railArea(u"docs"_s, 1));
    AppArea login = railArea(u"login"_s, 1, true);
    // Login gets its own destination, so its tag cannot be mistaken for the storage one that
    // railArea sets.
    login.railDestination = DesktopRailDestination::login;
    login.tagsOnlyFromRail = true;
    registry.add(login);
    AppNavigator navigator;
    navigator.push(AppRoute::page(new QLabel(u"home"_s), u"home"_s));
    // The router asks this function where to push. Here it gives the same navigator for any
    // widget, so open works without one.
    AppRouter router(registry, [&navigator](const QWidget *) { return &navigator; });

    QVERIFY(router.open(u"docs"_s, {{u"slug"_s, u"intro"_s}}));
    auto *page = qobject_cast<QLabel *>(navigator.currentRoute()->widget.data());
    QCOMPARE(page->text(), u"docs:intro"_s);
    // The pushed route carries the area's rail destination as its argument.
    QCOMPARE(DesktopRail::fromRouteArgument(navigator.currentRoute()->argument),
             DesktopRailDestination::storage);

    QVERIFY(router.open(u"login"_s));
    // With tagsOnlyFromRail set, a plain open leaves the route without a destination; the same
    // area opened with the rail as origin gets its login tag.
    QCOMPARE(DesktopRail::fromRouteArgument(navigator.currentRoute()->argument), std::nullopt);
    QVERIFY(router.open(u"login"_s, {}, nullptr, AppRouter::Origin::rail));
    QCOMPARE(DesktopRail::fromRouteArgument(navigator.currentRoute()->argument),
             DesktopRailDestination::login);

    // An unknown id must return false and leave the navigator as it was.
    const int depth = navigator.depth();
    QVERIFY(!router.open(u"unknown"_s));
    QCOMPARE(navigator.depth(), depth);
}

void TestAppAreaRegistry::routerIsFoundThroughTheWidgetTree()
{
    AppAreaRegistry registry;
    AppRouter router(registry, [](const QWidget *) { return nullptr; });
    AppRouterScope scope(&router);
    auto *outer = new QWidget;
    scope.setChild(outer);
    auto *inner = new QWidget(outer);
    // The lookup climbs from inner through outer to the scope. A widget outside the scope finds no
    // router and gets null.
    QCOMPARE(AppRouter::of(inner), &router);
    QWidget alone;
    QCOMPARE(AppRouter::of(&alone), nullptr);
    // Nowhere to push: nothing is opened.
    registry.add(railArea(u"docs"_s, 1));
    // The area is registered by now, so the refusal comes from the navigator function, which
    // returns null.
    QVERIFY(!router.open(u"docs"_s));
}

QTEST_MAIN(TestAppAreaRegistry)
#include "tst_app_area_registry.moc"
