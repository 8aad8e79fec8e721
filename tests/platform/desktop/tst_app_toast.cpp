#include "core/theme/theme_scope.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr auto kShortDuration = 400ms;

// A themed window whose root navigator shows a page with a button under the toast's place.
struct ToastWindow
{
    ThemeScope scope;
    AppNavigator *navigator = new AppNavigator;
    QWidget *page = new QWidget;
    QPushButton *button = new QPushButton(u"Under"_s, page);

    explicit ToastWindow(
        const VantleAppTheme &theme = VantleAppTheme::standard(VantleBrightness::Light))
        : scope(theme)
    {
        scope.setChild(navigator);
        navigator->push(AppRoute::page(page, u"home"_s));
        scope.resize(640, 480);
        button->setGeometry(220, 8, 200, 60);
        scope.show();
    }

    QColor pixel(const QPoint &point) const
    {
        return navigator->grab().toImage().pixelColor(point);
    }
};

// Inside the card, clear of the icon and the text.
QPoint fillPoint(const AppToastView *toast)
{
    const QRect card = toast->cardRect();
    return {card.left() + 6, card.center().y()};
}

QPointer<AppToastView>
showToast(const QWidget *context, const QString &message, AppToastTone tone = AppToastTone::info)
{
    AppToast::show(context, message, tone);
    return AppToast::current();
}

} // namespace

class TestAppToast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
};

void TestAppToast::init()
{
    AppToast::setDisplayDurationOverride(kShortDuration);
    ReducedMotion::instance().setOverride(true);
}

void TestAppToast::cleanup()
{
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
    const int rightGap = window.navigator->width() - card.x() - card.width();
    QVERIFY(qAbs(card.left() - rightGap) <= 1);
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
    QWidget outside;
    const QPointer<AppToastView> before =
        toastBefore ? showToast(window.button, u"First"_s) : nullptr;

    AppToast::show(insideNavigator ? static_cast<QWidget *>(window.button) : &outside, message);

    QCOMPARE(AppToast::current(), before.data());
    QCOMPARE(window.navigator->findChildren<AppToastView *>().size(), toastBefore ? 1 : 0);
    QVERIFY(outside.findChildren<AppToastView *>().isEmpty());
    if (before)
        QVERIFY(before->isVisible());
}

void TestAppToast::successorKeepsFullDisplayTime()
{
    ToastWindow window;
    const QPointer<AppToastView> first = showToast(window.button, u"First"_s);
    QTest::qWait(int(kShortDuration.count() / 2));

    QElapsedTimer shown;
    shown.start();
    const QPointer<AppToastView> second = showToast(window.button, u"Second"_s);
    QVERIFY(second && second != first);
    QVERIFY(!first || !first->isVisible());
    QTRY_VERIFY(!first);

    // Past the end of the first toast's time.
    QTest::qWait(int(kShortDuration.count() * 3 / 4));
    QCOMPARE(AppToast::current(), second.data());
    QVERIFY(second->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(!second, 5000);
    QVERIFY(shown.elapsed() >= kShortDuration.count() * 9 / 10);
    QCOMPARE(AppToast::current(), nullptr);
}

void TestAppToast::ends_data()
{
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
    QVERIFY(window.button->geometry().contains(window.page->mapFrom(window.navigator, point)));

    QSignalSpy clicked(window.button, &QPushButton::clicked);
    QTest::mouseClick(window.scope.windowHandle(),
                      Qt::LeftButton,
                      {},
                      window.navigator->mapTo(&window.scope, point));

    QCOMPARE(clicked.size(), 1);
    QCOMPARE(AppToast::current(), toast.data());
}

void TestAppToast::staysAboveLaterRoutes()
{
    ToastWindow window;
    const QPointer<AppToastView> toast = showToast(window.button, u"Still on top"_s);
    const QColor background = window.pixel(fillPoint(toast));

    auto *cover = new QWidget;
    cover->setAutoFillBackground(true);
    cover->setPalette(QPalette(Qt::magenta));
    window.navigator->push(AppRoute::page(cover, u"cover"_s));

    QCOMPARE(window.pixel(fillPoint(toast)), background);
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
    ReducedMotion::instance().setOverride(reduced);
    AppToast::setDisplayDurationOverride(std::chrono::milliseconds(AppToast::kDisplayDuration));

    ToastWindow window;
    const QColor expected = window.scope.theme().scheme.inverseSurface;
    const QPointer<AppToastView> toast = showToast(window.button, u"Hello"_s);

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
    const QColor expected = roleAbsent ? fallback : *role;
    if (roleAbsent)
        *role = QColor();

    ToastWindow window(theme);
    const QPointer<AppToastView> toast = showToast(window.button, u"Toned"_s, tone);
    QCOMPARE(window.pixel(fillPoint(toast)), expected);
}

QTEST_MAIN(TestAppToast)
#include "tst_app_toast.moc"
