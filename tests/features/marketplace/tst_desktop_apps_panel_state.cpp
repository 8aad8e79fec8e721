/*
 * Drives the state behind the desktop apps panel through a fixture with a fake host, a fake
 * service and scripted download replies. A test sets the catalogue, awaits refresh(), then runs
 * actions on an entry and checks the state, the calls the host received and what was left on disk.
 * Order matters: an entry exists only after a refresh, and a refresh or action started while
 * another is running is dropped, so tests wait for one to settle before the next. Saved records
 * and downloads belong to an account key, and the checks read them under "user-1.org-1", the key
 * the fixture's state works with.
 */
#include "desktop_panel_fixture.h"

#include "features/marketplace/desktop/panel/desktop_app_card_model.h"

#include "core/api/api_request_exception.h"
#include "core/format_exception.h"
#include "core/http/http_exception.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Both types are used as table columns, which hold their values in a QVariant.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(DesktopAppFailure)

namespace {

using Reply = ScriptedDownloadTransport::Reply;

// Builds the map the fake host gives as its answer to the "device" call.
EncodableValue deviceOf(const char *platform, const char *arch, const char *version)
{
    return EncodableMap{{"platform", QString::fromLatin1(platform)},
                        {"arch", QString::fromLatin1(arch)},
                        {"version", QString::fromLatin1(version)}};
}

// Order is kept, so the tests check the position of each app as well as its presence.
QStringList idsOf(const QList<DesktopAppsEntry> &entries)
{
    QStringList ids;
    for (const DesktopAppsEntry &entry : entries)
        ids.append(entry.app.id());
    return ids;
}

// An entry without an available installer yields "-", which keeps the result the same length as
// idsOf(); position i in both lists then speaks of the same app.
QStringList availableOf(const QList<DesktopAppsEntry> &entries)
{
    QStringList ids;
    for (const DesktopAppsEntry &entry : entries)
        ids.append(entry.available ? entry.available->id() : u"-"_s);
    return ids;
}

// Uses the same "-" placeholder as availableOf(), here for an app that was not detected on the
// device.
QStringList installedOf(const QList<DesktopAppsEntry> &entries)
{
    QStringList ids;
    for (const DesktopAppsEntry &entry : entries)
        ids.append(entry.installed ? entry.installed->id() : u"-"_s);
    return ids;
}

// Runs the app's primary action into a download that stalls after its first bytes.
QCoro::Task<> startStalledDownload(DesktopPanelFixture &fixture, const QString &appId)
{
    Reply stalling;
    // A hundred bytes are enough to give the progress a value and too few to finish, so callers
    // can wait for progress() and know the download is in flight. The installer bytes have to be
    // at least that long.
    stalling.chunks = QList<QByteArray>{panelInstallerBytes().first(100)};
    stalling.stallAfterChunks = true;
    fixture.desktop.script->replies = {stalling};
    // The entry is dereferenced unchecked, so the app must already be listed by an earlier
    // refresh. The caller has to keep the task and, since the stalled download doesn't end by
    // itself, cancel it or destroy the state before awaiting.
    return fixture.state->run(*fixture.entry(appId));
}

} // namespace

// The desktop apps panel's state against the fake host, scripted downloads and the fake
// service: refresh and detection, the road of one app, failures, cancellation, releases.
class TstDesktopAppsPanelState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refresh_data();
    void refresh();
    void refreshFailsAsAWhole_data();
    void refreshFailsAsAWhole();
    void catalogueFailureKeepsEntriesOnScreen();
    void secondRefreshIsDropped();
    void detectionAsksOneAtATime();
    void foregroundReturnRefreshes();
    void oneAppsWholeRoad();
    void cancellingLeavesNothing();
    void closingThePanelCancelsAndKeepsNothing();
    void failureKinds_data();
    void failureKinds();
    void downloadErrorUnwrapsTheCause();
    void alteredSavedInstallerReturnsToDownload();
    void releaseInstallShowsMessageWithoutRefresh_data();
    void releaseInstallShowsMessageWithoutRefresh();
    void deletingTheDownloadReturnsToDownload();
    void savedInstallersOfAnotherDigestAreNotReady();
    void progressChangesStayWithinBudget();
    void secondActionWhileBusyIsIgnored();
};

// A null catalogue makes the service answer with an error, and "stored" holds the apps saved by an
// earlier refresh. The columns ids, available and installed run in parallel, with "-" where an app
// has no such installer.
void TstDesktopAppsPanelState::refresh_data()
{
    QTest::addColumn<Json>("catalogue");
    QTest::addColumn<Json>("stored");
    QTest::addColumn<QStringList>("installedBundles");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("loadError");

    const Json none = Json::array();
    QTest::newRow("universal then arm64: the arm64 one")
        << Json::array({panelApp(
               u"a"_s, {panelPackage(u"u"_s, u"macos"_s, u"universal"_s), panelPackage(u"arm"_s)})})
        << none << QStringList() << QStringList{u"a"_s} << QStringList{u"arm"_s}
        << QStringList{u"-"_s} << false;
    QTest::newRow("two universal: the second")
        << Json::array({panelApp(u"a"_s,
                                 {panelPackage(u"u1"_s, u"macos"_s, u"universal"_s),
                                  panelPackage(u"u2"_s, u"macos"_s, u"universal"_s)})})
        << none << QStringList() << QStringList{u"a"_s} << QStringList{u"u2"_s}
        << QStringList{u"-"_s} << false;
    // An app is listed if it has an installer for this device, releases to offer, or was detected
    // as installed; here none of these holds.
    QTest::newRow("only x64 on arm64, nothing else: not listed")
        << Json::array({panelApp(u"a"_s, {panelPackage(u"x"_s, u"macos"_s, u"x64"_s)})}) << none
        << QStringList() << QStringList() << QStringList() << QStringList() << false;
    QTest::newRow("another platform only: not listed")
        << Json::array({panelApp(u"a"_s, {panelPackage(u"w"_s, u"windows"_s, u"x64"_s)})}) << none
        << QStringList() << QStringList() << QStringList() << QStringList() << false;
    // Compared with the row above, the releases page alone is what keeps the app in the list, with
    // nothing available and nothing installed.
    QTest::newRow("another platform with a releases page: not offered here")
        << Json::array({panelApp(u"a"_s,
                                 {panelPackage(u"w"_s, u"windows"_s, u"x64"_s)},
                                 Json{{"github_releases_url", ""}})})
        << none << QStringList() << QStringList{u"a"_s} << QStringList{u"-"_s}
        << QStringList{u"-"_s} << false;
    QTest::newRow("releases for this platform")
        << Json::array({panelApp(
               u"a"_s,
               Json::array(),
               Json{{"github_releases", {{"macos", {panelRelease(u"1.0.0"_s, u"App.dmg"_s)}}}}})})
        << none << QStringList() << QStringList{u"a"_s} << QStringList{u"-"_s}
        << QStringList{u"-"_s} << false;
    QTest::newRow("installed: detected through the available installer")
        << Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}) << none
        << QStringList{u"org.example.App"_s} << QStringList{u"a"_s} << QStringList{u"arm"_s}
        << QStringList{u"arm"_s} << false;
    // The arm64 package is offered but not found. Detection then goes on to the app's other macOS
    // packages and finds x, although its x64 build could not be offered on this device.
    QTest::newRow("installed through an installer of another arch")
        << Json::array({panelApp(u"a"_s,
                                 {panelPackage(u"arm"_s),
                                  panelPackage(u"x"_s, u"macos"_s, u"x64"_s, u"org.example.X"_s)})})
        << none << QStringList{u"org.example.X"_s} << QStringList{u"a"_s} << QStringList{u"arm"_s}
        << QStringList{u"x"_s} << false;
    // This package carries the default bundle id, so the stored app is detected in the rows that
    // put org.example.App among the installed bundles.
    const Json storedApp = panelApp(u"gone"_s, {panelPackage(u"old"_s)});
    // The catalogue app gets the bundle id "b" so that the installed org.example.App counts for
    // the stored app alone. Stored apps come first in the list, ahead of the catalogue's.
    QTest::newRow("stored app still installed, no longer in the catalogue")
        << Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s, u"macos"_s, u"arm64"_s, u"b"_s)})})
        << Json::array({storedApp}) << QStringList{u"org.example.App"_s}
        << QStringList{u"gone"_s, u"a"_s} << QStringList{u"-"_s, u"arm"_s}
        << QStringList{u"old"_s, u"-"_s} << false;
    // A stored record doesn't keep an app listed by itself; it has to be detected again at each
    // refresh.
    QTest::newRow("stored app no longer detected disappears")
        << Json::array() << Json::array({storedApp}) << QStringList() << QStringList()
        << QStringList() << QStringList() << false;
    QTest::newRow("catalogue fails, nothing stored")
        << Json() << none << QStringList() << QStringList() << QStringList() << QStringList()
        << true;
    // The failed catalogue sets the error flag but doesn't stop detection of the stored apps, so
    // the user still sees what is installed.
    QTest::newRow("catalogue fails, stored apps still installed are listed")
        << Json() << Json::array({storedApp}) << QStringList{u"org.example.App"_s}
        << QStringList{u"gone"_s} << QStringList{u"-"_s} << QStringList{u"old"_s} << true;
    // The catalogue has b before gone, yet gone stays first because the stored list set its place.
    // Its data is the catalogue's, which is why "new" is available and not "old".
    QTest::newRow("a catalogue app replaces the stored one in its place")
        << Json::array({panelApp(u"b"_s, {panelPackage(u"bb"_s)}),
                        panelApp(u"gone"_s, {panelPackage(u"new"_s)})})
        << Json::array({storedApp}) << QStringList() << QStringList{u"gone"_s, u"b"_s}
        << QStringList{u"new"_s, u"bb"_s} << QStringList{u"-"_s, u"-"_s} << false;
}

void TstDesktopAppsPanelState::refresh()
{
    QFETCH(Json, catalogue);
    QFETCH(Json, stored);
    QFETCH(QStringList, installedBundles);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, available);
    QFETCH(QStringList, installed);
    QFETCH(bool, loadError);
    DesktopPanelFixture fixture;
    if (catalogue.is_null())
        fixture.market.service.route(
            "GET", "/api/desktop-apps", FakeResponse::error(500, u"down"_s, u"Down"_s));
    else
        fixture.setCatalogue(catalogue);
    // The records must be saved before refresh() runs and under the same account key as the
    // panel's state, otherwise the refresh would find nothing stored.
    QList<Json> records(stored.begin(), stored.end());
    QVERIFY(fixture.desktop.service->saveInstalledRecords(u"user-1.org-1"_s, records));
    for (const QString &bundle : installedBundles)
        fixture.desktop.host.installedIds.insert(bundle);

    awaitTask(fixture.state->refresh());
    QCOMPARE(idsOf(fixture.state->entries()), ids);
    QCOMPARE(availableOf(fixture.state->entries()), available);
    QCOMPARE(installedOf(fixture.state->entries()), installed);
    QCOMPARE(fixture.state->loadError(), loadError);
    QVERIFY(!fixture.state->refreshing());

    // The detected apps are what the next refresh reads, each with only its detected package.
    const QList<DesktopCatalogApp> saved =
        fixture.desktop.service->installedRecords(u"user-1.org-1"_s);
    QStringList savedIds;
    for (const DesktopCatalogApp &app : saved) {
        savedIds.append(app.id());
        // A saved app is cut down to the detected package even if the catalogue listed several, as
        // in the row with another arch.
        QCOMPARE(app.installers().size(), 1);
        QVERIFY(app.json()["github_releases"].is_null());
    }
    // Derived from the row itself: ids {gone, a} with installed {old, -} must leave just "gone"
    // saved. Apps merely on offer are not recorded.
    QStringList expectedSaved;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (installed.at(i) != u"-")
            expectedSaved.append(ids.at(i));
    }
    QCOMPARE(savedIds, expectedSaved);
}

void TstDesktopAppsPanelState::refreshFailsAsAWhole_data()
{
    QTest::addColumn<QString>("how");
    // Linux is a device the catalogue serves nothing for: a fact, not a failure.
    QTest::addColumn<bool>("notOffered");
    QTest::newRow("linux device") << u"linux"_s << true;
    QTest::newRow("host without the channel") << u"no channel"_s << false;
    QTest::newRow("no answer") << u"null"_s << false;
}

void TstDesktopAppsPanelState::refreshFailsAsAWhole()
{
    QFETCH(QString, how);
    QFETCH(bool, notOffered);
    DesktopPanelFixture fixture;
    // The catalogue is a working one with an app for this device, so an empty list below can come
    // only from the device step.
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    if (how == u"linux")
        fixture.desktop.host.device = deviceOf("linux", "x64", "6.1");
    else if (how == u"no channel")
        fixture.desktop.host.notImplemented.insert(u"device"_s);
    else
        fixture.desktop.host.device = EncodableValue();
    awaitTask(fixture.state->refresh());
    // The two flags exclude each other in each row: a device the catalogue doesn't serve raises no
    // error, and a host that fails to describe the device isn't taken for one that isn't served.
    QCOMPARE(fixture.state->loadError(), !notOffered);
    QCOMPARE(fixture.state->platformNotOffered(), notOffered);
    QVERIFY(fixture.state->entries().isEmpty());
    QVERIFY(!fixture.state->refreshing());
    // The device is asked first and the catalogue only once that has succeeded, so no request may
    // have gone out.
    QCOMPARE(fixture.catalogueRequests(), 0);
    // The retry ends the same way; where nothing is offered it does not even ask the host.
    const qsizetype deviceCalls = fixture.desktop.host.methods().count(u"device"_s);
    awaitTask(fixture.state->refresh());
    QCOMPARE(fixture.state->loadError(), !notOffered);
    QCOMPARE(fixture.state->platformNotOffered(), notOffered);
    QCOMPARE(fixture.catalogueRequests(), 0);
    // With the host at fault, the retry asks for the device once more, giving deviceCalls + 1. On
    // Linux the verdict is remembered and the count stays the same.
    QCOMPARE(fixture.desktop.host.methods().count(u"device"_s), deviceCalls + (notOffered ? 0 : 1));
}

// A later failure must not empty a list the user is already looking at: the entries stay, the
// error flag goes up, and the next good refresh takes it down again.
void TstDesktopAppsPanelState::catalogueFailureKeepsEntriesOnScreen()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    QCOMPARE(idsOf(fixture.state->entries()), QStringList{u"a"_s});
    fixture.market.service.route(
        "GET", "/api/desktop-apps", FakeResponse::error(503, u"down"_s, u"Down"_s));
    awaitTask(fixture.state->refresh());
    QVERIFY(fixture.state->loadError());
    QCOMPARE(idsOf(fixture.state->entries()), QStringList{u"a"_s});
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    QVERIFY(!fixture.state->loadError());
}

void TstDesktopAppsPanelState::secondRefreshIsDropped()
{
    DesktopPanelFixture fixture;
    // Holding has to begin before the refresh so that the device call stays unanswered and the
    // first refresh is sure to be running when the second one comes.
    fixture.desktop.host.setHolding(true);
    QCoro::Task<> first = fixture.state->refresh();
    QVERIFY(fixture.state->refreshing());
    // This returns while the first refresh is still held, which shows that the second one is
    // dropped and neither queued nor joined to the first.
    awaitTask(fixture.state->refresh());
    QTRY_COMPARE(fixture.desktop.host.heldCount(), 1);
    // Holding is switched off before the release, so that calls the refresh makes afterwards are
    // answered at once and it can finish.
    fixture.desktop.host.setHolding(false);
    fixture.desktop.host.release();
    awaitTask(std::move(first));
    QCOMPARE(fixture.desktop.host.methods(), QStringList{u"device"_s});
    QCOMPARE(fixture.catalogueRequests(), 1);
}

void TstDesktopAppsPanelState::detectionAsksOneAtATime()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array(
        {panelApp(u"a"_s, {panelPackage(u"a1"_s), panelPackage(u"a2"_s, u"macos"_s, u"x64"_s)}),
         panelApp(u"b"_s, {panelPackage(u"b1"_s)})}));
    QCoro::Task<> refreshing = fixture.state->refresh();
    // Waiting for the device call to be recorded before holding lets that call through, so from
    // here on it is the detections that get held.
    QTRY_COMPARE(fixture.desktop.host.calls().size(), 1);
    fixture.desktop.host.setHolding(true);
    int detects = 0;
    // Four of the five expected detections are released one by one; the fifth is let go after the
    // loop.
    while (detects < 4) {
        QTRY_COMPARE(fixture.desktop.host.heldCount(), 1);
        // Only one detection waits at any time.
        QTest::qWait(5);
        QCOMPARE(fixture.desktop.host.heldCount(), 1);
        fixture.desktop.host.release();
        ++detects;
    }
    // The last detection may be held already or still be on its way. Turning holding off covers
    // the second case and release() the first.
    fixture.desktop.host.setHolding(false);
    fixture.desktop.host.release();
    awaitTask(std::move(refreshing));
    // a: its available one, then its own macOS packages (a1 again, a2); b: b1 twice.
    QCOMPARE(fixture.desktop.host.methods(),
             (QStringList{
                 u"device"_s, u"detect"_s, u"detect"_s, u"detect"_s, u"detect"_s, u"detect"_s}));
}

void TstDesktopAppsPanelState::foregroundReturnRefreshes()
{
    DesktopPanelFixture fixture;
    fixture.state->start();
    QTRY_COMPARE(fixture.catalogueRequests(), 1);
    // Both parts of start() have to be over first, since a refresh asked for during another one is
    // dropped and the return to the foreground would then go uncounted.
    QTRY_VERIFY(!fixture.state->refreshing());
    QTRY_VERIFY(!fixture.state->loadingDownloads());
    // The app has to leave the foreground first, so that resumed is a real return and not a repeat
    // of the current state.
    fixture.lifecycle.setStateForTesting(AppLifecycle::State::inactive);
    fixture.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(fixture.catalogueRequests(), 2);
    QTRY_VERIFY(!fixture.state->refreshing());
}

void TstDesktopAppsPanelState::oneAppsWholeRoad()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    // Looks the entry up and builds the card anew on each call, because a refresh replaces the
    // entries and a card taken earlier would show the previous step.
    auto model = [&fixture]() {
        return DesktopAppCardModel::of(*fixture.entry(u"a"_s), *fixture.state);
    };
    QCOMPARE(model().pill, DesktopAppCardModel::Pill::none);
    QCOMPARE(model().primaryLabel, DesktopAppCardModel::Label::chooseDownload);
    QVERIFY(model().primaryEnabled);

    // Choose download: connecting, downloading, verifying, then ready to install.
    fixture.scriptDownload();
    QList<std::optional<double>> seen;
    QList<DesktopAppCardModel::Pill> pills;
    // Progress is recorded just while a label is shown, leaving out the idle changes before and
    // after the download. The pill is recorded at each change, as "downloading" is gone by the
    // time the task ends.
    connect(fixture.state.get(), &DesktopAppsPanelState::changed, this, [&] {
        if (fixture.state->progressLabel())
            seen.append(fixture.state->progress());
        if (const DesktopAppsEntry *entry = fixture.entry(u"a"_s))
            pills.append(DesktopAppCardModel::of(*entry, *fixture.state).pill);
    });
    DesktopInstaller picked = *fixture.entry(u"a"_s)->available;
    awaitTask(fixture.state->runPicked(*fixture.entry(u"a"_s), picked));
    QVERIFY(seen.size() >= 3);
    // The first value is empty because nothing has been received while connecting; the last is
    // 1.0, with the whole file in.
    QCOMPARE(seen.first(), std::optional<double>());
    QCOMPARE(seen.last(), std::optional<double>(1.0));
    QVERIFY(pills.contains(DesktopAppCardModel::Pill::downloading));
    QCOMPARE(fixture.state->downloads().size(), 1);
    QVERIFY(!fixture.state->progressLabel());
    QCOMPARE(model().pill, DesktopAppCardModel::Pill::ready);
    QCOMPARE(model().hint, DesktopAppCardModel::Hint::diskImage);
    QCOMPARE(model().primaryLabel, DesktopAppCardModel::Label::continueInstallation);
    // Downloading a package stops at "ready": the host isn't asked to install until the user acts
    // again.
    QVERIFY(!fixture.desktop.host.methods().contains(u"install"_s));

    // Install: the address is asked again, the host opens it, the installer counts as opened.
    const qsizetype addressAsked =
        fixture.market.service.requests("GET", "/api/desktop-apps/arm/download").size();
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    QCOMPARE(fixture.market.service.requests("GET", "/api/desktop-apps/arm/download").size(),
             addressAsked + 1);
    QVERIFY(fixture.desktop.host.methods().contains(u"install"_s));
    QVERIFY(fixture.state->isLaunched(u"a"_s));
    QCOMPARE(model().primaryLabel, DesktopAppCardModel::Label::reopenInstaller);
    // Opening the installer starts a refresh of its own. It has to end first, or the explicit
    // refresh below would be dropped and the new app would stay undetected.
    QTRY_VERIFY(!fixture.state->refreshing());

    // The user installed it: the next refresh detects it.
    fixture.desktop.host.installedIds.insert(u"org.example.App"_s);
    awaitTask(fixture.state->refresh());
    // "Launched" covers the time between opening the installer and finding the app, so detection
    // must clear it; the card would otherwise go on offering to reopen the installer.
    QVERIFY(!fixture.state->isLaunched(u"a"_s));
    QCOMPARE(model().pill, DesktopAppCardModel::Pill::installed);
    QCOMPARE(model().primaryLabel, DesktopAppCardModel::Label::open);
    QCOMPARE(model().primaryIcon, DesktopAppCardModel::Icon::open);

    // Open, then a refresh follows.
    const qsizetype before = fixture.catalogueRequests();
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    QVERIFY(fixture.desktop.host.methods().contains(u"open"_s));
    QVERIFY(!fixture.state->failure(u"a"_s));
    // The refresh may still be under way when run() finishes, hence the waiting form of the
    // comparison.
    QTRY_COMPARE(fixture.catalogueRequests(), before + 1);
}

void TstDesktopAppsPanelState::cancellingLeavesNothing()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    QCoro::Task<> running = startStalledDownload(fixture, u"a"_s);
    // Cancelling after the first bytes have arrived means there is a partly written download to
    // clean up, which the folder check below relies on.
    QTRY_VERIFY(fixture.state->progress().has_value());
    QVERIFY(fixture.state->canCancel());
    fixture.state->cancelDownload();
    // The answer changes at once, before the task has wound down, so a second cancel isn't offered
    // meanwhile.
    QVERIFY(!fixture.state->canCancel());
    awaitTask(std::move(running));
    // The user's own cancellation is not reported as a failure; the app simply goes back to idle
    // with no folder and no saved record.
    QVERIFY(!fixture.state->failure(u"a"_s));
    QVERIFY(fixture.state->downloads().isEmpty());
    QVERIFY(!fixture.state->progressLabel());
    QVERIFY(!fixture.state->busyId());
    QVERIFY(fixture.desktop.downloadFolders().isEmpty());
    QVERIFY(fixture.desktop.service->savedDownloads(u"user-1.org-1"_s).isEmpty());
}

void TstDesktopAppsPanelState::closingThePanelCancelsAndKeepsNothing()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    QCoro::Task<> running = startStalledDownload(fixture, u"a"_s);
    QTRY_VERIFY(fixture.state->progress().has_value());
    // Destroys the state while its download is stalled. The pending task must still run to its end
    // afterwards without using the state, and has to remove the partial file.
    fixture.state.reset();
    awaitTask(std::move(running));
    QTRY_VERIFY(fixture.desktop.downloadFolders().isEmpty());
    QVERIFY(fixture.desktop.service->savedDownloads(u"user-1.org-1"_s).isEmpty());
    // Equal counts mean that no transport opened for a download was left open.
    QTRY_COMPARE(fixture.desktop.script->transportsClosed, fixture.desktop.script->transportsMade);
}

// Time-outs and refused connections get kinds of their own; other trouble on the way to the file
// counts as a download failure, and the last two rows as failures of the step itself.
void TstDesktopAppsPanelState::failureKinds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<DesktopAppFailure>("expected");
    QTest::newRow("connect time-out") << u"connectionTimeout"_s << DesktopAppFailure::timeout;
    QTest::newRow("receive time-out") << u"receiveTimeout"_s << DesktopAppFailure::timeout;
    QTest::newRow("refused connection") << u"connectionError"_s << DesktopAppFailure::connection;
    QTest::newRow("refused status") << u"status"_s << DesktopAppFailure::download;
    QTest::newRow("checksum mismatch") << u"checksum"_s << DesktopAppFailure::download;
    QTest::newRow("address refused") << u"address"_s << DesktopAppFailure::download;
    QTest::newRow("install answers false") << u"install"_s << DesktopAppFailure::install;
    QTest::newRow("open answers false") << u"open"_s << DesktopAppFailure::open;
}

void TstDesktopAppsPanelState::failureKinds()
{
    QFETCH(QString, how);
    QFETCH(DesktopAppFailure, expected);
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    // The app must be detected by the refresh below, since the primary action opens an app only
    // when it is installed.
    if (how == u"open")
        fixture.desktop.host.installedIds.insert(u"org.example.App"_s);
    awaitTask(fixture.state->refresh());
    Reply reply;
    reply.chunks = QList<QByteArray>{panelInstallerBytes().first(64)};
    if (how == u"connectionTimeout")
        reply.failAfterChunks = HttpFailureKind::connectionTimeout;
    else if (how == u"receiveTimeout")
        reply.failAfterChunks = HttpFailureKind::receiveTimeout;
    else if (how == u"connectionError")
        reply.failAfterChunks = HttpFailureKind::connectionError;
    else if (how == u"status")
        reply.status = 403;
    else if (how == u"checksum")
        reply.chunks = QList<QByteArray>{QByteArray(panelInstallerBytes().size(), 'x')};
    else if (how == u"address")
        fixture.market.service.route(
            "GET", "/api/desktop-apps/*", FakeResponse::error(404, u"gone"_s, u"Gone"_s));
    if (how != u"install" && how != u"open")
        fixture.desktop.script->replies = {reply};
    // The first run downloads and leaves the app ready; the refusal is set only then, so that the
    // run after this block is the one that reaches the host's install call and fails.
    if (how == u"install") {
        fixture.scriptDownload();
        awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
        fixture.desktop.host.installAnswer = false;
    }
    if (how == u"open")
        fixture.desktop.host.openSucceeds = false;
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    QCOMPARE(fixture.state->failure(u"a"_s), std::optional<DesktopAppFailure>(expected));
    QVERIFY(!fixture.state->busyId());
    QVERIFY(!fixture.state->progressLabel());
    // Holds for each kind: partial files are removed, and in the install row so is the finished
    // installer whose opening failed.
    QVERIFY(fixture.desktop.downloadFolders().isEmpty());
    // The next action of the app clears it.
    fixture.desktop.host.installAnswer = true;
    fixture.desktop.host.openSucceeds = true;
    fixture.desktop.script->replies.clear();
    fixture.scriptDownload();
    fixture.market.service.route(
        "GET",
        "/api/desktop-apps/*",
        FakeResponse::json(Json{{"url", "https://downloads.example.test/App.dmg"}}));
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    QVERIFY(!fixture.state->failure(u"a"_s));
}

void TstDesktopAppsPanelState::downloadErrorUnwrapsTheCause()
{
    // The time-out is the cause inside an API exception, so its kind can be found only by looking
    // through the wrapper.
    const HttpException timeout(HttpFailureKind::receiveTimeout, "GET", QUrl(), u"slow"_s);
    const ApiRequestException wrapped(u"Request failed"_s, std::nullopt, std::nullopt, {}, timeout);
    QCOMPARE(DesktopAppsPanelState::downloadError(DesktopAppFailure::download, wrapped),
             DesktopAppFailure::timeout);
    // Refinement by cause applies to downloads alone; a failed install stays a failed install even
    // when a time-out lies behind it.
    QCOMPARE(DesktopAppsPanelState::downloadError(DesktopAppFailure::install, wrapped),
             DesktopAppFailure::install);
    // Neither a cancel nor an error from outside HTTP says anything about time or connection, so
    // both keep the general download kind.
    const HttpException cancelled(HttpFailureKind::cancel, "GET", QUrl(), u"cancelled"_s);
    QCOMPARE(DesktopAppsPanelState::downloadError(DesktopAppFailure::download, cancelled),
             DesktopAppFailure::download);
    QCOMPARE(DesktopAppsPanelState::downloadError(DesktopAppFailure::download,
                                                  FormatException(u"Invalid installer"_s)),
             DesktopAppFailure::download);
}

void TstDesktopAppsPanelState::alteredSavedInstallerReturnsToDownload()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    fixture.scriptDownload();
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    QCOMPARE(fixture.state->downloads().size(), 1);
    // Appending to the saved file changes both its length and its digest while its record stays as
    // it was.
    QFile file(fixture.state->downloads().first().file);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write("tampered");
    file.close();
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    // The file is checked again before it is handed over: the failure is an install one, the host
    // was never asked, and the download is gone, so the card offers a download instead of retrying
    // the same file.
    QCOMPARE(fixture.state->failure(u"a"_s),
             std::optional<DesktopAppFailure>(DesktopAppFailure::install));
    QVERIFY(!fixture.desktop.host.methods().contains(u"install"_s));
    QVERIFY(fixture.state->downloads().isEmpty());
    const DesktopAppCardModel model =
        DesktopAppCardModel::of(*fixture.entry(u"a"_s), *fixture.state);
    QCOMPARE(model.pill, DesktopAppCardModel::Pill::none);
    QCOMPARE(model.primaryLabel, DesktopAppCardModel::Label::chooseDownload);
}

void TstDesktopAppsPanelState::releaseInstallShowsMessageWithoutRefresh_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("diskImage");
    QTest::newRow("disk image") << u"App.dmg"_s << true;
    QTest::newRow("package") << u"App.pkg"_s << false;
}

void TstDesktopAppsPanelState::releaseInstallShowsMessageWithoutRefresh()
{
    QFETCH(QString, file);
    QFETCH(bool, diskImage);
    DesktopPanelFixture fixture;
    // The app has no packages of its own and is listed through its releases alone, which leaves
    // the release's installer as the one thing to pick.
    fixture.setCatalogue(Json::array(
        {panelApp(u"a"_s,
                  Json::array(),
                  Json{{"github_releases", {{"macos", {panelRelease(u"1.0.0"_s, file)}}}}})}));
    awaitTask(fixture.state->refresh());
    const DesktopAppsEntry entry = *fixture.entry(u"a"_s);
    QCOMPARE(entry.releases.size(), 1);
    const DesktopInstaller installer = entry.releases.first().installers.first();
    fixture.scriptDownload();
    QSignalSpy opened(fixture.state.get(), &DesktopAppsPanelState::releaseInstallerOpened);
    const qsizetype before = fixture.catalogueRequests();
    // For a release the single action both downloads and opens the installer, whereas a catalogue
    // package stops at "ready" and needs a second action.
    awaitTask(fixture.state->runPicked(entry, installer));
    QCOMPARE(opened.size(), 1);
    // The signal's argument says whether the opened file is a disk image, which sets the .dmg row
    // apart from the .pkg one.
    QCOMPARE(opened.first().first().toBool(), diskImage);
    QCOMPARE(fixture.desktop.script->requested.size(), 1);
    // The file is fetched straight from the release's own URL, not from an address given by the
    // marketplace service.
    QVERIFY(fixture.desktop.script->requested.first().host() == u"github.com");
    QVERIFY(fixture.desktop.host.methods().contains(u"install"_s));
    // Opening a release doesn't mark the app as launched and causes no refresh. The wait below
    // gives an unwanted refresh time to show up in the count.
    QVERIFY(!fixture.state->isLaunched(u"a"_s));
    QVERIFY(!fixture.state->busyId());
    QTest::qWait(20);
    QCOMPARE(fixture.catalogueRequests(), before);
    // The release's installer is kept: a second install takes it without downloading.
    awaitTask(fixture.state->runRelease(u"a"_s, installer));
    QCOMPARE(fixture.desktop.script->requested.size(), 1);
    QCOMPARE(opened.size(), 2);
}

void TstDesktopAppsPanelState::deletingTheDownloadReturnsToDownload()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    fixture.scriptDownload();
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    QCOMPARE(DesktopAppCardModel::of(*fixture.entry(u"a"_s), *fixture.state).pill,
             DesktopAppCardModel::Pill::ready);
    // Taken as a copy, because the deletion removes the item from the list and the file path is
    // still needed for the check afterwards.
    const DesktopDownload download = fixture.state->downloads().first();
    // Deletion finishes within the call, so the list, the error flag and the disk can be checked
    // straight away.
    fixture.state->deleteDownload(download);
    QVERIFY(fixture.state->downloads().isEmpty());
    QVERIFY(!fixture.state->deleteFailed());
    QVERIFY(!QFile::exists(download.file));
    const DesktopAppCardModel model =
        DesktopAppCardModel::of(*fixture.entry(u"a"_s), *fixture.state);
    QCOMPARE(model.pill, DesktopAppCardModel::Pill::none);
    QCOMPARE(model.primaryLabel, DesktopAppCardModel::Label::chooseDownload);
}

void TstDesktopAppsPanelState::savedInstallersOfAnotherDigestAreNotReady()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {panelPackage(u"arm"_s)})}));
    awaitTask(fixture.state->refresh());
    fixture.scriptDownload();
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)));
    Json changed = panelPackage(u"arm"_s);
    // Same package id but another digest, as when the publisher replaces the file. The saved
    // installer no longer matches what is on offer.
    changed["sha256"] = std::string(64, 'a');
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {changed})}));
    awaitTask(fixture.state->refresh());
    // The old file stays listed, so the user can still delete it, but the card must not present it
    // as ready to install.
    QCOMPARE(fixture.state->downloads().size(), 1);
    QCOMPARE(DesktopAppCardModel::of(*fixture.entry(u"a"_s), *fixture.state).pill,
             DesktopAppCardModel::Pill::none);
    // Listed again by a new panel of the same account: the saved installer survives.
    DesktopAppsPanelState again(
        *fixture.market.marketplace, *fixture.desktop.service, u"user-1.org-1"_s, nullptr);
    again.loadDownloads();
    QCOMPARE(again.downloads().size(), 1);
    // The same service under another account key: downloads are kept per account, so this list
    // must be empty.
    DesktopAppsPanelState other(
        *fixture.market.marketplace, *fixture.desktop.service, u"user-1.org-2"_s, nullptr);
    other.loadDownloads();
    QVERIFY(other.downloads().isEmpty());
}

void TstDesktopAppsPanelState::progressChangesStayWithinBudget()
{
    DesktopPanelFixture fixture;
    // Ten digits repeated 1000 times make 10,000 bytes, enough for the number of progress updates
    // to be measured.
    const QByteArray bytes = QByteArray("0123456789").repeated(1000);
    Json package = installerFor(bytes);
    package["id"] = "big";
    fixture.setCatalogue(Json::array({panelApp(u"a"_s, {package})}));
    awaitTask(fixture.state->refresh());
    fixture.scriptDownload(bytes, 1);
    awaitTask(fixture.state->run(*fixture.entry(u"a"_s)), 60000);
    QCOMPARE(fixture.state->downloads().size(), 1);
    // For 10,000 bytes, 201 changes come to one per 50 bytes or so, which caps how often the panel
    // redraws. The message prints the real count on failure.
    QVERIFY2(fixture.state->progressChanges() <= 201,
             qPrintable(QString::number(fixture.state->progressChanges())));
    // The lower bound keeps the limit from being met by hardly reporting at all: at least one
    // change per 100 bytes on average.
    QVERIFY(fixture.state->progressChanges() >= 100);
}

void TstDesktopAppsPanelState::secondActionWhileBusyIsIgnored()
{
    DesktopPanelFixture fixture;
    fixture.setCatalogue(Json::array(
        {panelApp(u"a"_s, {panelPackage(u"arm"_s)}), panelApp(u"b"_s, {panelPackage(u"brm"_s)})}));
    awaitTask(fixture.state->refresh());
    QCoro::Task<> running = startStalledDownload(fixture, u"a"_s);
    QTRY_VERIFY(fixture.state->progress().has_value());
    // Comes back although a's download is still stalled, so b's action is ignored and not queued
    // behind it.
    awaitTask(fixture.state->run(*fixture.entry(u"b"_s)));
    QCOMPARE(fixture.state->busyId(), std::optional<QString>(u"a"_s));
    const DesktopAppCardModel other =
        DesktopAppCardModel::of(*fixture.entry(u"b"_s), *fixture.state);
    // The busy state belongs to the whole panel: the other app's button is off as well, not just
    // that of the app being downloaded.
    QVERIFY(!other.primaryEnabled);
    fixture.state->cancelDownload();
    awaitTask(std::move(running));
    // Checked after a has ended, so it also rules out that b's action was put off and started
    // later.
    QCOMPARE(fixture.desktop.script->transportsMade, 1);
}

// Unlike the record tests, this one runs with the full application object that QTEST_MAIN creates.
QTEST_MAIN(TstDesktopAppsPanelState)
#include "tst_desktop_apps_panel_state.moc"
