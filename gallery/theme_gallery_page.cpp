/*
 * Builds the gallery page that puts the current theme on one sheet: colour swatches, tech tokens,
 * the type scale and a set of live controls. buildThemePage stacks the sections in one column and
 * takes theme and texts from the parent widget it is given. Swatch, TypeSample and DividerLine
 * paint themselves and ask ThemeScope again at each paint for fonts and line colours, whereas the
 * colours shown in the swatches, the heading fonts and the cross icon are fixed when the page is
 * built. A changed colour scheme therefore needs a newly built page to show up fully.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Besides setting the swatch width this is the unit for TypeSample, whose hint is four of these
// wide and whose label column is derived from it.
constexpr int kSwatchWidth = 112;
// The 35 entries from roles() fill exactly five rows of seven; another role would start a sixth
// row.
constexpr int kSwatchColumns = 7;

qreal textScale(const QWidget *widget)
{
    return VantleTextScaleBoundary::of(widget);
}

// A colour role: the colour in a rounded well, its name and its value below.
class Swatch : public QWidget
{
public:
    Swatch(QString name, QColor color, QWidget *parent)
        : QWidget(parent), m_name(std::move(name)), m_color(color)
    {}

    // Adds up the same parts that paintEvent stacks: the well of 40, the gap of 8 and two text
    // lines. Line heights of 16 and 14, for example, give 40 + 8 + 16 + 14 = 78. Both methods must
    // change together, or the value line is cut off or leaves a gap. Rounding up keeps a
    // fractional line height from losing its last pixel row.
    QSize sizeHint() const override
    {
        const VantleTypeScale &type = ThemeScope::of(this).textTheme;
        const qreal scale = textScale(this);
        return {kSwatchWidth,
                qCeil(kSpace32 + kSpace8 + kPaddingS + type.labelMedium.lineHeightPixels(scale) +
                      type.labelSmall.lineHeightPixels(scale))};
    }

protected:
    // +---------------------+
    // |  colour, radius 8   |  40
    // +---------------------+
    //   8
    //   role name (label medium)
    //   #AARRGGBB (label small, muted)
    void paintEvent(QPaintEvent *) override
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        const qreal scale = textScale(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the stroke
        // stays sharp and inside the widget. The well runs from 0.5 to 39.5, within the 40 counted
        // by sizeHint().
        const QRectF well(0.5, 0.5, width() - 1, kSpace32 + kSpace8 - 1);
        p.setPen(QPen(theme.colors.strokeSubtle, 1));
        p.setBrush(m_color);
        p.drawRoundedRect(well, kRadiusM, kRadiusM);

        const qreal nameHeight = theme.textTheme.labelMedium.lineHeightPixels(scale);
        QRectF line(0, well.bottom() + kPaddingS, width(), nameHeight);
        p.setFont(theme.textTheme.labelMedium.font(scale));
        p.setPen(theme.colors.textPrimary);
        // The font has to be set on the painter before this call, because p.fontMetrics() measures
        // with the painter's current font. A long role name ends in an ellipsis instead of running
        // past the swatch.
        p.drawText(line,
                   Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_name, Qt::ElideRight, width()));
        // Moves down by the height of the name line before taking on the smaller height of the
        // value line; the other way round would need the old height kept elsewhere.
        line.translate(0, nameHeight);
        line.setHeight(theme.textTheme.labelSmall.lineHeightPixels(scale));
        p.setFont(theme.textTheme.labelSmall.font(scale));
        p.setPen(theme.colors.textMuted);
        // HexArgb puts alpha first, so opaque red reads #FFFF0000 and a translucent role can be
        // told from an opaque one.
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_color.name(QColor::HexArgb).toUpper());
    }

private:
    QString m_name;
    QColor m_color;
};

// One role of the type scale, painted in its own line box so the line height shows.
class TypeSample : public QWidget
{
public:
    // The style is passed as a pointer to a member of VantleTypeScale, not as a style object. Each
    // hint and each paint applies it to the theme in force at that moment, so the sample follows a
    // theme change without being rebuilt.
    TypeSample(QString role, VantleTextStyle VantleTypeScale::*style, QString text, QWidget *parent)
        : QWidget(parent), m_role(std::move(role)), m_style(style), m_text(std::move(text))
    {}

    // The width is 4 * 112 = 448, of which 160 go to the label and 288 to the sample. The height
    // is exactly one scaled line, so the spacing between rows comes from the layout alone.
    QSize sizeHint() const override
    {
        const VantleTextStyle &style = ThemeScope::of(this).textTheme.*m_style;
        return {kSwatchWidth * 4, qCeil(style.lineHeightPixels(textScale(this)))};
    }

protected:
    // | role name (label medium, muted) 160 | sample in the role's style, centred in its line |
    void paintEvent(QPaintEvent *) override
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        const VantleTextStyle &style = theme.textTheme.*m_style;
        const qreal scale = textScale(this);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Sums to the 160 of the sketch above; the sample starts where this column ends.
        const int labelWidth = kSwatchWidth + kSpace32 + kSpace16;
        p.setFont(theme.textTheme.labelMedium.font(scale));
        p.setPen(theme.colors.textMuted);
        // Shows the size and weight as the theme defines them, before text scaling: size 16 and
        // weight 600 read 16/600 even while the sample beside them is drawn larger.
        const QString label =
            m_role + u"  "_s + QString::number(style.size) + u'/' + QString::number(style.weight);
        p.drawText(QRect(0, 0, labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(style.font(scale));
        p.setPen(style.color);
        p.drawText(QRect(labelWidth, 0, width() - labelWidth, height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   m_text);
    }

private:
    QString m_role;
    VantleTextStyle VantleTypeScale::*m_style;
    QString m_text;
};

// The theme's divider: a hairline centred in its space.
class DividerLine : public QWidget
{
public:
    using QWidget::QWidget;
    // The hint asks for no width, since the column layout stretches the line across the page; the
    // height is the whole space around the line, not its thickness.
    QSize sizeHint() const override { return {0, ThemeScope::of(this).components.divider.space}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &divider = ThemeScope::of(this).components.divider;
        QPainter p(this);
        // Half of what is left over goes above the line: a space of 16 and a thickness of 2 put
        // its top at 7.
        p.fillRect(QRectF(0, (height() - divider.thickness) / 2, width(), divider.thickness),
                   divider.color);
    }
};

// Takes only the font from the style; the text colour stays the one the label has from its palette
// or style. The font is scaled once, here, with the factor that applies to parent.
QLabel *heading(const QString &text, const VantleTextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font(textScale(parent)));
    return label;
}

// The order of this list is the order on the page, four entries to each accent group and then the
// surface family. The colours are copied, so the result doesn't depend on the scheme staying
// alive.
std::vector<std::pair<QString, QColor>> roles(const VantleColorScheme &s)
{
    return {
        {u"primary"_s, s.primary},
        {u"onPrimary"_s, s.onPrimary},
        {u"primaryContainer"_s, s.primaryContainer},
        {u"onPrimaryContainer"_s, s.onPrimaryContainer},
        {u"secondary"_s, s.secondary},
        {u"onSecondary"_s, s.onSecondary},
        {u"secondaryContainer"_s, s.secondaryContainer},
        {u"onSecondaryContainer"_s, s.onSecondaryContainer},
        {u"tertiary"_s, s.tertiary},
        {u"onTertiary"_s, s.onTertiary},
        {u"tertiaryContainer"_s, s.tertiaryContainer},
        {u"onTertiaryContainer"_s, s.onTertiaryContainer},
        {u"error"_s, s.error},
        {u"onError"_s, s.onError},
        {u"errorContainer"_s, s.errorContainer},
        {u"onErrorContainer"_s, s.onErrorContainer},
        {u"surface"_s, s.surface},
        {u"onSurface"_s, s.onSurface},
        {u"surfaceVariant"_s, s.surfaceVariant},
        {u"onSurfaceVariant"_s, s.onSurfaceVariant},
        {u"surfaceDim"_s, s.surfaceDim},
        {u"surfaceBright"_s, s.surfaceBright},
        {u"surfaceContainerLowest"_s, s.surfaceContainerLowest},
        {u"surfaceContainerLow"_s, s.surfaceContainerLow},
        {u"surfaceContainer"_s, s.surfaceContainer},
        {u"surfaceContainerHigh"_s, s.surfaceContainerHigh},
        {u"surfaceContainerHighest"_s, s.surfaceContainerHighest},
        {u"outline"_s, s.outline},
        {u"outlineVariant"_s, s.outlineVariant},
        {u"inverseSurface"_s, s.inverseSurface},
        {u"onInverseSurface"_s, s.onInverseSurface},
        {u"inversePrimary"_s, s.inversePrimary},
        {u"shadow"_s, s.shadow},
        {u"scrim"_s, s.scrim},
        {u"surfaceTint"_s, s.surfaceTint},
    };
}

// Lays the entries out row by row: index 9 gives 9 / 7 = 1 and 9 % 7 = 2, the third cell of the
// second row. An empty list gives an empty widget.
QWidget *swatchGrid(const std::vector<std::pair<QString, QColor>> &colors, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(kPaddingM);
    layout->setVerticalSpacing(kPaddingL);
    for (int i = 0; i < int(colors.size()); ++i)
        layout->addWidget(new Swatch(colors[i].first, colors[i].second, grid),
                          i / kSwatchColumns,
                          i % kSwatchColumns);
    return grid;
}

QWidget *typeScale(const AppStrings &texts, QWidget *parent)
{
    using T = VantleTypeScale;
    // Name and member pointer stand side by side so that one loop can build every row. The loop
    // below also relies on the order: the first six entries are the display and headline roles.
    const std::pair<const char16_t *, VantleTextStyle T::*> styles[] = {
        {u"displayLarge", &T::displayLarge},
        {u"displayMedium", &T::displayMedium},
        {u"displaySmall", &T::displaySmall},
        {u"headlineLarge", &T::headlineLarge},
        {u"headlineMedium", &T::headlineMedium},
        {u"headlineSmall", &T::headlineSmall},
        {u"titleLarge", &T::titleLarge},
        {u"titleMedium", &T::titleMedium},
        {u"titleSmall", &T::titleSmall},
        {u"labelLarge", &T::labelLarge},
        {u"labelMedium", &T::labelMedium},
        {u"labelSmall", &T::labelSmall},
        {u"bodyLarge", &T::bodyLarge},
        {u"bodyMedium", &T::bodyMedium},
        {u"bodySmall", &T::bodySmall},
    };
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingXs);
    // The limit of 6 in the loop is an index into the table, so a role inserted before titleLarge
    // means raising it too.
    for (int i = 0; i < int(std::size(styles)); ++i) {
        // The large roles get a short sample so the page stays one screen wide.
        const QString &text = i < 6 ? texts.settingsLabel() : texts.loginSubtitle();
        layout->addWidget(
            new TypeSample(QString::fromUtf16(styles[i].first), styles[i].second, text, column));
    }
    return column;
}

// A cross drawn at device pixel ratio 2, as an icon asset would be.
QIcon closeIcon(const QColor &color)
{
    // The pixmap has twice the logical size in each direction. Once its ratio is set, the painter
    // works in logical units, so the coordinates below run from 0 to kSpace20 and the stroke of
    // 1.75 covers 3.5 device pixels.
    constexpr qreal kRatio = 2.0;
    QPixmap pixmap(QSize(kSpace20, kSpace20) * kRatio);
    pixmap.setDevicePixelRatio(kRatio);
    // A new pixmap holds undefined pixels until it is filled, so this has to come before the
    // painter draws.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.75, Qt::SolidLine, Qt::RoundCap));
    // Round caps reach half the pen width, 0.875, past the end points; the inset keeps them well
    // clear of the pixmap's edge.
    const qreal inset = kPaddingXs + 1.5;
    p.drawLine(QPointF(inset, inset), QPointF(kSpace20 - inset, kSpace20 - inset));
    p.drawLine(QPointF(kSpace20 - inset, inset), QPointF(inset, kSpace20 - inset));
    return QIcon(pixmap);
}

// A null variant leaves the property unset, which is how the page shows the default button; an
// empty string would set it to an empty value instead.
QPushButton *button(const QString &text, const char *variant, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    if (variant)
        result->setProperty("variant", QString::fromLatin1(variant));
    return result;
}

// Arranges the samples on five columns: the buttons take one each, the fields split them two and
// three, and the list spans all five. The states are set by hand, so disabled, focused and invalid
// controls can be seen together.
QWidget *controls(const AppStrings &texts, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(kPaddingM);
    layout->setVerticalSpacing(kPaddingM);

    layout->addWidget(button(texts.loginLabel(), nullptr, box), 0, 0);
    layout->addWidget(button(texts.settingsLabel(), "outlined", box), 0, 1);
    layout->addWidget(button(texts.retryLabel(), "text", box), 0, 2);
    auto *disabled = button(texts.closeLabel(), nullptr, box);
    disabled->setEnabled(false);
    layout->addWidget(disabled, 0, 3);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    auto *icon = new QToolButton(box);
    // The colour is painted into the pixmap here, so the icon keeps it until a new one is made.
    icon->setIcon(closeIcon(theme.components.iconButton.foreground));
    icon->setIconSize(QSize(kSpace20, kSpace20));
    icon->setAccessibleName(texts.closeLabel());
    layout->addWidget(icon, 0, 4, Qt::AlignLeft);

    auto *empty = new QLineEdit(box);
    empty->setPlaceholderText(texts.emailLabel());
    layout->addWidget(empty, 1, 0, 1, 2);
    auto *focused = new QLineEdit(texts.loginSubtitle(), box);
    // A line edit built with text has its cursor at the end and would scroll a long text to its
    // tail; this shows the beginning.
    focused->setCursorPosition(0);
    // The page isn't shown yet at this point; Qt remembers the request and gives the field the
    // focus once the window is active.
    focused->setFocus();
    layout->addWidget(focused, 1, 2, 1, 3);
    auto *invalid = new QLineEdit(texts.confirmPasswordLabel(), box);
    invalid->setProperty("error", true);
    layout->addWidget(invalid, 2, 0, 1, 2);
    auto *message = new QLabel(texts.loginFailed(), box);
    message->setFont(theme.textTheme.bodySmall.font(textScale(parent)));
    message->setProperty("tone", u"error"_s);
    layout->addWidget(message, 2, 2, 1, 3);

    auto *list = new QListWidget(box);
    list->setFont(theme.components.listRow.titleStyle.font(textScale(parent)));
    for (const QString &text : {texts.accountLabel(),
                                texts.settingsLabel(),
                                texts.themeLabel(),
                                texts.languageLabel(),
                                texts.themeSystemLabel(),
                                texts.themeLightLabel(),
                                texts.themeDarkLabel()})
        list->addItem(text);
    // Comes after the items are added, since a row that doesn't exist yet can't be made current.
    // Rows count from 0, so this selects the settings entry.
    list->setCurrentRow(1);
    // The height holds about four controls for seven entries, and a fixed value keeps the list
    // from taking over the page.
    list->setFixedHeight(kControlHeight * 4);
    layout->addWidget(list, 3, 0, 1, 5);
    // Column 5 holds nothing: it takes up the spare width, so the five real columns stay close to
    // their natural size.
    layout->setColumnStretch(5, 1);
    return box;
}

// Assembles the sections from top to bottom. Each part is created as a child of page, which itself
// belongs to parent, so deleting the page removes them all.
QWidget *buildThemePage(QWidget *parent)
{
    const VantleAppTheme &theme = ThemeScope::of(parent);
    const AppStrings &texts = strings(parent);
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingM);

    const QString brightness =
        theme.scheme.isDark() ? texts.themeDarkLabel() : texts.themeLightLabel();
    layout->addWidget(
        heading(texts.themeLabel() + u" · "_s + brightness, theme.textTheme.headlineMedium, page));
    layout->addWidget(new DividerLine(page));
    layout->addWidget(heading(u"Colour roles"_s, theme.textTheme.titleMedium, page));
    layout->addWidget(swatchGrid(roles(theme.scheme), page));
    layout->addWidget(heading(u"Tech tokens"_s, theme.textTheme.titleMedium, page));
    std::vector<std::pair<QString, QColor>> tokens;
    const VantleTechTokens tech = ThemeScope::techTokens(parent);
    // The tokens carry no names here, so they are labelled by position counted from 1: the colour
    // at index 0 appears as 1.
    for (int i = 0; i < VantleTechTokens::kCount; ++i)
        tokens.emplace_back(QString::number(i + 1), tech.colors()[i]);
    layout->addWidget(swatchGrid(tokens, page));
    layout->addWidget(new DividerLine(page));
    layout->addWidget(heading(u"Type scale"_s, theme.textTheme.titleMedium, page));
    layout->addWidget(typeScale(texts, page));
    layout->addWidget(new DividerLine(page));
    layout->addWidget(heading(u"Controls"_s, theme.textTheme.titleMedium, page));
    layout->addWidget(controls(texts, page));
    // Takes the spare height of a tall window; without it the sections would be pulled apart.
    layout->addStretch(1);
    return page;
}

// The constant exists for its initialiser, which registers the page during static initialisation.
// Being in an unnamed namespace, it doesn't clash with a constant of the same name in another
// page's source.
const bool kRegistered = registerGalleryPage(u"theme"_s, buildThemePage);

} // namespace
