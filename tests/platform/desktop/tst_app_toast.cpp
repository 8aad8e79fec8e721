/*
 * Drives the toast through show, hide and current in a real themed window, and checks what is
 * painted, what can be pressed and when the toast goes away. A typical test builds a ToastWindow,
 * shows a toast with a widget of that window as context, and follows the view through a QPointer,
 * which turns null once the view is deleted. The current toast, the display duration override and
 * the reduced motion override outlive a single test, so init sets both overrides and cleanup ends
 * the toast and lifts them again. Colours are read from a grab of the navigator, so pages and
 * toast are compared as they are painted together.
 */
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_action_button.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/button_drive.h"

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The waits and limits below are fractions of this: half is 200 ms, three quarters 300 ms and nine
// tenths 360 ms. A much smaller value would leave successorKeepsFullDisplayTime too little room
// between the two toasts' ends.
constexpr auto kShortDuration = 400ms;

// A themed window whose root navigator shows a page with a button under the toast's place.
struct ToastWindow
{
    // Destroying the scope takes the navigator with it; the "navigator destroyed" row of ends
    // relies on that.
    ThemeScope scope;
    AppNavigator *navigator = new AppNavigator;
    QWidget *page = new QWidget;
    // The button is built with page as its parent, so page has to be declared before it.
    QPushButton *button = new QPushButton(u"Under"_s, page);

    explicit ToastWindow(
        const VantleAppTheme &theme = VantleAppTheme::standard(VantleBrightness::Light))
        : scope(theme)
    {
        scope.setChild(navigator);
        navigator->push(AppRoute::page(page, u"home"_s));
        scope.resize(640, 480);
        // The button spans x 220 to 419 and y 8 to 67. The middle of a 640 wide window is x 320
        // and the card's top is 12, so the centre of a card with a short message falls on the
        // button.
        button->setGeometry(220, 8, 200, 60);
        scope.show();
    }

    // Grabbing the navigator also renders its children, so the result is the topmost colour at
    // that point, be it toast or page.
    QColor pixel(const QPoint &point) const
    {
        return navigator->grab().toImage().pixelColor(point);
    }
};

// Inside the card, clear of the icon and the text.
QPoint fillPoint(const AppToastView *toast)
{
    // The view covers the whole navigator from its origin, so a point taken from the card
    // rectangle can be passed to pixel or clickAt without mapping.
    const QRect card = toast->cardRect();
    return {card.left() + 6, card.center().y()};
}

// Returns whatever is current after the call. If the message is refused, that is an earlier toast
// or null, so tests of refused messages call show themselves.
QPointer<AppToastView>
showToast(const QWidget *context, const QString &message, AppToastTone tone = AppToastTone::info)
{
    AppToast::show(context, message, tone);
    return AppToast::current();
}

// The callback keeps the raw pointer, so the counter must live for as long as the button can be
// pressed.
QPointer<AppToastView> showActionToast(const QWidget *context, int *presses)
{
    AppToast::show(context,
                   u"The command failed"_s,
                   AppToastOptions{.action = AppToastAction{
                                       .label = u"Open Terminal"_s,
                                       .onPressed = [presses] { ++*presses; },
                                   }});
    return AppToast::current();
}

// The click goes to the native window and not to a widget, so Qt's own hit testing picks the
// receiver. Sent straight to a widget, it would prove nothing about what the toast lets through.
void clickAt(ToastWindow &window, const QPoint &navigatorPoint)
{
    QTest::mouseClick(window.scope.windowHandle(),
                      Qt::LeftButton,
                      {},
                      window.navigator->mapTo(&window.scope, navigatorPoint));
}

} // namespace

class TestAppToast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and again before each data row, as cleanup runs after them, so a row
    // can change the overrides without touching the next one.
    void init();
    void cleanup();
    void showsTrimmedMessageOverNavigator();
    void showsNothing_data();
    void showsNothing();
    void successorKeepsFullDisplayTime();
    void ends_data();
    void ends();
    void clicksReachWidgetUnderneath();
    void staysAboveLaterRoutes();
    void entrance_data();
    void entrance();
    void backgroundByTone_data();
    void backgroundByTone();
    void actionPressed_data();
    void actionPressed();
    void actionTakesPointerOnlyOnItsButton();
    void actionTakesKeyboardOnlyOnItsButton();
    void actionSitsOnTheCard();
    void actionShowingNextToastKeepsIt();
    void actionGoesWithItsToast_data();
    void actionGoesWithItsToast();
    void blankActionLabelShowsNoButton();
    void displayDuration_data();
    void displayDuration();
};

void TestAppToast::init()
{
    // The short time keeps the tests that wait for the timer brief. With motion reduced the card
    // has its final colour at once, so pixel tests may grab right after showing.
    AppToast::setDisplayDurationOverride(kShortDuration);
    ReducedMotion::instance().setOverride(true);
}

void TestAppToast::cleanup()
{
    // A failed check leaves its test early, but cleanup still runs, so the next test starts with
    // no toast shown. Passing nullopt removes an override, where false would force a value.
    AppToast::hide();
    AppToast::setDisplayDurationOverride(std::nullopt);
    ReducedMotion::instance().setOverride(std::nullopt);
}

void TestAppToast::showsTrimmedMessageOverNavigator()
{
    ToastWindow window;
    const QPointer<AppToastView> toast = showToast(window.button, u"  Saved to files \n"_s);

    QVERIFY(toast);
    QCOMPARE(toast->message(), u"Saved to files"_s);
    QCOMPARE(toast->accessibleName(), u"Saved to files"_s);
    QCOMPARE(window.navigator->findChild<AppToastView *>(u"app-toast"_s), toast.data());
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->geometry(), window.navigator->rect());

    const QRect card = toast->cardRect();
    QCOMPARE(card.top(), 12);
    // Computed from x and width because QRect::right() is the last column inside the rectangle,
    // one less than the edge.
    const int rightGap = window.navigator->width() - card.x() - card.width();
    // An odd remainder cannot be split evenly: a card 301 wide in 640 leaves 339, which is 169 on
    // one side and 170 on the other.
    QVERIFY(qAbs(card.left() - rightGap) <= 1);
    // The toast has to follow its navigator's size without being shown again. At 300 wide, the
    // margins of 16 leave the card at most 268.
    window.scope.resize(300, 400);
    QCOMPARE(toast->geometry(), window.navigator->rect());
    QVERIFY(toast->cardRect().left() >= 16);
    QVERIFY(toast->cardRect().right() < window.navigator->width() - 16);
}

void TestAppToast::showsNothing_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("insideNavigator");
    QTest::addColumn<bool>("toastBefore");

    QTest::newRow("empty") << QString() << true << false;
    QTest::newRow("spaces") << u"    "_s << true << false;
    QTest::newRow("spaces over a shown toast") << u"   "_s << true << true;
    QTest::newRow("tabs and newlines over a shown toast") << u"\t\n \n"_s << true << true;
    QTest::newRow("outside any navigator") << u"Saved"_s << false << false;
    QTest::newRow("outside any navigator over a shown toast") << u"Saved"_s << false << true;
}

void TestAppToast::showsNothing()
{
    QFETCH(QString, message);
    QFETCH(bool, insideNavigator);
    QFETCH(bool, toastBefore);

    ToastWindow window;
    // Has no parent, so there is no navigator to be found above it.
    QWidget outside;
    const QPointer<AppToastView> before =
        toastBefore ? showToast(window.button, u"First"_s) : nullptr;

    AppToast::show(insideNavigator ? static_cast<QWidget *>(window.button) : &outside, message);

    // A refused call leaves everything alone: an earlier toast stays current and visible, and with
    // none before, both sides are null.
    QCOMPARE(AppToast::current(), before.data());
    QCOMPARE(window.navigator->findChildren<AppToastView *>().size(), toastBefore ? 1 : 0);
    QVERIFY(outside.findChildren<AppToastView *>().isEmpty());
    if (before)
        QVERIFY(before->isVisible());
}

// The first toast starts at 0 and would end at 400 ms; the second starts at about 200 and ends at
// about 600. The check near 500 falls between the two, so a timer left over from the first toast
// would show up by ending the second too soon.
void TestAppToast::successorKeepsFullDisplayTime()
{
    ToastWindow window;
    const QPointer<AppToastView> first = showToast(window.button, u"First"_s);
    QTest::qWait(int(kShortDuration.count() / 2));

    QElapsedTimer shown;
    // Started before the second toast is shown, so the measured time can't come out shorter than
    // the time the toast was really up.
    shown.start();
    const QPointer<AppToastView> second = showToast(window.button, u"Second"_s);
    QVERIFY(second && second != first);
    // The replaced view may live on for a moment until it is deleted, but it must be out of sight
    // at once.
    QVERIFY(!first || !first->isVisible());
    QTRY_VERIFY(!first);

    // Past the end of the first toast's time.
    QTest::qWait(int(kShortDuration.count() * 3 / 4));
    QCOMPARE(AppToast::current(), second.data());
    QVERIFY(second->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(!second, 5000);
    // One tenth of leeway, so 360 ms is enough, for a timer that fires a little early.
    QVERIFY(shown.elapsed() >= kShortDuration.count() * 9 / 10);
    QCOMPARE(AppToast::current(), nullptr);
}

void TestAppToast::ends_data()
{
    // The column how picks the branch in ends; "timer" has none there, so nothing is done and the
    // toast runs out by itself. The column replaced says whether a toast reading "Next" must be
    // current afterwards.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("own timer") << u"timer"_s << false;
    QTest::newRow("hide") << u"hide"_s << false;
    QTest::newRow("next toast in the same window") << u"same window"_s << true;
    QTest::newRow("next toast in another window") << u"other window"_s << true;
    QTest::newRow("navigator destroyed") << u"navigator destroyed"_s << false;
}

void TestAppToast::ends()
{
    QFETCH(QString, how);
    QFETCH(bool, replaced);

    // Held by pointer so that one row can destroy the window in the middle of the test. The second
    // window shows that there is one current toast for all windows, not one for each.
    auto window = std::make_unique<ToastWindow>();
    ToastWindow other;
    const QPointer<AppToastView> toast = showToast(window->button, u"First"_s);
    QVERIFY(toast);

    if (how == u"hide"_s) {
        AppToast::hide();
    } else if (how == u"same window"_s) {
        AppToast::show(window->button, u"Next"_s);
    } else if (how == u"other window"_s) {
        AppToast::show(other.button, u"Next"_s);
    } else if (how == u"navigator destroyed"_s) {
        window.reset();
    }

    // The view may be deleted only once the event loop runs, so this polls. A successor has just
    // started its 400 ms and is still up when it is read next.
    QTRY_VERIFY(!toast);
    AppToastView *now = AppToast::current();
    QCOMPARE(now != nullptr, replaced);
    if (now)
        QCOMPARE(now->message(), u"Next"_s);
    // Hiding again, or with nothing shown, leaves things as they are.
    if (!replaced) {
        AppToast::hide();
        QCOMPARE(AppToast::current(), nullptr);
    }
}

void TestAppToast::clicksReachWidgetUnderneath()
{
    ToastWindow window;
    const QPointer<AppToastView> toast = showToast(window.button, u"Over the button"_s);
    const QPoint point = toast->cardRect().center();
    // Makes sure the button really lies under the clicked point; otherwise a missing click would
    // say nothing about the toast.
    QVERIFY(window.button->geometry().contains(window.page->mapFrom(window.navigator, point)));

    QSignalSpy clicked(window.button, &QPushButton::clicked);
    QTest::mouseClick(window.scope.windowHandle(),
                      Qt::LeftButton,
                      {},
                      window.navigator->mapTo(&window.scope, point));

    QCOMPARE(clicked.size(), 1);
    // A click that passes through the card must not dismiss the toast either.
    QCOMPARE(AppToast::current(), toast.data());
}

void TestAppToast::staysAboveLaterRoutes()
{
    ToastWindow window;
    const QPointer<AppToastView> toast = showToast(window.button, u"Still on top"_s);
    // Read before the cover is pushed, as the colour that must still be there afterwards.
    const QColor background = window.pixel(fillPoint(toast));

    auto *cover = new QWidget;
    cover->setAutoFillBackground(true);
    cover->setPalette(QPalette(Qt::magenta));
    window.navigator->push(AppRoute::page(cover, u"cover"_s));

    QCOMPARE(window.pixel(fillPoint(toast)), background);
    // Far below the card the cover must show. Without this check the test would also pass if the
    // new page were never painted.
    QCOMPARE(window.pixel(QPoint(4, 400)), QColor(Qt::magenta));
}

void TestAppToast::entrance_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::newRow("animated") << false;
    QTest::newRow("reduced motion") << true;
}

void TestAppToast::entrance()
{
    QFETCH(bool, reduced);
    // Replaces the value set by init, for this row only.
    ReducedMotion::instance().setOverride(reduced);
    // Puts the toast on its regular time, so that the 400 ms from init don't limit how long the
    // entrance may take.
    AppToast::setDisplayDurationOverride(std::chrono::milliseconds(AppToast::kDisplayDuration));

    ToastWindow window;
    const QColor expected = window.scope.theme().scheme.inverseSurface;
    const QPointer<AppToastView> toast = showToast(window.button, u"Hello"_s);

    // Compares two truths: straight after showing, the final colour must be there with reduced
    // motion and must not be there when animated.
    QCOMPARE(window.pixel(fillPoint(toast)) == expected, reduced);
    QCOMPARE(toast->entranceProgress(), reduced ? 1.0 : 0.0);
    QTRY_COMPARE(toast->entranceProgress(), 1.0);
    QCOMPARE(window.pixel(fillPoint(toast)), expected);
}

void TestAppToast::backgroundByTone_data()
{
    QTest::addColumn<VantleBrightness>("brightness");
    QTest::addColumn<AppToastTone>("tone");
    QTest::addColumn<bool>("roleAbsent");

    // Two brightnesses, three tones and the role present or absent make twelve rows, with names
    // such as "dark error without its role".
    for (const VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
        const char *theme = brightness == VantleBrightness::Light ? "light" : "dark";
        for (const auto &[tone, name] : {std::pair(AppToastTone::info, "info"),
                                         std::pair(AppToastTone::success, "success"),
                                         std::pair(AppToastTone::error, "error")}) {
            for (const bool absent : {false, true}) {
                QTest::addRow("%s %s%s", theme, name, absent ? " without its role" : "")
                    << brightness << tone << absent;
            }
        }
    }
}

void TestAppToast::backgroundByTone()
{
    QFETCH(VantleBrightness, brightness);
    QFETCH(AppToastTone, tone);
    QFETCH(bool, roleAbsent);

    VantleAppTheme theme = VantleAppTheme::standard(brightness);
    VantleColorScheme &scheme = theme.scheme;
    // Points into the local theme, so the one role that the tone uses can be blanked below without
    // a second switch.
    QColor *role = nullptr;
    QColor fallback;
    switch (tone) {
    case AppToastTone::info:
        role = &scheme.inverseSurface;
        fallback = scheme.onSurface;
        break;
    case AppToastTone::success:
        role = &scheme.primaryContainer;
        fallback = scheme.primary;
        break;
    case AppToastTone::error:
        role = &scheme.errorContainer;
        fallback = scheme.error;
        break;
    }
    // Must be copied before the role is blanked, since *role is also the expected colour when the
    // role is present. For info without its role, the card must be painted in onSurface instead of
    // inverseSurface.
    const QColor expected = roleAbsent ? fallback : *role;
    if (roleAbsent)
        *role = QColor();

    // The theme has to be complete by now, because the window is built from it.
    ToastWindow window(theme);
    const QPointer<AppToastView> toast = showToast(window.button, u"Toned"_s, tone);
    QCOMPARE(window.pixel(fillPoint(toast)), expected);
}

void TestAppToast::actionPressed_data()
{
    QTest::addColumn<QString>("way");
    // The rows come from the shared list of ways to press a button, so a way added there is tested
    // here as well.
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestAppToast::actionPressed()
{
    QFETCH(QString, way);
    ToastWindow window;
    int presses = 0;
    const QPointer<AppToastView> toast = showActionToast(window.button, &presses);
    QVERIFY(toast);
    const QPointer<AppToastActionButton> action = toast->actionButton();
    QVERIFY(action && action->isVisible());
    QCOMPARE(action->accessibleName(), u"Open Terminal"_s);

    QSignalSpy under(window.button, &QPushButton::clicked);
    QVERIFY(ButtonDrive::drive(action, way));

    // A screen reader's press is an animated click that lands a moment later.
    QTRY_COMPARE(presses, 1);
    QCOMPARE(under.size(), 0);
    QCOMPARE(AppToast::current(), nullptr);
    QTRY_VERIFY(!toast && !action);
    QVERIFY(window.navigator->findChildren<AppToastActionButton *>().isEmpty());
}

void TestAppToast::actionTakesPointerOnlyOnItsButton()
{
    ToastWindow window;
    int presses = 0;
    const QPointer<AppToastView> toast = showActionToast(window.button, &presses);
    const QRect card = toast->cardRect();
    const QRect action = toast->actionButton()->geometry();
    // Moves the page button to the navigator's corner and lets it end just short of the action. It
    // then lies under the left part of the card but not under the action button.
    window.button->setGeometry(
        QRect(window.page->mapFrom(window.navigator, QPoint(0, 0)), QSize(action.left() - 4, 80)));
    QSignalSpy under(window.button, &QPushButton::clicked);

    // The card beside the button lets the click through to the page.
    const QPoint beside(card.left() + 6, card.center().y());
    QVERIFY(window.button->geometry().contains(window.page->mapFrom(window.navigator, beside)));
    clickAt(window, beside);
    QCOMPARE(under.size(), 1);
    QCOMPARE(presses, 0);
    QCOMPARE(AppToast::current(), toast.data());

    clickAt(window, action.center());
    // The count stays at 1 from the click before, so this second click reached the action and
    // nothing on the page.
    QCOMPARE(under.size(), 1);
    QCOMPARE(presses, 1);
    QCOMPARE(AppToast::current(), nullptr);
}

void TestAppToast::actionTakesKeyboardOnlyOnItsButton()
{
    ToastWindow window;
    int presses = 0;
    const QPointer<AppToastView> toast = showActionToast(window.button, &presses);
    AppToastActionButton *action = toast->actionButton();
    QCOMPARE(toast->focusPolicy(), Qt::NoFocus);
    QVERIFY(action->focusPolicy() & Qt::TabFocus);
    // Showing the toast takes no focus from the page.
    window.scope.activateWindow();
    // Without an active window QApplication::focusWidget() would be null, and the focus checks
    // below could not work.
    QVERIFY(QTest::qWaitForWindowActive(&window.scope));
    window.button->setFocus();
    QCOMPARE(QApplication::focusWidget(), window.button);
    // This replaces the first toast, so toast and action belong to the old one from here on, and
    // the rest asks current() again.
    AppToast::show(window.button,
                   u"Again"_s,
                   AppToastOptions{.action = AppToastAction{.label = u"Open"_s, .onPressed = {}}});
    QCOMPARE(QApplication::focusWidget(), window.button);

    QTest::keyClick(window.button, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), AppToast::current()->actionButton());
    // This toast's callback is empty; pressing its button still ends the toast.
    QTest::keyClick(AppToast::current()->actionButton(), Qt::Key_Space);
    QCOMPARE(AppToast::current(), nullptr);
}

void TestAppToast::actionSitsOnTheCard()
{
    ToastWindow window;
    int presses = 0;
    AppToast::show(window.button, u"Short"_s, AppToastTone::info);
    // Copied as a number because the next call replaces this toast.
    const int plainWidth = AppToast::current()->cardRect().width();

    const QPointer<AppToastView> toast = showActionToast(window.button, &presses);
    const QRect card = toast->cardRect();
    const QRect action = toast->actionButton()->geometry();
    QVERIFY2(card.contains(action), "the button lies inside the card");
    // Both right() values are last columns inside their rectangles, so at least 12 pixels lie
    // between the button and the card's edge.
    QVERIFY(action.right() <= card.right() - 12);
    QVERIFY(action.height() >= 36);
    QVERIFY(card.width() > plainWidth);

    // A narrow window wraps the message and keeps the button on the card.
    window.scope.resize(260, 400);
    QVERIFY(toast->cardRect().contains(toast->actionButton()->geometry()));
    // At 260 wide the card's last column may be 244 at most, which leaves 15 columns free.
    QVERIFY(toast->cardRect().right() < window.navigator->width() - 15);

    // The label is drawn in the action's colour.
    const QImage image = window.navigator->grab().toImage();
    // Smoothed glyph edges blend with the card, so one pixel that matches exactly is enough, and
    // the search stops there.
    const QColor expected = window.scope.theme().scheme.inversePrimary;
    bool found = false;
    const QRect area = toast->actionButton()->geometry();
    for (int y = area.top(); y <= area.bottom() && !found; ++y) {
        for (int x = area.left(); x <= area.right() && !found; ++x)
            found = image.pixelColor(x, y) == expected;
    }
    QVERIFY(found);
}

// The callback shows a new toast while the pressed one is ending. Ending the first must not take
// away the second, whichever of the two steps comes first.
void TestAppToast::actionShowingNextToastKeepsIt()
{
    ToastWindow window;
    const QWidget *context = window.button;
    AppToast::show(
        context,
        u"First"_s,
        AppToastOptions{.action = AppToastAction{
                            .label = u"Next"_s,
                            .onPressed = [context] { AppToast::show(context, u"Second"_s); },
                        }});
    QVERIFY(ButtonDrive::drive(AppToast::current()->actionButton(), u"press action"_s));
    // The press may land later and current() may be null until then, so null is ruled out before
    // the message is read.
    QTRY_VERIFY(AppToast::current() && AppToast::current()->message() == u"Second"_s);
    QCOMPARE(AppToast::current()->actionButton(), nullptr);
}

void TestAppToast::actionGoesWithItsToast_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("own timer") << u"timer"_s;
    QTest::newRow("hide") << u"hide"_s;
    QTest::newRow("replaced") << u"replaced"_s;
}

void TestAppToast::actionGoesWithItsToast()
{
    QFETCH(QString, how);
    ToastWindow window;
    int presses = 0;
    const QPointer<AppToastView> toast = showActionToast(window.button, &presses);
    const QPointer<AppToastActionButton> action = toast->actionButton();
    QVERIFY(action);

    if (how == u"hide"_s)
        AppToast::hide();
    else if (how == u"replaced"_s)
        AppToast::show(window.button, u"Next"_s);
    // Hiding or replacing takes the button out of sight at once, even if it is deleted later. In
    // the timer row the toast is still up here, so that row is left out.
    QVERIFY(how == u"timer"_s || !action->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!action, 5000);
    QVERIFY(!toast);
    // Ending a toast in one of these ways must not count as a press.
    QCOMPARE(presses, 0);
}

// A label of spaces drops only the button; the message is still shown.
void TestAppToast::blankActionLabelShowsNoButton()
{
    ToastWindow window;
    int presses = 0;
    AppToast::show(window.button,
                   u"Message"_s,
                   AppToastOptions{.action = AppToastAction{
                                       .label = u"  "_s,
                                       .onPressed = [&presses] { ++presses; },
                                   }});
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->actionButton(), nullptr);
    QVERIFY(window.navigator->findChildren<AppToastActionButton *>().isEmpty());
}

void TestAppToast::displayDuration_data()
{
    // Milliseconds; none given is -1.
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("expected");

    // Without a time of its own the toast takes the 400 ms override from init. A given time wins
    // over the override, whether it is longer or shorter.
    QTest::newRow("default") << -1 << int(kShortDuration.count());
    QTest::newRow("given") << 12000 << 12000;
    QTest::newRow("given shorter") << 150 << 150;
}

void TestAppToast::displayDuration()
{
    QFETCH(int, given);
    QFETCH(int, expected);

    ToastWindow window;
    QElapsedTimer shown;
    shown.start();
    AppToastOptions options;
    // For -1 the option is left unset, which is what selects the default.
    if (given >= 0)
        options.duration = std::chrono::milliseconds(given);
    AppToast::show(window.button, u"Timed"_s, options);
    const QPointer<AppToastView> toast = AppToast::current();
    QVERIFY(toast);
    QCOMPARE(toast->displayDuration(), std::chrono::milliseconds(expected));
    // The 12 second row checks only the stored duration; waiting it out would hold up the whole
    // run.
    if (expected > 1000)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!toast, 5000);
    // The same leeway of one tenth as above: 135 ms for 150 and 360 ms for 400.
    QVERIFY(shown.elapsed() >= expected * 9 / 10);
}

// Q_OBJECT is used inside a source file, so the generated meta-object code has to be included
// here, after the class.
QTEST_MAIN(TestAppToast)
#include "tst_app_toast.moc"
