#include "core/app_exception.h"
#include "core/app_lifecycle.h"
#include "core/async_wakeup.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/settings_list_row.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "platform/version/app_version_check_scope.h"
#include "platform/version/app_version_check_tile.h"
#include "platform/version/app_version_update_dialog.h"
#include "shell/app_version_gate.h"
#include "support/debug_print_capture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <deque>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Lets the optional travel through QTest's data table, which stores values as QVariant; addColumn
// and QFETCH in the launchableUrl test depend on it. It has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

// What the scripted service throws; its type name is what the debug line reports.
class CheckRejected : public AppException
{
public:
    using AppException::AppException;
};

namespace {

// Release notes are left at their default here, so a test that needs them sets the field
// afterwards.
AppVersionUpdate makeUpdate(bool force,
                            QString version,
                            qint64 build,
                            std::optional<QString> url = u"https://downloads.test/app"_s)
{
    AppVersionUpdate update;
    update.force = force;
    update.latestVersion = std::move(version);
    update.latestBuildNumber = build;
    update.downloadUrl = std::move(url);
    return update;
}

// The service's answers, one per check; a check may be held until release().
struct ScriptedService
{
    // Three outcomes fit in here: an update, no update (nullopt with fails false) and an exception
    // (fails true, where update is ignored).
    struct Answer
    {
        std::optional<AppVersionUpdate> update;
        bool fails = false;
    };

    // The state sits behind shared pointers so that the callable handed to the gate and the test
    // see the same queue, counter and hold flag, even though the callable captures copies of the
    // pointers.
    std::shared_ptr<std::deque<Answer>> answers = std::make_shared<std::deque<Answer>>();
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<bool> hold = std::make_shared<bool>(false);
    std::shared_ptr<AsyncWakeup> wakeup = std::make_shared<AsyncWakeup>();

    void answer(std::optional<AppVersionUpdate> update) { answers->push_back({update, false}); }
    void fail() { answers->push_back({std::nullopt, true}); }
    // The flag is cleared before the wake because the waiting check tests it again on resuming; in
    // the reverse order a check resumed at once would go back to waiting.
    void release()
    {
        *hold = false;
        wakeup->wake();
    }

    // The captures belong to the lambda object, not to the coroutine it starts, so whoever stores
    // the callable must keep it alive while a check is suspended.
    AppVersionGate::UpdateCheck check() const
    {
        return [answers = answers,
                calls = calls,
                hold = hold,
                wakeup = wakeup]() -> QCoro::Task<std::optional<AppVersionUpdate>> {
            // Counted before the hold, so a check that is still waiting already shows up in calls.
            ++*calls;
            while (*hold)
                co_await wakeup->wait();
            // The answer is taken after the hold, so it may still be queued while a check waits.
            // With nothing queued the result is "no update", which lets a test leave the automatic
            // first check unscripted.
            Answer next = answers->empty() ? Answer{} : answers->front();
            if (!answers->empty())
                answers->pop_front();
            // The exception is kept in the task and rethrown where the gate awaits it, so it takes
            // the path of a real failing service.
            if (next.fails)
                throw CheckRejected(u"offline"_s);
            co_return next.update;
        };
    }
};

// Strings, theme and a root navigator whose first page is the gate around a settings tile.
struct GateWindow
{
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    AppLifecycle lifecycle;
    AppVersionGate *gate = nullptr;
    // Stays null until the gate runs the content builder passed in the constructor.
    AppVersionCheckTile *tile = nullptr;
    // Shared with the launcher lambda, so a test can read the opened links and change the
    // launcher's result after the gate has been set up.
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    std::shared_ptr<bool> launcherOpens = std::make_shared<bool>(true);

    explicit GateWindow(const ScriptedService &service,
                        bool manual = true,
                        const AppStrings &texts = AppStrings::english())
        : window(texts)
    {
        // Only the test moves the lifecycle, not the test window's activation.
        QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(navigator);
        // The builder captures this in order to store the tile, so the GateWindow must stay at the
        // same address while the gate can call it.
        gate = new AppVersionGate(
            service.check(),
            [this] {
                auto *shell = new QWidget;
                auto *layout = new QVBoxLayout(shell);
                tile = new AppVersionCheckTile(shell);
                layout->addWidget(tile);
                layout->addStretch(1);
                return shell;
            },
            manual,
            nullptr,
            &lifecycle);
        gate->setUrlLauncher(
            [opened = opened, opens = launcherOpens](QUrl url) -> QCoro::Task<bool> {
                // Recorded before the result is returned, so a launch reported as failed appears
                // in the list too.
                opened->append(url);
                co_return *opens;
            });
        navigator->push(AppRoute::page(gate, u"home"_s));
        // The barrier click in the forced update test relies on this size: (10, 590) lies in the
        // bottom left corner of 800 x 600.
        window.resize(800, 600);
    }

    // Starts the automatic check as a side effect, so the first answer must be queued by now. The
    // exposure wait also ensures that later clicks reach a window that is on screen.
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Filters by visibility, so a dialog that is closed but not yet destroyed does not count as
    // open. Returns null when none is showing, which is why tests wait with QTRY_VERIFY before
    // using the result.
    AppVersionUpdateDialog *dialog() const
    {
        const auto dialogs = window.findChildren<AppVersionUpdateDialog *>();
        for (AppVersionUpdateDialog *dialog : dialogs) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Passes through hidden first, so that resumed is a real change of state; the gate answers
    // that change with an automatic check.
    void returnToForeground()
    {
        lifecycle.setStateForTesting(AppLifecycle::State::hidden);
        lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    }

    void tapTile() const { QTest::mouseClick(tile->row(), Qt::LeftButton); }
};

// Gives a null string when no toast is up, so comparing with QString() asserts that nothing was
// announced.
QString toastMessage()
{
    return AppToast::current() ? AppToast::current()->message() : QString();
}

} // namespace

// Each gate test builds its own service and window, so calls and the last offered version start
// afresh; the toast is reached statically and needs cleanup().
class TestAppVersionGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void optionalUpdateIsOfferedOncePerRun();
    void forcedUpdateCannotBeDismissed();
    void noSecondCheckWhileTheDialogIsOpen();
    void manualCheckResults();
    void automaticFailureIsSilent();
    void tileFollowsTheCheck();
    void tileShowsNothingWithoutManualCheck();
    void updateLinkOpens();
    void launchableUrl_data();
    void launchableUrl();
    void dialogTexts();
};

// QTest runs this after every test function and data row. Without it a toast left by one test
// could satisfy or break the toast check of the next.
void TestAppVersionGate::cleanup()
{
    AppToast::hide();
}

void TestAppVersionGate::optionalUpdateIsOfferedOncePerRun()
{
    ScriptedService service;
    service.answer(makeUpdate(false, u"1.4.0"_s, 12));
    GateWindow w(service);
    // Building the gate must not start a check; that waits until the window is shown.
    QCOMPARE(*service.calls, 0);
    w.show();

    QTRY_VERIFY(w.dialog());
    QCOMPARE(w.gate->checkState(), AppVersionGate::CheckState::showingUpdate);
    QTest::mouseClick(w.dialog()->findChild<QPushButton *>(u"app-version-update-not-now"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
    // The remembered key joins version and build number, so 1.4.0 build 12 and 1.4.0 build 13
    // count as different offers.
    QCOMPARE(w.gate->lastOfferedVersion(), std::optional<QString>(u"1.4.0+12"_s));

    // The same build is not offered again automatically...
    service.answer(makeUpdate(false, u"1.4.0"_s, 12));
    w.returnToForeground();
    QTRY_COMPARE(*service.calls, 2);
    // The counter rises before the gate has handled the answer, so the event loop gets a little
    // time in which a wrongly shown dialog could appear.
    QTest::qWait(20);
    QVERIFY(!w.dialog());
    QCOMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);

    // ...but a manual check shows it...
    service.answer(makeUpdate(false, u"1.4.0"_s, 12));
    w.tapTile();
    QTRY_VERIFY(w.dialog());
    w.navigator->maybePop();
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);

    // ...and a newer build is offered automatically.
    service.answer(makeUpdate(false, u"1.4.0"_s, 13));
    w.returnToForeground();
    QTRY_VERIFY(w.dialog());
    // Only the build number differs from the earlier offer, which proves that it takes part in the
    // comparison.
    QCOMPARE(w.dialog()->update().latestBuildNumber, 13);
}

void TestAppVersionGate::forcedUpdateCannotBeDismissed()
{
    ScriptedService service;
    service.answer(makeUpdate(true, u"2.0.0"_s, 42));
    GateWindow w(service);
    w.show();
    QTRY_VERIFY(w.dialog());
    // Kept so that later comparisons prove the same dialog survived, not that a new one took its
    // place.
    AppVersionUpdateDialog *dialog = w.dialog();
    QVERIFY(!dialog->findChild<QPushButton *>(u"app-version-update-not-now"_s));

    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!w.navigator->maybePop());
    // A press on the barrier, far from the panel.
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 590));
    QTest::qWait(20);
    QCOMPARE(w.dialog(), dialog);

    QTest::mouseClick(dialog->findChild<QPushButton *>(u"app-version-update-now"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(w.opened->size(), 1);
    QTest::qWait(20);
    // Following the link does not release the user: unlike an optional update, a forced one keeps
    // its dialog after a successful launch.
    QCOMPARE(w.dialog(), dialog);
    QVERIFY(!dialog->hasFailed());
    QCOMPARE(w.gate->checkState(), AppVersionGate::CheckState::showingUpdate);
    // A forced update showing its dialog is not recorded as offered, so the once per run rule does
    // not come into play.
    QCOMPARE(w.gate->lastOfferedVersion(), std::nullopt);
}

void TestAppVersionGate::noSecondCheckWhileTheDialogIsOpen()
{
    ScriptedService service;
    service.answer(makeUpdate(false, u"1.4.0"_s, 12));
    GateWindow w(service);
    w.show();
    QTRY_VERIFY(w.dialog());
    w.returnToForeground();
    w.tapTile();
    QTest::qWait(20);
    QCOMPARE(*service.calls, 1);
    // Counts hidden dialogs as well, which dialog() would skip.
    QCOMPARE(w.window.findChildren<AppVersionUpdateDialog *>().size(), 1);
}

void TestAppVersionGate::manualCheckResults()
{
    ScriptedService service;
    service.answer(std::nullopt);
    GateWindow w(service, true, AppStrings::chinese());
    w.show();
    QTRY_COMPARE(*service.calls, 1);
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
    // The automatic check found nothing and must say nothing; the same answer to a manual check
    // below does raise a toast.
    QCOMPARE(toastMessage(), QString());

    service.answer(std::nullopt);
    w.tapTile();
    QTRY_COMPARE(toastMessage(), u"未发现新版本"_s);
    QCOMPARE(AppToast::current()->tone(), AppToastTone::success);

    // Created just before the failing check, since the comparison below expects exactly one
    // captured line.
    DebugPrintCapture printed;
    service.fail();
    w.tapTile();
    QTRY_COMPARE(toastMessage(), u"无法检查更新，请稍后重试。"_s);
    QCOMPARE(AppToast::current()->tone(), AppToastTone::error);
    QCOMPARE(printed.lines(), QStringList{u"[app_version] check failed: CheckRejected"_s});
    QCOMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
}

void TestAppVersionGate::automaticFailureIsSilent()
{
    // Must exist before show(), because the failure is printed by the check that showing the
    // window starts.
    DebugPrintCapture printed;
    ScriptedService service;
    service.fail();
    GateWindow w(service);
    w.show();
    QTRY_COMPARE(printed.lines(), QStringList{u"[app_version] check failed: CheckRejected"_s});
    QCOMPARE(toastMessage(), QString());
    QVERIFY(!w.dialog());
    QCOMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
}

void TestAppVersionGate::tileFollowsTheCheck()
{
    ScriptedService service;
    // Nothing is queued, so the automatic check takes the default answer and ends idle without a
    // dialog.
    GateWindow w(service);
    w.show();
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
    SettingsListRow *row = w.tile->row();
    QVERIFY(row->isVisible());
    QCOMPARE(row->title(), u"Check for updates"_s);
    QCOMPARE(row->trailing(), SettingsListRow::Trailing::none);

    *service.hold = true;
    service.answer(std::nullopt);
    // The gate enters checking within the click itself, which is why the next comparisons do not
    // wait.
    w.tapTile();
    QCOMPARE(w.gate->checkState(), AppVersionGate::CheckState::checking);
    QCOMPARE(row->trailing(), SettingsListRow::Trailing::progress);
    QCOMPARE(row->progressLabel(), u"Checking for updates"_s);
    QVERIFY(!row->isEnabled());
    w.tapTile();
    // One automatic check plus the held manual one; the second click on the disabled row adds
    // none.
    QCOMPARE(*service.calls, 2);

    service.release();
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
    QCOMPARE(row->trailing(), SettingsListRow::Trailing::none);
    QVERIFY(row->isEnabled());
    QCOMPARE(toastMessage(), u"No updates available"_s);
}

void TestAppVersionGate::tileShowsNothingWithoutManualCheck()
{
    ScriptedService service;
    GateWindow w(service, false);
    w.show();
    QVERIFY(!w.tile->row()->isVisible());
    // A hidden row alone could still leave a gap in the settings layout, so the tile has to ask
    // for no height either.
    QCOMPARE(w.tile->sizeHint().height(), 0);

    // A tile with no gate above it has nothing to run a check with and hides its row in the same
    // way.
    AppStringsScope alone;
    auto *tile = new AppVersionCheckTile;
    alone.setChild(tile);
    alone.show();
    QVERIFY(!tile->row()->isVisible());
}

void TestAppVersionGate::updateLinkOpens()
{
    ScriptedService service;
    service.answer(makeUpdate(false, u"1.4.0"_s, 12, u"ftp://downloads.test/app"_s));
    GateWindow w(service);
    w.show();
    QTRY_VERIFY(w.dialog());
    AppVersionUpdateDialog *dialog = w.dialog();
    auto *error = dialog->findChild<QLabel *>(u"app-version-update-error"_s);
    auto *updateNow = dialog->findChild<QPushButton *>(u"app-version-update-now"_s);
    QVERIFY(!error->isVisible());

    // An unusable link never reaches the launcher.
    QTest::mouseClick(updateNow, Qt::LeftButton);
    QTRY_VERIFY(dialog->hasFailed());
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), u"Unable to open the update link. Please try again."_s);
    QVERIFY(w.opened->isEmpty());
    // The button must be usable again after a failure so that the user can retry.
    QVERIFY(updateNow->isEnabled());
    w.navigator->maybePop();
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);

    // A launcher that cannot open keeps the dialog with the error line.
    *w.launcherOpens = false;
    // The C++ literal holds a single backslash, so the link reads https\://downloads.test/app and
    // is repaired before it reaches the launcher.
    service.answer(makeUpdate(false, u"1.5.0"_s, 1, u"https\\://downloads.test/app"_s));
    w.tapTile();
    QTRY_VERIFY(w.dialog());
    dialog = w.dialog();
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"app-version-update-now"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(dialog->hasFailed());
    // One entry proves two things: the repaired link was passed on, and the ftp link from the
    // first dialog was not.
    QCOMPARE(*w.opened, QList<QUrl>{QUrl(u"https://downloads.test/app"_s)});
    QCOMPARE(w.dialog(), dialog);

    // An opened link closes an optional update's dialog.
    *w.launcherOpens = true;
    // The retry happens in the dialog that has just failed, so an earlier error must not block a
    // later success.
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"app-version-update-now"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!w.dialog());
    QTRY_COMPARE(w.gate->checkState(), AppVersionGate::CheckState::idle);
    // The newest offer replaces 1.4.0+12 even though its build number, 1, is lower.
    QCOMPARE(w.gate->lastOfferedVersion(), std::optional<QString>(u"1.5.0+1"_s));
}

// Accepted rows cover web links and app store schemes, together with the two repairs made on the
// way: trimming blanks and dropping the backslash. The remaining rows must yield no URL.
void TestAppVersionGate::launchableUrl_data()
{
    QTest::addColumn<std::optional<QString>>("download");
    QTest::addColumn<QString>("expected"); // empty: not launchable

    QTest::newRow("https") << std::optional(u"https://downloads.test/app.dmg"_s)
                           << u"https://downloads.test/app.dmg"_s;
    QTest::newRow("http, spaces") << std::optional(u"  http://downloads.test/a  "_s)
                                  << u"http://downloads.test/a"_s;
    QTest::newRow("backslash before ://")
        << std::optional(u"https\\://downloads.test/a"_s) << u"https://downloads.test/a"_s;
    QTest::newRow("market") << std::optional(u"market://details?id=app.test"_s)
                            << u"market://details?id=app.test"_s;
    QTest::newRow("itms-apps") << std::optional(u"itms-apps://apps.test/app/id1"_s)
                               << u"itms-apps://apps.test/app/id1"_s;
    QTest::newRow("ftp") << std::optional(u"ftp://downloads.test/a"_s) << QString();
    // QUrl can parse this with a permitted scheme, so the scheme test alone would let it through;
    // the missing host has to be refused separately.
    QTest::newRow("empty host") << std::optional(u"https:///a"_s) << QString();
    QTest::newRow("relative") << std::optional(u"/downloads/app"_s) << QString();
    QTest::newRow("javascript") << std::optional(u"javascript:alert(1)"_s) << QString();
    QTest::newRow("empty") << std::optional(QString()) << QString();
    // Here the optional itself is empty, while the row above holds a string without text; both
    // must be refused.
    QTest::newRow("missing") << std::optional<QString>() << QString();
}

void TestAppVersionGate::launchableUrl()
{
    QFETCH(std::optional<QString>, download);
    QFETCH(QString, expected);
    const std::optional<QUrl> url = AppVersionUpdateDialog::launchableUrl(download);
    // Folds "no URL" into an empty string so that one text column can express both outcomes.
    QCOMPARE(url ? url->toString() : QString(), expected);
}

void TestAppVersionGate::dialogTexts()
{
    AppStringsScope window(AppStrings::english());
    // Build number 0 is left out of the version line: the label reads 1.4.0, whereas build 42
    // below gives 2.0.0 (42).
    AppVersionUpdate update = makeUpdate(false, u"1.4.0"_s, 0);
    // Notes made up of blanks count as absent, so their label is hidden.
    update.releaseNotes = u"  "_s;
    // Gets an empty launcher, which is enough because this test reads texts and does not press the
    // update button.
    auto *dialog = new AppVersionUpdateDialog(update, {});
    window.setChild(dialog);
    window.show();
    // isVisible() also depends on the parents, so this gives meaningful results only after
    // window.show(). The name must match an existing label, as the pointer is used unchecked.
    const auto text = [dialog](const QString &name) {
        auto *label = dialog->findChild<QLabel *>(name);
        return label->isVisible() ? label->text() : u"<hidden>"_s;
    };
    QCOMPARE(text(u"app-version-update-title"_s), u"Update available"_s);
    QCOMPARE(text(u"app-version-update-version"_s), u"1.4.0"_s);
    QCOMPARE(text(u"app-version-update-notes"_s), u"<hidden>"_s);

    QCOMPARE(AppVersionUpdateDialog::versionLine(makeUpdate(true, u"2.0.0"_s, 42)),
             u"2.0.0 (42)"_s);
    // Without a version name the line is empty, even though a build number is known.
    QCOMPARE(AppVersionUpdateDialog::versionLine(makeUpdate(true, QString(), 42)), QString());

    AppStringsScope chinese(AppStrings::chinese());
    // A forced update without a version name covers the other title and the hidden version label,
    // here in Chinese.
    AppVersionUpdate forced = makeUpdate(true, QString(), 3);
    forced.releaseNotes = u" Fixes \n"_s;
    auto *required = new AppVersionUpdateDialog(forced, {});
    chinese.setChild(required);
    chinese.show();
    QCOMPARE(required->findChild<QLabel *>(u"app-version-update-title"_s)->text(), u"需要更新"_s);
    QVERIFY(!required->findChild<QLabel *>(u"app-version-update-version"_s)->isVisible());
    // Notes are shown as they came, untrimmed.
    QCOMPARE(required->findChild<QLabel *>(u"app-version-update-notes"_s)->text(), u" Fixes \n"_s);
    QCOMPARE(required->findChild<QPushButton *>(u"app-version-update-now"_s)->text(),
             u"立即更新"_s);
}

// Supplies main() with an application object, which the widgets need before they are built. The
// moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAppVersionGate)
#include "tst_app_version_gate.moc"
