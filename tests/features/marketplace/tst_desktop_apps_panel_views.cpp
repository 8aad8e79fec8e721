/*
 * Drives the desktop apps panel the way a user would, clicking its buttons and then checking both
 * what the widgets show and what the panel's state holds. A typical test builds a harness, gives
 * it a catalogue and a host with installed apps, and only then makes and shows the panel.
 * Downloads are answered from a queue of scripted replies, so a reply has to be queued before the
 * action that asks for it. Results arrive through the event loop, which is why many checks wait
 * with QTRY macros before reading widgets. Locale, reduced motion and text scale are shared by the
 * whole process, so they are pinned before each test and reset after it.
 */
#include "desktop_panel_test_page.h"

#include "features/marketplace/controls/marketplace_filter_chip.h"
#include "features/marketplace/desktop/panel/desktop_app_card.h"
#include "features/marketplace/desktop/panel/desktop_apps_toolbar.h"
#include "features/marketplace/desktop/panel/desktop_choose_download_dialog.h"
#include "features/marketplace/desktop/panel/desktop_download_manager.h"
#include "features/marketplace/desktop/panel/desktop_download_progress.h"
#include "features/marketplace/desktop/panel/desktop_download_row.h"
#include "features/marketplace/desktop/panel/desktop_installer_facts.h"
#include "features/marketplace/desktop/panel/desktop_loading_cards.h"
#include "features/marketplace/desktop/panel/desktop_skeleton_pulse.h"

#include "core/detached_task.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/reduced_motion.h"

#include "support/button_drive.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialogButtonBox>
#include <QDir>
#include <QLocale>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Test table columns keep their values in a QVariant, so an enum used as a column type has to be
// known to Qt's meta-type system. The macro specialises a Qt template and therefore stands at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(DesktopAppCardModel::Pill)
Q_DECLARE_METATYPE(DesktopAppCardModel::Label)
Q_DECLARE_METATYPE(DesktopAppCardModel::Icon)

namespace {

using Reply = ScriptedDownloadTransport::Reply;

// A download that begins and then hangs: 300 bytes arrive and nothing follows. The download stays
// in flight until it is cancelled, which gives a test time to look at the busy state.
Reply stalling()
{
    Reply reply;
    // first(300) requires the installer bytes to hold at least 300 bytes. Keep that in mind when
    // shrinking the sample data.
    reply.chunks = QList<QByteArray>{panelInstallerBytes().first(300)};
    reply.stallAfterChunks = true;
    return reply;
}

// Every app state of the card at once, for the screenshots and the busy checks.
Json everyStateCatalogue()
{
    // An entry only makes its state possible; the host's installed ids and driveEveryState bring
    // it about by looking up these app ids. Renaming an id here means renaming it there and in the
    // test tables. The "releases" app has nothing but a Windows package, so its card finds no
    // compatible installer.
    return Json::array({
        panelApp(
            u"installed"_s,
            {panelPackage(u"p-installed"_s, u"macos"_s, u"arm64"_s, u"org.example.Installed"_s)},
            Json{{"category", "Productivity"}}),
        panelApp(u"ready"_s, {panelPackage(u"p-ready"_s)}, Json{{"category", "Media"}}),
        panelApp(u"opened"_s, {[] {
                     // A .pkg file rather than a disk image, so the card gives the system
                     // installer hint instead of the one about dragging the app to Applications.
                     // The lambda is there because the id is set on the package after the helper
                     // has built it.
                     Json package = installerFor(panelInstallerBytes(), u"Opened.pkg"_s);
                     package["id"] = "p-opened";
                     return package;
                 }()}),
        panelApp(u"todownload"_s,
                 {panelPackage(u"p-todownload"_s)},
                 Json{{"github_releases",
                       {{"macos",
                         {panelRelease(u"2.0.0"_s, u"App.dmg"_s),
                          panelRelease(u"1.0.0"_s, u"App.dmg"_s)}}}}}),
        panelApp(u"releases"_s,
                 {panelPackage(u"p-win"_s, u"windows"_s, u"x64"_s)},
                 Json{{"github_releases_url", "https://github.com/example/app/releases"},
                      {"summary", "   "}}),
        panelApp(u"failed"_s, {panelPackage(u"p-failed"_s)}),
        panelApp(u"busy"_s, {panelPackage(u"p-busy"_s)}),
    });
}

// Drives the harness's panel into every state; the "busy" app is left downloading.
void driveEveryState(DesktopPanelHarness &harness)
{
    // The order matters. Replies are taken from one queue, so each run is awaited before the next
    // reply is added, and the stalled download comes last because it keeps the panel busy. Callers
    // should cancel that download before they finish.
    DesktopPanelFixture &fixture = harness.fixture;
    DesktopAppsPanelState &state = harness.panel->state();
    QTRY_VERIFY(!state.refreshing());
    // Returns a copy of the entry as it stands now. Each run changes the state, so the entry is
    // looked up again for every call instead of being held across them.
    auto entry = [&state](const QString &id) {
        for (const DesktopAppsEntry &entry : state.entries()) {
            if (entry.app.id() == id)
                return entry;
        }
        // qFatal ends the process, so a mistyped id stops the run here and the lambda needs no
        // value to return on this path.
        qFatal("no entry");
    };
    fixture.scriptDownload();
    awaitTask(state.run(entry(u"ready"_s)));
    // One scriptDownload call covers two runs of the same app. The second run starts from what the
    // first one left behind, and after it the card reads "Reopen installer".
    fixture.scriptDownload();
    awaitTask(state.run(entry(u"opened"_s)));
    awaitTask(state.run(entry(u"opened"_s)));
    QTRY_VERIFY(!state.refreshing());
    // A 403 answer makes the download fail. The card then goes back to "Choose download" and shows
    // the failure text beneath it.
    Reply refused;
    refused.status = 403;
    fixture.desktop.script->replies.append(refused);
    awaitTask(state.run(entry(u"failed"_s)));
    fixture.desktop.script->replies.append(stalling());
    // Started detached because the reply never completes; awaiting this run would block the test
    // for good.
    runDetached(state.run(entry(u"busy"_s)));
    // Progress has no value while the download is still connecting. Waiting for one means that
    // callers find the app really downloading.
    QTRY_VERIFY(state.progress().has_value());
}

// Gives null until the panel has made a card for the app, so tests wait on this call before they
// use the card.
DesktopAppCard *cardOf(DesktopPanelHarness &harness, const QString &id)
{
    return harness.panel->cardFor(id);
}

// Renders the widget with its children into a PNG named after the test row, so a later run
// overwrites the same file. mkpath also succeeds when the folder is already there.
void saveShot(QWidget *widget, const QString &name)
{
    QDir().mkpath(u"/tmp/shots/marketplace"_s);
    QVERIFY(widget->grab().save(u"/tmp/shots/marketplace/"_s + name + u".png"_s));
}

} // namespace

// The desktop apps panel's views through a test page standing in for the marketplace page.
class TstDesktopAppsPanelViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test, and around every row of a test that has a
    // table. A slot ending in _data fills the table for the slot with the same name before the
    // ending, so the two must be renamed together.
    void init();
    void cleanup();
    void cardStates_data();
    void cardStates();
    void openingAnInstalledApp();
    void everyButtonDisabledWhileBusy();
    void progressStatus_data();
    void progressStatus();
    void progressRowCancels();
    void toolbarForm_data();
    void toolbarForm();
    void toolbarCompactAtScaledThreshold();
    void toolbarChipsThroughEveryWay_data();
    void toolbarChipsThroughEveryWay();
    void chooseDownloadDialog();
    void chooseDownloadPicksARelease();
    void viewsNeverThrowOnMistypedValues();
    void downloadManager();
    void loadingCardCount_data();
    void loadingCardCount();
    void pulseStandsStillUnderReducedMotion();
    void linuxTellsNothingIsOffered();
    void cardsAreKeptPerApp();
    void screenshots_data();
    void screenshots();
};

// Fixes the surroundings so that exact texts and pixel widths can be compared on any machine.
// Tests that need other values override them after this has run.
void TstDesktopAppsPanelViews::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Reduced motion keeps the skeleton pulse still; the pulse test switches it off for itself.
    ReducedMotion::instance().setOverride(true);
    VantleTextScaleBoundary::setSystemTextScaleOverride(1.0);
}

// Undoes what a test changed, even when it stopped early at a failed check. Without this, the
// Chinese locale set by the status and screenshot tests could reach whatever runs next. An empty
// optional removes an override, so the system's own setting applies again.
void TstDesktopAppsPanelViews::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ReducedMotion::instance().setOverride(std::nullopt);
    VantleTextScaleBoundary::setSystemTextScaleOverride(std::nullopt);
}

void TstDesktopAppsPanelViews::cardStates_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<DesktopAppCardModel::Pill>("pill");
    QTest::addColumn<DesktopAppCardModel::Label>("label");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<bool>("hasSecondary");
    // The hint and failure texts found on the card, joined with a bar. An empty string therefore
    // means that the card shows neither.
    QTest::addColumn<QString>("detail");
    using Pill = DesktopAppCardModel::Pill;
    using Label = DesktopAppCardModel::Label;
    QTest::newRow("installed") << u"installed"_s << Pill::installed << Label::open << u"Open"_s
                               << false << QString();
    // This row and the next differ in file type and in how far the installation has come: a disk
    // image waits to be continued, while an opened package can be reopened.
    QTest::newRow("ready to install, disk image")
        << u"ready"_s << Pill::ready << Label::continueInstallation << u"Continue installation"_s
        << false << u"Open the disk image, drag the app to Applications, then return here."_s;
    QTest::newRow("installer opened")
        << u"opened"_s << Pill::ready << Label::reopenInstaller << u"Reopen installer"_s << false
        << u"Follow the system installer, then return here."_s;
    // The app has two releases for macOS, yet no second button is expected: while it isn't
    // installed, the primary button already leads to the choice of downloads.
    QTest::newRow("to download, with releases")
        << u"todownload"_s << Pill::none << Label::chooseDownload << u"Choose download"_s << false
        << QString();
    QTest::newRow("not offered here")
        << u"releases"_s << Pill::none << Label::noCompatibleInstallers
        << u"No compatible installers"_s << false << QString();
    // A failed download gets no pill of its own. The card looks like one that was never
    // downloaded, apart from the failure text.
    QTest::newRow("failed download")
        << u"failed"_s << Pill::none << Label::chooseDownload << u"Choose download"_s << false
        << u"Download or verification failed. Try again."_s;
    QTest::newRow("busy downloading") << u"busy"_s << Pill::downloading << Label::downloading
                                      << u"Downloading…"_s << false << QString();
}

// Every row drives the whole catalogue and then inspects one card, so each state is checked while
// another app is downloading.
void TstDesktopAppsPanelViews::cardStates()
{
    QFETCH(QString, app);
    QFETCH(DesktopAppCardModel::Pill, pill);
    QFETCH(DesktopAppCardModel::Label, label);
    QFETCH(QString, labelText);
    QFETCH(bool, hasSecondary);
    QFETCH(QString, detail);
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(everyStateCatalogue());
    // Has to equal the identifier given to the "installed" package in the catalogue, since that
    // match makes the card offer "Open". It is set before the panel is made.
    harness.fixture.desktop.host.installedIds.insert(u"org.example.Installed"_s);
    harness.makePanel();
    harness.show();
    driveEveryState(harness);
    DesktopAppCard *card = cardOf(harness, app);
    QVERIFY(card);
    QCOMPARE(card->model().pill, pill);
    QCOMPARE(card->model().primaryLabel, label);
    QCOMPARE(card->primaryButton()->text(), labelText);
    QCOMPARE(card->secondaryButton()->isVisible(), hasSecondary);
    auto *pillView = card->findChild<QWidget *>(u"desktop-app-pill"_s);
    // The pill widget may be absent or merely hidden when there is no pill, and both count as
    // none. If a pill is expected but missing, this check ends the test before the pointer is used
    // below.
    QCOMPARE(pillView != nullptr && pillView->isVisibleTo(card),
             pill != DesktopAppCardModel::Pill::none);
    if (pill != DesktopAppCardModel::Pill::none)
        QCOMPARE(pillView->accessibleName(), DesktopAppCard::pillText(pill));
    QStringList details;
    for (const char *name : {"desktop-app-hint", "desktop-app-failure"}) {
        if (auto *shown = card->findChild<QLabel *>(QString::fromLatin1(name)))
            details.append(shown->text());
    }
    QCOMPARE(details.join(u'|'), detail);
    // Ends the stalled download that driveEveryState left running, before the harness goes out of
    // scope.
    harness.panel->state().cancelDownload();
}

void TstDesktopAppsPanelViews::openingAnInstalledApp()
{
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(Json::array({panelApp(
        u"a"_s,
        {panelPackage(u"p"_s)},
        Json{{"github_releases", {{"macos", {panelRelease(u"1.0.0"_s, u"App.dmg"_s)}}}}})}));
    // The package above is built without naming an identifier, so this id must match the helper's
    // default for the app to count as installed.
    harness.fixture.desktop.host.installedIds.insert(u"org.example.App"_s);
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(cardOf(harness, u"a"_s));
    QTRY_VERIFY(!harness.panel->state().refreshing());
    DesktopAppCard *card = cardOf(harness, u"a"_s);
    // An installed app that also has releases gets a second button beside "Open"; the installed
    // app without releases in the card table has none.
    QVERIFY(card->secondaryButton()->isVisible());
    // Held host calls stay unanswered, which freezes the panel halfway through opening the app.
    // The working pill and disabled buttons would otherwise pass too quickly to check reliably.
    harness.fixture.desktop.host.setHolding(true);
    QTest::mouseClick(card->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(harness.fixture.desktop.host.heldCount(), 1);
    QCOMPARE(card->model().pill, DesktopAppCardModel::Pill::working);
    QCOMPARE(card->model().primaryIcon, DesktopAppCardModel::Icon::busy);
    // The label stays "Open" while the app is being opened; only the icon and the pill tell that
    // work is going on.
    QCOMPARE(card->primaryButton()->text(), u"Open"_s);
    QVERIFY(!card->primaryButton()->isEnabled());
    QVERIFY(!card->secondaryButton()->isEnabled());
    // Holding is turned off before the release, so that calls made after the held one is answered
    // are not held in turn.
    harness.fixture.desktop.host.setHolding(false);
    harness.fixture.desktop.host.release();
    QTRY_VERIFY(card->primaryButton()->isEnabled());
}

// One download locks the whole panel, not just the card it belongs to: the other cards' buttons
// and the delete buttons of finished downloads are disabled until it ends.
void TstDesktopAppsPanelViews::everyButtonDisabledWhileBusy()
{
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(everyStateCatalogue());
    harness.fixture.desktop.host.installedIds.insert(u"org.example.Installed"_s);
    harness.makePanel();
    harness.show();
    driveEveryState(harness);
    harness.panel->state().setShowDownloads(true);
    auto *manager = harness.find<DesktopDownloadManager>(u"desktop-download-manager"_s);
    QVERIFY(manager && manager->isVisible());
    const QList<DesktopDownloadRow *> rows = manager->findChildren<DesktopDownloadRow *>();
    // Guards the loop below, which would pass without checking anything if the list were empty.
    QVERIFY(!rows.isEmpty());
    for (DesktopDownloadRow *row : rows)
        QVERIFY(!row->deleteButton()->isEnabled());
    for (const QString &id : {u"installed"_s,
                              u"ready"_s,
                              u"opened"_s,
                              u"todownload"_s,
                              u"releases"_s,
                              u"failed"_s,
                              u"busy"_s}) {
        DesktopAppCard *card = cardOf(harness, id);
        QVERIFY(card);
        for (QPushButton *button : card->findChildren<QPushButton *>())
            QVERIFY2(!button->isEnabled(), qPrintable(id));
    }
    harness.panel->state().cancelDownload();
    // Cancelling takes effect through the event loop, so the test waits for the busy id to clear
    // before it expects enabled buttons.
    QTRY_VERIFY(!harness.panel->state().busyId());
    QTRY_VERIFY(cardOf(harness, u"ready"_s)->primaryButton()->isEnabled());
    // The rows are looked up again rather than reused from above, because the list may have been
    // rebuilt in the meantime.
    for (DesktopDownloadRow *row : manager->findChildren<DesktopDownloadRow *>())
        QVERIFY(row->deleteButton()->isEnabled());
}

// No value means connecting, and only exactly 1.0 means verifying. The share is shown with one
// decimal, so 0.4251 gives 42.5%, while 0.9999 rounds up to 100.0% and still counts as
// downloading.
void TstDesktopAppsPanelViews::progressStatus_data()
{
    QTest::addColumn<std::optional<double>>("progress");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("connecting") << std::optional<double>() << u"Connecting to download server…"_s
                                << u"正在连接下载服务器…"_s;
    QTest::newRow("0.4251") << std::optional<double>(0.4251) << u"Downloading 42.5%"_s
                            << u"下载中 42.5%"_s;
    QTest::newRow("zero") << std::optional<double>(0.0) << u"Downloading 0.0%"_s
                          << u"下载中 0.0%"_s;
    QTest::newRow("just below one")
        << std::optional<double>(0.9999) << u"Downloading 100.0%"_s << u"下载中 100.0%"_s;
    QTest::newRow("exactly one") << std::optional<double>(1.0) << u"Verifying installer…"_s
                                 << u"正在校验安装包…"_s;
}

void TstDesktopAppsPanelViews::progressStatus()
{
    QFETCH(std::optional<double>, progress);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(DesktopDownloadProgress::statusFor(progress), english);
    // The status text follows the default locale at the moment of the call, so changing it between
    // two calls is enough to get the other language. cleanup puts English back.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(DesktopDownloadProgress::statusFor(progress), chinese);
}

void TstDesktopAppsPanelViews::progressRowCancels()
{
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"p"_s)})}));
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(cardOf(harness, u"a"_s));
    // Assigning the list replaces whatever was queued, so the stalled reply is certain to be the
    // next one taken.
    harness.fixture.desktop.script->replies = {stalling()};
    QTest::mouseClick(cardOf(harness, u"a"_s)->primaryButton(), Qt::LeftButton);
    // The dialog: the available installer's button.
    QTRY_VERIFY(harness.find<QPushButton>(u"desktop-choose-download-available-button"_s));
    QTest::mouseClick(harness.find<QPushButton>(u"desktop-choose-download-available-button"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(harness.find<DesktopDownloadProgress>(u"desktop-download-progress"_s));
    auto *row = harness.find<DesktopDownloadProgress>(u"desktop-download-progress"_s);
    QTRY_VERIFY(row->isVisible());
    // Waits for the "Downloading" text because the row may first say that it is connecting. Once
    // it appears, progress has a value and the cancel button is tried in the middle of a transfer.
    QTRY_VERIFY(harness.find<QLabel>(u"desktop-download-progress-status"_s)
                    ->text()
                    .startsWith(u"Downloading "_s));
    QCOMPARE(harness.find<QLabel>(u"desktop-download-progress-label"_s)->text(),
             u"App a · 1.2.0"_s);
    auto *cancel = harness.find<QPushButton>(u"desktop-download-progress-cancel"_s);
    QVERIFY(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(!harness.panel->state().busyId());
    // A cancelled download leaves no trace: the row is hidden, no failure is recorded for the app,
    // and the partial file isn't listed among the downloads.
    QVERIFY(!row->isVisibleTo(harness.page));
    QVERIFY(!harness.panel->state().failure(u"a"_s));
    QVERIFY(harness.panel->state().downloads().isEmpty());
}

void TstDesktopAppsPanelViews::toolbarForm_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("wide");
    QTest::newRow("749 at 1") << 749 << 1.0 << false;
    QTest::newRow("750 at 1") << 750 << 1.0 << true;
    QTest::newRow("800 at 1.2") << 800 << 1.2 << false;
    QTest::newRow("899 at 1.2") << 899 << 1.2 << false;
    QTest::newRow("900 at 1.2") << 900 << 1.2 << true;
}

void TstDesktopAppsPanelViews::toolbarForm()
{
    QFETCH(int, width);
    QFETCH(qreal, scale);
    QFETCH(bool, wide);
    QCOMPARE(DesktopAppsToolbar::isWideFor(width, scale), wide);
}

// Checks the same limit on a real toolbar. The scale is raised before the harness is built, so a
// window 800 wide comes out compact and one 950 wide shows the chips.
void TstDesktopAppsPanelViews::toolbarCompactAtScaledThreshold()
{
    VantleTextScaleBoundary::setSystemTextScaleOverride(1.2);
    DesktopPanelHarness harness;
    harness.makePanel();
    harness.window.resize(800, 900);
    harness.show();
    auto *toolbar = harness.find<DesktopAppsToolbar>(u"desktop-apps-toolbar"_s);
    QVERIFY(toolbar);
    QTRY_VERIFY(!toolbar->isWide());
    QVERIFY(harness.find<QToolButton>(u"desktop-apps-installed-button"_s)->isVisible());
    QVERIFY(!harness.find<QWidget>(u"desktop-apps-installed-chip"_s)->isVisible());
    harness.window.resize(950, 900);
    QTRY_VERIFY(toolbar->isWide());
    QVERIFY(harness.find<QWidget>(u"desktop-apps-installed-chip"_s)->isVisible());
    // The compact buttons flip what the chips select.
    harness.window.resize(700, 900);
    QTRY_VERIFY(!toolbar->isWide());
    QTest::mouseClick(harness.find<QToolButton>(u"desktop-apps-downloads-button"_s),
                      Qt::LeftButton);
    QVERIFY(harness.panel->state().showDownloads());
    QTest::mouseClick(harness.find<QToolButton>(u"desktop-apps-installed-button"_s),
                      Qt::LeftButton);
    QVERIFY(harness.panel->state().installedOnly());
    // Two buttons were clicked but only one change is counted: showing downloads is not a filter,
    // showing installed apps is.
    QCOMPARE(harness.filterChanges, 1);
}

// One row for each way of pressing a button that ButtonDrive knows, so a way added there is tested
// here without further work.
void TstDesktopAppsPanelViews::toolbarChipsThroughEveryWay_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TstDesktopAppsPanelViews::toolbarChipsThroughEveryWay()
{
    QFETCH(QString, way);
    DesktopPanelHarness harness;
    harness.makePanel();
    harness.show();
    auto *installed = harness.find<MarketplaceFilterChip>(u"desktop-apps-installed-chip"_s);
    auto *downloads = harness.find<MarketplaceFilterChip>(u"desktop-apps-downloads-chip"_s);
    QVERIFY(installed && downloads);
    QVERIFY(ButtonDrive::drive(installed, way));
    QVERIFY(harness.panel->state().installedOnly());
    QCOMPARE(harness.filterChanges, 1);
    QVERIFY(ButtonDrive::drive(downloads, way));
    QVERIFY(harness.panel->state().showDownloads());
    QTRY_VERIFY(harness.find<QWidget>(u"desktop-download-manager"_s));
    QVERIFY(ButtonDrive::drive(downloads, way));
    QVERIFY(!harness.panel->state().showDownloads());
    QVERIFY(ButtonDrive::drive(installed, way));
    QVERIFY(!harness.panel->state().installedOnly());
    // Turning the installed filter on and off makes two changes. The two presses of the downloads
    // chip in between add none.
    QCOMPARE(harness.filterChanges, 2);
}

// The latest installer comes from the app's package and the version history from its releases. The
// third release has no assets, so exactly one "empty" line is expected in the history.
void TstDesktopAppsPanelViews::chooseDownloadDialog()
{
    DesktopPanelHarness harness;
    Json app = panelApp(u"a"_s,
                        {panelPackage(u"p"_s)},
                        Json{{"github_releases",
                              {{"macos",
                                {panelRelease(u"3.0.0"_s, u"App.dmg"_s),
                                 panelRelease(u"2.0.0"_s, u"App.dmg"_s),
                                 Json{{"version", "1.0.0"}, {"assets", Json::array()}}}}}}});
    harness.fixture.setCatalogue(Json::array({app}));
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(cardOf(harness, u"a"_s));
    QTest::mouseClick(cardOf(harness, u"a"_s)->primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(harness.find<DesktopChooseDownloadDialog>(u"desktop-choose-download"_s));
    auto *dialog = harness.find<DesktopChooseDownloadDialog>(u"desktop-choose-download"_s);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->width(), DesktopChooseDownloadDialog::kWidth);
    QVERIFY(dialog->findChild<QWidget *>(u"desktop-choose-download-scroll"_s)->height() <=
            DesktopChooseDownloadDialog::kMaxContentHeight);
    QStringList headings;
    for (QLabel *heading : dialog->findChildren<QLabel *>(u"desktop-choose-download-heading"_s))
        headings.append(heading->text());
    QCOMPARE(headings, (QStringList{u"Latest"_s, u"Version history"_s}));
    QCOMPARE(dialog->findChild<QLabel *>(u"desktop-choose-download-available"_s)->text(),
             u"1.2.0 · App.dmg"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"desktop-choose-download-description"_s)->text(),
             u"A longer description of the desktop app."_s);
    QCOMPARE(dialog->findChildren<QLabel *>(u"desktop-release-empty"_s).size(), 1);
    // Formatted with the current locale, as the dialog's line is expected to be, so the test
    // doesn't depend on how Qt writes a short US date.
    const QString date = QLocale().toString(QDate(2026, 11, 30), QLocale::ShortFormat);
    QCOMPARE(dialog->findChildren<QLabel *>(u"desktop-release-installer"_s).first()->text(),
             u"App.dmg · 0.0 MB · "_s + date);
    // The close label is Qt's own, and closing picks nothing.
    auto *close = dialog->findChild<QPushButton *>(u"desktop-choose-download-close"_s);
    // A throwaway button box supplies the text that Qt itself gives its close button, so no
    // wording is fixed here.
    QCOMPARE(close->text(),
             QDialogButtonBox(QDialogButtonBox::Close).button(QDialogButtonBox::Close)->text());
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!harness.find<DesktopChooseDownloadDialog>(u"desktop-choose-download"_s));
    // Something that must not happen can't be waited for. This short pause lets pending events
    // run, so a download started by closing the dialog would show up in the two checks below.
    QTest::qWait(20);
    QVERIFY(!harness.panel->state().busyId());
    QCOMPARE(harness.fixture.desktop.script->requested.size(), 0);
}

// The app has no package at all, only a release, so the whole path from dialog to installation has
// to work from the release's asset.
void TstDesktopAppsPanelViews::chooseDownloadPicksARelease()
{
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(Json::array({panelApp(
        u"a"_s,
        Json::array(),
        Json{{"github_releases", {{"macos", {panelRelease(u"3.0.0"_s, u"App.dmg"_s)}}}}})}));
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(cardOf(harness, u"a"_s));
    harness.fixture.scriptDownload();
    QTest::mouseClick(cardOf(harness, u"a"_s)->primaryButton(), Qt::LeftButton);
    // Release buttons are named after the download address of their asset, which keeps them apart
    // when several releases use the same file name.
    const QString releaseButton =
        u"desktop-release-https://github.com/example/app/releases/download/v3.0.0/App.dmg"_s;
    QTRY_VERIFY(harness.find<QPushButton>(releaseButton));
    // Through its accessibility action, as a screen reader presses it.
    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(harness.find<QPushButton>(releaseButton));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->message(),
             u"The disk image is open. Drag the app to Applications."_s);
    // The toast can appear before the run has finished, so the end of the run is awaited
    // separately before the host's calls are read.
    QTRY_VERIFY(!harness.panel->state().busyId());
    QVERIFY(harness.fixture.desktop.host.methods().contains(u"install"_s));
    // The current toast is reached through a static call and would otherwise still be there for
    // the next test.
    AppToast::hide();
}

// Catalogue values can have the wrong JSON type. Each reader then gives an empty string instead of
// throwing, and such an installer can't be installed, nor can one with no fields at all.
void TstDesktopAppsPanelViews::viewsNeverThrowOnMistypedValues()
{
    DesktopInstaller odd(Json{{"id", "x"},
                              {"filename", 12},
                              {"size_bytes", "big"},
                              {"version", Json::array()},
                              {"release_notes", false},
                              {"sha256", 5}});
    QCOMPARE(DesktopInstallerFacts::filename(odd), QString());
    QCOMPARE(DesktopInstallerFacts::version(odd), QString());
    QCOMPARE(DesktopInstallerFacts::notes(odd), QString());
    QCOMPARE(DesktopInstallerFacts::megabytes(odd), QString());
    QVERIFY(!DesktopInstallerFacts::canInstall(odd));
    QVERIFY(!DesktopInstallerFacts::canInstall(DesktopInstaller(Json::object())));
    DesktopPanelFixture fixture;
    // Building the row is the check itself: it reads the mistyped values while setting up its
    // labels, and an exception would fail the test.
    const DesktopDownloadRow row(*fixture.state, DesktopDownload{odd, u"/nowhere"_s});
    // The line is the file name, a dot, the size with "MB" and, if given, a date. With an empty
    // name and size only the separators remain, hence the two spaces before "MB".
    QCOMPARE(DesktopChooseDownloadDialog::installerLine(odd, std::nullopt), u" ·  MB"_s);
}

// Follows one download through the manager: the empty text, then a row, then deletion. The card is
// checked alongside, because its "ready" pill must come and go with the downloaded file.
void TstDesktopAppsPanelViews::downloadManager()
{
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"p"_s)})}));
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(cardOf(harness, u"a"_s));
    harness.panel->state().setShowDownloads(true);
    auto *manager = harness.find<DesktopDownloadManager>(u"desktop-download-manager"_s);
    QTRY_VERIFY(manager->findChild<QLabel *>(u"desktop-download-manager-empty"_s));
    QCOMPARE(manager->findChild<QLabel *>(u"desktop-download-manager-empty"_s)->text(),
             u"No downloads."_s);
    harness.fixture.scriptDownload();
    // Runs the entry directly, without the dialog that a click on the card would open first.
    awaitTask(harness.panel->state().run(harness.panel->state().entries().first()));
    QTRY_COMPARE(manager->findChildren<DesktopDownloadRow *>().size(), 1);
    DesktopDownloadRow *row = manager->findChildren<DesktopDownloadRow *>().first();
    QCOMPARE(row->findChild<QLabel *>(u"desktop-download-title"_s)->text(), u"App a · 1.2.0"_s);
    // The sample installer is so small that its size rounds to zero at one decimal.
    QCOMPARE(row->findChild<QLabel *>(u"desktop-download-detail"_s)->text(), u"0.0 MB"_s);
    QCOMPARE(cardOf(harness, u"a"_s)->model().pill, DesktopAppCardModel::Pill::ready);
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    QTRY_COMPARE(manager->findChildren<DesktopDownloadRow *>().size(), 0);
    QCOMPARE(cardOf(harness, u"a"_s)->model().pill, DesktopAppCardModel::Pill::none);
    harness.panel->state().setShowDownloads(false);
    QTRY_VERIFY(!manager->isVisibleTo(harness.page));
}

// Pairs on either side of a limit: the fourth card appears at 1056 and the third at 832. Between
// 576 and 400 the count stays at two.
void TstDesktopAppsPanelViews::loadingCardCount_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::newRow("1056") << 1056 << 4;
    QTest::newRow("1055") << 1055 << 3;
    QTest::newRow("832") << 832 << 3;
    QTest::newRow("831") << 831 << 2;
    QTest::newRow("576") << 576 << 2;
    QTest::newRow("400") << 400 << 2;
}

// Checks the calculation by itself and then a laid-out widget of the same width, so a layout that
// passes on the wrong width is noticed too. The second check waits because layout happens after
// the window is shown.
void TstDesktopAppsPanelViews::loadingCardCount()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QCOMPARE(DesktopLoadingCards::cardCountFor(width), count);
    ThemeScope theme;
    auto *cards = new DesktopLoadingCards;
    theme.setChild(cards);
    theme.resize(width, 600);
    theme.show();
    QTRY_COMPARE(cards->cardCount(), count);
}

void TstDesktopAppsPanelViews::pulseStandsStillUnderReducedMotion()
{
    ThemeScope theme;
    auto *cards = new DesktopLoadingCards;
    theme.setChild(cards);
    theme.resize(900, 600);
    // Replaces the override from init, which would keep the pulse from starting at all.
    ReducedMotion::instance().setOverride(false);
    theme.show();
    // The window has to be on screen before the pulse can be expected to run.
    QVERIFY(QTest::qWaitForWindowExposed(&theme));
    QTRY_VERIFY(cards->pulse()->isPulsing());
    QTRY_VERIFY(cards->pulse()->opacity() < 1.0);
    QVERIFY(cards->pulse()->opacity() >= DesktopSkeletonPulse::kLowest);
    QCOMPARE(cards->pulse()->accessibleName(), u"Loading desktop apps"_s);
    ReducedMotion::instance().setOverride(true);
    // Checked without waiting: switching to reduced motion must stop the pulse at once and bring
    // the cards back to full opacity, not leave them dimmed halfway.
    QVERIFY(!cards->pulse()->isPulsing());
    QCOMPARE(cards->pulse()->opacity(), 1.0);
}

// An unsupported platform is a state of its own, neither an error nor endless loading. The device
// is set before the panel is made, and the panel must decide from it alone, without requesting the
// catalogue.
void TstDesktopAppsPanelViews::linuxTellsNothingIsOffered()
{
    DesktopPanelHarness harness;
    harness.fixture.desktop.host.device =
        EncodableMap{{"platform", u"linux"_s}, {"arch", u"x64"_s}, {"version", u"6.1"_s}};
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(harness.page->m_record.platformNotOffered);
    QVERIFY(!harness.page->m_record.loadError);
    QVERIFY(!harness.page->m_record.loading);
    QVERIFY(!harness.page->m_error->isVisible());
    QVERIFY(harness.page->m_record.entries.isEmpty());
    QCOMPARE(harness.fixture.catalogueRequests(), 0);
}

void TstDesktopAppsPanelViews::cardsAreKeptPerApp()
{
    DesktopPanelHarness harness;
    harness.fixture.setCatalogue(Json::array(
        {panelApp(u"a"_s, {panelPackage(u"p"_s)}), panelApp(u"b"_s, {panelPackage(u"q"_s)})}));
    harness.makePanel();
    harness.show();
    QTRY_VERIFY(cardOf(harness, u"b"_s));
    // A QPointer turns null when its object is destroyed, so the checks below can tell a kept card
    // from one that was deleted and built again.
    QPointer<DesktopAppCard> first = cardOf(harness, u"a"_s);
    QCOMPARE(first->objectName(), u"desktop-app-card-a"_s);
    awaitTask(harness.panel->state().refresh());
    QCOMPARE(cardOf(harness, u"a"_s), first.data());
    // Filtered out of the page, the card waits on the panel's shelf.
    harness.panel->state().selectInstalled(true);
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), harness.panel);
    harness.panel->state().selectInstalled(false);
    QCOMPARE(cardOf(harness, u"a"_s), first.data());
    QCOMPARE(first->parentWidget(), harness.page->m_grid);
    // The panel's end takes its views and cards with it.
    delete harness.panel;
    // At this point the card's parent is the page's grid, not the panel. Qt's parent ownership
    // alone would keep it alive, so the panel has to delete the cards it has placed elsewhere.
    QVERIFY(!first);
}

void TstDesktopAppsPanelViews::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

// Produces pictures for people to look at; nothing compares them with earlier ones. The language
// is set twice, as the default locale and as the harness's strings, since the views draw on both.
void TstDesktopAppsPanelViews::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    if (chinese)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    DesktopPanelHarness harness(dark ? VantleBrightness::Dark : VantleBrightness::Light,
                                chinese ? AppStrings::chinese() : AppStrings::english());
    // Larger than in the other tests, to give the cards of all states and the download manager
    // room in one picture.
    harness.window.resize(1200, 1500);
    harness.fixture.setCatalogue(everyStateCatalogue());
    harness.fixture.desktop.host.installedIds.insert(u"org.example.Installed"_s);
    harness.makePanel();
    harness.show();
    driveEveryState(harness);
    harness.panel->state().setShowDownloads(true);
    QTest::qWait(50);
    // The row name becomes part of the file name, so "dark zh" gives desktop-panel-dark-zh.png.
    const QString suffix = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    saveShot(&harness.window, u"desktop-panel-"_s + suffix);
    // The dialog of an app with releases, over the page.
    harness.panel->state().cancelDownload();
    // Buttons are disabled while a download runs, so the click below would do nothing before the
    // cancelled one has ended.
    QTRY_VERIFY(!harness.panel->state().busyId());
    QTest::mouseClick(cardOf(harness, u"todownload"_s)->primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(harness.find<DesktopChooseDownloadDialog>(u"desktop-choose-download"_s));
    // The dialog can be found before it is fully shown, so the picture is taken a little later.
    QTest::qWait(300);
    saveShot(&harness.window, u"desktop-choose-download-"_s + suffix);
    // Closes the dialog before the harness is torn down.
    harness.navigator->pop();
}

// Creates the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TstDesktopAppsPanelViews)
#include "tst_desktop_apps_panel_views.moc"
