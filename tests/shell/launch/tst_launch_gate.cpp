/*
 * Checks when a LaunchGate replaces its animation page with the app's child, what it tells the
 * host, and how the logo's geometry follows progress and settling. The gate tests drive start-up
 * work and a manual clock by hand, so launch times are compared to the millisecond with no real
 * waiting. The launch ends when start-up is done and the minimum has passed, or at the cap. Clock
 * and start-up are declared before the gate, or the window holding it, so they outlive it.
 */
#include "core/async_wakeup.h"
#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/theme/theme_scope.h"
#include "platform/reduced_motion.h"
#include "shell/launch/brand_logo_painter.h"
#include "shell/launch/launch_animation_page.h"
#include "shell/launch/launch_gate.h"
#include "support/debug_print_capture.h"
#include "support/manual_clock.h"
#include "tst_launch_gate_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestLaunchGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void launchEndsWhenStartupAndMinimumAreDone_data();
    void launchEndsWhenStartupAndMinimumAreDone();
    void failedStartupIsReportedAndCountsAsDone();
    void childIsBuiltOnlyWhenTheLaunchEnds();
    void disposedGateFiresNothing();
    void hostIsToldOnceAfterTheFirstFrame();
    void missingHostIsIgnored();
    void reducedMotionShowsTheStillMark();
    void movingMarkTurnsWithProgress();
};

void TestLaunchGate::cleanup()
{
    // The override belongs to the whole process. cleanup() also runs after a failed test, so no
    // setting leaks into the next one.
    ReducedMotion::instance().setOverride(std::nullopt);
}

void TestLaunchGate::launchEndsWhenStartupAndMinimumAreDone_data()
{
    QTest::addColumn<int>("startupMs"); // -1: never completes
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<int>("launchedAtMs");

    // The expected time is the later of start-up and the minimum of 1100 ms, but no more than 8000
    // ms: 200 gives 1100, 3000 gives 3000, and 9000 gives 8000.
    QTest::newRow("fast start-up waits for the minimum") << 200 << false << 1100;
    QTest::newRow("slow start-up ends the launch") << 3000 << false << 3000;
    QTest::newRow("start-up at the minimum") << 1100 << false << 1100;
    QTest::newRow("hung start-up ends at the cap") << -1 << false << 8000;
    QTest::newRow("start-up past the cap") << 9000 << false << 8000;
    // Reduced motion shortens the minimum to 120 ms: 50 gives 120, while 400 is already past it.
    QTest::newRow("reduced motion, fast start-up") << 50 << true << 120;
    QTest::newRow("reduced motion, slower start-up") << 400 << true << 400;
}

void TestLaunchGate::launchEndsWhenStartupAndMinimumAreDone()
{
    QFETCH(int, startupMs);
    QFETCH(bool, reduced);
    QFETCH(int, launchedAtMs);

    // Set for false as well, so the settings of the machine running the test cannot change the
    // minimum.
    ReducedMotion::instance().setOverride(reduced);
    DebugPrintCapture printed;
    ManualClock clock;
    Startup startup;
    AppClock::Timer completion;
    // With -1 no timer is started, and the start-up task stays suspended for the whole test.
    if (startupMs >= 0)
        completion = clock.startTimer(std::chrono::milliseconds(startupMs),
                                      [&startup] { startup.finish(); });
    LaunchGate gate(
        startup.task(), [] { return new QLabel(u"shell"_s); }, nullptr, nullptr, {}, clock);

    std::optional<qint64> launchedAt;
    connect(&gate, &LaunchGate::launched, this, [&] { launchedAt = clock.elapsed().count(); });
    // Goes past the cap and past the row that finishes at 9000 ms. A second launched signal at
    // that late finish would overwrite launchedAt and fail the comparison.
    clock.advance(9500ms);

    QCOMPARE(launchedAt, std::optional<qint64>(launchedAtMs));
    QVERIFY(!gate.isLaunching());
    QVERIFY(qobject_cast<QLabel *>(gate.child()));
    const int timeouts =
        int(printed.lines().count(u"Startup exceeded 8000ms; continuing to the app."_s));
    // The line may be printed only when the cap ended the launch, and then once.
    QCOMPARE(timeouts, launchedAtMs == 8000 ? 1 : 0);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestLaunchGate::failedStartupIsReportedAndCountsAsDone()
{
    ManualClock clock;
    // Has to come before the gate is built, as the failure is already in the task by then. The
    // test also fails if the warning never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"while running startup work.*profile went away"_s));
    std::optional<qint64> launchedAt;
    LaunchGate gate(
        failingStartup(u"profile went away"_s),
        [] { return new QLabel(u"shell"_s); },
        nullptr,
        nullptr,
        {},
        clock);
    connect(&gate, &LaunchGate::launched, this, [&] { launchedAt = clock.elapsed().count(); });
    QVERIFY(gate.isStartupComplete());
    // A failure stands in for completion, but the minimum still holds the launch until 1100 ms.
    QVERIFY(gate.isLaunching());
    clock.advance(2000ms);
    QCOMPARE(launchedAt, std::optional<qint64>(1100));
}

void TestLaunchGate::childIsBuiltOnlyWhenTheLaunchEnds()
{
    ManualClock clock;
    int built = 0;
    Startup startup;
    LaunchGate gate(
        startup.task(),
        [&built] {
            ++built;
            return new QLabel(u"shell"_s);
        },
        nullptr,
        nullptr,
        {},
        clock);
    QVERIFY(gate.animationPage());
    // While launching, the animation page is itself the gate's child.
    QCOMPARE(gate.child(), gate.animationPage());
    clock.advance(1500ms);
    // At 1500 ms the minimum of 1100 has passed, so only the unfinished start-up holds the child
    // back.
    QCOMPARE(built, 0);
    QVERIFY(gate.isMinimumElapsed());

    // Turns null when the page is deleted. The gate lets go of the page first and the deletion may
    // follow from the event loop, so the two are checked apart.
    QPointer<LaunchAnimationPage> page = gate.animationPage();
    startup.finish();
    QTRY_COMPARE(built, 1);
    QVERIFY(!gate.animationPage());
    QTRY_VERIFY(page.isNull());
    // The launch has no way back.
    clock.advance(8000ms);
    // The clock now stands at 9500 ms, past the cap, which must not build a second child.
    QCOMPARE(built, 1);
}

void TestLaunchGate::disposedGateFiresNothing()
{
    ManualClock clock;
    DebugPrintCapture printed;
    int built = 0;
    Startup startup;
    // Timing is named in the arguments because make_unique cannot forward a bare {}.
    auto gate = std::make_unique<LaunchGate>(
        startup.task(),
        [&built] {
            ++built;
            return new QLabel;
        },
        nullptr,
        nullptr,
        LaunchGate::Timing{},
        clock);
    clock.advance(100ms);
    gate.reset();
    // At 100 ms neither the minimum nor the cap is due, so zero pending timers means that the
    // gate's destruction cancelled them.
    QCOMPARE(clock.pendingTimers(), 0);
    // Wakes the start-up work with the gate already gone; whatever resumes must neither build the
    // child nor print.
    startup.finish();
    clock.advance(9000ms);
    QCOMPARE(built, 0);
    QVERIFY(printed.lines().isEmpty());
}

void TestLaunchGate::hostIsToldOnceAfterTheFirstFrame()
{
    BinaryMessenger host;
    BinaryMessenger app;
    BinaryMessenger::link(host, app);
    MethodChannel launch(host, u"vantle/launch"_s);
    QStringList calls;
    // In place before the gate is built, so a call sent too early would be recorded and fail the
    // check made while the window is hidden.
    launch.setMethodCallHandler([&calls](const MethodCall &call, const MethodResult &result) {
        calls.append(call.method);
        result.success();
    });

    ManualClock clock;
    Startup startup;
    ThemeScope window;
    window.resize(480, 360);
    auto *gate = new LaunchGate(
        startup.task(), [] { return new QLabel; }, &app, nullptr, {}, clock);
    window.setChild(gate);
    QCoreApplication::processEvents();
    // The gate is in the window and events have run, but nothing is painted while the window is
    // hidden, so the host has heard nothing.
    QVERIFY(calls.isEmpty());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(calls, QStringList{u"launchFirstFrameReady"_s});
    LaunchAnimationPage *page = gate->animationPage();
    QVERIFY(page->hasNotifiedHost());

    // More frames and changes of the display settings tell nothing more.
    for (int i = 0; i < 5; ++i) {
        // Switches between still and moving on each round, so the page repaints in both states.
        ReducedMotion::instance().setOverride(i % 2 == 0);
        page->repaint();
        QCoreApplication::processEvents();
    }
    window.setTheme(VantleAppTheme::standard(VantleBrightness::Dark));
    // Real time for a second call still in the queue to arrive before the count.
    QTest::qWait(50);
    QCOMPARE(calls.size(), 1);
}

void TestLaunchGate::missingHostIsIgnored()
{
    BinaryMessenger host;
    BinaryMessenger app;
    BinaryMessenger::link(host, app);
    DebugPrintCapture printed;
    ManualClock clock;
    Startup startup;
    ThemeScope window;
    window.resize(320, 240);
    // The messengers are linked but no handler is set on the host side, so the call goes
    // unanswered. The page must still count the host as notified.
    auto *gate = new LaunchGate(
        startup.task(), [] { return new QLabel; }, &app, nullptr, {}, clock);
    window.setChild(gate);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(gate->animationPage()->hasNotifiedHost());
    QTest::qWait(20);
    // The missing handler is no error worth a line.
    QVERIFY(printed.lines().isEmpty());
}

void TestLaunchGate::reducedMotionShowsTheStillMark()
{
    ReducedMotion::instance().setOverride(true);
    LaunchAnimationPage page(nullptr);
    QVERIFY(!page.isAnimating());
    const BrandLogoPainter painter = page.logoPainter();
    QCOMPARE(painter, BrandLogoPainter(1, 1));
    QCOMPARE(page.objectName(), u"launch.animation.surface"_s);
    QCOMPARE(page.logo()->objectName(), u"launch.animation.logo"_s);

    const QRectF bounds(0, 0, 800, 600);
    const BrandLogoPainter::Geometry g = painter.geometry(bounds);
    // The unit comes from 400 here, not from the shorter side of 600, and is 104. The glow below
    // does use 600. At 300 by 200, in the moving test, the unit uses the full 200 and is 52.
    const qreal unit = 0.26 * 400;
    QCOMPARE(g.unit, unit);
    QCOMPARE(g.scale, 1.0);
    QCOMPARE(g.glowRadius, 0.58 * 600);
    // Full distance (factor 1) and straight connectors.
    const qreal distance = 0.5 * 1.78 * unit;
    QCOMPARE(QLineF(g.centre, g.nodes[2].centre).length(), distance);
    for (const BrandLogoPainter::Node &node : g.nodes) {
        // A curve whose control point is the midpoint of its ends is a straight line; 1e-9 allows
        // for rounding.
        const QPointF middle = (node.connectorStart + node.connectorEnd) / 2;
        QVERIFY(QLineF(node.connectorControl, middle).length() < 1e-9);
    }

    // The existing page must follow the change, starting to move with the settling back at 0.
    ReducedMotion::instance().setOverride(false);
    QVERIFY(page.isAnimating());
    QCOMPARE(page.logoPainter().settle(), 0.0);
}

void TestLaunchGate::movingMarkTurnsWithProgress()
{
    const QRectF bounds(0, 0, 300, 200);
    const BrandLogoPainter::Geometry start = BrandLogoPainter(0, 0).geometry(bounds);
    const BrandLogoPainter::Geometry quarter = BrandLogoPainter(0.25, 0).geometry(bounds);
    const qreal unit = 0.26 * 200;
    QCOMPARE(start.unit, unit);
    QCOMPARE(start.scale, 0.86);
    // Drawn out by 1.28 while moving, at the start angle, and a quarter turn on.
    const QLineF first(start.centre, start.nodes[0].centre);
    // With a unit of 52 this is 0.5 * 1.54 * 52 * 1.28, about 51.25.
    QCOMPARE(first.length(), 0.5 * 1.54 * unit * 1.28);
    const qreal angle = std::atan2(start.nodes[0].centre.y() - start.centre.y(),
                                   start.nodes[0].centre.x() - start.centre.x());
    // In radians, with y running down the screen, so a negative angle this large points left and
    // slightly up.
    QVERIFY(std::abs(angle - -2.78) < 1e-9);
    const QLineF turned(quarter.centre, quarter.nodes[0].centre);
    // Progress 0.25 turns the mark 90 degrees clockwise on screen, which angleTo() reports as 360
    // - 90 = 270.
    QVERIFY(std::abs(first.angleTo(turned) - 270) < 1e-6); // QLineF angles run anticlockwise
    // A bent connector.
    const auto &node = start.nodes[1];
    const QPointF middle = (node.connectorStart + node.connectorEnd) / 2;
    QVERIFY(QLineF(node.connectorControl, middle).length() > 0);
    // Progress outside 0..1 is clamped.
    QCOMPARE(BrandLogoPainter(1.5, -1), BrandLogoPainter(1, 0));
}

QTEST_MAIN(TestLaunchGate)
#include "tst_launch_gate.moc"
