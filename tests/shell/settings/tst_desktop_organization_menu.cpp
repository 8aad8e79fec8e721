/*
 * Tests a menu that switches between a user's organizations: the texts it derives from a
 * membership, its width for a given window, and what choosing an item does. The text and width
 * checks call static functions and need no window. The other tests build a Fixture, which signs in
 * with two memberships and makes "personal-1" current, then open the menu, choose an item and wait
 * for the menu to close. The fixture's callback counts how often the menu asks to return and
 * answers with allowReturn, so a test can permit or refuse the switch.
 */
#include "core/auth/auth_org_membership.h"
#include "features/account/desktop_organization_menu.h"
#include "features/account/organization_menu_item.h"
#include "platform/desktop/desktop_rail_button.h"

#include "settings_harness.h"
#include "support/await_task.h"
#include "support/button_drive.h"

#include <QDir>
#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The id is fixed at "org-42", so a test that leaves both name and slug blank knows which text the
// label must fall back to. Pass std::nullopt for an organization that has no slug at all.
AuthOrgMembership membership(const QString &name,
                             const std::optional<QString> &slug,
                             const QString &accountType,
                             const QString &role)
{
    AuthOrgMembership value;
    value.orgId = u"org-42"_s;
    value.role = role;
    value.organization.name = name;
    value.organization.slug = slug;
    value.organization.accountType = accountType;
    return value;
}

// One personal account and one organization, with different roles, so that the two items differ in
// both text and subtitle. The team is given its own name because a test compares the item's text
// with it.
Json twoOrganizations()
{
    Json personal = SessionFixture::membership(u"personal-1"_s, u"personal"_s, u"owner"_s);
    Json team = SessionFixture::membership(u"team-1"_s, u"organization"_s, u"admin"_s);
    team["organization"]["name"] = "Acme Robotics";
    return Json::array({personal, team});
}

// A rail with the menu at its foot, beside the content navigator, all on the root navigator.
struct Fixture : SettingsHarness
{
    // The session is signed in and switched to "personal-1" before the menu is built, so a test
    // starts from a known current organization and choosing "team-1" is a real change. Events are
    // processed at the end so that the pushed page is laid out before the first click.
    explicit Fixture(int width = 1000) : SettingsHarness(width, 700)
    {
        signIn(twoOrganizations());
        awaitTask(session.controller->switchOrg(u"personal-1"_s));
        auto *shell = new QWidget;
        auto *row = new QHBoxLayout(shell);
        row->setContentsMargins(0, 0, 0, 0);
        auto *rail = new QWidget(shell);
        auto *railLayout = new QVBoxLayout(rail);
        railLayout->addStretch(1);
        // The callback is asked before a switch to another organization, and a false answer must
        // stop that switch. It captures the fixture's address, so the fixture must not move while
        // the menu lives.
        menu = new DesktopOrganizationMenu(
            *session.controller,
            [this] {
                ++returns;
                return allowReturn;
            },
            rail);
        railLayout->addWidget(menu);
        row->addWidget(rail);
        row->addStretch(1);
        content->push(AppRoute::page(shell, u"shell"_s));
        QCoreApplication::processEvents();
    }

    // Items are found by object name, for example "desktop-organization-item-team-1". The search
    // goes through everything below content and gives null when there is no such item, so the menu
    // has to be open first.
    OrganizationMenuItem *item(const QString &orgId) const
    {
        return content->findChild<OrganizationMenuItem *>(u"desktop-organization-item-"_s + orgId);
    }

    // Opens the menu as a user does, by a click on the anchor. The last round of events lets the
    // items get their geometry, which a simulated click on them needs.
    void openMenu()
    {
        QTest::mouseClick(menu->anchor(), Qt::LeftButton);
        QTRY_VERIFY(menu->isOpen());
        QCoreApplication::processEvents();
    }

    DesktopOrganizationMenu *menu = nullptr;
    bool allowReturn = true;
    int returns = 0;
};

} // namespace

class TestDesktopOrganizationMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void label_data();
    void label();
    void subtitle_data();
    void subtitle();
    void width_data();
    void width();
    void listsTheMembershipsWithTheCurrentChecked();
    void choosing_data();
    void choosing();
    void choosingEveryWay_data();
    void choosingEveryWay();
    void screenshot();
};

// The rows walk down the fallbacks: the trimmed name, then the trimmed slug, then the organization
// id. " Acme " gives "Acme"; a blank name with slug " acme " gives "acme"; with a slug of " " or
// none the label is "org-42".
void TestDesktopOrganizationMenu::label_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("slug");
    QTest::addColumn<QString>("label");
    QTest::newRow("name") << u" Acme "_s << std::optional<QString>(u"acme"_s) << u"Acme"_s;
    QTest::newRow("blank name, slug")
        << u"  "_s << std::optional<QString>(u" acme "_s) << u"acme"_s;
    QTest::newRow("blank name, blank slug")
        << QString() << std::optional<QString>(u" "_s) << u"org-42"_s;
    QTest::newRow("blank name, no slug") << u" "_s << std::optional<QString>() << u"org-42"_s;
}

void TestDesktopOrganizationMenu::label()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, slug);
    QFETCH(QString, label);
    QCOMPARE(DesktopOrganizationMenu::organizationLabel(
                 membership(name, slug, u"organization"_s, u"admin"_s)),
             label);
}

void TestDesktopOrganizationMenu::subtitle_data()
{
    QTest::addColumn<QString>("accountType");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("organisation with role")
        << u"organization"_s << u"admin"_s << u"Organization - admin"_s << u"组织 - admin"_s;
    // The account type is trimmed before it is compared, but the role is shown as it came: " - "
    // followed by " owner" leaves two spaces in the expected text.
    QTest::newRow("personal, padded")
        << u" personal "_s << u" owner"_s << u"Account -  owner"_s << u"账户 -  owner"_s;
    // A role of blanks alone counts as no role, so the separator goes too.
    QTest::newRow("empty role") << u"personal"_s << u"  "_s << u"Account"_s << u"账户"_s;
    // A type other than "personal" is worded as an organization.
    QTest::newRow("unknown type") << u"team"_s << QString() << u"Organization"_s << u"组织"_s;
}

void TestDesktopOrganizationMenu::subtitle()
{
    QFETCH(QString, accountType);
    QFETCH(QString, role);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    const AuthOrgMembership value = membership(u"A"_s, std::nullopt, accountType, role);
    QCOMPARE(DesktopOrganizationMenu::organizationSubtitle(AppStrings::english(), value), english);
    QCOMPARE(DesktopOrganizationMenu::organizationSubtitle(AppStrings::chinese(), value), chinese);
}

// The menu takes the window's width less 88, at most 320 and at least 0. 407 - 88 = 319 is just
// below the cap and 408 - 88 = 320 reaches it; 60 - 88 would be negative and gives 0.
void TestDesktopOrganizationMenu::width_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("menu");
    QTest::newRow("300") << 300 << 212;
    QTest::newRow("407") << 407 << 319;
    QTest::newRow("408") << 408 << 320;
    QTest::newRow("1200") << 1200 << 320;
    QTest::newRow("narrower than the inset") << 60 << 0;
}

void TestDesktopOrganizationMenu::width()
{
    QFETCH(int, window);
    QFETCH(int, menu);
    QCOMPARE(DesktopOrganizationMenu::menuWidth(window), menu);
}

void TestDesktopOrganizationMenu::listsTheMembershipsWithTheCurrentChecked()
{
    // A window this narrow keeps the menu under its cap, so the panel's width below shows that the
    // window's width is really used.
    Fixture fixture(300);
    QCOMPARE(fixture.menu->anchor()->toolTip(), u"Switch organization"_s);
    fixture.openMenu();
    QVERIFY(fixture.menu->anchor()->isSelected());
    OrganizationMenuItem *personal = fixture.item(u"personal-1"_s);
    OrganizationMenuItem *team = fixture.item(u"team-1"_s);
    QVERIFY(personal && team);
    QVERIFY(personal->isCurrent());
    QVERIFY(!team->isCurrent());
    QCOMPARE(team->text(), u"Acme Robotics"_s);
    QCOMPARE(team->subtitle(), u"Organization - admin"_s);
    QCOMPARE(personal->subtitle(), u"Account - owner"_s);
    QVERIFY(personal->height() >= OrganizationMenuItem::kMinimumHeight);
    // The panel around the content is the menu's width: 300 - 88.
    QCOMPARE(fixture.menu->menuContent()->parentWidget()->width(), 212);
    // Beside the rail, not over it.
    const QPoint menuLeft = fixture.menu->menuContent()->mapTo(fixture.content, QPoint(0, 0));
    // Both points are mapped into content, since positions inside different parents can't be
    // compared directly.
    const QPoint anchorRight =
        fixture.menu->anchor()->mapTo(fixture.content, QPoint(fixture.menu->anchor()->width(), 0));
    QVERIFY(menuLeft.x() > anchorRight.x());

    fixture.menu->close();
    QTRY_VERIFY(!fixture.menu->isOpen());
    QVERIFY(!fixture.menu->anchor()->isSelected());
}

void TestDesktopOrganizationMenu::choosing_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("allowReturn");
    QTest::addColumn<int>("returns");
    QTest::addColumn<QString>("current");
    QTest::newRow("another organisation returns to the chat")
        << u"team-1"_s << true << 1 << u"team-1"_s;
    // The callback is asked once and refuses. The menu still closes, but the current organization
    // stays "personal-1".
    QTest::newRow("a refused return switches nothing")
        << u"team-1"_s << false << 1 << u"personal-1"_s;
    // allowReturn is false here on purpose: with zero calls expected, the answer must not matter.
    QTest::newRow("the current one leaves the area open")
        << u"personal-1"_s << false << 0 << u"personal-1"_s;
}

void TestDesktopOrganizationMenu::choosing()
{
    QFETCH(QString, chosen);
    QFETCH(bool, allowReturn);
    QFETCH(int, returns);
    QFETCH(QString, current);
    Fixture fixture;
    fixture.allowReturn = allowReturn;
    fixture.openMenu();
    QTest::mouseClick(fixture.item(chosen), Qt::LeftButton);
    QTRY_VERIFY(!fixture.menu->isOpen());
    QTRY_COMPARE(fixture.returns, returns);
    QTRY_COMPARE(fixture.session.controller->currentOrgIdValue(), std::optional<QString>(current));
}

void TestDesktopOrganizationMenu::choosingEveryWay_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("returns");
    // Each way of pressing a button gets two rows, one that switches and one that chooses what is
    // already current. Both end with the chosen organization current; the number of returns tells
    // them apart.
    for (const QString &way : ButtonDrive::ways()) {
        QTest::addRow("%s, another organisation", qPrintable(way)) << way << u"team-1"_s << 1;
        QTest::addRow("%s, the current one", qPrintable(way)) << way << u"personal-1"_s << 0;
    }
}

// The mouse, the keyboard and a screen reader's toggle action choose alike.
void TestDesktopOrganizationMenu::choosingEveryWay()
{
    QFETCH(QString, way);
    QFETCH(QString, chosen);
    QFETCH(int, returns);
    Fixture fixture;
    fixture.openMenu();
    QVERIFY(ButtonDrive::drive(fixture.item(chosen), way));
    QTRY_VERIFY(!fixture.menu->isOpen());
    QTRY_COMPARE(fixture.returns, returns);
    QTRY_COMPARE(fixture.session.controller->currentOrgIdValue(), std::optional<QString>(chosen));
}

void TestDesktopOrganizationMenu::screenshot()
{
    const QString directory = qEnvironmentVariable("KESTRIN_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("KESTRIN_SCREENSHOT_DIR is not set");
    QDir().mkpath(directory);
    for (const bool dark : {false, true}) {
        Fixture fixture(900);
        fixture.setDark(dark);
        fixture.openMenu();
        QTest::qWait(20);
        // The two-argument arg() fills both places in one pass, so a "%2" inside the directory's
        // own name is left alone. The results are organization-menu-light.png and
        // organization-menu-dark.png.
        QVERIFY(fixture.stringsScope.grab().save(
            u"%1/organization-menu-%2.png"_s.arg(directory, dark ? u"dark"_s : u"light"_s)));
    }
}

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// here, after the class.
QTEST_MAIN(TestDesktopOrganizationMenu)
#include "tst_desktop_organization_menu.moc"
