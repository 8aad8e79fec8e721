/*
 * Checks the parts of the development workspace that turn state into something visible. Layout,
 * run status and activity lines are pure calculations: a row of plain values goes in, and the
 * sizes, text or symbol that come out are compared. The loading indicator is a real widget, driven
 * by a ManualClock so that its ticks come at exact times. The reduced-motion setting is shared by
 * the whole process, so cleanup() clears it between tests.
 */
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/dev_agent/engine/development_activity.h"
#include "features/dev_agent/view/ai_development_layout.h"
#include "features/dev_agent/view/development_activity_presentation.h"
#include "features/dev_agent/view/development_run_status.h"
#include "features/dev_agent/view/development_workspace_texts.h"
#include "features/dev_agent/view/workspace_loading_indicator.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/reduced_motion.h"

#include "support/manual_clock.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Glyph = DevelopmentWorkspaceGlyphs::Glyph;

namespace {

// Lets a table row carry the language as a plain bool.
DevelopmentWorkspaceTexts textsIn(bool chinese)
{
    return DevelopmentWorkspaceTexts(chinese ? AppStrings::chinese() : AppStrings::english());
}

} // namespace

class TestDevelopmentWorkspaceView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void layout_data();
    void layout();
    void runStatus_data();
    void runStatus();
    void activity_data();
    void activity();
    void loadingIndicator_data();
    void loadingIndicator();
    void loadingIndicatorEndsItsTimer();
};

// Qt Test calls this after each test function and each row, even a failed one. Without it, an
// override set by loadingIndicator() would leak into whatever runs next.
void TestDevelopmentWorkspaceView::cleanup()
{
    ReducedMotion::instance().setOverride(std::nullopt);
}

// The rows fit a few proportions. In a wide window the sidebar takes 23% of the width, held
// between 224 and 280, and in a compact one it takes 0. The composer gets 52% of the height. The
// review area gets 45% of the height while no menu is open and clearly less when one is.
void TestDevelopmentWorkspaceView::layout_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("sidebar");
    QTest::addColumn<int>("review");
    QTest::addColumn<int>("menuHeight");
    QTest::addColumn<int>("composer");

    // This row and the next stand on either side of the limit: one pixel less turns the wide
    // layout into the compact one and removes the sidebar.
    QTest::newRow("760 is wide") << QSize(760, 800) << false << true << 224 << 360 << 0 << 416;
    QTest::newRow("759 is compact") << QSize(759, 800) << false << false << 0 << 360 << 0 << 416;
    // 23% of 800 is 184, which is below the minimum, so 224 applies.
    QTest::newRow("sidebar clamped up at 800")
        << QSize(800, 1000) << false << true << 224 << 450 << 0 << 520;
    // 23% of 1100 is 253, which lies between the limits and is used as it is.
    QTest::newRow("sidebar follows 1,100")
        << QSize(1100, 1000) << false << true << 253 << 450 << 0 << 520;
    // 23% of 1400 is 322, which is over the maximum, so 280 applies.
    QTest::newRow("sidebar clamped down at 1,400")
        << QSize(1400, 1000) << false << true << 280 << 450 << 0 << 520;
    // An open menu takes its room from the review area, which falls to 240, or 20% of the height,
    // where 45% would be 540. The composer keeps its 52%, here 624. In the lower window of the
    // next row the review share drops to 15%, or 90.
    QTest::newRow("menu at 1,200 high")
        << QSize(1000, 1200) << true << true << 230 << 240 << 292 << 624;
    QTest::newRow("menu at 600 high")
        << QSize(1000, 600) << true << true << 230 << 90 << 172 << 312;
    // Almost no height is left here, and the menu must end at 0, not at a negative size. Fractions
    // are dropped: 52% of 20 is 10.4 and gives 10.
    QTest::newRow("menu in a tiny window") << QSize(300, 20) << true << false << 0 << 3 << 0 << 10;
}

void TestDevelopmentWorkspaceView::layout()
{
    QFETCH(QSize, available);
    QFETCH(bool, menu);
    QFETCH(bool, wide);
    QFETCH(int, sidebar);
    QFETCH(int, review);
    QFETCH(int, menuHeight);
    QFETCH(int, composer);

    const AiDevelopmentLayout layout = AiDevelopmentLayout::of(available, menu);
    QCOMPARE(layout.wide, wide);
    QCOMPARE(layout.sidebarWidth, sidebar);
    QCOMPARE(layout.reviewMaxHeight, review);
    QCOMPARE(layout.menuMaxHeight, menuHeight);
    QCOMPARE(layout.composerMaxHeight, composer);
}

// Several flags can be set at once, and the rows fix which one wins. Interrupted beats steered,
// steered beats done, and a finished run shows its time. Without any of these, a running stopwatch
// means thinking, a current run that has not started is preparing, and the rest are queued.
void TestDevelopmentWorkspaceView::runStatus_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("interrupted");
    QTest::addColumn<bool>("steered");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("expected");

    const QString none;
    // Builds each case in both languages. The language prefix keeps the row names distinct, so a
    // failure shows which one broke.
    for (const bool zh : {false, true}) {
        const char *lang = zh ? "zh" : "en";
        const auto text = [zh](const QString &en, const QString &chinese) {
            return zh ? chinese : en;
        };
        QTest::addRow("%s queued", lang) << zh << false << false << false << false << false << 0
                                         << none << text(u"Queued"_s, u"排队中"_s);
        QTest::addRow("%s preparing", lang) << zh << false << false << false << false << true << 0
                                            << none << text(u"Preparing to run"_s, u"准备执行"_s);
        QTest::addRow("%s thinking", lang) << zh << false << false << false << true << true << 12
                                           << none << text(u"Thinking"_s, u"正在思考中"_s);
        // 59 is the last value shown in seconds alone. From 60 on, minutes appear and the seconds
        // stay even when they are zero: 60 gives 1m 0s, and 65 gives 1m 5s.
        QTest::addRow("%s 59 seconds", lang) << zh << false << false << true << false << false << 59
                                             << none << text(u"Worked for 59s"_s, u"用时 59 秒"_s);
        QTest::addRow("%s 60 seconds", lang)
            << zh << false << false << true << false << false << 60 << none
            << text(u"Worked for 1m 0s"_s, u"用时 1 分钟 0 秒"_s);
        QTest::addRow("%s 65 seconds", lang)
            << zh << false << false << true << false << false << 65 << none
            << text(u"Worked for 1m 5s"_s, u"用时 1 分钟 5 秒"_s);
        QTest::addRow("%s steered while running", lang)
            << zh << false << true << false << false << false << 0 << none
            << text(u"Added to the running task"_s, u"已加入当前任务"_s);
        // The run is done and has 30 seconds on it, but the steered text still replaces the time.
        QTest::addRow("%s steered after the run", lang)
            << zh << false << true << true << false << false << 30 << none
            << text(u"Added to the running task"_s, u"已加入当前任务"_s);
        QTest::addRow("%s interrupted and steered", lang)
            << zh << true << true << true << false << false << 30 << none
            << text(u"Interrupted"_s, u"已中断"_s);
        // The gateway part is added after the status with middle dots. Its label is translated,
        // while the model name is shown as given.
        QTest::addRow("%s with the gateway", lang)
            << zh << false << false << true << false << false << 3 << u"Model X"_s
            << text(u"Worked for 3s \u00b7 KESTRIN Gateway \u00b7 Model X"_s,
                    u"用时 3 秒 \u00b7 KESTRIN 网关 \u00b7 Model X"_s);
    }
}

void TestDevelopmentWorkspaceView::runStatus()
{
    QFETCH(bool, chinese);
    QFETCH(bool, interrupted);
    QFETCH(bool, steered);
    QFETCH(bool, done);
    QFETCH(bool, running);
    QFETCH(bool, current);
    QFETCH(int, seconds);
    QFETCH(QString, gateway);
    QFETCH(QString, expected);

    // The table uses a plain string for the model, and an empty one becomes nullopt here, which
    // leaves the gateway part out of the text.
    const DevelopmentRunStatus status{
        .interrupted = interrupted,
        .steered = steered,
        .done = done,
        .stopwatchRunning = running,
        .current = current,
        .elapsedSeconds = seconds,
        .gatewayModel = gateway.isEmpty() ? std::nullopt : std::optional<QString>(gateway),
    };
    QCOMPARE(status.text(textsIn(chinese)), expected);
}

// Each row uses the title "ls -la", set in activity(), so it also turns up as the name of a file
// or tool. The symbol is stored as an int and cast back to int on the other side for comparing.
void TestDevelopmentWorkspaceView::activity_data()
{
    QTest::addColumn<DevelopmentActivityKind>("kind");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("details");
    QTest::addColumn<int>("glyph");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("monospace");

    using K = DevelopmentActivityKind;
    // For a command the detail repeats the title, since the line may be all that is shown of it,
    // and any output follows after a line break. Commands are the one kind here shown in
    // monospace.
    QTest::newRow("command running") << K::command << true << false << u""_s << int(Glyph::terminal)
                                     << u"Running ls -la"_s << u"ls -la"_s << true;
    // A command still running is worded as running even if it is already marked as failed; the
    // failed flag itself is passed on regardless.
    QTest::newRow("command running beats failed")
        << K::command << true << true << u"out"_s << int(Glyph::terminal) << u"Running ls -la"_s
        << u"ls -la\nout"_s << true;
    QTest::newRow("command failed")
        << K::command << false << true << u"exit 1"_s << int(Glyph::terminal)
        << u"Command failed ls -la"_s << u"ls -la\nexit 1"_s << true;
    QTest::newRow("command ran") << K::command << false << false << u""_s << int(Glyph::terminal)
                                 << u"Ran ls -la"_s << u"ls -la"_s << true;
    // For files and tools the detail holds just the recorded details, so it is empty when there
    // are none. The title appears in the line alone.
    QTest::newRow("file added") << K::fileAdded << false << false << u""_s << int(Glyph::noteAdd)
                                << u"Created ls -la"_s << u""_s << false;
    QTest::newRow("file edited") << K::fileEdited << false << false << u"+1 -1"_s
                                 << int(Glyph::pencil) << u"Edited ls -la"_s << u"+1 -1"_s << false;
    QTest::newRow("file removed") << K::fileRemoved << false << false << u""_s
                                  << int(Glyph::circleMinus) << u"Removed ls -la"_s << u""_s
                                  << false;
    QTest::newRow("tool calling") << K::tool << true << false << u"{}"_s << int(Glyph::puzzle)
                                  << u"Calling ls -la"_s << u"{}"_s << false;
    QTest::newRow("tool failed") << K::tool << false << true << u""_s << int(Glyph::puzzle)
                                 << u"Call failed ls -la"_s << u""_s << false;
    QTest::newRow("tool called") << K::tool << false << false << u""_s << int(Glyph::puzzle)
                                 << u"Called ls -la"_s << u""_s << false;
    // A message shows its title both as the line and as the detail, and its recorded details are
    // dropped.
    QTest::newRow("message") << K::message << false << false << u"ignored"_s
                             << int(Glyph::chatBubble) << u"ls -la"_s << u"ls -la"_s << false;
    // Being marked as failed does not change the wording of a diagnostic, unlike that of a command
    // or tool.
    QTest::newRow("diagnostic") << K::diagnostic << false << true << u""_s << int(Glyph::info)
                                << u"ls -la"_s << u"ls -la"_s << false;
}

void TestDevelopmentWorkspaceView::activity()
{
    QFETCH(DevelopmentActivityKind, kind);
    QFETCH(bool, running);
    QFETCH(bool, failed);
    QFETCH(QString, details);
    QFETCH(int, glyph);
    QFETCH(QString, line);
    QFETCH(QString, detail);
    QFETCH(bool, monospace);

    const DevelopmentActivity activity{.order = 3,
                                       .kind = kind,
                                       .title = u"ls -la"_s,
                                       .details = details,
                                       .running = running,
                                       .failed = failed};
    const DevelopmentActivityPresentation shown =
        DevelopmentActivityPresentation::of(activity, textsIn(false));
    QCOMPARE(int(shown.glyph), glyph);
    QCOMPARE(shown.line, line);
    QCOMPARE(shown.detail, detail);
    QCOMPARE(shown.monospace, monospace);
    QCOMPARE(shown.failed, failed);
}

void TestDevelopmentWorkspaceView::loadingIndicator_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("animated") << false << false;
    QTest::newRow("reduced motion") << true << false;
    QTest::newRow("animated, Chinese") << false << true;
}

void TestDevelopmentWorkspaceView::loadingIndicator()
{
    QFETCH(bool, reduced);
    QFETCH(bool, chinese);
    // Set before the widget is built, so that the machine's own setting has no influence on how it
    // starts.
    ReducedMotion::instance().setOverride(reduced);

    // Declared before the widget and so destroyed after it, because the widget runs its timer on
    // this clock.
    ManualClock clock;
    AppStringsScope strings(chinese ? AppStrings::chinese() : AppStrings::english());
    auto *indicator = new WorkspaceLoadingIndicator(clock);
    // The indicator takes its language from the scope around it, which the accessible name below
    // confirms.
    strings.setChild(indicator);
    strings.show();

    QCOMPARE(indicator->accessibleName(), chinese ? u"处理中"_s : u"Working"_s);
    QCOMPARE(indicator->dots(), u"..."_s);
    // A ring without a value spins. With reduced motion it gets the fixed value 0.25 instead and
    // stands still, so it still reads as a progress ring.
    QCOMPARE(indicator->ring()->value().has_value(), reduced);
    if (reduced)
        QCOMPARE(*indicator->ring()->value(), 0.25);
    QCOMPARE(indicator->ring()->isSpinning(), !reduced);

    // The dots start at three and lose one with each tick, then begin again, so four ticks give
    // two, one, three, two. With reduced motion they stay at three.
    const QStringList expected = reduced ? QStringList{u"..."_s, u"..."_s, u"..."_s, u"..."_s}
                                         : QStringList{u".."_s, u"."_s, u"..."_s, u".."_s};
    QImage before = indicator->grab().toImage();
    for (const QString &dots : expected) {
        const QString previous = indicator->dots();
        // Stopping one millisecond short and then adding it fixes the tick at exactly 450 ms: a
        // shorter period fails the first check, a longer one the second.
        clock.advance(449ms);
        QCOMPARE(indicator->dots(), previous);
        clock.advance(1ms);
        QCOMPARE(indicator->dots(), dots);
        const QImage now = indicator->grab().toImage();
        // With reduced motion nothing changes between ticks.
        if (reduced)
            QCOMPARE(now, before);
        before = now;
    }
    // The phase counts ticks modulo three, so four ticks leave it at 1. With reduced motion it
    // never leaves 0.
    QCOMPARE(indicator->phase(), reduced ? 0 : 1);
}

void TestDevelopmentWorkspaceView::loadingIndicatorEndsItsTimer()
{
    ManualClock clock;
    auto *indicator = new WorkspaceLoadingIndicator(clock);
    // The timer starts with construction, without the widget being shown.
    QCOMPARE(clock.pendingTimers(), 1);
    // The widget has no parent, so it is deleted by hand, and its destructor must take the timer
    // off the clock.
    delete indicator;
    QCOMPARE(clock.pendingTimers(), 0);
    // Goes well past the next tick at 450 ms. A timer left behind would now call into the deleted
    // widget.
    clock.advance(1s);
}

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestDevelopmentWorkspaceView)
#include "tst_development_workspace_view.moc"
