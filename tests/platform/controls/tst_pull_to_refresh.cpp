/*
 * Drives pull to refresh over a list by wheel, mouse drag, touch, key and accessible action, and
 * checks that runs do not overlap and that the indicator appears and goes with them. Refreshes
 * counts the runs and holds them until release(); PullWindow builds the themed window and sends it
 * input. The refresh callback keeps a pointer to the Refreshes, so that object is declared before
 * the window and outlives it. Wheel tests also depend on time: events sent back to back form one
 * gesture, and a pause ends it.
 */
#include "platform/controls/pull_to_refresh.h"

#include "core/async_wakeup.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/pull_to_refresh_indicator.h"

#include <QAccessible>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A prefix and not a folder: shot() adds a dash and the name, as in
// /tmp/kestrin-pull-to-refresh-light-pulling.png.
const QString kShots = u"/tmp/kestrin-pull-to-refresh"_s;

// The refreshes of one test: how many ran, and the gate that holds them until released.
struct Refreshes
{
    // Where a run fails: in the callback before a task exists, inside the task before its first
    // wait, or after the wait has ended.
    enum class Ending { whenReleased, throwsAtOnce, throwsBeforeAwaiting, throwsWhenReleased };

    Ending ending = Ending::whenReleased;
    // Counts calls of the callback, including those that then throw.
    int started = 0;
    // Counts runs that got past the gate, including one that throws right afterwards.
    int finished = 0;
    // Stays true once set, so later runs pass straight through unless a test sets it back to
    // false.
    bool released = false;
    AsyncWakeup wakeup;

    void release()
    {
        // The flag comes before the wake-up: the waiting run tests it again when it resumes, and
        // would go back to waiting if it were still false.
        released = true;
        wakeup.wake();
    }
};

// The pointer is a parameter, so it is copied into the coroutine's frame and stays valid across
// the wait, whatever becomes of the callback.
QCoro::Task<> heldRefresh(Refreshes *refreshes)
{
    if (refreshes->ending == Refreshes::Ending::throwsBeforeAwaiting)
        throw std::runtime_error("refresh failed at once");
    // A loop and not a single test, so that a wake-up with the gate still closed leads to another
    // wait. If the gate is open already, the run does not wait at all.
    while (!refreshes->released)
        co_await refreshes->wakeup.wait();
    ++refreshes->finished;
    if (refreshes->ending == Refreshes::Ending::throwsWhenReleased)
        throw std::runtime_error("refresh failed");
}

PullToRefresh::Refresh refreshOf(Refreshes *refreshes)
{
    // This lambda returns a task but is no coroutine itself, so its throw leaves the call directly
    // and the caller gets no task. A lambda coroutine would also depend on its captures outliving
    // the wait.
    return [refreshes]() -> QCoro::Task<> {
        ++refreshes->started;
        if (refreshes->ending == Refreshes::Ending::throwsAtOnce)
            throw std::runtime_error("no task at all");
        return heldRefresh(refreshes);
    };
}

QStringList rows(int count)
{
    QStringList rows;
    for (int row = 0; row < count; ++row)
        rows << u"Row %1"_s.arg(row);
    return rows;
}

// A list under pull to refresh in a themed window.
struct PullWindow
{
    ThemeScope theme;
    AppStringsScope *strings;
    QStringListModel model;
    // Members are initialised in the order of declaration, so the list exists by the time pull is
    // built around it.
    QListView *list = new QListView;
    PullToRefresh *pull;

    PullWindow(Refreshes &refreshes,
               int rowCount = 200,
               VantleBrightness brightness = VantleBrightness::Light,
               const AppStrings &table = AppStrings::english())
        : theme(VantleAppTheme::standard(brightness))
        , strings(new AppStringsScope(table))
        , model(rows(rowCount))
        , pull(new PullToRefresh(list, refreshOf(&refreshes)))
    {
        // The widgets are nested from the inside out: the list in pull, pull in the strings scope,
        // that in the theme scope. Showing comes last, when the model and the size are set.
        list->setModel(&model);
        strings->setChild(pull);
        theme.setChild(strings);
        theme.resize(320, 480);
        theme.show();
    }

    QWidget *viewport() const { return list->viewport(); }
    QScrollBar *bar() const { return list->verticalScrollBar(); }
    bool indicatorShown() const { return pull->indicator()->isVisible(); }

    // One wheel event in the middle of the list; angle in eighths of a degree (120 a notch).
    void wheel(int angle, QPoint pixels = {}) const
    {
        const QPointF at = QRectF(viewport()->rect()).center();
        // A positive angle turns the wheel up, towards the start of the list. With NoScrollPhase
        // the event carries no begin or end, as with a plain mouse wheel, so the end of a gesture
        // can be told only from a pause.
        QWheelEvent event(at,
                          viewport()->mapToGlobal(at),
                          pixels,
                          QPoint(0, angle),
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        // sendEvent() delivers before it returns, so a test can check the result of a notch on the
        // next line.
        QCoreApplication::sendEvent(viewport(), &event);
    }

    // Enough notches, one event each, to pull past the threshold.
    int notchesToRefresh() const
    {
        // Rounded up, since a part of a notch cannot be sent: a threshold of 80 at 30 per notch
        // gives 3. One notch fewer then stays short of the threshold.
        return int(std::ceil(pull->threshold() / PullToRefresh::kPullPerWheelNotch));
    }

    void drag(int distance) const
    {
        const QPoint from(viewport()->width() / 2, 20);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        // Eight moves and not one jump, so the drag passes through distances in between.
        // Multiplying first keeps the steps even: 100 pixels give 12, 25, 37 and so on, and the
        // last step is exactly 100.
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(viewport(), from + QPoint(0, distance * step / 8));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, from + QPoint(0, distance));
    }
};

QImage shot(QWidget &widget, const QString &name)
{
    const QImage image = widget.grab().toImage();
    // The result of saving is not checked; the tests work on the returned image, so an unwritable
    // folder does not fail them.
    image.save(kShots + u'-' + name + u".png"_s);
    return image;
}

} // namespace

class TestPullToRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wheelPastTheThresholdRefreshesOnce_data();
    void wheelPastTheThresholdRefreshesOnce();
    void quickRefreshEndsTheWheelGesture();
    void wheelShortOfTheThresholdSpringsBack();
    void wheelThatScrolledToTheTopDoesNotPull();
    void dragAtTheTop_data();
    void dragAtTheTop();
    void dragBelowTheTopOnlyScrolls();
    void touchPullRefreshes();
    void secondPullDuringARunDoesNothing();
    void keyAndAccessibleActionRefresh_data();
    void keyAndAccessibleActionRefresh();
    void accessibleActionFollowsTheLanguage();
    void failingRefreshEnds_data();
    void failingRefreshEnds();
    void destroyedWhileRefreshing();
    void indicatorInBothThemes_data();
    void indicatorInBothThemes();
};

void TestPullToRefresh::wheelPastTheThresholdRefreshesOnce_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<bool>("pixelDeltas");

    QTest::newRow("notches over a long list") << 200 << false;
    // Here the events carry a pixel delta next to the angle, as a touchpad's do.
    QTest::newRow("touchpad pixels over a long list") << 200 << true;
    // Content shorter than the view still pulls.
    QTest::newRow("notches over a short list") << 2 << false;
}

void TestPullToRefresh::wheelPastTheThresholdRefreshesOnce()
{
    QFETCH(int, rowCount);
    QFETCH(bool, pixelDeltas);
    Refreshes refreshes;
    PullWindow window(refreshes, rowCount);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    // Created before the first event, so that it sees both the start and the end of the run.
    QSignalSpy changes(window.pull, &PullToRefresh::refreshingChanged);
    QVERIFY(!window.indicatorShown());

    const int threshold = window.pull->threshold();
    int pulled = 0;
    // Goes 60 beyond the threshold, so events keep coming after the run has started and would show
    // up as a second one. With a threshold of 80 and 12 pixels an event, 12 events make 144 and
    // end the loop.
    while (pulled < threshold + 60) {
        if (pixelDeltas)
            window.wheel(24, QPoint(0, 12));
        else
            window.wheel(120);
        // Cutting off a fraction of a notch keeps this tally from running ahead of the real pull,
        // so the loop errs towards more events.
        pulled += pixelDeltas ? 12 : int(PullToRefresh::kPullPerWheelNotch);
    }

    QCOMPARE(refreshes.started, 1);
    QVERIFY(window.pull->isRefreshing());
    QVERIFY(window.indicatorShown());
    QVERIFY(window.pull->indicator()->isRefreshing());
    QCOMPARE(window.bar()->value(), 0);
    // The run is still held at the gate, so the indicator has to outlast a pause.
    QTest::qWait(50);
    QVERIFY(window.indicatorShown());

    refreshes.release();
    QTRY_VERIFY(!window.pull->isRefreshing());
    QVERIFY(!window.indicatorShown());
    QCOMPARE(refreshes.started, 1);
    QCOMPARE(refreshes.finished, 1);
    // Two changes for the whole run, first true and then false: the extra events did not switch
    // the state back and forth.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
}

// A refresh over before the wheel stops turning: the rest of that turn does not pull again.
void TestPullToRefresh::quickRefreshEndsTheWheelGesture()
{
    Refreshes refreshes;
    // The gate is open from the start, so the run ends without waiting.
    refreshes.released = true;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));

    // Four times as many notches as a refresh takes, enough to start more runs if the rest of the
    // turn counted as a new pull.
    for (int notch = 0; notch < 4 * window.notchesToRefresh(); ++notch)
        window.wheel(120);

    QTRY_COMPARE(refreshes.finished, 1);
    QCOMPARE(refreshes.started, 1);
    QVERIFY(!window.pull->isRefreshing());
    QCOMPARE(window.pull->pullDistance(), 0.0);
}

void TestPullToRefresh::wheelShortOfTheThresholdSpringsBack()
{
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));

    // Counting from 1 sends one notch fewer than a refresh needs: 2 events where it takes 3.
    for (int notch = 1; notch < window.notchesToRefresh(); ++notch)
        window.wheel(120);
    QVERIFY(window.pull->pullDistance() > 0);
    QVERIFY(window.indicatorShown());
    QVERIFY(window.pull->indicator()->progress() < 1);

    // The gesture ends with the pause; the disc goes and nothing ran.
    QTRY_VERIFY(!window.indicatorShown());
    QCOMPARE(window.pull->pullDistance(), 0.0);
    QCOMPARE(refreshes.started, 0);

    // Turning back down takes the pull back before anything scrolls.
    window.wheel(120);
    window.wheel(-120);
    QCOMPARE(window.pull->pullDistance(), 0.0);
    // The bar has not moved, so the downward notch was used up by the pull and did not scroll the
    // list.
    QCOMPARE(window.bar()->value(), 0);
    QCOMPARE(refreshes.started, 0);
}

void TestPullToRefresh::wheelThatScrolledToTheTopDoesNotPull()
{
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    // Six steps down, so that the first notches have something to scroll before the list reaches
    // its top.
    window.bar()->setValue(window.bar()->singleStep() * 6);
    QVERIFY(window.bar()->value() > 0);

    // One gesture scrolls up to the top and keeps turning there: the list stops, no pull.
    for (int notch = 0; notch < 4 * window.notchesToRefresh(); ++notch)
        window.wheel(120);
    QCOMPARE(window.bar()->value(), 0);
    QCOMPARE(window.pull->pullDistance(), 0.0);
    QVERIFY(!window.indicatorShown());
    QCOMPARE(refreshes.started, 0);

    // After a pause the next gesture starts at the top, and pulls.
    QTest::qWait(int(PullToRefresh::kWheelGestureGap.count()) + 100);
    for (int notch = 0; notch < window.notchesToRefresh(); ++notch)
        window.wheel(120);
    QCOMPARE(refreshes.started, 1);
    refreshes.release();
    QTRY_VERIFY(!window.pull->isRefreshing());
}

void TestPullToRefresh::dragAtTheTop_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("expectedRuns");

    // Past the drag distance, then the threshold plus extra.
    QTest::newRow("past the threshold") << 20 << 1;
    QTest::newRow("short of it") << -20 << 0;
}

void TestPullToRefresh::dragAtTheTop()
{
    QFETCH(int, extra);
    QFETCH(int, expectedRuns);
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    QSignalSpy clicks(window.list, &QListView::clicked);

    // With a drag distance of 10 and a threshold of 80, the two rows drag 110 and 70 pixels. That
    // leaves 100 and 60 beyond the drag distance, on either side of the threshold.
    window.drag(QApplication::startDragDistance() + window.pull->threshold() + extra);

    QCOMPARE(refreshes.started, expectedRuns);
    QCOMPARE(window.pull->isRefreshing(), expectedRuns == 1);
    QCOMPARE(window.indicatorShown(), expectedRuns == 1);
    // Letting go ends the pull in both rows. During a run it is the refreshing state that keeps
    // the indicator up, not the distance.
    QCOMPARE(window.pull->pullDistance(), 0.0);
    // The pull is no click on the row it started on.
    QCOMPARE(clicks.count(), 0);
    // In the row that stays short no run is waiting, and the checks that follow hold at once.
    refreshes.release();
    QTRY_VERIFY(!window.pull->isRefreshing());
    QVERIFY(!window.indicatorShown());

    // A plain click still reaches the list.
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, QPoint(40, 8));
    // Still counted from the start of the test: this click is the first, so the drag left neither
    // a click nor a stuck button behind.
    QCOMPARE(clicks.count(), 1);
}

void TestPullToRefresh::dragBelowTheTopOnlyScrolls()
{
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    window.bar()->setValue(window.bar()->singleStep() * 3);

    // Three times the threshold is ample for a pull, so the starting position alone must be what
    // prevents it.
    window.drag(3 * window.pull->threshold());

    QCOMPARE(refreshes.started, 0);
    QVERIFY(!window.indicatorShown());
}

void TestPullToRefresh::touchPullRefreshes()
{
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    QPointingDevice *screen = QTest::createTouchDevice();
    // The touch points are sent to the window, so the start is mapped from the viewport into
    // window coordinates.
    const QPoint from = window.viewport()->mapTo(&window.theme, QPoint(100, 20));
    const int distance = QApplication::startDragDistance() + window.pull->threshold() + 20;

    // The sequence returned by touchEvent() sends its points when it is destroyed, at the end of
    // the statement. Each statement is therefore one touch event, and press, moves and release
    // arrive in order.
    QTest::touchEvent(&window.theme, screen).press(0, from, &window.theme);
    for (int step = 1; step <= 8; ++step) {
        QTest::touchEvent(&window.theme, screen)
            .move(0, from + QPoint(0, distance * step / 8), &window.theme);
    }
    QTest::touchEvent(&window.theme, screen).release(0, from + QPoint(0, distance), &window.theme);

    // Polled, so the run may start a little after the release has been sent.
    QTRY_COMPARE(refreshes.started, 1);
    QVERIFY(window.indicatorShown());
    refreshes.release();
    QTRY_VERIFY(!window.indicatorShown());
}

void TestPullToRefresh::secondPullDuringARunDoesNothing()
{
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    window.list->setFocus();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.pull);
    QVERIFY(accessible && accessible->actionInterface());

    // refresh() tells whether a run was started: true here, and false further down while this one
    // is still held.
    QVERIFY(window.pull->refresh());
    QCOMPARE(refreshes.started, 1);
    QVERIFY(accessible->state().busy);

    for (int notch = 0; notch < 3 * window.notchesToRefresh(); ++notch)
        window.wheel(120);
    // After the pause the next notches form a new gesture, so it must be the run in progress that
    // turns them away and not the rest of the old gesture.
    QTest::qWait(int(PullToRefresh::kWheelGestureGap.count()) + 50);
    for (int notch = 0; notch < 3 * window.notchesToRefresh(); ++notch)
        window.wheel(120);
    window.drag(3 * window.pull->threshold());
    QTest::keyClick(window.list, Qt::Key_F5);
    accessible->actionInterface()->doAction(PullToRefresh::kRefreshAction);
    QVERIFY(!window.pull->refresh());

    // Wheel, drag, key, accessible action and direct call have all been tried by now, and the
    // count is still that of the first run.
    QCOMPARE(refreshes.started, 1);
    QVERIFY(window.indicatorShown());
    QVERIFY(window.pull->indicator()->isRefreshing());
    refreshes.release();
    QTRY_VERIFY(!window.pull->isRefreshing());
    QVERIFY(!accessible->state().busy);
    QCOMPARE(refreshes.finished, 1);

    // Once it has ended, the next pull runs again.
    QVERIFY(window.pull->refresh());
    // The gate is still open from the first release, so this run passes through without waiting.
    QCOMPARE(refreshes.started, 2);
    refreshes.release();
    QTRY_VERIFY(!window.pull->isRefreshing());
}

void TestPullToRefresh::keyAndAccessibleActionRefresh_data()
{
    QTest::addColumn<bool>("byKey");

    QTest::newRow("F5") << true;
    QTest::newRow("accessible action") << false;
}

void TestPullToRefresh::keyAndAccessibleActionRefresh()
{
    QFETCH(bool, byKey);
    Refreshes refreshes;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    // Far from the top: F5 and the action do not depend on it.
    window.bar()->setValue(window.bar()->maximum());
    window.list->setFocus();

    if (byKey) {
        QTest::keyClick(window.list, Qt::Key_F5);
    } else {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.pull);
        QVERIFY(accessible);
        QAccessibleActionInterface *actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(PullToRefresh::kRefreshAction));
        actions->doAction(PullToRefresh::kRefreshAction);
    }

    QCOMPARE(refreshes.started, 1);
    QVERIFY(window.indicatorShown());
    refreshes.release();
    QTRY_VERIFY(!window.indicatorShown());
    QCOMPARE(refreshes.finished, 1);

    // Other keys and modified F5 leave it alone.
    QTest::keyClick(window.list, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyClick(window.list, Qt::Key_F6);
    QCOMPARE(refreshes.started, 1);
}

void TestPullToRefresh::accessibleActionFollowsTheLanguage()
{
    Refreshes refreshes;
    // No wait for the window here: the names are read without anything being painted.
    PullWindow window(refreshes, 20, VantleBrightness::Light, AppStrings::chinese());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.pull);
    QVERIFY(accessible && accessible->actionInterface());
    QAccessibleActionInterface *actions = accessible->actionInterface();
    const QString chinese = actions->localizedActionName(PullToRefresh::kRefreshAction);
    QVERIFY(!chinese.isEmpty());
    QVERIFY(!actions->localizedActionDescription(PullToRefresh::kRefreshAction).isEmpty());
    const QString chineseBusy = window.pull->indicator()->accessibleName();

    // The language changes under an existing interface and indicator. The checks below use the
    // same pointers, so texts kept from before would be found out.
    window.strings->setStrings(AppStrings::english());

    QCOMPARE(actions->localizedActionName(PullToRefresh::kRefreshAction), u"Refresh"_s);
    QCOMPARE(actions->localizedActionDescription(PullToRefresh::kRefreshAction),
             u"Reload the content"_s);
    // The Chinese wording is not fixed here; it only has to be present and differ from the
    // English.
    QVERIFY(chinese != u"Refresh"_s);
    QCOMPARE(window.pull->indicator()->accessibleName(), u"Refreshing"_s);
    QVERIFY(chineseBusy != u"Refreshing"_s);
}

void TestPullToRefresh::failingRefreshEnds_data()
{
    QTest::addColumn<Refreshes::Ending>("ending");

    // The rows differ in where the exception comes out: of the call itself, of a task that has not
    // waited yet, or of one that resumes later.
    QTest::newRow("no task at all") << Refreshes::Ending::throwsAtOnce;
    QTest::newRow("task fails before waiting") << Refreshes::Ending::throwsBeforeAwaiting;
    QTest::newRow("task fails after waiting") << Refreshes::Ending::throwsWhenReleased;
}

void TestPullToRefresh::failingRefreshEnds()
{
    QFETCH(Refreshes::Ending, ending);
    Refreshes refreshes;
    refreshes.ending = ending;
    PullWindow window(refreshes);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));

    for (int notch = 0; notch < window.notchesToRefresh(); ++notch)
        window.wheel(120);
    QCOMPARE(refreshes.started, 1);
    // Matters for the last row, whose run fails after the wait; in the other two the exception
    // does not depend on the gate.
    refreshes.release();

    QTRY_VERIFY(!window.pull->isRefreshing());
    QVERIFY(!window.indicatorShown());
    // Still working: the next refresh runs.
    refreshes.ending = Refreshes::Ending::whenReleased;
    // Closes the gate again, so that the next run is held long enough to see the indicator.
    refreshes.released = false;
    QVERIFY(window.pull->refresh());
    QCOMPARE(refreshes.started, 2);
    QVERIFY(window.indicatorShown());
    refreshes.release();
    QTRY_VERIFY(!window.pull->isRefreshing());
}

void TestPullToRefresh::destroyedWhileRefreshing()
{
    Refreshes refreshes;
    // On the heap, so that the window can be destroyed in the middle of the test while refreshes
    // lives on.
    auto window = std::make_unique<PullWindow>(refreshes);
    QVERIFY(window->pull->refresh());
    window.reset();

    // The coroutine is still waiting on this wakeup although the widgets are gone. It has to
    // resume and reach its end without them.
    refreshes.release();
    QTRY_COMPARE(refreshes.finished, 1);
    // Leaves time for whatever continues after the task to run while the window no longer exists.
    QTest::qWait(20);
}

void TestPullToRefresh::indicatorInBothThemes_data()
{
    QTest::addColumn<VantleBrightness>("brightness");

    QTest::newRow("light") << VantleBrightness::Light;
    QTest::newRow("dark") << VantleBrightness::Dark;
}

void TestPullToRefresh::indicatorInBothThemes()
{
    QFETCH(VantleBrightness, brightness);
    // The tag of the current row, light or dark, becomes part of the picture's file name.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const VantleAppTheme theme = VantleAppTheme::standard(brightness);
    Refreshes refreshes;
    PullWindow window(refreshes, 200, brightness);
    QVERIFY(QTest::qWaitForWindowExposed(&window.theme));
    PullToRefreshIndicator *indicator = window.pull->indicator();

    // Half way: a faint arc on the disc, above its resting place.
    window.wheel(int(120 * window.pull->threshold() / 2 / PullToRefresh::kPullPerWheelNotch));
    QVERIFY(indicator->isVisible());
    const int halfWayTop = indicator->y();
    shot(window.theme, name + u"-pulling"_s);

    // A full set of notches on top of the half already pulled, so the threshold is passed within
    // the same gesture.
    for (int notch = 0; notch < window.notchesToRefresh(); ++notch)
        window.wheel(120);
    QVERIFY(window.pull->isRefreshing());
    // The indicator moves down with the pull, so it sits lower while refreshing than it did half
    // way.
    QVERIFY(indicator->y() > halfWayTop);
    const QImage image = shot(window.theme, name + u"-refreshing"_s);

    // The disc in the surface colour, centred over the list, the spinner in the progress colour.
    const QRect disc =
        indicator->discRect().toAlignedRect().translated(indicator->mapTo(&window.theme, QPoint()));
    const int middle =
        window.viewport()->mapTo(&window.theme, QPoint()).x() + window.viewport()->width() / 2;
    // One pixel is allowed for rounding the disc to whole pixels and halving an odd width.
    QVERIFY(std::abs(disc.center().x() - middle) <= 1);
    // In logical pixels, whatever the device pixel ratio of the grab.
    const auto pixel = [&image](int x, int y) {
        // The multiplication is done in floating point and rounded at the end, so a ratio such as
        // 1.5 also works: x 101 becomes 151.5 and then 152.
        return image.pixelColor(QPointF(QPointF(x, y) * image.devicePixelRatio()).toPoint());
    };
    // Six pixels in from the left at mid-height, a point that has to show the bare disc, clear of
    // its rim and of the spinner.
    QCOMPARE(pixel(disc.left() + 6, disc.center().y()), theme.colors.surfaceRaised);
    // Searches the whole box around the disc, as the spinner may be at any angle when the picture
    // is taken. One pixel of exactly the progress colour is enough, and both loops stop there.
    bool spinnerDrawn = false;
    for (int x = disc.left(); x <= disc.right() && !spinnerDrawn; ++x) {
        for (int y = disc.top(); y <= disc.bottom() && !spinnerDrawn; ++y)
            spinnerDrawn = pixel(x, y) == theme.components.progress.color;
    }
    QVERIFY(spinnerDrawn);

    refreshes.release();
    QTRY_VERIFY(!indicator->isVisible());
}

QTEST_MAIN(TestPullToRefresh)
#include "tst_pull_to_refresh.moc"
