#include "core/theme/vantle_tokens.h"
#include "features/account/drawer_account_settings_page.h"
#include "features/appearance/appearance_preference_section.h"
#include "features/appearance/preference_tile.h"
#include "features/consent/ai_sharing_page.h"
#include "platform/controls/settings_action_row.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/desktop/compact_back_button.h"
#include "platform/desktop/desktop_title_strip.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "shell/clear_cache_dialog.h"
#include "shell/desktop_settings_layout.h"
#include "shell/drawer_settings_page.h"
#include "shell/settings_cache_state.h"
#include "shell/settings_menu_row.h"

#include "cache_gate.h"
#include "settings_harness.h"
#include "support/await_task.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using Destination = SettingsDestination;

namespace {

// The membership of "org-1"; a user always has a personal workspace besides.
Json memberships(const QString &role, const QString &accountType)
{
    // A personal "org-1" is already the user's personal workspace, so the list then has one entry.
    // For an organization there are two, and "org-1" still has to be made current by a switch.
    Json list = Json::array({SessionFixture::membership(u"org-1"_s, accountType, role)});
    if (accountType != u"personal"_s)
        list.push_back(SessionFixture::membership(u"personal-1"_s, u"personal"_s, u"owner"_s));
    return list;
}

QString pageKey(Destination destination)
{
    return u"page-%1"_s.arg(int(destination));
}

// The page is made by open() and not by the constructor, because the session must be signed in
// first. Until open() has run, page is null and pane() and row() can't be used.
struct Fixture : SettingsHarness
{
    explicit Fixture(int width,
                     int height = 720,
                     bool withSharing = false,
                     bool withTitleBar = false)
        : SettingsHarness(width, height, withSharing, withTitleBar)
    {}

    DrawerSettingsPage *open()
    {
        DrawerSettingsInputs inputs;
        // Account, appearance, sharing and cache have no builder here; the tests find the page's
        // own widgets for those.
        for (Destination destination : {Destination::help,
                                        Destination::billing,
                                        Destination::accountDeletion,
                                        Destination::dashboard,
                                        Destination::usage,
                                        Destination::developer,
                                        Destination::memberQuotas,
                                        Destination::auditLog,
                                        Destination::referral}) {
            inputs.builders.insert(destination, [destination]() -> QWidget * {
                auto *page = new QLabel(u"builder page"_s);
                page->setObjectName(pageKey(destination));
                return page;
            });
        }
        // Makes a callback that notes its name and the depth at the moment it runs. The depth
        // can't be read afterwards, as the navigator may have changed by then: 2 means that the
        // settings were still on top of the first page, 1 that they had closed.
        const auto record = [this](const QString &name) {
            return [this, name] {
                ran << name;
                depthWhenRun << content->depth();
            };
        };
        // A destination without an entry in the table is recorded as "unknown", so an opener that
        // should not have run shows up in the comparison. The closure made by record() is called
        // on the spot.
        inputs.open = [record](SettingsDestination destination) {
            static const QHash<SettingsDestination, QString> names{
                {SettingsDestination::billing, u"billing"_s},
                {SettingsDestination::referral, u"referral"_s},
                {SettingsDestination::dashboard, u"dashboard"_s},
                {SettingsDestination::usage, u"usage"_s},
                {SettingsDestination::developer, u"developer"_s},
                {SettingsDestination::memberQuotas, u"member-quotas"_s},
                {SettingsDestination::auditLog, u"audit-log"_s},
                {SettingsDestination::accountDeletion, u"account-deletion"_s},
            };
            record(names.value(destination, u"unknown"_s))();
        };
        inputs.signOut = record(u"sign-out"_s);
        inputs.appearance = &appearance;
        SettingsCacheAccess cache;
        // The callback takes its own shared pointer to the gate, so the gate stays alive as long
        // as the page holds the callback, whichever of fixture and page goes first.
        cache.sizes = {[gate = sizeGate] {
            return CacheGate::size(gate);
        }};
        cache.clears = {[gate = clearGate] {
            return CacheGate::clear(gate);
        }};
        inputs.cache = cache;
        // The inputs are moved into the page, so they must be complete before this line.
        page = new DrawerSettingsPage(*session.controller, std::move(inputs), content);
        content->push(AppRoute::page(page, u"settings"_s));
        settle();
        return page;
    }

    // Signed in with "org-1" current.
    void signInTo(const QString &role, const QString &accountType)
    {
        signIn(memberships(role, accountType));
        awaitTask(session.controller->switchOrg(u"org-1"_s));
    }

    // Lets the layouts give the rows their size.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Valid in the split form alone. In the single list splitLayout() is null, so tests that use
    // the pane choose a width of at least 760.
    AppNavigator *pane() const { return page->splitLayout()->detailNavigator(); }

    // Null when the menu has no such row or when the row is of another class, so a test should
    // know which form it is in.
    template <typename T> T *row(Destination destination) const
    {
        return qobject_cast<T *>(page->menuRow(destination));
    }

    std::shared_ptr<CacheGate> sizeGate = std::make_shared<CacheGate>();
    std::shared_ptr<CacheGate> clearGate = std::make_shared<CacheGate>();
    DrawerSettingsPage *page = nullptr;
    // The names of the callbacks in the order in which they ran; depthWhenRun has the matching
    // depth at the same index.
    QStringList ran;
    QList<int> depthWhenRun;
};

} // namespace

class TestDrawerSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formFollowsTheWidth_data();
    void formFollowsTheWidth();
    void managementRights_data();
    void managementRights();
    void paneKeepsPushedPagesUntilAnotherDestination();
    void backPopsThePaneFirst();
    void vanishedRowFallsBackToAppearance();
    void singleListRowsRunTheirOpeners_data();
    void singleListRowsRunTheirOpeners();
    void singleListAccountDeletionClosesTheSettingsFirst();
    void signOutClosesThePageFirst_data();
    void signOutClosesThePageFirst();
    void cancelledClearingChangesNothing();
    void clearCacheDialogHasItsPadding_data();
    void clearCacheDialogHasItsPadding();
    void clearingShowsProgressThenZero();
    void themeRowCyclesAndStoresThePreference();
    void dataSharingNeedsTheScope_data();
    void dataSharingNeedsTheScope();
    void bothTitleBarsStayAfterChanges_data();
    void bothTitleBarsStayAfterChanges();
    void screenshots();
};

// Keeps stored preferences and caches out of the user's own directories, which matters here
// because a test changes the theme preference.
void TestDrawerSettingsPage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    AppToast::setDisplayDurationOverride(std::chrono::milliseconds(50));
}

// The two widths lie on either side of the change: 759 still gives the single list and 760 is the
// first to give the split form.
void TestDrawerSettingsPage::formFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("split");
    QTest::newRow("759") << 759 << false;
    QTest::newRow("760") << 760 << true;
}

void TestDrawerSettingsPage::formFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, split);
    Fixture fixture(width);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    // Makes sure the page really has the tested width. If something around it took a few pixels,
    // the row for 760 would test the wrong side of the limit.
    QCOMPARE(page->width(), width);
    QCOMPARE(page->form() == DrawerSettingsPage::Form::split, split);
    QCOMPARE(bool(page->splitLayout()), split);
    QVERIFY(page->appearanceSection());
    auto *menu = page->findChild<QScrollArea *>(u"settings-menu"_s);
    QVERIFY(menu);
    if (split) {
        QCOMPARE(page->shownDestination(), Destination::appearance);
        QVERIFY(fixture.row<SettingsMenuRow>(Destination::appearance)->isSelected());
        QVERIFY(!fixture.row<SettingsMenuRow>(Destination::billing)->isSelected());
        // The section and the cache row are details, not part of the menu.
        QVERIFY(!menu->isAncestorOf(page->appearanceSection()));
        QVERIFY(page->splitLayout()->detailPage()->isAncestorOf(page->appearanceSection()));
        // In the split form the cache row is made for the cache detail, which isn't shown yet; the
        // menu has a plain row that leads to it.
        QVERIFY(!page->cacheRow());
        QVERIFY(page->menuRow(Destination::cache));
    } else {
        // The single list shows the appearance controls in place, so it needs no row that leads to
        // them.
        QVERIFY(!page->menuRow(Destination::appearance));
        QVERIFY(menu->isAncestorOf(page->appearanceSection()));
        QVERIFY(page->cacheRow() && menu->isAncestorOf(page->cacheRow()));
        QCOMPARE(page->cacheRow()->objectName(), u"app-drawer-cache-tile"_s);
    }
}

// Two separate rights. Quotas need the admin role, in whatever kind of account; the audit log
// needs an organization and the role of admin or owner. An owner of an organization thus gets the
// log without quotas, and an admin of a personal account the reverse. The role is compared without
// regard to case or surrounding spaces.
void TestDrawerSettingsPage::managementRights_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("accountType");
    QTest::addColumn<bool>("quotas");
    QTest::addColumn<bool>("auditLog");
    QTest::newRow("admin with spaces, organisation")
        << u" Admin "_s << u"organization"_s << true << true;
    QTest::newRow("owner of an organisation") << u"owner"_s << u"organization"_s << false << true;
    QTest::newRow("OWNER of an organisation") << u"OWNER"_s << u"organization"_s << false << true;
    QTest::newRow("admin of a personal account") << u"admin"_s << u"personal"_s << true << false;
    QTest::newRow("owner of a personal account") << u"owner"_s << u"personal"_s << false << false;
    QTest::newRow("member of an organisation")
        << u"member"_s << u"organization"_s << false << false;
}

void TestDrawerSettingsPage::managementRights()
{
    QFETCH(QString, role);
    QFETCH(QString, accountType);
    QFETCH(bool, quotas);
    QFETCH(bool, auditLog);
    // At 800 the page is split, which is why the expected menu starts with an appearance row.
    Fixture fixture(800);
    fixture.signInTo(role, accountType);
    QCOMPARE(DrawerSettingsPage::canManageMemberQuotas(*fixture.session.controller), quotas);
    QCOMPARE(DrawerSettingsPage::canManageCurrentOrganization(*fixture.session.controller),
             auditLog);
    DrawerSettingsPage *page = fixture.open();
    QList<Destination> expected{Destination::appearance,
                                Destination::help,
                                Destination::billing,
                                Destination::dashboard,
                                Destination::usage,
                                Destination::developer,
                                Destination::account};
    // The optional rows have fixed places, after the account and before the referral row. An admin
    // of an organization sees 7 + 2 + 2 = 11 rows, a plain member 9.
    if (quotas)
        expected << Destination::memberQuotas;
    if (auditLog)
        expected << Destination::auditLog;
    expected << Destination::referral << Destination::cache;
    QCOMPARE(page->menuDestinations(), expected);
}

void TestDrawerSettingsPage::paneKeepsPushedPagesUntilAnotherDestination()
{
    Fixture fixture(1000);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    QTest::mouseClick(page->menuRow(Destination::account), Qt::LeftButton);
    Fixture::settle();
    QCOMPARE(page->shownDestination(), Destination::account);
    auto *account = qobject_cast<DrawerAccountSettingsPage *>(page->splitLayout()->detailPage());
    QVERIFY(account);
    // The account page is given a way to build the deletion page here, so it pushes that page onto
    // its own navigator, which is the pane.
    QTest::mouseClick(account->deleteAccountRow(), Qt::LeftButton);
    // The deletion page stays inside the pane; the settings route stays on top of the shell.
    QCOMPARE(fixture.pane()->depth(), 2);
    QCOMPARE(fixture.pane()->currentRoute()->widget->objectName(),
             pageKey(Destination::accountDeletion));
    QCOMPARE(fixture.content->depth(), 2);
    // The opener that would leave the settings must stay unused while the pane can show the page
    // itself.
    QVERIFY(fixture.ran.isEmpty());

    // The same destination again keeps what was pushed.
    QTest::mouseClick(page->menuRow(Destination::account), Qt::LeftButton);
    QCOMPARE(fixture.pane()->depth(), 2);

    QTest::mouseClick(page->menuRow(Destination::billing), Qt::LeftButton);
    // A new destination replaces the whole stack of the pane: from account plus deletion page,
    // depth 2, to the billing page alone, depth 1.
    QCOMPARE(fixture.pane()->depth(), 1);
    QCOMPARE(page->splitLayout()->detailPage()->objectName(), pageKey(Destination::billing));
    QVERIFY(fixture.row<SettingsMenuRow>(Destination::billing)->isSelected());
    QVERIFY(!fixture.row<SettingsMenuRow>(Destination::account)->isSelected());
}

void TestDrawerSettingsPage::backPopsThePaneFirst()
{
    Fixture fixture(1000);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    page->selectDestination(Destination::account);
    Fixture::settle();
    auto *account = qobject_cast<DrawerAccountSettingsPage *>(page->splitLayout()->detailPage());
    QTest::mouseClick(account->deleteAccountRow(), Qt::LeftButton);
    QCOMPARE(fixture.pane()->depth(), 2);

    // The back signal is sent from the settings' own bar, not from a bar in the pane. It must
    // first undo what was pushed in the pane, and the settings stay open at depth 2.
    Q_EMIT page->appBar()->backRequested();
    QCOMPARE(fixture.pane()->depth(), 1);
    QCOMPARE(fixture.content->depth(), 2);
    // With just the detail page left there is nothing to pop, and popPane() says so by returning
    // false. That answer is what lets the next back request close the settings.
    QVERIFY(!page->popPane());

    Q_EMIT page->appBar()->backRequested();
    QCOMPARE(fixture.content->depth(), 1);
}

void TestDrawerSettingsPage::vanishedRowFallsBackToAppearance()
{
    Fixture fixture(1000);
    // Two organizations with different roles, so that a switch takes the quota and audit rows away
    // while the settings are open.
    fixture.signIn(Json::array({
        SessionFixture::membership(u"org-admin"_s, u"organization"_s, u"admin"_s),
        SessionFixture::membership(u"org-member"_s, u"organization"_s, u"member"_s),
        SessionFixture::membership(u"personal-1"_s, u"personal"_s, u"owner"_s),
    }));
    awaitTask(fixture.session.controller->switchOrg(u"org-admin"_s));
    DrawerSettingsPage *page = fixture.open();
    QTest::mouseClick(page->menuRow(Destination::memberQuotas), Qt::LeftButton);
    QCOMPARE(page->splitLayout()->detailPage()->objectName(), pageKey(Destination::memberQuotas));

    awaitTask(fixture.session.controller->switchOrg(u"org-member"_s));
    QVERIFY(!page->menuRow(Destination::memberQuotas));
    QVERIFY(!page->menuRow(Destination::auditLog));
    // The chosen destination has no row any more, so the pane shows appearance, and the menu's
    // selection has to follow it.
    QCOMPARE(page->shownDestination(), Destination::appearance);
    QVERIFY(page->splitLayout()->detailPage()->isAncestorOf(page->appearanceSection()));
    QVERIFY(fixture.row<SettingsMenuRow>(Destination::appearance)->isSelected());

    // The choice is kept: back in the organisation where the row exists, it shows again.
    awaitTask(fixture.session.controller->switchOrg(u"org-admin"_s));
    QCOMPARE(page->shownDestination(), Destination::memberQuotas);
    QCOMPARE(page->splitLayout()->detailPage()->objectName(), pageKey(Destination::memberQuotas));
}

// The destinations a single list opens outside the settings. Help, cache and account are absent
// because the list treats them in other ways or has no opener name for them in the fixture.
void TestDrawerSettingsPage::singleListRowsRunTheirOpeners_data()
{
    QTest::addColumn<Destination>("destination");
    QTest::addColumn<QString>("opener");
    QTest::newRow("billing") << Destination::billing << u"billing"_s;
    QTest::newRow("dashboard") << Destination::dashboard << u"dashboard"_s;
    QTest::newRow("usage") << Destination::usage << u"usage"_s;
    QTest::newRow("developer") << Destination::developer << u"developer"_s;
    QTest::newRow("quotas") << Destination::memberQuotas << u"member-quotas"_s;
    QTest::newRow("audit log") << Destination::auditLog << u"audit-log"_s;
    QTest::newRow("rewards") << Destination::referral << u"referral"_s;
}

void TestDrawerSettingsPage::singleListRowsRunTheirOpeners()
{
    QFETCH(Destination, destination);
    QFETCH(QString, opener);
    // An admin of an organization at a width below 760: this membership has both optional rows, so
    // every destination in the data has a row to click.
    Fixture fixture(600);
    fixture.signInTo(u"admin"_s, u"organization"_s);
    DrawerSettingsPage *page = fixture.open();
    QTest::mouseClick(page->menuRow(destination), Qt::LeftButton);
    QCOMPARE(fixture.ran, QStringList{opener});
    // The settings stay open under the opened page.
    QCOMPARE(fixture.depthWhenRun, QList<int>{2});
}

void TestDrawerSettingsPage::singleListAccountDeletionClosesTheSettingsFirst()
{
    Fixture fixture(600);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    QTest::mouseClick(page->menuRow(Destination::account), Qt::LeftButton);
    Fixture::settle();
    // The first page, the settings and the account page, which the single list pushes on top
    // instead of showing it in a pane.
    QCOMPARE(fixture.content->depth(), 3);
    auto *account =
        qobject_cast<DrawerAccountSettingsPage *>(fixture.content->currentRoute()->widget.data());
    QVERIFY(account);
    QTest::mouseClick(account->deleteAccountRow(), Qt::LeftButton);
    // The comparison is retried because two pages have to close, one after the other, before the
    // opener runs.
    QTRY_COMPARE(fixture.ran, QStringList{u"account-deletion"_s});
    // Account page and settings page were both gone when the opener ran.
    QCOMPARE(fixture.depthWhenRun, QList<int>{1});
}

// Both forms must behave alike here, though they are laid out differently.
void TestDrawerSettingsPage::signOutClosesThePageFirst_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("two panes") << 1000;
    QTest::newRow("single list") << 600;
}

void TestDrawerSettingsPage::signOutClosesThePageFirst()
{
    QFETCH(int, width);
    Fixture fixture(width);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    QCOMPARE(page->signOutRow()->title(), u"Sign out"_s);
    QTest::mouseClick(page->signOutRow(), Qt::LeftButton);
    QCOMPARE(fixture.ran, QStringList{u"sign-out"_s});
    // A depth of 1 at the time of the call shows that the settings had already closed, so signing
    // out did not happen under an open settings page.
    QCOMPARE(fixture.depthWhenRun, QList<int>{1});
}

void TestDrawerSettingsPage::cancelledClearingChangesNothing()
{
    Fixture fixture(600);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    // 3 x 1024 x 1024 bytes are shown as "3.0 MB". The size has to arrive before the click, so
    // that there is a finished text to compare with after cancelling.
    fixture.sizeGate->release(3 * 1024 * 1024);
    QTRY_VERIFY(!page->cacheState().isLoading());
    // A change in this counter would mean that a new request had started, even if the text looked
    // the same in the end.
    const int counter = page->cacheState().requestCounter();
    QCOMPARE(page->cacheRow()->subtitle(), u"Images, thumbnails and downloaded media · 3.0 MB"_s);
    QTest::mouseClick(page->cacheRow(), Qt::LeftButton);
    ClearCacheDialog *dialog = nullptr;
    // The search is repeated until the dialog exists, and the assignment inside keeps the pointer
    // for later. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((dialog = fixture.content->findChild<ClearCacheDialog *>()));
    Fixture::settle();
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!fixture.content->findChild<ClearCacheDialog *>());
    // No clearing may have begun: not begun and stopped, but not begun at all.
    QCOMPARE(fixture.clearGate->started, 0);
    QCOMPARE(page->cacheState().requestCounter(), counter);
    QCOMPARE(page->cacheRow()->subtitle(), u"Images, thumbnails and downloaded media · 3.0 MB"_s);
}

void TestDrawerSettingsPage::clearCacheDialogHasItsPadding_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light, English") << false << false;
    QTest::newRow("dark, English") << true << false;
    QTest::newRow("light, Chinese") << false << true;
    QTest::newRow("dark, Chinese") << true << true;
}

// The dialog panel adds no padding: the dialog keeps the dialogs' inner margins itself.
void TestDrawerSettingsPage::clearCacheDialogHasItsPadding()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    theme.applyTo(*qApp);
    Fixture fixture(600);
    fixture.setDark(dark);
    fixture.setChinese(chinese);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    // The size is still pending here, as the gate isn't released; the dialog opens all the same.
    QTest::mouseClick(page->cacheRow(), Qt::LeftButton);
    ClearCacheDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = fixture.content->findChild<ClearCacheDialog *>()));
    QTRY_VERIFY(dialog->isVisible());
    Fixture::settle();
    QTest::qWait(50);
    QDir().mkpath(u"/tmp/fix2-shots"_s);
    fixture.stringsScope.grab().save(u"/tmp/fix2-shots/clear-cache-dialog-%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s));
    const QRect inside = dialog->rect();
    const auto *title = dialog->findChild<QLabel *>(u"clear-cache-title"_s);
    // The title and both buttons are brought into the dialog's coordinates, because each may sit
    // in a nested widget with an origin of its own.
    const QRect titleBox(title->mapTo(dialog, QPoint()), title->size());
    const QRect cancelBox(dialog->cancelButton()->mapTo(dialog, QPoint()),
                          dialog->cancelButton()->size());
    QPushButton *clear =
        dialog->findChild<QPushButton *>(u"app-drawer-confirm-clear-cache-button"_s);
    const QRect clearBox(clear->mapTo(dialog, QPoint()), clear->size());
    // Putting the light theme back may lay the dialog out again. The boxes are plain values taken
    // before that, so the checks still describe the dialog under the tested theme, and a failure
    // leaves no dark theme behind.
    VantleAppTheme::standard(VantleBrightness::Light).applyTo(*qApp);
    QVERIFY(titleBox.left() - inside.left() >= VantleToken::kPaddingXl);
    QVERIFY(titleBox.top() - inside.top() >= VantleToken::kPaddingXl);
    // QRect::right() is the last column inside the rectangle, for both boxes, so the difference is
    // the true gap: in a dialog 400 wide the last column is 399, and a button ending at 375 leaves
    // 24.
    QVERIFY(inside.right() - clearBox.right() >= VantleToken::kPaddingXl);
    QVERIFY(inside.bottom() - clearBox.bottom() >= VantleToken::kPaddingL);
    // Cancel comes first and the boxes do not touch or overlap.
    QVERIFY(cancelBox.right() < clearBox.left());
    // Closes the dialog before the fixture is torn down, so nothing is left waiting for an answer.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!fixture.content->findChild<ClearCacheDialog *>());
}

void TestDrawerSettingsPage::clearingShowsProgressThenZero()
{
    // At this width the cache row is part of the detail page, so the menu row has to be clicked
    // before cacheRow() gives a widget.
    Fixture fixture(1000);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    QTest::mouseClick(page->menuRow(Destination::cache), Qt::LeftButton);
    Fixture::settle();
    SettingsActionRow *row = page->cacheRow();
    QVERIFY(row);
    QCOMPARE(row->subtitle(), u"Calculating cache usage, including incomplete downloads…"_s);
    // Clearing while the size is still being computed.
    QTest::mouseClick(row, Qt::LeftButton);
    ClearCacheDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = fixture.content->findChild<ClearCacheDialog *>()));
    QCOMPARE(dialog->clearButton()->objectName(), u"app-drawer-confirm-clear-cache-button"_s);
    Fixture::settle();
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    QTRY_VERIFY(page->cacheState().isClearing());
    QCOMPARE(row->subtitle(), u"Clearing cache…"_s);
    QCOMPARE(row->trailing(), SettingsActionRow::Trailing::progress);
    QCOMPARE(row->progressLabel(), u"Clearing cache…"_s);
    // The disabled row can't start a second clearing while the first one runs.
    QVERIFY(!row->isEnabled());

    // The size asked for before the clearing arrives now, with 999'999 bytes. It is out of date,
    // and the row must end at 0 B without taking that number over.
    fixture.sizeGate->release(999'999);
    fixture.clearGate->release(0);
    QTRY_VERIFY(!page->cacheState().isClearing());
    QCOMPARE(row->subtitle(), u"Images, thumbnails and downloaded media · 0 B"_s);
    QCOMPARE(row->trailing(), SettingsActionRow::Trailing::chevron);
    QVERIFY(row->isEnabled());
    // The toast appears after the clearing state has ended, so it is waited for; hiding it keeps
    // it out of the next test.
    QTRY_VERIFY(AppToast::current());
    AppToast::hide();
}

void TestDrawerSettingsPage::themeRowCyclesAndStoresThePreference()
{
    Fixture fixture(600);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    QList<AppThemePreference> seen;
    for (int i = 0; i < 4; ++i) {
        // A tap may rebuild the list (the theme changes): look the section up each time.
        QTest::mouseClick(page->appearanceSection()->themeTile(), Qt::LeftButton);
        Fixture::settle();
        seen << fixture.appearance.themePreference();
        // The row's text is compared with the label for the value just stored, so display and
        // stored preference can't drift apart unnoticed.
        QCOMPARE(page->appearanceSection()->themeTile()->subtitle(),
                 AppearancePreferenceSection::themeLabel(page, seen.last()));
    }
    // Three preferences in a circle: the fourth tap gives what the first gave, and the first three
    // all differ. The list starts after the first tap, so the preference the test begins with
    // doesn't matter.
    QCOMPARE(seen.at(3), seen.at(0));
    QVERIFY(seen.at(0) != seen.at(1) && seen.at(1) != seen.at(2) && seen.at(0) != seen.at(2));
}

void TestDrawerSettingsPage::dataSharingNeedsTheScope_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withScope");
    QTest::newRow("two panes with the scope") << 1000 << true;
    QTest::newRow("single list with the scope") << 600 << true;
    QTest::newRow("two panes without") << 1000 << false;
    QTest::newRow("single list without") << 600 << false;
}

void TestDrawerSettingsPage::dataSharingNeedsTheScope()
{
    QFETCH(int, width);
    QFETCH(bool, withScope);
    // The third argument decides whether the harness provides the sharing scope, without which
    // neither form may offer the row.
    Fixture fixture(width, 720, withScope);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    DrawerSettingsPage *page = fixture.open();
    const bool split = width >= DrawerSettingsPage::kSplitWidth;
    // The same entry is a menu row in the split form and a row of its own in the single list,
    // reached through different getters. Both are used as buttons from here on.
    QAbstractButton *row = split ? page->menuRow(Destination::sharing) : page->dataSharingRow();
    QCOMPARE(bool(row), withScope);
    if (!withScope)
        return;
    QCOMPARE(row->text(), u"Data sharing"_s);
    QTest::mouseClick(row, Qt::LeftButton);
    Fixture::settle();
    if (split) {
        QVERIFY(qobject_cast<AiSharingPage *>(page->splitLayout()->detailPage()));
        // In the split form the sharing page fills the pane and the content navigator stays at 2.
        QCOMPARE(fixture.content->depth(), 2);
    } else {
        QVERIFY(qobject_cast<AiSharingPage *>(fixture.content->currentRoute()->widget.data()));
    }
}

// With KESTRIN_SCREENSHOT_DIR set: the settings in both forms, themes and languages.
void TestDrawerSettingsPage::bothTitleBarsStayAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("language switch") << u"language"_s;
    QTest::newRow("theme switch") << u"theme"_s;
    QTest::newRow("clear-cache dialog") << u"clear cache"_s;
    QTest::newRow("another destination") << u"destination"_s;
}

// With the bars lifted into the window's title strip, the settings page's bar and the bar of
// the page in its right pane sit side by side, outer first, whatever happened meanwhile, and
// the settings' back button works.
void TestDrawerSettingsPage::bothTitleBarsStayAfterChanges()
{
    QFETCH(QString, change);
    // The last argument asks the harness for a window with a title strip into which pages can lift
    // their bars.
    Fixture fixture(1000, 720, false, true);
    fixture.signInTo(u"owner"_s, u"personal"_s);
    QTRY_VERIFY(fixture.chrome->pageTitleBar());
    DrawerSettingsPage *page = fixture.open();
    DesktopTitleStrip *strip = fixture.chrome->titleStrip();
    PageAppBar *settingsBar = page->appBar();
    const auto detailBar = [&fixture] {
        return static_cast<PageScaffold *>(fixture.pane()->currentRoute()->widget.data())->appBar();
    };
    const auto barsSideBySide = [&] {
        PageAppBar *detail = detailBar();
        // Both bars must be children of the strip, which also makes their geometries comparable.
        // Being visible isn't enough, as a bar of width 0 or one lying under the other would pass
        // that.
        return settingsBar->parentWidget() == strip && detail->parentWidget() == strip &&
               settingsBar->isVisible() && detail->isVisible() &&
               settingsBar->geometry().right() < detail->geometry().left() &&
               settingsBar->width() > 0 && detail->width() > 0;
    };
    QTRY_VERIFY(barsSideBySide());
    QCOMPARE(settingsBar->title(), u"Settings"_s);
    QVERIFY(settingsBar->impliedBackButton()->isVisible());

    QString title = u"Settings"_s;
    if (change == u"language"_s) {
        fixture.setChinese(true);
        title = u"设置"_s;
    } else if (change == u"theme"_s) {
        fixture.setDark(true);
    } else if (change == u"clear cache"_s) {
        QTest::mouseClick(fixture.row<QAbstractButton>(Destination::cache), Qt::LeftButton);
        QTRY_VERIFY(page->cacheRow() && page->cacheRow()->isVisible());
        QTest::mouseClick(page->cacheRow(), Qt::LeftButton);
        ClearCacheDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = fixture.content->findChild<ClearCacheDialog *>()));
        // While the dialog is open the settings' bar is out of sight, so the checks after it test
        // that the bar really comes back.
        QTRY_VERIFY(!settingsBar->isVisible());
        Fixture::settle();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!fixture.content->findChild<ClearCacheDialog *>());
    } else {
        // The account has a page with a bar of its own, so the pane's old bar must give way to a
        // new one in the strip.
        QTest::mouseClick(fixture.row<QAbstractButton>(Destination::account), Qt::LeftButton);
        QTRY_COMPARE(page->splitLayout()->selectedDestination(), Destination::account);
    }
    QTRY_VERIFY(barsSideBySide());
    QTest::qWait(50);
    // Checked again after a short wait: work that is still queued could remove or move a bar after
    // it first looked right.
    QVERIFY(barsSideBySide());
    QCOMPARE(settingsBar->title(), title);
    QDir().mkpath(u"/tmp/fix2-shots"_s);
    // The space in "clear cache" becomes a hyphen, which gives
    // settings-title-bars-clear-cache.png.
    fixture.stringsScope.grab().save(
        u"/tmp/fix2-shots/settings-title-bars-%1.png"_s.arg(change).replace(u' ', u'-'));

    // What is under the settings' back button in the strip is that button, and it closes the
    // settings.
    CompactBackButton *back = settingsBar->impliedBackButton();
    QVERIFY(back->isVisible());
    const QPoint spot = back->mapTo(strip, back->rect().center());
    // childAt() returns the widget that would get a click at that point. If the pane's bar or
    // something else covered the button, it would be returned instead, although the button still
    // counts as visible.
    QCOMPARE(strip->childAt(spot), back);
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(fixture.content->depth(), 1);
}

void TestDrawerSettingsPage::screenshots()
{
    const QString directory = qEnvironmentVariable("KESTRIN_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("KESTRIN_SCREENSHOT_DIR is not set");
    QDir().mkpath(directory);
    for (const int width : {1100, 600}) {
        for (const bool dark : {false, true}) {
            for (const bool chinese : {false, true}) {
                // A fresh fixture for each of the 2 x 2 x 2 = 8 combinations. A split one gives
                // three pictures and a single one gives one, so 4 x 3 + 4 x 1 = 16 files.
                Fixture fixture(width, 760);
                fixture.signInTo(u"admin"_s, u"organization"_s);
                fixture.setDark(dark);
                fixture.setChinese(chinese);
                DrawerSettingsPage *page = fixture.open();
                // The size is released and awaited before the picture is taken, so the cache row
                // shows a number and not the text for a running calculation.
                fixture.sizeGate->release(5 * 1024 * 1024 + 300 * 1024);
                QTRY_VERIFY(!page->cacheState().isLoading());
                // For example settings-split-dark-zh.png; the pictures of the account and cache
                // details add their ending to the same stem.
                const QString name =
                    u"%1/settings-%2-%3-%4"_s.arg(directory,
                                                  width > 760 ? u"split"_s : u"single"_s,
                                                  dark ? u"dark"_s : u"light"_s,
                                                  chinese ? u"zh"_s : u"en"_s);
                QVERIFY(fixture.stringsScope.grab().save(name + u".png"_s));
                // The single list has no pane to fill, so the detail pictures are taken at the
                // larger width alone. The short wait after each choice gives the new detail time
                // to be laid out and drawn.
                if (width > 760) {
                    page->selectDestination(Destination::account);
                    QTest::qWait(20);
                    QVERIFY(fixture.stringsScope.grab().save(name + u"-account.png"_s));
                    page->selectDestination(Destination::cache);
                    QTest::qWait(20);
                    QVERIFY(fixture.stringsScope.grab().save(name + u"-cache.png"_s));
                }
            }
        }
    }
}

QTEST_MAIN(TestDrawerSettingsPage)
#include "tst_drawer_settings_page.moc"
