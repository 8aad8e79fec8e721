/*
 * Checks the widget that supplies a theme to everything below it. Static lookups climb from a
 * widget to its nearest ThemeScope and fall back to the light theme when there is none. Setting a
 * different theme on a scope emits themeChanged, runs the callbacks registered through
 * onThemeChanged and restyles the subtree.
 */
#include "core/theme/theme_scope.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestThemeScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outsideAnyScopeIsTheLightTheme();
    void nearestScopeWins();
    void themeWithoutTokensGetsTheFallbackSet();
    void notifiesOnlyOnRealChange();
    void scopeStylesItsSubtree();
};

void TestThemeScope::outsideAnyScopeIsTheLightTheme()
{
    QWidget root;
    auto *leaf = new QWidget(&root);
    QCOMPARE(ThemeScope::scopeOf(leaf), nullptr);
    QCOMPARE(ThemeScope::of(leaf), VantleAppTheme::standard(VantleBrightness::Light));
    QCOMPARE(ThemeScope::of(nullptr).brightness, VantleBrightness::Light);
    QCOMPARE(ThemeScope::techTokens(leaf), VantleTechTokens::light());
    // With no scope above the leaf there is nothing to subscribe to, which the caller learns from
    // the false result.
    QVERIFY(!ThemeScope::onThemeChanged(leaf, [] {}));
}

void TestThemeScope::nearestScopeWins()
{
    ThemeScope outer(VantleAppTheme::standard(VantleBrightness::Dark));
    auto *inner = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    // inner was built without a parent, so this call is what places it below outer.
    outer.setChild(inner);
    auto *deep = new QWidget(new QWidget(inner));
    auto *beside = new QWidget(&outer);

    QCOMPARE(ThemeScope::scopeOf(deep), inner);
    QCOMPARE(ThemeScope::of(deep).brightness, VantleBrightness::Light);
    QCOMPARE(ThemeScope::of(beside).brightness, VantleBrightness::Dark);
    QCOMPARE(ThemeScope::techTokens(beside), VantleTechTokens::dark());
}

void TestThemeScope::themeWithoutTokensGetsTheFallbackSet()
{
    // Only the tokens are removed. The brightness stays Light, yet the lookup below must give the
    // fall-back set, not the light one.
    const VantleAppTheme bare =
        VantleAppTheme::standard(VantleBrightness::Light).withTechTokens(std::nullopt);
    ThemeScope scope(bare);
    auto *leaf = new QWidget(&scope);
    QCOMPARE(ThemeScope::techTokens(leaf), VantleTechTokens::fallback());
    // Pins one colour of the set itself, since the line above would still pass if the set changed.
    QCOMPARE(ThemeScope::techTokens(leaf).panelBorder(), QColor::fromRgba(0xFF2E2E2E));
}

void TestThemeScope::notifiesOnlyOnRealChange()
{
    ThemeScope scope;
    auto *label = new QLabel(&scope);
    int updates = 0;
    ThemeScope::onThemeChanged(label, [&updates] { ++updates; });
    QSignalSpy changed(&scope, &ThemeScope::themeChanged);

    // A default-built scope already holds the standard light theme, so this sets an equal value
    // and must stay silent.
    scope.setTheme(VantleAppTheme::standard(VantleBrightness::Light));
    QCOMPARE(changed.size(), 0);

    scope.setTheme(VantleAppTheme::standard(VantleBrightness::Dark));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(updates, 1);
    QCOMPARE(ThemeScope::of(label).brightness, VantleBrightness::Dark);

    // Losing only the extension is a change too: readers switch to the fall-back set.
    scope.setTheme(scope.theme().withTechTokens(std::nullopt));
    QCOMPARE(changed.size(), 2);

    // The callback is tied to the label's lifetime: after the delete, the third change is still
    // signalled, but updates stays at 2.
    delete label;
    scope.setTheme(VantleAppTheme::standard(VantleBrightness::Light));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(updates, 2);
}

void TestThemeScope::scopeStylesItsSubtree()
{
    ThemeScope scope(VantleAppTheme::standard(VantleBrightness::Dark));
    auto *leaf = new QLabel(&scope);
    // The leaf has no palette of its own, so these colours must have come down from the scope.
    QCOMPARE(leaf->palette().color(QPalette::Window), QColor::fromRgba(0xFF0B0B0C));
    QCOMPARE(leaf->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFE5E5E5));

    scope.setTheme(VantleAppTheme::standard(VantleBrightness::Light));
    QCOMPARE(leaf->palette().color(QPalette::Window), QColor::fromRgba(0xFFFFFFFF));
    QCOMPARE(scope.styleSheet(), scope.theme().styleSheet());
}

QTEST_MAIN(TestThemeScope)
#include "tst_theme_scope.moc"
