/*
 * Checks the design tokens of the light and dark themes and their way into Qt. The first tables
 * compare colour roles, type styles and component numbers with literal values, so a changed token
 * shows up as a named row. Further tests follow the tokens into QFont, QTextBlockFormat, QPalette
 * and the style sheet text. The last one renders real widgets and reads their pixels. Colour
 * tables hold members as pointers, and their test rows carry only an index into the table.
 */
#include "core/theme/scaled_font.h"
#include "core/theme/vantle_app_theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlockFormat>

using namespace Qt::StringLiterals;

// Lets the enum be used as a column type in the button painting test.
Q_DECLARE_METATYPE(VantleBrightness)

namespace {

using Role = QColor VantleColorScheme::*;
using S = VantleColorScheme;

// fromRgba keeps the alpha byte of 0xAARRGGBB, whereas the QColor constructor taking a QRgb
// ignores it.
QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The opacity replaces the alpha of value and is not multiplied with it. Colours are compared
// exactly, so the theme must arrive at the same rounded alpha.
QColor withAlpha(QRgb value, qreal opacity)
{
    QColor color = rgb(value);
    color.setAlphaF(float(opacity));
    return color;
}

// Built on the first call and then shared by the tests. As a function-local static it is created
// only once a test runs, after QTEST_MAIN has set up the application, not during static
// initialisation.
const VantleAppTheme &light()
{
    static const VantleAppTheme theme = VantleAppTheme::standard(VantleBrightness::Light);
    return theme;
}

const VantleAppTheme &dark()
{
    static const VantleAppTheme theme = VantleAppTheme::standard(VantleBrightness::Dark);
    return theme;
}

// One colour role with its expected value in both themes. The pointer to member lets a single test
// body read whichever field the row names.
struct RoleRow
{
    const char *name;
    Role role;
    QRgb light;
    QRgb dark;
};

// A role is added with one line here, as the tests take the row count from the array. Several
// roles share a value, such as 0xFFE5E5E5, so a swap between those would go unnoticed in that
// theme.
const RoleRow kPaletteRoles[] = {
    {"primary", &S::primary, 0xFF111111, 0xFFE5E5E5},
    {"onPrimary", &S::onPrimary, 0xFFFFFFFF, 0xFF111111},
    {"primaryContainer", &S::primaryContainer, 0xFFE5E5E5, 0xFF262626},
    {"onPrimaryContainer", &S::onPrimaryContainer, 0xFF27272A, 0xFFE5E5E5},
    {"secondary", &S::secondary, 0xFF737373, 0xFFD4D4D4},
    {"onSecondary", &S::onSecondary, 0xFFFFFFFF, 0xFF111111},
    {"secondaryContainer", &S::secondaryContainer, 0xFFEDEDED, 0xFF262626},
    {"onSecondaryContainer", &S::onSecondaryContainer, 0xFF27272A, 0xFFE5E5E5},
    {"tertiary", &S::tertiary, 0xFFA3A3A3, 0xFFA3A3A3},
    {"onTertiary", &S::onTertiary, 0xFFFFFFFF, 0xFF111111},
    {"tertiaryContainer", &S::tertiaryContainer, 0xFFF0F0F0, 0xFF303030},
    {"onTertiaryContainer", &S::onTertiaryContainer, 0xFF27272A, 0xFFE5E5E5},
    {"error", &S::error, 0xFFDC2626, 0xFFFF8A8A},
    {"onError", &S::onError, 0xFFFFFFFF, 0xFF111111},
    {"surface", &S::surface, 0xFFFFFFFF, 0xFF0B0B0C},
    {"onSurface", &S::onSurface, 0xFF27272A, 0xFFE5E5E5},
    {"surfaceContainerLowest", &S::surfaceContainerLowest, 0xFFFFFFFF, 0xFF050505},
    {"surfaceContainerLow", &S::surfaceContainerLow, 0xFFF7F7F7, 0xFF111111},
    {"surfaceContainer", &S::surfaceContainer, 0xFFF4F4F5, 0xFF181818},
    {"surfaceContainerHigh", &S::surfaceContainerHigh, 0xFFFFFFFF, 0xFF222222},
    {"surfaceContainerHighest", &S::surfaceContainerHighest, 0xFFE5E5E5, 0xFF2A2A2A},
    {"outline", &S::outline, 0xFFD4D4D4, 0xFF525252},
    {"outlineVariant", &S::outlineVariant, 0xFFE5E5E5, 0xFF2A2A2A},
};

// Roles the palette leaves to the Material 3 tonal-spot generator for the two seeds.
const RoleRow kGeneratedRoles[] = {
    {"errorContainer", &S::errorContainer, 0xFFFFDAD6, 0xFF93000A},
    {"onErrorContainer", &S::onErrorContainer, 0xFF93000A, 0xFFFFDAD6},
    {"surfaceVariant", &S::surfaceVariant, 0xFFDBE4E6, 0xFF3F484A},
    {"onSurfaceVariant", &S::onSurfaceVariant, 0xFF3F484A, 0xFFBFC8CA},
    {"inverseSurface", &S::inverseSurface, 0xFF2B3133, 0xFFDEE3E5},
    {"onInverseSurface", &S::onInverseSurface, 0xFFECF2F3, 0xFF2B3133},
    {"inversePrimary", &S::inversePrimary, 0xFF82D3E0, 0xFF006874},
    {"surfaceDim", &S::surfaceDim, 0xFFD5DBDC, 0xFF0E1415},
    {"surfaceBright", &S::surfaceBright, 0xFFF5FAFB, 0xFF343A3B},
    {"shadow", &S::shadow, 0xFF000000, 0xFF000000},
    {"scrim", &S::scrim, 0xFF000000, 0xFF000000},
    {"surfaceTint", &S::surfaceTint, 0xFF006874, 0xFF82D3E0},
};

using T = VantleTypeScale;

// Expected numbers of one text style. size is in pixels, and lineHeight is a multiple of it, not a
// pixel height.
struct TypeRow
{
    const char *name;
    VantleTextStyle T::*style;
    qreal size;
    int weight;
    qreal lineHeight;
    qreal letterSpacing;
};

// Fractions are written as line height over font size: 28.0 / 22 is a 28 pixel line for 22 pixel
// text. The .0 matters, because 28 / 22 in integers would be 1.
const TypeRow kTypeRows[] = {
    {"headlineMedium", &T::headlineMedium, 30, 800, 1.05, 0},
    {"titleLarge", &T::titleLarge, 22, 800, 28.0 / 22, 0},
    {"titleMedium", &T::titleMedium, 17, 700, 1.5, 0},
    {"labelLarge", &T::labelLarge, 14, 700, 20.0 / 14, 0},
    {"bodyMedium", &T::bodyMedium, 14, 400, 1.45, 0},
    {"bodySmall", &T::bodySmall, 12, 400, 1.35, 0},
    // Untouched roles keep the Material 3 base scale, tracking included.
    {"bodyLarge", &T::bodyLarge, 16, 400, 1.5, 0.5},
    {"headlineSmall", &T::headlineSmall, 24, 400, 32.0 / 24, 0},
    {"displayLarge", &T::displayLarge, 57, 400, 64.0 / 57, -0.25},
};

// Adds the column and one row per entry, storing just the index. The test must read the same array
// that was passed here, or the row names and the checked values no longer belong together.
void addRoleRows(const RoleRow *rows, int count)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < count; ++i)
        QTest::newRow(rows[i].name) << i;
}

} // namespace

class TestVantleAppTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slot named like the test plus "_data" first, so the two names have to stay
    // in step.
    void schemeRoles_data() { addRoleRows(kPaletteRoles, int(std::size(kPaletteRoles))); }
    void schemeRoles();
    void generatedRolesSurvive_data()
    {
        addRoleRows(kGeneratedRoles, int(std::size(kGeneratedRoles)));
    }
    void generatedRolesSurvive();
    void typeScale_data();
    void typeScale();
    void fontIsInPixelsAndScaled_data();
    void fontIsInPixelsAndScaled();
    void lineHeightReachesTextDocuments();
    void scaledKeepsTheUnit_data();
    void scaledKeepsTheUnit();
    void componentNumbers_data();
    void componentNumbers();
    void paletteCarriesTokens_data();
    void paletteCarriesTokens();
    void styleSheetCarriesTokens_data();
    void styleSheetCarriesTokens();
    void styleSheetPaintsButtons_data();
    void styleSheetPaintsButtons();
};

void TestVantleAppTheme::schemeRoles()
{
    QFETCH(int, index);
    const RoleRow &row = kPaletteRoles[index];
    // The dot binds tighter than .*, so this reads the scheme first and then picks the member
    // named by the row.
    QCOMPARE(light().scheme.*row.role, rgb(row.light));
    QCOMPARE(dark().scheme.*row.role, rgb(row.dark));
}

void TestVantleAppTheme::generatedRolesSurvive()
{
    QFETCH(int, index);
    const RoleRow &row = kGeneratedRoles[index];
    QCOMPARE(light().scheme.*row.role, rgb(row.light));
    QCOMPARE(dark().scheme.*row.role, rgb(row.dark));
    // The generator's light output is also compared directly, which shows that the standard theme
    // passes these roles on unaltered.
    QCOMPARE(VantleColorScheme::generated(VantleBrightness::Light).*row.role, rgb(row.light));
}

void TestVantleAppTheme::typeScale_data()
{
    // Used here only for its "index" column. With a count of 0 the loop does not run and the null
    // pointer is not read. The rows follow below, as kTypeRows has another struct.
    addRoleRows(nullptr, 0);
    for (int i = 0; i < int(std::size(kTypeRows)); ++i)
        QTest::newRow(kTypeRows[i].name) << i;
}

void TestVantleAppTheme::typeScale()
{
    QFETCH(int, index);
    const TypeRow &row = kTypeRows[index];
    // Size, weight and spacing are the same in both themes. Only the text colour depends on the
    // theme, so it is compared with that theme's own onSurface.
    for (const VantleAppTheme *theme : {&light(), &dark()}) {
        const VantleTextStyle &style = theme->textTheme.*row.style;
        QCOMPARE(style.size, row.size);
        QCOMPARE(style.weight, row.weight);
        QCOMPARE(style.lineHeight, row.lineHeight);
        QCOMPARE(style.letterSpacing, row.letterSpacing);
        QCOMPARE(style.color, theme->scheme.onSurface);
    }
}

void TestVantleAppTheme::fontIsInPixelsAndScaled_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("bodyPixels");
    QTest::addColumn<qreal>("bodyLine");
    // Font sizes are rounded to whole pixels while line heights are not. At scale 1.2 the body
    // text is 14 * 1.2 = 16.8, so 17 pixels, with a line of 24.36. At 0.9 it is 12.6, so 13
    // pixels.
    QTest::newRow("unscaled") << 1.0 << 14 << 14 * 1.45;
    QTest::newRow("capped maximum") << 1.2 << 17 << 14 * 1.45 * 1.2;
    QTest::newRow("smaller") << 0.9 << 13 << 14 * 1.45 * 0.9;
}

void TestVantleAppTheme::fontIsInPixelsAndScaled()
{
    QFETCH(qreal, scale);
    QFETCH(int, bodyPixels);
    QFETCH(qreal, bodyLine);
    const VantleTextStyle &body = light().textTheme.bodyMedium;
    QCOMPARE(body.font(scale).pixelSize(), bodyPixels);
    QCOMPARE(body.lineHeightPixels(scale), bodyLine);
    const QFont headline = light().textTheme.headlineMedium.font(scale);
    QCOMPARE(headline.pixelSize(), qRound(30 * scale));
    // Qt's ExtraBold has the value 800, the weight given for headlineMedium in the type table.
    QCOMPARE(headline.weight(), QFont::ExtraBold);
    // The general font of the theme is the body style, not a separate setting.
    QCOMPARE(light().font(scale), body.font(scale));
}

void TestVantleAppTheme::scaledKeepsTheUnit_data()
{
    QTest::addColumn<bool>("pixels");
    QTest::newRow("pixels") << true;
    QTest::newRow("points") << false;
}

void TestVantleAppTheme::scaledKeepsTheUnit()
{
    QFETCH(bool, pixels);
    // A font sized in pixels reports a point size of -1. Scaling that number would make Qt print
    // this warning, which is turned into a test failure here.
    QTest::failOnWarning(QRegularExpression(u"Point size <= 0"_s));
    QFont font;
    if (pixels)
        font.setPixelSize(15);
    else
        font.setPointSizeF(10);
    const QFont larger = scaledFont(font, 1.2);
    // 15 pixels become 18 and 10 points become 12. The unit that was not set must still read -1,
    // as a font holds its size in one unit only.
    QCOMPARE(larger.pixelSize(), pixels ? 18 : -1);
    QCOMPARE(larger.pointSizeF(), pixels ? -1.0 : 12.0);
    // Another family takes the size in the same unit, its own family kept.
    const QFont mono = sizedLike(QFont(u"monospace"_s), font, 0.5);
    QCOMPARE(mono.family(), u"monospace"_s);
    // Half of 15 pixels is 7.5, which rounds up to 8. Point sizes may be fractional and need no
    // rounding.
    QCOMPARE(mono.pixelSize(), pixels ? 8 : -1);
    QCOMPARE(mono.pointSizeF(), pixels ? -1.0 : 5.0);
}

void TestVantleAppTheme::lineHeightReachesTextDocuments()
{
    QTextBlockFormat format;
    light().textTheme.bodySmall.applyLineHeight(format, 1.0);
    // The block gets an absolute height of 12 * 1.35 = 16.2 pixels instead of a proportional one,
    // so the document does not derive it from the font's own metrics.
    QCOMPARE(format.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    QCOMPARE(format.lineHeight(), 12 * 1.35);
}

// The columns are QVariant because the rows mix colours, integers and floating-point numbers.
void TestVantleAppTheme::componentNumbers_data()
{
    QTest::addColumn<QVariant>("lightValue");
    QTest::addColumn<QVariant>("darkValue");
    QTest::addColumn<QVariant>("lightExpected");
    QTest::addColumn<QVariant>("darkExpected");

    // Calls read once for each theme while the table is built, so the columns already hold the
    // actual values and the test only compares. A new component number needs just one more call of
    // this lambda.
    const auto row =
        [](const char *name, auto read, QVariant lightExpected, QVariant darkExpected) {
            QTest::newRow(name) << QVariant::fromValue(read(light().components))
                                << QVariant::fromValue(read(dark().components)) << lightExpected
                                << darkExpected;
        };
    using C = VantleComponentThemes;
    // Fully transparent black, with all four channels 0. It differs from opaque black, 0xFF000000.
    const QVariant transparent = QColor::fromRgba(0);
    row(
        "page background",
        [](const C &c) { return c.pageBackground; },
        rgb(0xFFFFFFFF),
        rgb(0xFF0B0B0C));
    row(
        "drawer", [](const C &c) { return c.drawer.background; }, rgb(0xFFF7F7F7), rgb(0xFF111111));
    // The bar uses the page colour of each theme with a lowered alpha, so content beneath it can
    // show through.
    row(
        "app bar at 88 %",
        [](const C &c) { return c.appBar.background; },
        withAlpha(0xFFFFFFFF, 0.88),
        withAlpha(0xFF0B0B0C, 0.88));
    row(
        "app bar elevation", [](const C &c) { return c.appBar.elevation; }, 0.0, 0.0);
    row(
        "app bar title", [](const C &c) { return c.appBar.titleStyle.size; }, 17.0, 17.0);
    row(
        "dialog background",
        [](const C &c) { return c.dialog.background; },
        rgb(0xFFFFFFFF),
        rgb(0xFF222222));
    row(
        "dialog radius", [](const C &c) { return c.dialog.radius; }, 28, 28);
    row(
        "dialog elevation", [](const C &c) { return c.dialog.elevation; }, 6.0, 6.0);
    // The dialog keeps an elevation of 6, but a transparent shadow colour means that no shadow is
    // visible.
    row(
        "dialog shadow", [](const C &c) { return c.dialog.shadowColor; }, transparent, transparent);
    row(
        "dialog icon",
        [](const C &c) { return c.dialog.iconColor; },
        rgb(0xFF737373),
        rgb(0xFFD4D4D4));
    // The barrier is the same black in both themes and does not follow the brightness.
    row(
        "dialog barrier",
        [](const C &c) { return c.dialog.barrier; },
        withAlpha(0xFF000000, 0.32),
        withAlpha(0xFF000000, 0.32));
    row(
        "dialog min width", [](const C &c) { return c.dialog.minWidth; }, 280, 280);
    row(
        "dialog max width", [](const C &c) { return c.dialog.maxWidth; }, 560, 560);
    row(
        "card", [](const C &c) { return c.card.background; }, rgb(0xFFFFFFFF), rgb(0xFF111111));
    row(
        "card radius", [](const C &c) { return c.card.radius; }, 8, 8);
    row(
        "divider", [](const C &c) { return c.divider.color; }, rgb(0xFFE5E5E5), rgb(0xFF2A2A2A));
    row(
        "divider space", [](const C &c) { return c.divider.space; }, 24, 24);
    row(
        "divider thickness", [](const C &c) { return c.divider.thickness; }, 1.0, 1.0);
    // The dark fill 0xFF151515 is none of the scheme roles listed above, so changing a surface
    // role is not expected to move it.
    row(
        "field fill",
        [](const C &c) { return c.textField.fill; },
        rgb(0xFFFFFFFF),
        rgb(0xFF151515));
    row(
        "field radius", [](const C &c) { return c.textField.radius; }, 8, 8);
    row(
        "field enabled",
        [](const C &c) { return c.textField.enabledBorder.color; },
        rgb(0xFFE5E5E5),
        rgb(0xFF2A2A2A));
    row(
        "field focused width",
        [](const C &c) { return c.textField.focusedBorder.width; },
        1.4,
        1.4);
    row(
        "field focused",
        [](const C &c) { return c.textField.focusedBorder.color; },
        rgb(0xFF111111),
        rgb(0xFFE5E5E5));
    row(
        "field error",
        [](const C &c) { return c.textField.errorBorder.color; },
        rgb(0xFFDC2626),
        rgb(0xFFFF8A8A));
    // The focused error border has the width of the focused border, so only the colour tells the
    // two apart.
    row(
        "field focused error width",
        [](const C &c) { return c.textField.focusedErrorBorder.width; },
        1.4,
        1.4);
    // The label is onSurface with a lowered alpha. The hint below uses the same colour at 50 %.
    row(
        "field label at 72 %",
        [](const C &c) { return c.textField.labelStyle.color; },
        withAlpha(0xFF27272A, 0.72),
        withAlpha(0xFFE5E5E5, 0.72));
    row(
        "field hint at 50 %",
        [](const C &c) { return c.textField.hintStyle.color; },
        withAlpha(0xFF27272A, 0.5),
        withAlpha(0xFFE5E5E5, 0.5));
    // This height includes the border, which is why the style sheet test further down expects a
    // smaller number.
    row(
        "filled height", [](const C &c) { return c.filledButton.minHeight; }, 48, 48);
    // The fill is not the primary colour: primary is used for the text in the next row, and a
    // border outlines the button.
    row(
        "filled background",
        [](const C &c) { return c.filledButton.background; },
        rgb(0xFFFFFFFF),
        rgb(0xFF111111));
    row(
        "filled text",
        [](const C &c) { return c.filledButton.foreground; },
        rgb(0xFF111111),
        rgb(0xFFE5E5E5));
    row(
        "filled border",
        [](const C &c) { return c.filledButton.border.color; },
        rgb(0xFFD4D4D4),
        rgb(0xFF525252));
    row(
        "filled label weight",
        [](const C &c) { return c.filledButton.textStyle.weight; },
        700,
        700);
    row(
        "outlined height", [](const C &c) { return c.outlinedButton.minHeight; }, 48, 48);
    row(
        "outlined border",
        [](const C &c) { return c.outlinedButton.border.color; },
        rgb(0xFFE5E5E5),
        rgb(0xFF2A2A2A));
    row(
        "outlined text",
        [](const C &c) { return c.outlinedButton.foreground; },
        rgb(0xFF27272A),
        rgb(0xFFE5E5E5));
    row(
        "text button",
        [](const C &c) { return c.textButton.foreground; },
        rgb(0xFF111111),
        rgb(0xFFE5E5E5));
    row(
        "icon button",
        [](const C &c) { return c.iconButton.foreground; },
        rgb(0xFF27272A),
        rgb(0xFFE5E5E5));
    row(
        "icon button radius", [](const C &c) { return c.iconButton.radius; }, 8, 8);
    // The light value 0xFF3F3F46 matches no scheme role in the tables, while the dark one equals
    // secondary.
    row(
        "list icon",
        [](const C &c) { return c.listRow.iconColor; },
        rgb(0xFF3F3F46),
        rgb(0xFFD4D4D4));
    row(
        "list title weight", [](const C &c) { return c.listRow.titleStyle.weight; }, 700, 700);
    row(
        "list title size", [](const C &c) { return c.listRow.titleStyle.size; }, 14.0, 14.0);
    row(
        "list subtitle at 62 %",
        [](const C &c) { return c.listRow.subtitleStyle.color; },
        withAlpha(0xFF27272A, 0.62),
        withAlpha(0xFFE5E5E5, 0.62));
    row(
        "progress", [](const C &c) { return c.progress.color; }, rgb(0xFF111111), rgb(0xFFE5E5E5));
}

void TestVantleAppTheme::componentNumbers()
{
    QFETCH(QVariant, lightValue);
    QFETCH(QVariant, darkValue);
    QFETCH(QVariant, lightExpected);
    QFETCH(QVariant, darkExpected);
    QCOMPARE(lightValue, lightExpected);
    QCOMPARE(darkValue, darkExpected);
}

void TestVantleAppTheme::paletteCarriesTokens_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("lightExpected");
    QTest::addColumn<QColor>("darkExpected");
    // Blended colours are expected as opaque results. For the light selection, primary 0x11 at 40
    // % over white gives 17 * 0.4 + 255 * 0.6 = 159.8, rounded to 160, which is 0xA0.
    const auto row = [](const char *name,
                        QPalette::ColorGroup group,
                        QPalette::ColorRole role,
                        QRgb lightValue,
                        QRgb darkValue) {
        QTest::newRow(name) << int(group) << int(role) << rgb(lightValue) << rgb(darkValue);
    };
    row("window is the page", QPalette::Active, QPalette::Window, 0xFFFFFFFF, 0xFF0B0B0C);
    row("text", QPalette::Active, QPalette::Text, 0xFF27272A, 0xFFE5E5E5);
    row("base is the field fill", QPalette::Active, QPalette::Base, 0xFFFFFFFF, 0xFF151515);
    // Read from the inactive group, so the fill has to be set there too and not just for the
    // active window.
    row("button fill", QPalette::Inactive, QPalette::Button, 0xFFFFFFFF, 0xFF111111);
    row("button text", QPalette::Active, QPalette::ButtonText, 0xFF111111, 0xFFE5E5E5);
    // Primary at 40 % over the page, opaque.
    row("selection", QPalette::Active, QPalette::Highlight, 0xFFA0A0A0, 0xFF626263);
    // onSurface at 50 % over the page.
    row("placeholder", QPalette::Active, QPalette::PlaceholderText, 0xFF939395, 0xFF787879);
    // Tooltips take the inverse surface pair, so they are dark in the light theme and light in the
    // dark one.
    row("tooltip", QPalette::Active, QPalette::ToolTipBase, 0xFF2B3133, 0xFFDEE3E5);
    row("tooltip text", QPalette::Active, QPalette::ToolTipText, 0xFFECF2F3, 0xFF2B3133);
    // onSurface at 38 % over the page.
    row("disabled text", QPalette::Disabled, QPalette::Text, 0xFFADADAE, 0xFF5E5E5E);
}

void TestVantleAppTheme::paletteCarriesTokens()
{
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, lightExpected);
    QFETCH(QColor, darkExpected);
    // The enums travel through the table as plain integers and are turned back here.
    const auto g = QPalette::ColorGroup(group);
    const auto r = QPalette::ColorRole(role);
    QCOMPARE(light().palette().color(g, r), lightExpected);
    QCOMPARE(dark().palette().color(g, r), darkExpected);
}

// Each rule is a literal piece of the sheet, matched with its spaces and line breaks, so a change
// of layout in the sheet fails here even when the meaning is the same. Colours are expected in
// lower-case hex.
void TestVantleAppTheme::styleSheetCarriesTokens_data()
{
    QTest::addColumn<QString>("lightRule");
    QTest::addColumn<QString>("darkRule");
    QTest::newRow("field focus ring")
        << u"QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: #111111; }"_s
        << u"QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: #e5e5e5; }"_s;
    // The light side looks only for the selector and the dark side only for the colour, so each
    // theme covers one half of the rule.
    QTest::newRow("field error") << u"QLineEdit[error=\"true\"]"_s << u"border-color: #ff8a8a;"_s;
    QTest::newRow("tooltip") << u"background: #2b3133; color: #ecf2f3;"_s
                             << u"background: #dee3e5; color: #2b3133;"_s;
    // min-height in a Qt style sheet does not include the border: 48 pixels less 1 at the top and
    // 1 at the bottom leaves 46.
    QTest::newRow("button height without its border")
        << u"padding: 0 16px; min-height: 46px; font-weight: 700;"_s
        << u"padding: 0 16px; min-height: 46px; font-weight: 700;"_s;
    QTest::newRow("filled button")
        << u"background: #ffffff; color: #111111;\n    border: 1px solid #d4d4d4; border-radius: 8px;"_s
        << u"background: #111111; color: #e5e5e5;\n    border: 1px solid #525252; border-radius: 8px;"_s;
}

void TestVantleAppTheme::styleSheetCarriesTokens()
{
    QFETCH(QString, lightRule);
    QFETCH(QString, darkRule);
    const QString lightSheet = light().styleSheet();
    const QString darkSheet = dark().styleSheet();
    // The whole sheet is printed on failure, since a bare false would not show which part differs.
    QVERIFY2(lightSheet.contains(lightRule), qPrintable(lightSheet));
    QVERIFY2(darkSheet.contains(darkRule), qPrintable(darkSheet));
    // Finds template names left unreplaced, such as {name}. Ordinary rule blocks do not match,
    // because the pattern allows only letters between the braces.
    static const QRegularExpression placeholder(u"\\{[A-Za-z]+\\}"_s);
    QVERIFY(!lightSheet.contains(placeholder));
}

void TestVantleAppTheme::styleSheetPaintsButtons_data()
{
    QTest::addColumn<VantleBrightness>("brightness");
    QTest::newRow("light") << VantleBrightness::Light;
    QTest::newRow("dark") << VantleBrightness::Dark;
}

void TestVantleAppTheme::styleSheetPaintsButtons()
{
    QFETCH(VantleBrightness, brightness);
    const VantleAppTheme theme = VantleAppTheme::standard(brightness);
    QWidget host;
    // Both are set on the host before the children exist, so the buttons and the field inherit
    // them.
    host.setPalette(theme.palette());
    host.setStyleSheet(theme.styleSheet());
    auto *button = new QPushButton(u"Go"_s, &host);
    auto *field = new QLineEdit(&host);
    auto *tonal = new QPushButton(u"Go"_s, &host);
    // Style sheet selectors read a dynamic property when the widget is polished. A value set later
    // would not restyle it, so this comes before the first size hint and the grab.
    tonal->setProperty("variant", u"tonal"_s);
    host.resize(400, 200);
    // The height comes from the size hint, so the minimum height of the sheet takes effect. The
    // three widgets are placed apart so that each sample point below hits just one of them.
    button->setGeometry(0, 0, 200, button->sizeHint().height());
    field->setGeometry(0, 100, 200, field->sizeHint().height());
    tonal->setGeometry(250, 0, 100, tonal->sizeHint().height());

    QVERIFY(button->sizeHint().height() >= theme.components.filledButton.minHeight);
    // The field has to be at least as high as a filled button, so the two line up in a row.
    QVERIFY(field->sizeHint().height() >= theme.components.filledButton.minHeight);
    // grab renders the host with its children without showing a window.
    const QImage image = host.grab().toImage();
    const VantleComponentThemes::Button &filled = theme.components.filledButton;
    // x = 100 is the middle of the 200 pixel wide button, away from its rounded corners. y = 0
    // lies on the 1 pixel border, and y = 4 is inside the fill but above the centred text.
    QCOMPARE(image.pixelColor(100, 0), filled.border.color);
    QCOMPARE(image.pixelColor(100, 4), filled.background);
    // The field starts at y = 100, so 100 and 104 are its border and its fill.
    QCOMPARE(image.pixelColor(100, 100), theme.components.textField.enabledBorder.color);
    QCOMPARE(image.pixelColor(100, 104), theme.components.textField.fill);
    // The tonal button spans x from 250 to 350. Its border row and its fill must have the same
    // colour, so no outline is seen.
    QCOMPARE(image.pixelColor(300, 0), theme.scheme.secondaryContainer);
    QCOMPARE(image.pixelColor(300, 4), theme.scheme.secondaryContainer);
    // The text colour is taken from the palette, as smoothed glyph edges make single pixels
    // unreliable. It is read after the grab, when the sheet has been applied to the button.
    QCOMPARE(tonal->palette().color(QPalette::ButtonText), theme.scheme.onSecondaryContainer);
}

QTEST_MAIN(TestVantleAppTheme)
#include "tst_vantle_app_theme.moc"
