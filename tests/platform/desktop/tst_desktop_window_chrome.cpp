/*
 * Drives DesktopWindowChrome against a fake host at the other end of a linked messenger pair. The
 * chrome asks the host to enable the page title bar and then reports the state of the back button;
 * the host's replies decide whether the chrome shows its title strip and lifts page bars into it.
 * In the other direction the host sends navigateBack, which pops one route per call. Replies and
 * updates arrive through the event loop, so tests wait for them, and a host that should answer
 * must listen before the ChromeWindow is built. The last two tests lay out a PageAppBar without a
 * chrome.
 */
#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/compact_back_button.h"
#include "platform/desktop/desktop_title_strip.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "support/await_task.h"
#include "support/debug_print_capture.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

// Needed to use EncodableValue as a test data column. The macro has to stand outside any namespace
// and before the type's first use in QFETCH.
Q_DECLARE_METATYPE(EncodableValue)

namespace {

const QString kEnable = u"enablePageTitleBar"_s;
const QString kSetBack = u"setBackButton"_s;

// The host's end of the window-navigation channel: records every call and answers it with
// the reply set for its method, or fails it when asked to.
struct FakeHost
{
    BinaryMessenger messenger;
    MethodChannel channel{messenger, DesktopWindowChrome::channelName()};
    QList<MethodCall> calls;
    // Both calls are accepted by default. A method without an entry is answered with a
    // default-constructed value, as QHash::value returns one for a missing key.
    QHash<QString, EncodableValue> replies{{u"enablePageTitleBar"_s, true},
                                           {u"setBackButton"_s, true}};
    QSet<QString> failing;

    // Kept apart from construction so that a test can leave the host without a handler, or change
    // replies and failures first. The handler captures this, so the host must stay where it is
    // while the channel is in use.
    void listen()
    {
        channel.setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
            calls.append(call);
            if (failing.contains(call.method))
                result.error(u"chrome_failed"_s);
            else
                result.success(replies.value(call.method));
        });
    }

    // Filters by method, which lets a test count setBackButton calls without depending on the
    // enable call in between.
    QList<MethodCall> callsOf(const QString &method) const
    {
        QList<MethodCall> matching;
        for (const MethodCall &call : calls) {
            if (call.method == method)
                matching.append(call);
        }
        return matching;
    }
};

// The complete argument map of a setBackButton call. Comparing whole maps also catches a wrong or
// additional key.
EncodableValue backArguments(bool visible, bool dark, const QString &label = u"Back"_s)
{
    return EncodableMap{{u"visible"_s, visible}, {u"dark"_s, dark}, {u"label"_s, label}};
}

// The window: theme and strings around the chrome, the root navigator inside it whose home
// page holds the shell's content navigator.
struct ChromeWindow
{
    // Declared before theme so that it outlives the chrome, which is built on it and sits inside
    // theme.
    BinaryMessenger messenger;
    ThemeScope theme;
    AppStringsScope *stringsScope = new AppStringsScope;
    DesktopWindowChrome *chrome = nullptr;
    AppNavigator *root = new AppNavigator;
    AppNavigator *content = new AppNavigator;

    // Links the messengers before the chrome exists, so that its first call already has a way to
    // the host. Both navigators get their first page before the chrome is told about them, so each
    // starts at depth 1 with nothing to pop. The 800 width is what the lifted bar's geometry is
    // computed from.
    explicit ChromeWindow(FakeHost &host)
    {
        BinaryMessenger::link(messenger, host.messenger);
        theme.setChild(stringsScope);
        chrome = new DesktopWindowChrome(messenger);
        stringsScope->setChild(chrome);
        chrome->setChild(root);
        root->push(AppRoute::page(content, u"shell"_s));
        content->push(AppRoute::page(new QWidget, u"home"_s));
        chrome->setRootNavigator(root);
        chrome->setContentNavigator(content);
        theme.resize(800, 600);
        theme.show();
    }
};

// Lets every queued reply and scheduled update run.
void settle()
{
    QTest::qWait(50);
}

} // namespace

class TestDesktopWindowChrome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enablesTitleBarBeforeFirstBackButton();
    void coalescesChangesOfOneTurn();
    void themeSwitchChangesOnlyDark();
    void failedCallIsNotRepeated();
    void flagsOnlyOnExactlyTrue_data();
    void flagsOnlyOnExactlyTrue();
    void silentWithoutHandler();
    void navigateBackClosesDialogFirst();
    void navigateBackPopsTheInnermostNavigatorFirst();
    void liftedPageBarHidesStripBackButton();
    void withoutTitleBarPageShowsOrdinaryBar();
    void tooltipsOnlyOnCurrentPage();
    void liftedBarLeading_data();
    void liftedBarLeading();
    void narrowBarKeepsTheTitleInside();
    void fixedSizeActionStaysInsideTheBar();
};

void TestDesktopWindowChrome::enablesTitleBarBeforeFirstBackButton()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    QTRY_COMPARE(host.calls.size(), 2);
    QCOMPARE(host.calls[0].method, kEnable);
    // The enable call carries no arguments.
    QVERIFY(host.calls[0].arguments.isNull());
    QCOMPARE(host.calls[1].method, kSetBack);
    // Not visible, because both navigators are still on their first page.
    QCOMPARE(host.calls[1].arguments, backArguments(false, false));
    QTRY_VERIFY(window.chrome->pageTitleBar());
    QVERIFY(DesktopWindowChrome::hasPageTitleBar(window.content));
    QTRY_VERIFY(DesktopWindowChrome::hasNativeBack(window.content));
    // The enable call must not be repeated once its reply has changed the chrome's state.
    settle();
    QCOMPARE(host.callsOf(kEnable).size(), 1);
}

void TestDesktopWindowChrome::coalescesChangesOfOneTurn()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 1);

    // Both pushes happen before control returns to the event loop, so they must lead to a single
    // call with visible set, not one for each navigator.
    window.content->push(AppRoute::page(new QWidget, u"first"_s));
    window.root->push(AppRoute::dialog(new QWidget, u"dialog"_s));
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 2);
    settle();
    QCOMPARE(host.callsOf(kSetBack).size(), 2);
    QCOMPARE(host.callsOf(kSetBack).last().arguments, backArguments(true, false));

    // Still something to pop: nothing changed, nothing sent.
    window.root->pop();
    settle();
    QCOMPARE(host.callsOf(kSetBack).size(), 2);
}

void TestDesktopWindowChrome::themeSwitchChangesOnlyDark()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 1);

    window.theme.setTheme(VantleAppTheme::standard(VantleBrightness::Dark));
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 2);
    QCOMPARE(host.callsOf(kSetBack).last().arguments, backArguments(false, true));

    // The label is part of the compared state too, so a change of language alone causes a call,
    // with visible and dark as before.
    window.stringsScope->setStrings(AppStrings::chinese());
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 3);
    QCOMPARE(host.callsOf(kSetBack).last().arguments,
             backArguments(false, true, AppStrings::chinese().backLabel()));
}

void TestDesktopWindowChrome::failedCallIsNotRepeated()
{
    // Created first, so that it also captures what is printed while the window is being built.
    DebugPrintCapture capture;
    FakeHost host;
    host.failing = {kEnable, kSetBack};
    host.listen();
    ChromeWindow window(host);
    // A refused title bar does not hold back the back-button call, which is still made once.
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 1);
    settle();
    QVERIFY(capture.lines().join(u'\n').contains(u"Could not configure macOS page title bar: "_s));
    QVERIFY(capture.lines().join(u'\n').contains(u"Could not configure macOS window chrome: "_s));
    QVERIFY(!window.chrome->nativeBack());
    QVERIFY(!window.chrome->pageTitleBar());

    // A theme change that leaves dark, label and visible as they were sends nothing again.
    const VantleAppTheme light = VantleAppTheme::standard(VantleBrightness::Light);
    // A different theme object with the same brightness, so it triggers an update without altering
    // the arguments.
    window.theme.setTheme(light.withTechTokens(std::nullopt));
    settle();
    QCOMPARE(host.callsOf(kSetBack).size(), 1);

    // The push turns visible to true. The earlier failure must not keep new arguments from being
    // sent.
    window.content->push(AppRoute::page(new QWidget, u"first"_s));
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 2);
}

void TestDesktopWindowChrome::flagsOnlyOnExactlyTrue_data()
{
    QTest::addColumn<EncodableValue>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("true") << EncodableValue(true) << true;
    QTest::newRow("false") << EncodableValue(false) << false;
    QTest::newRow("none") << EncodableValue() << false;
    // A number or text that other code might take for true is refused: both flags need a boolean.
    QTest::newRow("one") << EncodableValue(std::int32_t(1)) << false;
    QTest::newRow("text true") << EncodableValue(u"true"_s) << false;
}

void TestDesktopWindowChrome::flagsOnlyOnExactlyTrue()
{
    QFETCH(EncodableValue, reply);
    QFETCH(bool, accepted);
    FakeHost host;
    // The same reply goes to both methods, so one row covers both flags.
    host.replies = {{kEnable, reply}, {kSetBack, reply}};
    host.listen();
    ChromeWindow window(host);
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 1);
    settle();
    QCOMPARE(window.chrome->pageTitleBar(), accepted);
    QCOMPARE(window.chrome->nativeBack(), accepted);
    QCOMPARE(window.chrome->titleStrip()->isVisible(), accepted);
}

void TestDesktopWindowChrome::silentWithoutHandler()
{
    DebugPrintCapture capture;
    FakeHost host; // linked, but never listens
    ChromeWindow window(host);
    settle();
    window.content->push(AppRoute::page(new QWidget, u"first"_s));
    settle();
    // A host that never answers is normal, unlike one that answers with an error, so nothing may
    // be printed.
    QVERIFY2(capture.lines().isEmpty(), qPrintable(capture.lines().join(u'\n')));
    QVERIFY(!DesktopWindowChrome::hasNativeBack(window.content));
    QVERIFY(!DesktopWindowChrome::hasPageTitleBar(window.content));
    QVERIFY(!DesktopWindowChrome::pageTitleBarReporter(new QWidget));
}

void TestDesktopWindowChrome::navigateBackClosesDialogFirst()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    window.content->push(AppRoute::page(new QWidget, u"detail"_s));
    window.root->push(AppRoute::dialog(new QWidget, u"dialog"_s));
    // The pushes follow construction within the same turn, so the first call already carries
    // visible = true and no call with false comes before it.
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 1);
    QCOMPARE(host.callsOf(kSetBack).last().arguments, backArguments(true, false));

    const QString method = u"navigateBack"_s;
    QVERIFY(awaitTask(host.channel.invokeMethod(method)).isNull());
    // The root drops from 2 to 1 while the content navigator stays at 2. The next call finds no
    // dialog and pops the content instead.
    QCOMPARE(window.root->depth(), 1);
    QCOMPARE(window.content->depth(), 2);

    QVERIFY(awaitTask(host.channel.invokeMethod(method)).isNull());
    QCOMPARE(window.root->depth(), 1);
    QCOMPARE(window.content->depth(), 1);
    QTRY_COMPARE(host.callsOf(kSetBack).last().arguments, backArguments(false, false));
}

// A page holding a navigator of its own (the settings pane) loses its pushed page first.
void TestDesktopWindowChrome::navigateBackPopsTheInnermostNavigatorFirst()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    auto *pane = new AppNavigator;
    window.content->push(AppRoute::page(pane, u"settings"_s));
    pane->push(AppRoute::page(new QWidget, u"account"_s));
    pane->push(AppRoute::page(new QWidget, u"deletion"_s));

    const QString method = u"navigateBack"_s;
    // The pane goes from 2 to 1. It then has nothing left to pop, so the second call goes one
    // level out and removes the settings page itself.
    QVERIFY(awaitTask(host.channel.invokeMethod(method)).isNull());
    QCOMPARE(pane->depth(), 1);
    QCOMPARE(window.content->depth(), 2);
    QVERIFY(awaitTask(host.channel.invokeMethod(method)).isNull());
    QCOMPARE(window.content->depth(), 1);
}

void TestDesktopWindowChrome::liftedPageBarHidesStripBackButton()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    QTRY_VERIFY(window.chrome->pageTitleBar());
    auto *stripBack = window.chrome->titleStrip()->backButton();
    // A page without a bar has no back button of its own, so the strip has to offer one.
    window.content->push(AppRoute::page(new QWidget, u"plain"_s));
    QTRY_VERIFY(stripBack->isVisible());

    auto *bar = new PageAppBar(u"Details"_s);
    auto *page = new PageScaffold(bar, new QWidget);
    window.content->push(AppRoute::page(page, u"details"_s));
    // Lifting changes the bar's parent from the scaffold to the title strip, which happens after
    // the push, hence the wait.
    QTRY_COMPARE(bar->parentWidget(), window.chrome->titleStrip());
    QTRY_VERIFY(bar->isVisible());
    // The bar leaves out 100 pixels on the left and 8 on the right, so it is 692 wide in the 800
    // wide window.
    QCOMPARE(bar->geometry(), QRect(100, 0, 800 - 100 - 8, 51));
    QVERIFY(bar->impliedBackButton()->isVisible());
    QCOMPARE(bar->effectiveTitleSpacing(), 8);
    QVERIFY(!bar->isTitleCentered());
    // The bar's implied button takes over, and showing both would give two back buttons side by
    // side.
    QTRY_VERIFY(!stripBack->isVisible());

    // Covered by a dialog: the page hides its bar and the strip's button returns.
    window.root->push(AppRoute::dialog(new QWidget, u"dialog"_s));
    QTRY_VERIFY(!bar->isVisible());
    QTRY_VERIFY(stripBack->isVisible());

    window.root->pop();
    QTRY_VERIFY(bar->isVisible());
    QTRY_VERIFY(!stripBack->isVisible());

    // Everything under the chrome hidden (a blocking screen in front): the bar goes too.
    window.root->hide();
    QTRY_VERIFY(!bar->isVisible());
    window.root->show();
    QTRY_VERIFY(bar->isVisible());

    // The plain page is on top again, still with something to pop, so the strip's button comes
    // back.
    window.content->pop();
    QTRY_VERIFY(stripBack->isVisible());
}

void TestDesktopWindowChrome::withoutTitleBarPageShowsOrdinaryBar()
{
    FakeHost host;
    // Only the title bar is refused. Accepting the back button must not be enough to lift the bar.
    host.replies = {{kEnable, false}, {kSetBack, true}};
    host.listen();
    ChromeWindow window(host);
    QTRY_COMPARE(host.callsOf(kSetBack).size(), 1);
    auto *bar = new PageAppBar(u"Home"_s);
    auto *page = new PageScaffold(bar, new QWidget);
    window.content->push(AppRoute::page(page, u"page"_s));
    settle();
    QCOMPARE(bar->parentWidget(), page);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry().top(), 0);
    QVERIFY(!window.chrome->titleStrip()->isVisible());
}

void TestDesktopWindowChrome::tooltipsOnlyOnCurrentPage()
{
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    auto *body = new QWidget;
    body->setToolTip(u"Page tip"_s);
    window.content->push(
        AppRoute::page(new PageScaffold(new PageAppBar(u"Page"_s), body), u"page"_s));
    settle();

    // Application filters run before the body's own, so the body only counts what the gate
    // lets through.
    struct Counter : QObject
    {
        int tooltips = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds 1 for a tooltip event and 0 for others. Returning false lets the event continue
            // to the body.
            tooltips += event->type() == QEvent::ToolTip;
            return false;
        }
    } counter;
    body->installEventFilter(&counter);
    const auto tooltipReaches = [body, &counter] {
        const int before = counter.tooltips;
        // sendEvent delivers synchronously, so the counter can be read straight away. The checks
        // after push and pop do not wait either, which means the gate must follow the navigators
        // at once.
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), body->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(body, &event);
        return counter.tooltips > before;
    };
    QVERIFY(tooltipReaches());
    window.root->push(AppRoute::dialog(new QWidget, u"dialog"_s));
    QVERIFY(!tooltipReaches());
    window.root->pop();
    QVERIFY(tooltipReaches());
}

void TestDesktopWindowChrome::liftedBarLeading_data()
{
    QTest::addColumn<bool>("firstPage");
    QTest::addColumn<bool>("ownLeading");
    QTest::addColumn<bool>("implied");
    QTest::addColumn<bool>("centered");
    QTest::addColumn<int>("titleSpacing");
    // A back button at the start, implied or the page's own, keeps the title left-aligned with a
    // spacing of 8. Without one the title is centred with the default spacing.
    QTest::newRow("pushed page") << false << false << true << false << 8;
    QTest::newRow("first page") << true << false << false << true
                                << PageAppBar::kDefaultTitleSpacing;
    QTest::newRow("own leading") << true << true << false << false << 8;
}

void TestDesktopWindowChrome::liftedBarLeading()
{
    QFETCH(bool, firstPage);
    QFETCH(bool, ownLeading);
    QFETCH(bool, implied);
    QFETCH(bool, centered);
    QFETCH(int, titleSpacing);
    FakeHost host;
    host.listen();
    ChromeWindow window(host);
    auto *bar = new PageAppBar(u"Title"_s);
    if (ownLeading)
        bar->setLeading(new CompactBackButton);
    auto *page = new PageScaffold(bar, new QWidget);
    AppNavigator *navigator = window.content;
    if (firstPage) {
        // A fresh navigator makes this page the first of its own stack, so no back button is
        // implied. It is not the content navigator given to the chrome, yet its bar is lifted all
        // the same.
        navigator = new AppNavigator;
        window.root->push(AppRoute::page(navigator, u"other"_s));
        navigator->push(AppRoute::page(page, u"first"_s));
    } else {
        navigator->push(AppRoute::page(page, u"pushed"_s));
    }
    QTRY_COMPARE(bar->parentWidget(), window.chrome->titleStrip());
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->impliedBackButton()->isVisible(), implied);
    QCOMPARE(bar->isTitleCentered(), centered);
    QCOMPARE(bar->effectiveTitleSpacing(), titleSpacing);
}

void TestDesktopWindowChrome::narrowBarKeepsTheTitleInside()
{
    ThemeScope theme;
    auto *bar = new PageAppBar(u"A title far too long for the bar"_s);
    bar->setLeading(new CompactBackButton);
    bar->addAction(new QWidget);
    bar->setCenterTitle(true);
    theme.setChild(bar);
    theme.show();
    // Goes down to 0, where the leading button and the action leave no room for the title and a
    // plain subtraction of widths would turn negative.
    for (const int width : {400, 60, 10, 0}) {
        theme.resize(width, PageAppBar::kHeight);
        QCoreApplication::processEvents();
        const QLabel *title = bar->findChild<QLabel *>();
        QVERIFY(title->width() >= 0);
        // QRect::right() is left + width - 1, so an empty title lying past the bar's end passes:
        // with left at 56 and width 0, right is 55. A title starting inside the bar must also end
        // there.
        QVERIFY(title->geometry().right() <= qMax(width, title->geometry().left()));
    }
}

// An auto-raised tool button hints less than the fixed size a page gives it.
void TestDesktopWindowChrome::fixedSizeActionStaysInsideTheBar()
{
    ThemeScope theme;
    auto *bar = new PageAppBar(u"Models and tasks"_s);
    auto *action = new QToolButton;
    action->setAutoRaise(true);
    action->setFixedSize(40, 40);
    // Guards the premise: if the hint were 40 or more, a layout going by hints would pass too and
    // the test would prove nothing.
    QVERIFY(action->sizeHint().width() < 40);
    bar->addAction(action);
    theme.setChild(bar);
    theme.resize(600, PageAppBar::kHeight);
    theme.show();
    QCoreApplication::processEvents();
    QCOMPARE(action->size(), QSize(40, 40));
    // The subtracted 1 is there because QRect::right() names the last pixel inside. The bar is 600
    // wide, so the button ends at 599 less the padding; placed by its smaller hint, it would stick
    // out further to the right.
    QCOMPARE(action->geometry().right(), bar->width() - 1 - VantleToken::kPaddingS);
}

QTEST_MAIN(TestDesktopWindowChrome)
#include "tst_desktop_window_chrome.moc"
