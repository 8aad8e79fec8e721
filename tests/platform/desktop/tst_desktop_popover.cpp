/*
 * Checks where desktop popovers appear, what anchors them, how they are dismissed and which theme
 * they take. The placement rows call PopoverAlignment directly, with no window involved. The other
 * tests go through Harness, which shows a real window, pushes a popover route onto the navigator
 * and reads the panel's position from the barrier that the route holds. Presses must come before
 * the popover is opened, because the scope records them and the placement uses what is recorded at
 * that time. A manual clock makes the age of a press exact.
 */
#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_popover_barrier.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/desktop/popover_alignment.h"
#include "platform/navigation/app_navigator.h"

#include "support/manual_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The 600 height puts the limit for tall anchors at 300, which the ignoredAnchors rows sit just
// below and exactly on.
constexpr QSize kWindow(800, 600);
constexpr QSize kDialog(300, 200);
// Margin between the navigator's edges and the area a panel may occupy. The expected positions
// below are derived from it, while the placement rows work on a bare area and clamp to 0.
constexpr int kInset = 24;

// Builds popover content of a fixed size, so that the expected panel positions can be computed
// beforehand. The line edits are there for tests that need something focusable inside the popover.
// The widget has no parent until a route takes it.
QWidget *makeContent(QSize size, int fields = 0)
{
    auto *content = new QWidget;
    content->setObjectName(u"popover-content"_s);
    auto *layout = new QVBoxLayout(content);
    for (int i = 0; i < fields; ++i) {
        auto *field = new QLineEdit(content);
        field->setObjectName(u"field-%1"_s.arg(i));
        layout->addWidget(field);
    }
    content->setFixedSize(size);
    return content;
}

// A window holding a popover scope around the root navigator, whose page has a button at a
// known place.
struct Harness
{
    // Declared before window so that it is destroyed after it, along with the scope that was given
    // the clock.
    ManualClock clock;
    QWidget window;
    DesktopPopoverScope *scope = nullptr;
    AppNavigator *navigator = nullptr;
    QWidget *page = nullptr;
    QPushButton *button = nullptr;

    // The button is placed by setGeometry, not by a layout, so its rectangle stays put when the
    // window is resized. The layout around the scope has no margins, which lets the navigator
    // measure the same 800 x 600 as the window.
    explicit Harness(QRect buttonGeometry = {100, 100, 120, 32})
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scope = new DesktopPopoverScope(&window, clock);
        layout->addWidget(scope);
        navigator = new AppNavigator;
        scope->setChild(navigator);
        page = new QWidget;
        button = new QPushButton(u"Open"_s, page);
        button->setObjectName(u"open"_s);
        // Keeps focus out of the chain, so that only presses anchor.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(buttonGeometry);
        navigator->push(AppRoute::page(page));
        window.resize(kWindow);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Pushes a popover with the button as its opener and runs pending events, so the panel has
    // been laid out before a test reads its position. The route is kept in a local because the
    // barrier is fetched from it after the push. The result is null when the route's widget is not
    // a DesktopPopoverBarrier.
    DesktopPopoverBarrier *open(QWidget *content, DesktopPopoverOptions options = {})
    {
        AppRoute route = desktopPopoverRoute(navigator, button, content, options);
        navigator->push(route);
        QCoreApplication::processEvents();
        return qobject_cast<DesktopPopoverBarrier *>(route.widget.data());
    }

    // Maps to the navigator's coordinates, the ones in which the tests expect panel positions.
    QRect inNavigator(const QWidget *widget) const
    {
        return QRect(widget->mapTo(navigator, QPoint(0, 0)), widget->size());
    }

    // Where a panel goes when it has no anchor. With an 800 wide navigator and a 300 wide dialog,
    // x is 24 + (800 - 48 - 300) / 2 = 250 and y is 24.
    QPoint topCentre(QSize dialog) const
    {
        return {kInset + (navigator->width() - 2 * kInset - dialog.width()) / 2, kInset};
    }
};

// Uses y + height because QRect::bottom() is one pixel less. The default button at (100, 100), 120
// x 32, gives (100, 140) with a gap of 8.
QPoint below(const QRect &anchor)
{
    return {anchor.x(), anchor.y() + anchor.height() + int(PopoverAlignment::kGap)};
}

} // namespace

class TestDesktopPopover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void alignmentEquality();
    void pointerAnchorLifetime_data();
    void pointerAnchorLifetime();
    void keyPressClearsPointerAnchor();
    void plainAreaAnchorsToPointer();
    void ignoredAnchors_data();
    void ignoredAnchors();
    void anchorToWindowIgnoresEveryAnchor();
    void focusedWidgetAnchors();
    void resizeRecomputesPlacement();
    void barrier_data();
    void barrier();
    void tabStaysInside();
    void takesTheOpenersTheme();
};

void TestDesktopPopover::placement_data()
{
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QSizeF>("dialog");
    QTest::addColumn<QPointF>("expected");

    const QSizeF area(800, 600);
    const QSizeF dialog(300, 200);
    QTest::newRow("below, with the gap")
        << QRectF(100, 100, 80, 30) << area << dialog << QPointF(100, 138);
    QTest::newRow("at the top edge")
        << QRectF(100, 0, 80, 30) << area << dialog << QPointF(100, 38);
    // 392 + 8 + 200 is exactly 600, so touching the area's end still counts as fitting.
    QTest::newRow("exactly fits below")
        << QRectF(0, 0, 10, 392) << area << dialog << QPointF(0, 400);
    // Below would need 530 + 8 + 200 = 738 of 600, so the dialog goes above, at 500 - 8 - 200 =
    // 292.
    QTest::newRow("above near the bottom edge")
        << QRectF(100, 500, 80, 30) << area << dialog << QPointF(100, 292);
    QTest::newRow("pushed in from the right edge")
        << QRectF(750, 100, 40, 30) << area << dialog << QPointF(500, 138);
    QTest::newRow("near the left edge")
        << QRectF(-30, 100, 40, 30) << area << dialog << QPointF(0, 138);
    // Neither below (210 + 8 + 300) nor above fits into 400. To the right, x is 370 + 8 = 378, and
    // the anchor's top of 180 is clamped to 400 - 300 = 100.
    QTest::newRow("tall dialog beside, right preferred")
        << QRectF(350, 180, 20, 30) << QSizeF(800, 400) << QSizeF(200, 300) << QPointF(378, 100);
    // The right side would end at 688 + 300 = 988, past 800, so x becomes 600 - 8 - 300 = 292.
    QTest::newRow("tall dialog beside, left when the right is full")
        << QRectF(600, 180, 80, 30) << QSizeF(800, 400) << QSizeF(300, 300) << QPointF(292, 100);
    // The lowest possible top is 400 - 330 = 70, so the anchor's top of 40 needs no clamping.
    QTest::newRow("beside keeps the anchor top")
        << QRectF(100, 40, 20, 30) << QSizeF(800, 400) << QSizeF(300, 330) << QPointF(128, 40);
    QTest::newRow("area too small for the dialog")
        << QRectF(50, 50, 20, 20) << QSizeF(200, 150) << dialog << QPointF(0, 0);
    // Right ends at 858 and left starts at -58, so the position below the anchor, (250, 188), is
    // used with y pulled up to 100.
    QTest::newRow("no side fits: pushed inside")
        << QRectF(250, 150, 300, 30) << QSizeF(800, 400) << QSizeF(300, 300) << QPointF(250, 100);
}

void TestDesktopPopover::placement()
{
    QFETCH(QRectF, anchor);
    QFETCH(QSizeF, area);
    QFETCH(QSizeF, dialog);
    QFETCH(QPointF, expected);
    QCOMPARE(PopoverAlignment({anchor, area}).place(dialog), expected);
}

void TestDesktopPopover::alignmentEquality()
{
    const PopoverAlignment a{QRectF(1, 2, 3, 4), QSizeF(100, 50)};
    const PopoverAlignment same{QRectF(1, 2, 3, 4), QSizeF(100, 50)};
    // Differs only in the height of the area, so comparing the anchor alone would not be enough.
    const PopoverAlignment otherArea{QRectF(1, 2, 3, 4), QSizeF(100, 51)};
    QCOMPARE(a, same);
    QCOMPARE(qHash(a), qHash(same));
    QVERIFY(a != otherArea);
}

void TestDesktopPopover::pointerAnchorLifetime_data()
{
    QTest::addColumn<qint64>("elapsedUs");
    QTest::addColumn<bool>("anchored");
    QTest::newRow("1.9 s: below the button") << qint64(1'900'000) << true;
    QTest::newRow("last microsecond") << qint64(1'999'999) << true;
    // The limit is exclusive: a press exactly 2 s old no longer anchors, one a microsecond younger
    // does.
    QTest::newRow("2 s: expired") << qint64(2'000'000) << false;
    QTest::newRow("2.1 s: top centre") << qint64(2'100'000) << false;
}

void TestDesktopPopover::pointerAnchorLifetime()
{
    QFETCH(qint64, elapsedUs);
    QFETCH(bool, anchored);
    Harness h;
    QTest::mouseClick(h.button, Qt::LeftButton);
    h.clock.advance(std::chrono::microseconds(elapsedUs));

    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog));
    QVERIFY(barrier);
    // The button is the opener in every row, yet an expired press gives the top centre. Being the
    // opener is therefore not enough to anchor the panel.
    const QPoint expected = anchored ? below(h.inNavigator(h.button)) : h.topCentre(kDialog);
    QCOMPARE(barrier->panel()->pos(), expected);
}

void TestDesktopPopover::keyPressClearsPointerAnchor()
{
    Harness h;
    QTest::mouseClick(h.button, Qt::LeftButton);
    QVERIFY(h.scope->recentPointerAnchor());
    // Shift alone types nothing and moves no focus, so the key press itself must be what drops the
    // anchor.
    QTest::keyClick(&h.window, Qt::Key_Shift);
    QVERIFY(!h.scope->recentPointerAnchor());

    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog));
    QCOMPARE(barrier->panel()->pos(), h.topCentre(kDialog));
}

void TestDesktopPopover::plainAreaAnchorsToPointer()
{
    Harness h;
    const QPoint point(400, 250);
    QTest::mouseClick(h.page, Qt::LeftButton, {}, point);
    const QPointF global = h.page->mapToGlobal(QPointF(point));
    // A press on an area with no control of its own is recorded as a 1 x 1 rectangle in global
    // coordinates, centred on the pointer.
    QCOMPARE(h.scope->recentPointerAnchor(), QRectF(global - QPointF(0.5, 0.5), QSizeF(1, 1)));

    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog));
    // The 1 x 1 rectangle is centred on the pointer: its bottom is half a pixel lower.
    QCOMPARE(barrier->panel()->pos(), QPoint(400, qRound(250.5 + PopoverAlignment::kGap)));
}

void TestDesktopPopover::ignoredAnchors_data()
{
    QTest::addColumn<QRect>("anchorGeometry");
    QTest::addColumn<bool>("ignored");
    QTest::newRow("ordinary") << QRect(100, 100, 80, 30) << false;
    QTest::newRow("just under half the window") << QRect(100, 10, 80, 299) << false;
    QTest::newRow("half the window high") << QRect(100, 10, 80, 300) << true;
    // The centre decides, not the overlap: 760 + 50 = 810 lies outside 800 although 40 pixels of
    // the anchor are still in the window.
    QTest::newRow("centre right of the window") << QRect(760, 100, 100, 30) << true;
    QTest::newRow("centre above the window") << QRect(100, -40, 80, 60) << true;
}

void TestDesktopPopover::ignoredAnchors()
{
    QFETCH(QRect, anchorGeometry);
    QFETCH(bool, ignored);
    Harness h;
    auto *anchor = new QWidget(h.page);
    anchor->setGeometry(anchorGeometry);
    anchor->show();
    DesktopPopoverOptions options;
    options.anchor = anchor;

    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog), options);
    // Nothing was pressed or focused, so a rejected anchor has no substitute and the panel falls
    // back to the top centre.
    QCOMPARE(barrier->placement().anchor.has_value(), !ignored);
    if (ignored)
        QCOMPARE(barrier->panel()->pos(), h.topCentre(kDialog));
}

void TestDesktopPopover::anchorToWindowIgnoresEveryAnchor()
{
    Harness h;
    auto *field = new QLineEdit(h.page);
    field->setGeometry(100, 300, 200, 30);
    field->show();
    field->setFocus();
    // The button does not accept focus, so the field keeps it. All three sources are then present
    // at once: focus, a recent press and an explicit anchor.
    QTest::mouseClick(h.button, Qt::LeftButton);
    DesktopPopoverOptions options;
    options.anchorToWindow = true;
    options.anchor = h.button;

    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog), options);
    QCOMPARE(barrier->panel()->pos(), h.topCentre(kDialog));
}

void TestDesktopPopover::focusedWidgetAnchors()
{
    Harness h;
    auto *field = new QLineEdit(h.page);
    field->setGeometry(200, 150, 200, 30);
    field->show();
    field->setFocus();
    // Focus arrives only once the window is active, hence the wait. With no press recorded, the
    // focused field is the one candidate.
    QTRY_COMPARE(QApplication::focusWidget(), field);

    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog));
    QCOMPARE(barrier->panel()->pos(), below(h.inNavigator(field)));
}

void TestDesktopPopover::resizeRecomputesPlacement()
{
    Harness h(QRect(400, 100, 120, 32));
    DesktopPopoverOptions options;
    options.anchor = h.button;
    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog), options);
    QCOMPARE(barrier->panel()->pos(), below(h.inNavigator(h.button)));

    // Narrower: the panel no longer fits at the button's left edge and is pushed in.
    h.window.resize(600, 600);
    QTRY_COMPARE(h.navigator->width(), 600);
    // x is 600 - 24 - 300 = 276 instead of the button's 400, and y stays 100 + 32 + 8 = 140.
    QCOMPARE(barrier->panel()->pos(), QPoint(600 - kInset - kDialog.width(), 140));

    // Shorter: room neither below nor above, nor on the right: left of the button, its top
    // clamped into the area.
    h.window.resize(600, 300);
    QTRY_COMPARE(h.navigator->height(), 300);
    // Below would end at 340 and the right side at 828, both past the inset area. Left gives x =
    // 92, and the top moves from 100 up to 300 - 24 - 200 = 76.
    QCOMPARE(barrier->panel()->pos(),
             QPoint(400 - 8 - kDialog.width(), 300 - kInset - kDialog.height()));
}

void TestDesktopPopover::barrier_data()
{
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<bool>("escape");
    QTest::newRow("dismissible, click outside") << true << false;
    QTest::newRow("dismissible, Escape") << true << true;
    QTest::newRow("not dismissible, click outside") << false << false;
    QTest::newRow("not dismissible, Escape") << false << true;
}

void TestDesktopPopover::barrier()
{
    QFETCH(bool, dismissible);
    QFETCH(bool, escape);
    Harness h;
    DesktopPopoverOptions options;
    options.barrierDismissible = dismissible;
    options.anchorToWindow = true;
    // The field gives the popover something to focus, as Escape is sent to whichever widget has
    // the focus.
    DesktopPopoverBarrier *barrier = h.open(makeContent(kDialog, 1), options);
    QVERIFY(!barrier->autoFillBackground());

    // A click on the panel itself never dismisses.
    QTest::mouseClick(barrier->panel(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(h.navigator->depth(), 2);

    if (escape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 500));
    QCOMPARE(h.navigator->depth(), dismissible ? 1 : 2);
}

void TestDesktopPopover::tabStaysInside()
{
    Harness h;
    auto *outside = new QLineEdit(h.page);
    outside->setGeometry(10, 400, 100, 30);
    outside->show();
    DesktopPopoverOptions options;
    options.anchorToWindow = true;
    DesktopPopoverBarrier *barrier = h.open(makeContent(QSize(300, 150), 2), options);
    QTRY_VERIFY(barrier->isAncestorOf(QApplication::focusWidget()));
    // Five presses are more than the two fields, so the focus has to wrap around. The line edit on
    // the page is where it could escape to.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(barrier->isAncestorOf(QApplication::focusWidget()));
    }
    h.navigator->pop();
}

void TestDesktopPopover::takesTheOpenersTheme()
{
    Harness h;
    // The dark scope covers only its own opener. The rest of the page, h.button included, keeps
    // the navigator's theme, so the two popovers must differ although they share one navigator.
    auto *darkScope = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Dark), h.page);
    auto *opener = new QPushButton(u"Dark"_s);
    darkScope->setChild(opener);
    darkScope->setGeometry(300, 300, 120, 40);
    darkScope->show();

    QWidget *fromDark = makeContent(kDialog);
    AppRoute darkRoute = desktopPopoverRoute(h.navigator, opener, fromDark);
    h.navigator->push(darkRoute);
    QWidget *fromPage = makeContent(kDialog);
    h.navigator->push(desktopPopoverRoute(h.navigator, h.button, fromPage));
    QCOMPARE(ThemeScope::of(fromDark).brightness, VantleBrightness::Dark);
    QCOMPARE(ThemeScope::of(fromPage).brightness, ThemeScope::of(h.navigator).brightness);
    const auto *darkBarrier = qobject_cast<DesktopPopoverBarrier *>(darkRoute.widget.data());
    QCOMPARE(darkBarrier->panel()->panelStyle().background,
             VantleAppTheme::standard(VantleBrightness::Dark).components.dialog.background);
}

QTEST_MAIN(TestDesktopPopover)
#include "tst_desktop_popover.moc"
