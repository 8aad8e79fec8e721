/*
 * Checks the permission page from the platform reply to the visible rows, buttons and toasts.
 * FakeHost plays the host side of a method channel, and PageWindow builds the page in a real
 * window over the linked app side, so taps and reads travel through the actual reader and
 * launcher. Replies arrive through the event loop, so tests assert the loading or busy state right
 * after an action and then wait with the QTRY macros for the outcome. A test that wants answers
 * installs its handler before it creates the window, because the page starts reading at once.
 */
#include "core/app_lifecycle.h"
#include "core/binary_messenger.h"
#include "core/format_exception.h"
#include "core/method_channel.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/permissions/method_channel_system_settings_launcher.h"
#include "features/permissions/permission_management_page.h"
#include "features/permissions/permission_status_reader.h"
#include "platform/controls/settings_list_row.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "support/await_task.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shapes a reply as the reader expects it: a map with the platform name and a nested map from
// permission key to status text. An empty list gives a valid reply without statuses.
EncodableValue statusesReply(const QString &platform,
                             std::initializer_list<std::pair<QString, QString>> statuses)
{
    EncodableMap map;
    for (const auto &[key, status] : statuses)
        map.insert(EncodableValue(key), EncodableValue(status));
    return EncodableMap{{EncodableValue(u"platform"_s), EncodableValue(platform)},
                        {EncodableValue(u"statuses"_s), EncodableValue(map)}};
}

// The host end of "vantle/system_settings": absent until handle() is given a handler.
struct FakeHost
{
    // The two messengers are the ends of one link. The channel sits on the host end, while the
    // page's reader and launcher are given the app end. The channel is built from host, so it has
    // to be declared after it.
    BinaryMessenger host;
    BinaryMessenger app;
    MethodChannel channel{host, u"vantle/system_settings"_s};
    // Lists each handled method in order of arrival, so tests can compare entire call sequences.
    QStringList calls;
    // Keeps the arguments of permission requests only; reads and settings calls show up in the
    // list of names alone.
    QList<EncodableValue> requests;

    FakeHost() { BinaryMessenger::link(host, app); }

    // Can be called again to swap the behaviour in the middle of a test; the recorded calls stay
    // and go on growing. The stored lambda holds this, so the object must not be moved or copied
    // afterwards.
    void handle(std::function<void(const MethodCall &, const MethodResult &)> handler)
    {
        channel.setMethodCallHandler(
            [this, handler](const MethodCall &call, const MethodResult &result) {
                // Recording comes before the handler runs, so a call is listed even if its answer
                // is an error or is held back.
                calls.append(call.method);
                if (call.method == u"requestPermission"_s)
                    requests.append(call.arguments);
                handler(call, result);
            });
    }
};

// Member order matters: fake comes first because the reader and launcher are initialised from it.
// The window is declared after the reader, launcher and lifecycle, so it is destroyed before them
// and the page never outlives what it was given. Tests declare their FakeHost earlier for the same
// reason.
struct PageWindow
{
    FakeHost &fake;
    PermissionStatusReader reader{fake.app};
    MethodChannelSystemSettingsLauncher launcher{fake.app};
    AppLifecycle lifecycle;
    AppStringsScope window;
    // The navigator and page are plain pointers that are handed on to the widget tree and not
    // deleted here.
    AppNavigator *navigator = new AppNavigator;
    PermissionManagementPage *page = nullptr;

    explicit PageWindow(FakeHost &host, const AppStrings &texts = AppStrings::english())
        : fake(host), window(texts)
    {
        // Only the test moves the lifecycle, not the test window's activation.
        QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(navigator);
        page = new PermissionManagementPage(reader, launcher, nullptr, &lifecycle);
        navigator->push(AppRoute::page(page, u"permissions"_s));
        window.resize(640, 720);
        // The window has to be shown, since isVisible() is false for children of a hidden window
        // and the tests click on real widgets.
        window.show();
    }

    // Flattens the page into lines such as "Camera | Allowed | tap", so that one comparison covers
    // order, wording and which rows react. The last part appears only for enabled rows.
    QStringList rows() const
    {
        QStringList shown;
        // Without a snapshot there is no platform, and rowsFor() then yields the three basic rows;
        // otherwise the platform in the snapshot decides which rows exist.
        for (const auto &entry : PermissionManagementPage::rowsFor(
                 page->snapshot() ? std::optional(page->snapshot()->platform) : std::nullopt)) {
            SettingsListRow *row = page->row(entry.key);
            shown.append(row->title() + u" | "_s + row->subtitle() +
                         (row->isEnabled() ? u" | tap"_s : QString()));
        }
        return shown;
    }

    void tap(const QString &key) const { QTest::mouseClick(page->row(key), Qt::LeftButton); }

    QPushButton *button(const QString &name) const { return page->findChild<QPushButton *>(name); }
};

// Gives an empty string when no toast is up, which lets tests compare with QString() to show that
// none appeared.
QString toastMessage()
{
    return AppToast::current() ? AppToast::current()->message() : QString();
}

} // namespace

class TestPermissionManagementPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void snapshotFromReply_data();
    void snapshotFromReply();
    void hostWithoutHandler();
    void rowsPerPlatform_data();
    void rowsPerPlatform();
    void tapRequestsOrOpensSettings_data();
    void tapRequestsOrOpensSettings();
    void failedRequestShowsItsToast();
    void openedSettingsShowNoToast();
    void onlyTheNewestReadCounts();
    void badReplyIsUnreadable();
};

// Qt Test runs this after each test function and data row. The current toast is reached through
// static functions and not through the window, so one left over could satisfy or spoil the next
// test.
void TestPermissionManagementPage::cleanup()
{
    AppToast::hide();
}

void TestPermissionManagementPage::snapshotFromReply_data()
{
    QTest::addColumn<EncodableValue>("reply");
    // The column has three kinds of value: empty for a reply that parses, "format" for a
    // FormatException, and anything else for the exact message of another AppException.
    QTest::addColumn<QString>("failure"); // empty: parses

    QTest::newRow("ios") << statusesReply(u"ios"_s, {{u"camera"_s, u"granted"_s}}) << QString();
    // No reply at all is told apart from a malformed one and has its own message.
    QTest::newRow("nothing") << EncodableValue() << u"Permission status unavailable"_s;
    QTest::newRow("not a map") << EncodableValue(u"ios"_s) << u"format"_s;
    // The statuses are a valid empty map here, so the numeric platform alone must cause the
    // failure.
    QTest::newRow("platform not a text")
        << EncodableValue(
               EncodableMap{{EncodableValue(u"platform"_s), EncodableValue(3)},
                            {EncodableValue(u"statuses"_s), EncodableValue(EncodableMap{})}})
        << u"format"_s;
    QTest::newRow("statuses not a map")
        << EncodableValue(EncodableMap{{EncodableValue(u"platform"_s), EncodableValue(u"ios"_s)},
                                       {EncodableValue(u"statuses"_s), EncodableValue(u"x"_s)}})
        << u"format"_s;
}

void TestPermissionManagementPage::snapshotFromReply()
{
    QFETCH(EncodableValue, reply);
    QFETCH(QString, failure);
    try {
        const PermissionSnapshot snapshot = PermissionSnapshot::fromReply(reply);
        QVERIFY2(failure.isEmpty(), "parsed a bad reply");
        QCOMPARE(snapshot.platform, u"ios"_s);
        QCOMPARE(snapshot.status(u"camera"_s), u"granted"_s);
        // A key that the reply doesn't mention reads as "unknown" instead of failing.
        QCOMPARE(snapshot.status(u"speech"_s), u"unknown"_s);
    } catch (const FormatException &) {
        QCOMPARE(failure, u"format"_s);
    } catch (const AppException &error) {
        QCOMPARE(error.message(), failure);
    }
}

// No handler is ever installed, so reading and opening the settings both fail, and the page has to
// stay usable through both.
void TestPermissionManagementPage::hostWithoutHandler()
{
    FakeHost fake;
    PageWindow w(fake);
    // The read has already begun when the constructor returns. Nothing has run the event loop yet,
    // so this state can be checked without a race.
    QVERIFY(w.page->isLoading());
    QCOMPARE(w.rows(),
             (QStringList{u"Camera | Checking…"_s,
                          u"Microphone | Checking…"_s,
                          u"Photos and media | Checking…"_s}));

    QTRY_VERIFY(!w.page->isLoading());
    QVERIFY(w.page->isUnreadable());
    auto *unreadable = w.page->findChild<QLabel *>(u"permission-management-unreadable"_s);
    QVERIFY(unreadable->isVisible());
    QCOMPARE(unreadable->text(), u"Could not read permissions. Retry, or check system settings."_s);
    QVERIFY(!w.page->findChild<QProgressBar *>()->isVisible());
    // After the failure the same three rows stay in place, still without a tap action, and only
    // their subtitles change.
    QCOMPARE(w.rows(),
             (QStringList{u"Camera | Status unavailable"_s,
                          u"Microphone | Status unavailable"_s,
                          u"Photos and media | Status unavailable"_s}));

    QPushButton *retry = w.button(u"permission-management-retry"_s);
    QCOMPARE(retry->text(), u"Retry"_s);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The click must switch to loading before it returns; otherwise the wait below would end at
    // once on the old state and prove nothing.
    QVERIFY(w.page->isLoading());
    // Either way of blocking a second retry is accepted, disabling the button or hiding it.
    QVERIFY(!retry->isEnabled() || !retry->isVisible());
    QTRY_VERIFY(!w.page->isLoading());
    QVERIFY(w.page->isUnreadable());

    QPushButton *open = w.button(u"permission-management-open-system-settings"_s);
    QCOMPARE(open->text(), u"Open app system settings"_s);
    QTest::mouseClick(open, Qt::LeftButton);
    // The label and the disabled state change within the click itself, before the host's answer
    // can arrive.
    QCOMPARE(open->text(), u"Opening system settings"_s);
    QVERIFY(!open->isEnabled());
    QTRY_COMPARE(
        toastMessage(),
        u"Could not open this app's system settings. Open it manually from device settings."_s);
    QCOMPARE(AppToast::current()->tone(), AppToastTone::error);
    // There is no further wait here, so the button has to be usable again by the time the toast
    // can be seen.
    QVERIFY(open->isEnabled());
    QCOMPARE(open->text(), u"Open app system settings"_s);
}

// All rows get the same six statuses, so the differences come from the platform alone: ios shows
// six entries, android leaves out saving to photos and speech, and macos leaves out notifications
// as well. Restricted and undeclared permissions have no tap action, while the other four do.
void TestPermissionManagementPage::rowsPerPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("ios") << u"ios"_s
                         << QStringList{
                                u"Notifications | Allowed | tap"_s,
                                u"Camera | Not requested · Tap to authorize | tap"_s,
                                u"Microphone | Not allowed · Tap to manage | tap"_s,
                                u"Photos and media | Limited access | tap"_s,
                                u"Save to Photos | Restricted by the system"_s,
                                u"Speech recognition | Not requested by this app version"_s};
    QTest::newRow("android") << u"android"_s
                             << QStringList{u"Notifications | Allowed | tap"_s,
                                            u"Camera | Not requested · Tap to authorize | tap"_s,
                                            u"Microphone | Not allowed · Tap to manage | tap"_s,
                                            u"Photos and media | Limited access | tap"_s};
    QTest::newRow("desktop") << u"macos"_s
                             << QStringList{u"Camera | Not requested · Tap to authorize | tap"_s,
                                            u"Microphone | Not allowed · Tap to manage | tap"_s,
                                            u"Photos and media | Limited access | tap"_s};
}

void TestPermissionManagementPage::rowsPerPlatform()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, rows);
    FakeHost fake;
    // The host reports six permissions whatever the platform, so the page has to ignore the keys
    // for which it has no row.
    fake.handle([platform](const MethodCall &, const MethodResult &result) {
        result.success(statusesReply(platform,
                                     {{u"notifications"_s, u"granted"_s},
                                      {u"camera"_s, u"notDetermined"_s},
                                      {u"microphone"_s, u"denied"_s},
                                      {u"photos"_s, u"limited"_s},
                                      {u"photoSave"_s, u"restricted"_s},
                                      {u"speech"_s, u"notDeclared"_s}}));
    });
    PageWindow w(fake);
    QTRY_VERIFY(!w.page->isLoading());
    QVERIFY(!w.page->isUnreadable());
    QCOMPARE(w.rows(), rows);

    // The other statuses that cannot be managed from here.
    fake.handle([](const MethodCall &, const MethodResult &result) {
        result.success(statusesReply(u"ios"_s,
                                     {{u"camera"_s, u"picker"_s},
                                      {u"microphone"_s, u"notRequired"_s},
                                      {u"photos"_s, u"somethingNew"_s}}));
    });
    // Going from hidden to resumed makes the page read again, which brings in the new handler's
    // answer. Loading must start inside this call, or the wait below would pass on the previous
    // rows.
    w.lifecycle.setStateForTesting(AppLifecycle::State::hidden);
    w.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_VERIFY(!w.page->isLoading());
    // Skips the first row, Notifications, since this reply has no status for it. The made-up
    // status "somethingNew" falls back to "Status unavailable", and none of the three rows offers
    // a tap.
    QCOMPARE(w.rows().mid(1, 3),
             (QStringList{u"Camera | System picker · Full photo access not required"_s,
                          u"Microphone | Permission not required"_s,
                          u"Photos and media | Status unavailable"_s}));
}

// A tap takes one of two routes. Asking in the app is followed by a new read if granted and by
// opening the settings if refused; the other route goes straight to the settings. The calls column
// spells out the full sequence, including the first read.
void TestPermissionManagementPage::tapRequestsOrOpensSettings_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("status");
    // The answer given to a permission request. In the rows that never ask it has no effect.
    QTest::addColumn<bool>("grants");
    QTest::addColumn<QStringList>("calls");

    const QString read = u"getPermissionStatuses"_s;
    const QString request = u"requestPermission"_s;
    const QString open = u"openAppSettings"_s;
    QTest::newRow("ios, not determined, granted") << u"ios"_s << u"camera"_s << u"notDetermined"_s
                                                  << true << QStringList{read, request, read};
    QTest::newRow("ios, not determined, refused") << u"ios"_s << u"camera"_s << u"notDetermined"_s
                                                  << false << QStringList{read, request, open};
    // The same denied status leads to different routes: android may ask again, while ios in the
    // next row goes directly to the settings.
    QTest::newRow("android, denied: asks in the app")
        << u"android"_s << u"microphone"_s << u"denied"_s << false
        << QStringList{read, request, open};
    QTest::newRow("ios, denied: opens the settings")
        << u"ios"_s << u"microphone"_s << u"denied"_s << true << QStringList{read, open};
    QTest::newRow("granted: opens the settings")
        << u"ios"_s << u"photos"_s << u"granted"_s << true << QStringList{read, open};
}

void TestPermissionManagementPage::tapRequestsOrOpensSettings()
{
    QFETCH(QString, platform);
    QFETCH(QString, key);
    QFETCH(QString, status);
    QFETCH(bool, grants);
    QFETCH(QStringList, calls);

    FakeHost fake;
    // Captures the fetched values by reference, which works because they are declared before the
    // window and outlive it. The status answer stays the same even after a grant, so only the call
    // order shows that a second read took place.
    fake.handle([&](const MethodCall &call, const MethodResult &result) {
        if (call.method == u"getPermissionStatuses"_s)
            result.success(statusesReply(platform, {{key, status}}));
        else
            result.success(call.method == u"requestPermission"_s ? grants : true);
    });
    PageWindow w(fake);
    QTRY_VERIFY(!w.page->isLoading());
    QVERIFY(w.page->isActionable(key));
    w.tap(key);
    QTRY_COMPARE(fake.calls, calls);
    // The last call is listed before its answer is processed, so the page must come to rest before
    // the toast check means anything.
    QTRY_VERIFY(!w.page->isBusy() && !w.page->isLoading());
    // Exactly one request may have been made, and its arguments must hold nothing but the key of
    // the tapped row.
    if (calls.contains(u"requestPermission"_s)) {
        const EncodableValue expected =
            EncodableMap{{EncodableValue(u"permission"_s), EncodableValue(key)}};
        QCOMPARE(fake.requests, QList<EncodableValue>{expected});
    }
    QCOMPARE(toastMessage(), QString());
}

// An error from the host is not the same as a refusal: it shows a toast and ends there, whereas a
// refusal goes on to open the settings.
void TestPermissionManagementPage::failedRequestShowsItsToast()
{
    FakeHost fake;
    fake.handle([](const MethodCall &call, const MethodResult &result) {
        if (call.method == u"getPermissionStatuses"_s)
            result.success(statusesReply(u"ios"_s, {{u"camera"_s, u"notDetermined"_s}}));
        else
            result.error(u"request_failed"_s);
    });
    // Uses the Chinese texts to check that the subtitle and toast follow the strings passed to the
    // window.
    PageWindow w(fake, AppStrings::chinese());
    QTRY_VERIFY(!w.page->isLoading());
    QCOMPARE(w.page->row(u"camera"_s)->subtitle(), u"尚未请求 · 点击授权"_s);
    w.tap(u"camera"_s);
    // Busy is set inside the click, before the event loop can deliver the error.
    QVERIFY(w.page->isBusy());
    // Busy makes every row inert.
    QVERIFY(!w.page->row(u"camera"_s)->isEnabled());
    QTRY_COMPARE(toastMessage(), u"无法请求权限，请在系统设置中查看。"_s);
    QVERIFY(!w.page->isBusy());
    // The exact list rules out both a second read and an attempt to open the settings after the
    // error.
    QCOMPARE(fake.calls, (QStringList{u"getPermissionStatuses"_s, u"requestPermission"_s}));
}

void TestPermissionManagementPage::openedSettingsShowNoToast()
{
    FakeHost fake;
    fake.handle([](const MethodCall &call, const MethodResult &result) {
        // The status map is empty but valid, so the settings button has to work without a single
        // known status.
        if (call.method == u"getPermissionStatuses"_s)
            result.success(statusesReply(u"ios"_s, {}));
        else
            result.success(call.method == u"openAppSettings"_s);
    });
    PageWindow w(fake);
    QTRY_VERIFY(!w.page->isLoading());
    QTest::mouseClick(w.button(u"permission-management-open-system-settings"_s), Qt::LeftButton);
    QTRY_VERIFY(!w.page->isBusy());
    QCOMPARE(fake.calls.last(), u"openAppSettings"_s);
    // Success is silent; only the failure in hostWithoutHandler() brings up a message.
    QCOMPARE(toastMessage(), QString());
}

// Holds back the answers to three overlapping reads and then delivers them in reverse, to show
// that an older answer can't overwrite a newer one.
void TestPermissionManagementPage::onlyTheNewestReadCounts()
{
    FakeHost fake;
    QList<MethodResult> pending;
    fake.handle(
        [&pending](const MethodCall &, const MethodResult &result) { pending.append(result); });
    PageWindow w(fake);
    QTRY_COMPARE(pending.size(), 1);
    // Each return from hidden starts another read even though the earlier ones are still open, so
    // two rounds bring the total from one to three.
    w.lifecycle.setStateForTesting(AppLifecycle::State::hidden);
    w.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    w.lifecycle.setStateForTesting(AppLifecycle::State::hidden);
    w.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(pending.size(), 3);

    // Answered newest first: the older answers arrive last and are dropped.
    pending[2].success(statusesReply(u"ios"_s, {{u"camera"_s, u"granted"_s}}));
    // Loading ends with the newest answer, although two older reads are still waiting.
    QTRY_VERIFY(!w.page->isLoading());
    // The stale answers are chosen so that accepting either would be noticed: one would change the
    // platform and the subtitle, the other would mark the page unreadable.
    pending[1].success(statusesReply(u"android"_s, {{u"camera"_s, u"denied"_s}}));
    pending[0].error(u"failed"_s);
    // Gives the late answers time to be delivered; without this pause the checks could pass simply
    // because nothing had arrived yet.
    QTest::qWait(30);
    QVERIFY(!w.page->isUnreadable());
    QCOMPARE(w.page->snapshot()->platform, u"ios"_s);
    QCOMPARE(w.page->row(u"camera"_s)->subtitle(), u"Allowed"_s);
}

// A reply that arrives but can't be parsed ends in the same unreadable state as a host that
// doesn't answer.
void TestPermissionManagementPage::badReplyIsUnreadable()
{
    FakeHost fake;
    fake.handle([](const MethodCall &, const MethodResult &result) {
        result.success(EncodableMap{{EncodableValue(u"platform"_s), EncodableValue(u"ios"_s)},
                                    {EncodableValue(u"statuses"_s), EncodableValue(u"all"_s)}});
    });
    PageWindow w(fake);
    QTRY_VERIFY(!w.page->isLoading());
    QVERIFY(w.page->isUnreadable());
    QVERIFY(!w.page->snapshot());
    // The reply named ios, but as no snapshot is kept the page shows the three basic rows instead
    // of the six for that platform.
    QCOMPARE(w.rows().size(), 3);
}

// These tests show and click widgets, so they need the full application object, not the guiless
// one.
QTEST_MAIN(TestPermissionManagementPage)
#include "tst_permission_management_page.moc"
