/*
 * Tests the host window of the desktop program: the size it restores, its theme, its back and
 * window buttons, its launch placeholder and the channels through which the library drives it.
 * init() links two messengers before each test: HostChannels answers on m_host, while call() plays
 * the library on m_app and waits for the answer. Tests that go through the channels first build a
 * window, mostly with makeWindow(). The others check static functions or stand-alone widgets.
 * cleanup() then takes things down in reverse order of their dependence.
 */
#include "brand_mark_painter.h"
#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/missing_handler_exception.h"
#include "core/preferences.h"
#include "host_channels.h"
#include "host_texts.h"
#include "host_theme.h"
#include "launch_placeholder.h"
#include "main_window.h"
#include "support/await_task.h"
#include "window_controls.h"
#include "window_size_store.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QPalette>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Reports every event that reaches the watched object.
class EventCounter : public QObject
{
public:
    // The filter sees an event before the watched object does. Qt drops a destroyed filter by
    // itself, so the counter may go away before the object it watches.
    EventCounter(QObject *watched, std::function<void(QEvent::Type)> onEvent)
        : m_onEvent(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_onEvent(event->type());
        // False lets the event go on to the watched object, so that counting does not change what
        // is counted.
        return false;
    }

private:
    std::function<void(QEvent::Type)> m_onEvent;
};

} // namespace

class TstHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and around each row of those
    // with data, so no row sees the window of another.
    void init();
    void cleanup();

    void windowSizeClamp_data();
    void windowSizeClamp();
    void windowSizeStoreReads_data();
    void windowSizeStoreReads();
    void windowSizeStoreRoundTrip();

    void themeChoice_data();
    void themeChoice();
    void themePreferenceIsOnlyRead();

    void setBackButtonTwiceShowsOneItem();
    void setBackButtonRelabels();
    void setBackButtonDefaults_data();
    void setBackButtonDefaults();
    void pageTitleBarKeepsOnlyTheAppearance();
    void framelessFromStartIsMappedOnce();
    void backItemSendsNavigateBack();
    void windowButtonsTakeTheLanguage_data();
    void windowButtonsTakeTheLanguage();

    void placeholderDismissedOnce_data();
    void placeholderDismissedOnce();
    void placeholderFadesWithThePaintersOpacity();
    void placeholderReportsItsFirstFrame();
    void brandMark_data();
    void brandMark();

    void unknownMethodsAreNotImplemented_data();
    void unknownMethodsAreNotImplemented();
    void callsAfterTheWindowIsGoneAnswerNothing_data();
    void callsAfterTheWindowIsGoneAnswerNothing();

    void hostTextsReadBackBothLanguages();

private:
    // The fallback is the time after which the placeholder goes without a call. Eight seconds keep
    // it out of the way of tests that are not about it.
    void makeWindow(std::chrono::milliseconds fallback = 8s);
    EncodableValue call(const QString &channel, const QString &method, EncodableValue args = {});
    QList<QAction *> toolbarActions() const;

    // Each member may use those above it, so they are also destroyed in a workable order if
    // cleanup() did not run.
    std::unique_ptr<BinaryMessenger> m_host;
    std::unique_ptr<BinaryMessenger> m_app;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<HostChannels> m_channels;
};

void TstHost::init()
{
    m_host = std::make_unique<BinaryMessenger>();
    m_app = std::make_unique<BinaryMessenger>();
    BinaryMessenger::link(*m_host, *m_app);
}

void TstHost::cleanup()
{
    // The channels were given both the messenger and the window, so they go first. The test object
    // outlives the single tests, so without these resets the objects would stay until the next
    // test replaced them.
    m_channels.reset();
    m_window.reset();
    m_app.reset();
    m_host.reset();
}

void TstHost::makeWindow(std::chrono::milliseconds fallback)
{
    m_window = std::make_unique<MainWindow>(
        MainWindow::Options{VantleBrightness::Light, nullptr, fallback});
    // Takes a plain pointer to the window, which therefore has to exist by now. The window may
    // still be destroyed before the channels, as callsAfterTheWindowIsGoneAnswerNothing() does.
    m_channels = std::make_unique<HostChannels>(*m_host, m_window.get());
}

// Opens a channel on the library's side for this one call and blocks until the answer is there. A
// method without a handler comes out as a MissingHandlerException rather than as a value.
EncodableValue TstHost::call(const QString &channel, const QString &method, EncodableValue args)
{
    MethodChannel peer(*m_app, channel);
    return awaitTask(peer.invokeMethod(method, std::move(args)));
}

QList<QAction *> TstHost::toolbarActions() const
{
    auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("host-toolbar"));
    // Without a tool bar the list is empty, so a test fails on a count instead of crashing on a
    // null pointer.
    return toolBar ? toolBar->actions() : QList<QAction *>();
}

void TstHost::windowSizeClamp_data()
{
    QTest::addColumn<QSizeF>("saved");
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QRect>("expected");

    // Visible area (0, 25) 1440 × 875, minimum 800 × 600.
    QTest::newRow("larger than the screen fills it")
        << QSizeF(5000, 4000) << QRect(100, 100, 1200, 800) << QRect(0, 25, 1440, 875);
    // Width and height are each raised to the minimum, 100 to 800 and 100 to 600, while left and
    // top stay.
    QTest::newRow("smaller than the minimum grows to it")
        << QSizeF(100, 100) << QRect(100, 100, 1200, 800) << QRect(100, 100, 800, 600);
    QTest::newRow("fitting keeps left and top")
        << QSizeF(1000, 700) << QRect(200, 150, 1200, 800) << QRect(200, 150, 1000, 700);
    // The area ends at 1440 on the right and at 25 + 875 = 900 below, so a window of 1000 × 700
    // can start at 440 and 200 at the most.
    QTest::newRow("past the right and bottom is pushed back")
        << QSizeF(1000, 700) << QRect(1000, 600, 1200, 800) << QRect(440, 200, 1000, 700);
    // Left goes from -50 to 0, and top from 0 to 25, where the visible area begins.
    QTest::newRow("above and left of the area is pulled in")
        << QSizeF(1000, 700) << QRect(-50, 0, 1200, 800) << QRect(0, 25, 1000, 700);
    // Rounded to the nearest whole number, not cut off: 1000.6 gives 1001 and 700.4 gives 700.
    QTest::newRow("fractional sizes round")
        << QSizeF(1000.6, 700.4) << QRect(0, 25, 1200, 800) << QRect(0, 25, 1001, 700);
}

void TstHost::windowSizeClamp()
{
    QFETCH(QSizeF, saved);
    QFETCH(QRect, current);
    QFETCH(QRect, expected);
    const QRect available(0, 25, 1440, 875);
    // The size comes from the saved value and the position from the current geometry. In none of
    // the rows does the current 1200 × 800 show in the result.
    const QRect restored =
        WindowSizeStore::restoredGeometry(saved, available, QSize(800, 600), current);
    QCOMPARE(restored, expected);
    QVERIFY(available.contains(restored));
}

void TstHost::windowSizeStoreReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::optional<QSizeF>>("expected");
    // A row stores each value under its own type, so a bare std::nullopt would not match the
    // column.
    const std::optional<QSizeF> none;

    QTest::newRow("two numbers") << QByteArray(R"({"MainWindowSize": [1300, 850]})")
                                 << std::optional<QSizeF>(QSizeF(1300, 850));
    QTest::newRow("reals") << QByteArray(R"({"MainWindowSize": [1300.5, 850.25]})")
                           << std::optional<QSizeF>(QSizeF(1300.5, 850.25));
    // From here on nothing counts as saved. The array must hold exactly two numbers above zero,
    // and one bad number discards the pair: [1300, -1] does not keep its width.
    QTest::newRow("one number") << QByteArray(R"({"MainWindowSize": [1300]})") << none;
    QTest::newRow("three numbers") << QByteArray(R"({"MainWindowSize": [1, 2, 3]})") << none;
    QTest::newRow("two texts") << QByteArray(R"({"MainWindowSize": ["1300", "850"]})") << none;
    QTest::newRow("zero") << QByteArray(R"({"MainWindowSize": [0, 850]})") << none;
    QTest::newRow("negative") << QByteArray(R"({"MainWindowSize": [1300, -1]})") << none;
    QTest::newRow("not an array") << QByteArray(R"({"MainWindowSize": 1300})") << none;
    QTest::newRow("missing key") << QByteArray(R"({"other": [1300, 850]})") << none;
    QTest::newRow("not JSON") << QByteArray("[1300, 850") << none;
}

void TstHost::windowSizeStoreReads()
{
    QFETCH(QByteArray, content);
    QFETCH(std::optional<QSizeF>, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("host_window.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // The store reads the file by its name, so the buffered bytes must be on disk before load().
    file.close();
    QCOMPARE(WindowSizeStore(file.fileName()).load(), expected);
}

void TstHost::windowSizeStoreRoundTrip()
{
    QTemporaryDir dir;
    // The folder "nested" does not exist yet, so load() has to cope with its absence and the first
    // save() has to create it.
    const WindowSizeStore store(dir.filePath(QStringLiteral("nested/host_window.json")));
    QCOMPARE(store.load(), std::nullopt);
    QVERIFY(store.save(QSizeF(1280, 720)));
    QVERIFY(store.save(QSizeF(1024, 768)));
    QCOMPARE(store.load(), std::optional<QSizeF>(QSizeF(1024, 768)));
    // The second save replaced the first and left no other visible file beside it, such as a
    // temporary one.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("nested"))).entryList(QDir::Files),
             QStringList{QStringLiteral("host_window.json")});
}

void TstHost::themeChoice_data()
{
    QTest::addColumn<std::optional<QString>>("preference");
    QTest::addColumn<std::optional<uint>>("portal");
    QTest::addColumn<bool>("paletteDark");
    QTest::addColumn<bool>("dark");
    const std::optional<QString> missing;
    const std::optional<uint> noPortal;
    // These helpers give the values the exact optional types of the columns.
    const auto text = [](const char *value) {
        return std::optional<QString>(QLatin1String(value));
    };
    const auto scheme = [](uint value) {
        return std::optional<uint>(value);
    };

    // The rows fix an order of three steps. An exact "dark" or "light" decides at once; otherwise
    // the portal does, with 1 for dark and 2 for light; if it is missing or says 0, the palette
    // does. So "system", 0 and a dark palette give dark.
    QTest::newRow("dark wins over the desktop") << text("dark") << scheme(2) << false << true;
    QTest::newRow("light wins over the desktop") << text("light") << scheme(1) << true << false;
    QTest::newRow("system, portal prefers dark") << text("system") << scheme(1) << false << true;
    QTest::newRow("system, portal prefers light") << text("system") << scheme(2) << true << false;
    QTest::newRow("missing, portal prefers dark") << missing << scheme(1) << false << true;
    // With no portal and a light palette, only a comparison that ignores case could make this
    // dark.
    QTest::newRow("capital Dark is not dark") << text("Dark") << noPortal << false << false;
    QTest::newRow("portal without preference, dark palette")
        << text("system") << scheme(0) << true << true;
    QTest::newRow("portal without preference, light palette")
        << missing << scheme(0) << false << false;
    QTest::newRow("no portal, dark palette") << missing << noPortal << true << true;
    QTest::newRow("no portal, light palette") << text("") << noPortal << false << false;
}

void TstHost::themeChoice()
{
    QFETCH(std::optional<QString>, preference);
    QFETCH(std::optional<uint>, portal);
    QFETCH(bool, paletteDark);
    QFETCH(bool, dark);
    QCOMPARE(HostTheme::choose(preference, portal, paletteDark),
             dark ? VantleBrightness::Dark : VantleBrightness::Light);
}

void TstHost::themePreferenceIsOnlyRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QCOMPARE(HostTheme::readPreference(path), std::nullopt);
    // Asking for the preference must not leave a new file behind.
    QVERIFY(!QFile::exists(path));

    QVERIFY(Preferences::open(path)->setString(QStringLiteral("appearance.theme"),
                                               QStringLiteral("dark")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Equal bytes alone would not betray a file rewritten with the same contents, but the
    // modification time does.
    const QDateTime modified = QFileInfo(path).lastModified();

    QCOMPARE(HostTheme::readPreference(path), std::optional<QString>(QStringLiteral("dark")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Asks through a new QFileInfo, because one object may keep the details it has already read.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void TstHost::setBackButtonTwiceShowsOneItem()
{
    makeWindow();
    const EncodableMap visible{{"visible", true}};
    QCOMPARE(call(u"vantle/window_navigation"_qs, u"setBackButton"_qs, visible),
             EncodableValue(true));
    // The same call again must neither fail nor add a second item.
    QCOMPARE(call(u"vantle/window_navigation"_qs, u"setBackButton"_qs, visible),
             EncodableValue(true));

    const QList<QAction *> actions = toolbarActions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.constFirst()->text(), u"Back"_qs);
    QCOMPARE(actions.constFirst()->toolTip(), u"Back"_qs);
    auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("host-toolbar"));
    // The accessible name belongs to the button that the tool bar makes for the action, not to the
    // action itself, so it has to be set and checked separately.
    QCOMPARE(toolBar->widgetForAction(actions.constFirst())->accessibleName(), u"Back"_qs);
    // isVisible() would be false in a window that is not shown. isHidden() tells whether the bar
    // itself is hidden.
    QVERIFY(!toolBar->isHidden());
}

void TstHost::setBackButtonRelabels()
{
    makeWindow();
    call(u"vantle/window_navigation"_qs, u"setBackButton"_qs, EncodableMap{{"visible", true}});
    QAction *old = toolbarActions().value(0);
    QVERIFY(old);
    // Becomes null when the action is deleted. Checked below, it proves that a new label brings a
    // new action and that the old one is gone by then, where a plain pointer would dangle.
    QPointer<QAction> oldGuard(old);

    QCOMPARE(call(u"vantle/window_navigation"_qs,
                  u"setBackButton"_qs,
                  EncodableMap{{"label", u"返回"}, {"visible", true}}),
             EncodableValue(true));
    const QList<QAction *> actions = toolbarActions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.constFirst()->text(), u"返回"_qs);
    QCOMPARE(actions.constFirst()->toolTip(), u"返回"_qs);
    QVERIFY(oldGuard.isNull());
    QCOMPARE(m_window->backButtonLabel(), u"返回"_qs);
}

void TstHost::setBackButtonDefaults_data()
{
    QTest::addColumn<EncodableValue>("arguments");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("visible");

    // Arguments that cannot be used are no error: the call still answers true and falls back to
    // the label "Back" and to hidden.
    QTest::newRow("no arguments") << EncodableValue() << u"Back"_qs << false;
    QTest::newRow("not a map") << EncodableValue(EncodableList{true}) << u"Back"_qs << false;
    // Values of the wrong type are not converted: 3 does not become a label, nor "yes" a true.
    QTest::newRow("mistyped values")
        << EncodableValue(EncodableMap{{"label", 3}, {"visible", "yes"}}) << u"Back"_qs << false;
    QTest::newRow("empty label is a label")
        << EncodableValue(EncodableMap{{"label", ""}, {"visible", true}}) << QString() << true;
    // An absent "visible" means false, so a call that means to change only the appearance also
    // takes a shown button away.
    QTest::newRow("dark alone hides")
        << EncodableValue(EncodableMap{{"dark", true}}) << u"Back"_qs << false;
}

void TstHost::setBackButtonDefaults()
{
    QFETCH(EncodableValue, arguments);
    QFETCH(QString, label);
    QFETCH(bool, visible);
    makeWindow();
    // Start from a shown button labelled otherwise, so that every default is observable.
    call(u"vantle/window_navigation"_qs,
         u"setBackButton"_qs,
         EncodableMap{{"label", "Earlier"}, {"visible", true}});

    QCOMPARE(call(u"vantle/window_navigation"_qs, u"setBackButton"_qs, arguments),
             EncodableValue(true));
    // The window's own record and the tool bar are checked separately, since either could be left
    // behind by a change to the other.
    QCOMPARE(m_window->backButtonLabel(), label);
    QCOMPARE(m_window->showsBackButton(), visible);
    const QList<QAction *> actions = toolbarActions();
    // A hidden button is taken out of the tool bar, not just disabled.
    QCOMPARE(actions.size(), visible ? 1 : 0);
    if (visible)
        QCOMPARE(actions.constFirst()->text(), label);
}

void TstHost::pageTitleBarKeepsOnlyTheAppearance()
{
    makeWindow();
    QCOMPARE(call(u"vantle/window_navigation"_qs, u"enablePageTitleBar"_qs), EncodableValue(true));
    // The native title bar and the tool bar give way to a frameless window with controls of its
    // own.
    QVERIFY(!m_window->findChild<QToolBar *>());
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(m_window->findChild<WindowControls *>(QStringLiteral("host-window-controls")));

    // Still answered with true, but "visible" has no effect in this mode; "dark" is what remains
    // of the call.
    QCOMPARE(call(u"vantle/window_navigation"_qs,
                  u"setBackButton"_qs,
                  EncodableMap{{"dark", true}, {"visible", true}}),
             EncodableValue(true));
    QVERIFY(!m_window->findChild<QToolBar *>());
    QVERIFY(!m_window->showsBackButton());
    // The placeholder keeps its colour; the window behind it turns dark.
    m_window->dismissLaunchPlaceholder();
    // The placeholder fades before it goes and covers the window until then, so the pixel can be
    // read only afterwards.
    QTRY_COMPARE(m_window->launchPlaceholder(), nullptr);
    QCOMPARE(m_window->grab().toImage().pixelColor(m_window->width() / 2, m_window->height() - 2),
             QColor(11, 11, 12));
}

void TstHost::framelessFromStartIsMappedOnce()
{
    m_window = std::make_unique<MainWindow>(
        MainWindow::Options{.brightness = VantleBrightness::Light, .framelessFromStart = true});
    m_channels = std::make_unique<HostChannels>(*m_host, m_window.get());
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    int shows = 0;
    int hides = 0;
    // Installed before show(), so that the first Show event is counted as well.
    EventCounter counter(m_window.get(), [&shows, &hides](QEvent::Type type) {
        shows += type == QEvent::Show;
        hides += type == QEvent::Hide;
    });

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(call(u"vantle/window_navigation"_qs, u"enablePageTitleBar"_qs), EncodableValue(true));
    QVERIFY(!m_window->findChild<QToolBar *>());
    QVERIFY(m_window->findChild<WindowControls *>(QStringLiteral("host-window-controls")));
    QVERIFY(m_window->isVisible());
    // Qt hides a visible widget when its window flags change. A window that turned frameless only
    // at the call would therefore give one hide and a second show, which the user sees as a
    // flicker.
    QCOMPARE(shows, 1);
    QCOMPARE(hides, 0);
}

void TstHost::backItemSendsNavigateBack()
{
    makeWindow();
    // Declared before the channel and so destroyed after it, because the handler writes into this
    // list by reference.
    QStringList received;
    // Here the direction is reversed: the host calls, and the test listens in the library's place.
    // This channel must live until the call has arrived.
    MethodChannel app(*m_app, QStringLiteral("vantle/window_navigation"));
    app.setMethodCallHandler([&received](const MethodCall &call, const MethodResult &result) {
        received << call.method;
        result.success();
    });
    call(u"vantle/window_navigation"_qs, u"setBackButton"_qs, EncodableMap{{"visible", true}});
    toolbarActions().value(0)->trigger();
    // The call may arrive only after the event loop has run, hence the waiting comparison.
    QTRY_COMPARE(received, QStringList{u"navigateBack"_qs});
}

void TstHost::windowButtonsTakeTheLanguage_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("labelFirst");
    QTest::addColumn<QStringList>("names");
    const QStringList chinese{u"最小化"_qs, u"最大化"_qs, u"关闭"_qs};
    const QStringList english{u"Minimize"_qs, u"Maximize"_qs, u"Close"_qs};
    QTest::newRow("Chinese after the title bar") << u"返回"_qs << false << chinese;
    QTest::newRow("Chinese before the title bar") << u"返回"_qs << true << chinese;
    QTest::newRow("English") << u"Back"_qs << false << english;
}

// The window buttons are named in the language of the back label the library sends.
void TstHost::windowButtonsTakeTheLanguage()
{
    QFETCH(QString, label);
    QFETCH(bool, labelFirst);
    QFETCH(QStringList, names);
    makeWindow();
    const auto sendLabel = [this](const QString &text) {
        call(u"vantle/window_navigation"_qs,
             u"setBackButton"_qs,
             EncodableMap{{"visible", true}, {"dark", false}, {"label", text}});
    };
    // The label may come before the buttons exist or after. In the first case the window has to
    // remember the language, in the second it has to rename the buttons.
    if (labelFirst)
        sendLabel(label);
    call(u"vantle/window_navigation"_qs, u"enablePageTitleBar"_qs);
    if (!labelFirst)
        sendLabel(label);
    QStringList shown;
    QStringList tips;
    // The order matches that of the names in the rows: minimize, maximize, close.
    for (const char *name : {"host-window-minimize", "host-window-maximize", "host-window-close"}) {
        auto *button = m_window->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY(button);
        shown << button->accessibleName();
        tips << button->toolTip();
    }
    QCOMPARE(shown, names);
    QCOMPARE(tips, names);

    // Back to the other language.
    sendLabel(label == u"Back"_qs ? u"返回"_qs : u"Back"_qs);
    // Looked up afresh, in case the change of language replaced the buttons.
    auto *close = m_window->findChild<QAbstractButton *>(QStringLiteral("host-window-close"));
    QCOMPARE(close->accessibleName(), label == u"Back"_qs ? u"关闭"_qs : u"Close"_qs);
}

void TstHost::placeholderDismissedOnce_data()
{
    QTest::addColumn<bool>("byCall");
    QTest::newRow("launchFirstFrameReady") << true;
    QTest::newRow("fallback") << false;
}

void TstHost::placeholderDismissedOnce()
{
    QFETCH(bool, byCall);
    // With 300 ms the call comes first and the timer is still pending when the placeholder goes.
    // With 30 ms the timer comes first and the calls find a dismissal already under way.
    makeWindow(byCall ? 300ms : 30ms);
    // The placeholder deletes itself after its fade, which the guarded pointer shows by turning
    // null.
    QPointer<LaunchPlaceholder> placeholder = m_window->launchPlaceholder();
    QVERIFY(placeholder);
    // Painting its own background, not opaque: Qt must still paint the library beneath.
    QVERIFY(placeholder->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!placeholder->testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(!placeholder->autoFillBackground());
    QSignalSpy dismissals(placeholder.data(), &LaunchPlaceholder::dismissStarted);

    if (byCall) {
        QCOMPARE(call(u"vantle/launch"_qs, u"launchFirstFrameReady"_qs), EncodableValue());
        QTRY_COMPARE(dismissals.size(), 1);
    } else {
        QTRY_COMPARE(dismissals.size(), 1);
        QCOMPARE(call(u"vantle/launch"_qs, u"launchFirstFrameReady"_qs), EncodableValue());
    }
    QCOMPARE(call(u"vantle/launch"_qs, u"launchFirstFrameReady"_qs), EncodableValue());
    QTRY_VERIFY(placeholder.isNull());
    // Two calls and the timer can each ask for the dismissal, yet just one fade has started.
    QCOMPARE(dismissals.size(), 1);
    QTest::qWait(350); // past the fallback of the first row
    QCOMPARE(m_window->launchPlaceholder(), nullptr);
}

void TstHost::placeholderFadesWithThePaintersOpacity()
{
    QWidget parent;
    parent.resize(200, 100);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    auto *placeholder = new LaunchPlaceholder(QColor(11, 11, 12), &parent);
    const QPointer<LaunchPlaceholder> guard(placeholder);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(parent.grab().toImage().pixelColor(1, 1), QColor(11, 11, 12));

    placeholder->dismiss();
    // The guard is tested first, since on a slow machine the fade could end between two looks.
    QTRY_VERIFY(guard && guard->opacity() < 0.8);
    // No effect renders the window into a pixmap of its own on every frame.
    QCOMPARE(guard->graphicsEffect(), nullptr);
    // When the fade is nearly over, the blend is not measured; the checks after it still run.
    if (guard && guard->opacity() > 0.2) {
        const qreal opacity = guard->opacity();
        const QColor blended = parent.grab().toImage().pixelColor(1, 1);
        // The colour must be the mix of placeholder and white parent: at opacity 0.5 red is 11 *
        // 0.5 + 255 * 0.5 = 133. The tolerance of 3 absorbs rounding.
        QVERIFY2(qAbs(blended.red() - (11 * opacity + 255 * (1 - opacity))) <= 3,
                 qPrintable(u"%1 at %2"_qs.arg(blended.name()).arg(opacity)));
    }
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(parent.grab().toImage().pixelColor(1, 1), QColor(Qt::white));
}

void TstHost::placeholderReportsItsFirstFrame()
{
    QWidget parent;
    parent.resize(200, 100);
    auto *placeholder = new LaunchPlaceholder(QColor(11, 11, 12), &parent);
    QSignalSpy painted(placeholder, &LaunchPlaceholder::firstFramePainted);
    QCOMPARE(painted.size(), 0);

    parent.show();
    QTRY_COMPARE(painted.size(), 1);
    placeholder->update();
    // Unlike update(), repaint() paints at once, so the signal would already have been counted in
    // the next line.
    placeholder->repaint();
    QCOMPARE(painted.size(), 1);
}

// In both rows the smaller side, held to 400, divided by 600 gives the scale: 200 / 600 and 400 /
// 600.
void TstHost::brandMark_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("300 × 200") << QSize(300, 200) << 1.0 / 3;
    QTest::newRow("600 × 500 stops at 400") << QSize(600, 500) << 2.0 / 3;
}

void TstHost::brandMark()
{
    QFETCH(QSize, size);
    QFETCH(qreal, scale);
    QCOMPARE(BrandMarkPainter::scale(size), scale);

    QWidget parent;
    parent.resize(size);
    // Lives on the stack although it has a parent. Declared after the parent, it is destroyed
    // first and leaves the parent's list of children, so it is not deleted twice.
    LaunchPlaceholder placeholder(QColor(11, 11, 12), &parent);
    const QImage image = placeholder.grab().toImage();
    const QPoint centre(size.width() / 2, size.height() / 2);
    QCOMPARE(image.pixelColor(1, 1), QColor(11, 11, 12));
    QCOMPARE(image.pixelColor(centre), QColor(18, 180, 217));
    // The first node (violet) is above the centre, the third (pink) below.
    QCOMPARE(image.pixelColor(centre + QPointF(-48 * scale, -92 * scale).toPoint()),
             QColor(139, 92, 246));
    // The offset is scaled and then rounded. For 300 × 200 the centre is (150, 100), and (-58, 92)
    // / 3 becomes (-19, 31), so the pixel read is (131, 131).
    QCOMPARE(image.pixelColor(centre + QPointF(-58 * scale, 92 * scale).toPoint()),
             QColor(236, 72, 153));
}

void TstHost::unknownMethodsAreNotImplemented_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("method");
    QTest::newRow("launch") << u"vantle/launch"_qs << u"launchLastFrameReady"_qs;
    // The host sends this method itself but does not answer it.
    QTest::newRow("window navigation") << u"vantle/window_navigation"_qs << u"navigateBack"_qs;
    QTest::newRow("system settings has no handler")
        << u"vantle/system_settings"_qs << u"getPermissionStatuses"_qs;
}

void TstHost::unknownMethodsAreNotImplemented()
{
    QFETCH(QString, channel);
    QFETCH(QString, method);
    makeWindow();
    // An unknown method and a channel without any handler look the same to the caller.
    QVERIFY_THROWS_EXCEPTION(MissingHandlerException, call(channel, method));
}

void TstHost::callsAfterTheWindowIsGoneAnswerNothing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<EncodableValue>("arguments");
    QTest::newRow("setBackButton")
        << u"setBackButton"_qs << EncodableValue(EncodableMap{{"visible", true}});
    QTest::newRow("enablePageTitleBar") << u"enablePageTitleBar"_qs << EncodableValue();
    QTest::newRow("startWindowDrag") << u"startWindowDrag"_qs << EncodableValue();
    // Even an unknown name gets an empty answer here, while with a living window it would raise
    // the exception.
    QTest::newRow("unknown") << u"somethingElse"_qs << EncodableValue();
}

void TstHost::callsAfterTheWindowIsGoneAnswerNothing()
{
    QFETCH(QString, method);
    QFETCH(EncodableValue, arguments);
    makeWindow();
    // Only the window goes. The channels stay registered and must notice that their pointer no
    // longer leads anywhere.
    m_window.reset();
    QCOMPARE(call(u"vantle/window_navigation"_qs, method, arguments), EncodableValue());
    QCOMPARE(call(u"vantle/launch"_qs, u"launchFirstFrameReady"_qs), EncodableValue());
}

void TstHost::hostTextsReadBackBothLanguages()
{
    int count = 0;
// The included list names each text through these macros, so each plain entry becomes two
// comparisons and a new one is covered without a change here.
#define KESTRIN_AREA_TEXT(name, englishText, chineseText)                                          \
    QCOMPARE(HostTexts(AppStrings::english()).name(), QStringLiteral(englishText));                \
    QCOMPARE(HostTexts(AppStrings::chinese()).name(), QStringLiteral(chineseText));                \
    ++count;
// Expands to nothing, so entries with values are left out of this test.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, englishText, chineseText)
#include "host_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
    // An empty list would otherwise pass without having compared anything.
    QVERIFY(count > 0);
}

// Supplies main() with an application object. The moc file is included because the class with
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TstHost)
#include "tst_host.moc"
