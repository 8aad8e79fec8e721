/*
 * Turns a theme into the Qt style sheet for stock widgets by filling in a text template. The
 * template marks each value as a name in braces; styleSheet() works the values out from the theme
 * and the tokens, writes them as text through css() and px(), and swaps them in. A placeholder
 * added to the template needs an entry of the same name in the table, otherwise it stays in the
 * sheet as literal text and spoils its rule. Nothing is cached, so a sheet reflects the theme as
 * it is at the call.
 */
#include "core/theme/vantle_app_theme.h"

#include "core/theme/vantle_tokens.h"

#include <QHash>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Fusion's check box indicator, which the rule for a disabled, unticked box keeps.
constexpr int kCheckIndicatorSize = 14;

// Opaque colours use the short hex form, for example #006874. That form has no alpha channel, so a
// colour with any transparency has to take the rgba() form or it would be drawn solid.
QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // Alpha is written as an integer from 0 to 255, like the other channels: white at alpha 128
    // becomes rgba(255, 255, 255, 128).
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Rounds to the nearest whole pixel, with halves going up for positive sizes: 1.4 gives 1px and
// 3.5 gives 4px.
QString px(qreal value)
{
    return QString::number(qRound(value)) + u"px"_s;
}

// Style sheet borders are whole pixels, so a 1.4 focus ring is drawn 1 wide here and keeps
// its colour change; painted controls use the exact width from the component theme.
//
// A disabled, unticked check box gets a box of its own: Fusion fills it with the page
// background and outlines it in a darker shade of it, which vanishes in the dark theme.
//
// Below a style sheet widgets do not inherit their parent's palette, so the text colours are
// rules too: a label picks a tone with its "tone" property rather than a palette of its own.
const char16_t kTemplate[] = uR"(
QWidget { color: {text}; }
QLabel[tone="muted"] { color: {textMuted}; }
QLabel[tone="error"] { color: {danger}; }
QLabel:disabled { color: {textDisabled}; }
QPushButton {
    background: {filledBg}; color: {filledFg};
    border: {filledBorderWidth} solid {filledBorder}; border-radius: {radius};
    padding: 0 {paddingL}; min-height: {controlInner}; font-weight: {labelWeight};
}
QPushButton:hover { background: {filledHover}; }
QPushButton:pressed { background: {filledPressed}; }
QPushButton:focus { border-color: {focus}; }
QPushButton:disabled { color: {textDisabled}; background: {disabledFill}; border-color: {strokeSubtle}; }
QPushButton[variant="tonal"] { background: {tonalBg}; color: {tonalFg}; border-color: {tonalBg}; }
QPushButton[variant="tonal"]:hover { background: {tonalHover}; border-color: {tonalHover}; }
QPushButton[variant="tonal"]:pressed { background: {tonalPressed}; border-color: {tonalPressed}; }
QPushButton[variant="tonal"]:focus { border-color: {focus}; }
QPushButton[variant="tonal"]:disabled { color: {textDisabled}; background: {disabledFill}; border-color: {strokeSubtle}; }
QPushButton[variant="outlined"] { background: transparent; color: {outlinedFg}; border-color: {outlinedBorder}; }
QPushButton[variant="outlined"]:hover { background: {hover}; }
QPushButton[variant="outlined"]:pressed { background: {pressed}; }
QPushButton[variant="outlined"]:checked { background: {pressed}; border-color: {focus}; }
QPushButton[variant="outlined"]:focus, QPushButton[variant="text"]:focus { border-color: {focus}; }
QPushButton[variant="text"] {
    background: transparent; color: {textFg}; border-color: transparent;
    padding: 0 {paddingM}; min-height: {compactInner};
}
QPushButton[variant="text"]:hover { background: {hover}; }
QPushButton[variant="text"]:pressed { background: {pressed}; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled {
    background: transparent; color: {textDisabled};
}
QCheckBox::indicator:disabled:!checked {
    width: {indicator}; height: {indicator}; border-radius: 2px;
    border: 1px solid {textDisabled}; background: {disabledFill};
}
QToolButton {
    background: transparent; color: {iconFg}; border: 1px solid transparent;
    border-radius: {radius}; padding: {paddingS};
}
QToolButton:hover { background: {hover}; }
QToolButton:pressed, QToolButton:checked { background: {pressed}; }
QToolButton:focus { border-color: {focus}; }
QLineEdit, QTextEdit, QPlainTextEdit {
    background: {fieldFill}; color: {text};
    border: 1px solid {fieldBorder}; border-radius: {radius};
    selection-background-color: {selection}; selection-color: {text};
}
QLineEdit { padding: 0 {paddingM}; min-height: {controlInner}; }
QTextEdit, QPlainTextEdit { padding: {paddingS}; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: {focus}; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border-color: {error}; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: {textDisabled}; background: {surface}; }
QAbstractItemView {
    background: {surface}; color: {text}; border: none; outline: 0;
    selection-background-color: {rowSelected}; selection-color: {onRowSelected};
}
QAbstractItemView::item { border-radius: {radius}; padding: {paddingS} {paddingM}; color: {rowText}; }
QAbstractItemView::item:hover { background: {hover}; }
QAbstractItemView::item:selected { background: {rowSelected}; color: {onRowSelected}; }
QScrollBar:vertical { background: transparent; width: {scrollWidth}; margin: 0; }
QScrollBar:horizontal { background: transparent; height: {scrollWidth}; margin: 0; }
QScrollBar::handle { background: {scrollHandle}; border-radius: {scrollRadius}; margin: {scrollInset}; }
QScrollBar::handle:hover { background: {scrollHandleHover}; }
QScrollBar::handle:vertical { min-height: {gapSection}; }
QScrollBar::handle:horizontal { min-width: {gapSection}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip {
    background: {tooltip}; color: {onTooltip}; border: none;
    padding: {paddingXs} {paddingS};
}
)";

} // namespace

// ThemeScope sets the result on its subtree and applyTo() on the application. Where two matching
// rules are equally specific the later one wins, so the order in the template matters: the tonal
// :focus rule follows :hover and :pressed to keep the focus colour on the border in those states.
// The variant, tone and error selectors read dynamic properties, and Qt evaluates these when it
// polishes a widget, so changing one on a visible widget needs an unpolish and polish to show.
QString VantleAppTheme::styleSheet() const
{
    const VantleSemanticColors &c = colors;
    const VantleComponentThemes &k = components;
    // The filled button supplies the border width, label weight and control height of the base
    // QPushButton rule, which the variants inherit unless they override them. Its radius also
    // serves tool buttons, text fields and item views; textField.radius and listRow.radius are not
    // read here, though standard() gives them all the same kRadiusM.
    const auto &filled = k.filledButton;
    // Rounded once, so the border that is drawn and the heights computed from it agree. min-height
    // in a style sheet excludes the border, hence the subtraction of both edges below: with a
    // width of 1, the inner height is 2 less than the control height. Text buttons subtract it as
    // well, because they keep the base rule's border and only make it transparent, which lets the
    // focus colour appear without moving the label.
    const int borderWidth = qRound(filled.border.width);
    // The handle's margin on each side of the bar. The radius below is half of the thickness that
    // remains, which rounds the ends fully; dividing by 2.0 keeps a half for px() to round, so 7
    // remaining pixels give 3.5 and then 4px.
    const int scrollInset = kPaddingXs;

    // Filled and tonal buttons have a background of their own, so their hover and pressed colours
    // are composed from it and the foreground. Pressed adds its opacity to the hover opacity, so
    // that it reads as a further step from hover. Outlined, text and tool buttons are transparent
    // at rest and take the shared overlay colours instead. The one focus colour, from the text
    // field's focused border, serves buttons and fields alike.
    const QHash<QString, QString> values{
        {u"filledBg"_s, css(filled.background)},
        {u"filledFg"_s, css(filled.foreground)},
        {u"filledBorder"_s, css(filled.border.color)},
        {u"filledBorderWidth"_s, px(borderWidth)},
        {u"filledHover"_s,
         css(VantleSemanticColors::compose(filled.background, filled.foreground, kHoverOpacity))},
        {u"filledPressed"_s,
         css(VantleSemanticColors::compose(
             filled.background, filled.foreground, kHoverOpacity + kPressedOpacity))},
        {u"tonalBg"_s, css(scheme.secondaryContainer)},
        {u"tonalFg"_s, css(scheme.onSecondaryContainer)},
        {u"tonalHover"_s,
         css(VantleSemanticColors::compose(
             scheme.secondaryContainer, scheme.onSecondaryContainer, kHoverOpacity))},
        {u"tonalPressed"_s,
         css(VantleSemanticColors::compose(scheme.secondaryContainer,
                                           scheme.onSecondaryContainer,
                                           kHoverOpacity + kPressedOpacity))},
        {u"outlinedFg"_s, css(k.outlinedButton.foreground)},
        {u"outlinedBorder"_s, css(k.outlinedButton.border.color)},
        {u"textFg"_s, css(k.textButton.foreground)},
        {u"iconFg"_s, css(k.iconButton.foreground)},
        {u"labelWeight"_s, QString::number(filled.textStyle.weight)},
        {u"radius"_s, px(filled.radius)},
        {u"controlInner"_s, px(filled.minHeight - 2 * borderWidth)},
        {u"compactInner"_s, px(kCompactControlHeight - 2 * borderWidth)},
        {u"paddingXs"_s, px(kPaddingXs)},
        {u"indicator"_s, px(kCheckIndicatorSize)},
        {u"paddingS"_s, px(kPaddingS)},
        {u"paddingM"_s, px(kPaddingM)},
        {u"paddingL"_s, px(kPaddingL)},
        {u"gapSection"_s, px(kGapSection)},
        {u"focus"_s, css(k.textField.focusedBorder.color)},
        {u"error"_s, css(k.textField.errorBorder.color)},
        {u"fieldFill"_s, css(k.textField.fill)},
        {u"fieldBorder"_s, css(k.textField.enabledBorder.color)},
        {u"text"_s, css(c.textPrimary)},
        {u"textDisabled"_s, css(c.textDisabled)},
        {u"textMuted"_s, css(c.textMuted)},
        {u"danger"_s, css(c.danger)},
        {u"disabledFill"_s,
         css(VantleSemanticColors::compose(
             k.pageBackground, scheme.onSurface, kDisabledFillOpacity))},
        {u"strokeSubtle"_s, css(c.strokeSubtle)},
        {u"surface"_s, css(c.surface)},
        {u"hover"_s, css(c.hoverOverlay)},
        {u"pressed"_s, css(c.pressedOverlay)},
        {u"selection"_s, css(c.selection)},
        {u"rowText"_s, css(k.listRow.textColor)},
        {u"rowSelected"_s, css(scheme.secondaryContainer)},
        {u"onRowSelected"_s, css(scheme.onSecondaryContainer)},
        {u"scrollWidth"_s, px(kScrollBarWidth)},
        {u"scrollInset"_s, px(scrollInset)},
        {u"scrollRadius"_s, px((kScrollBarWidth - 2 * scrollInset) / 2.0)},
        {u"scrollHandle"_s, css(c.scrollHandle)},
        {u"scrollHandleHover"_s, css(c.scrollHandleHover)},
        {u"tooltip"_s, css(c.tooltip)},
        {u"onTooltip"_s, css(c.onTooltip)},
    };

    // Trimming drops the line breaks that the raw string has just inside its delimiters.
    QString sheet = QString::fromUtf16(kTemplate).trimmed();
    // QHash iterates in no fixed order, so the result must not depend on it. It does not: the
    // braces are part of the search text, so {text} leaves {textMuted} alone, and no value
    // contains a brace that could form a new placeholder. The braces that open a rule are followed
    // by a space or a line break and so match no key.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sheet.replace(u'{' + it.key() + u'}', it.value());
    return sheet;
}
