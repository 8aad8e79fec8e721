/*
 * Paints a button as a bordered box with a label, a glyph or both, while QAbstractButton keeps the
 * checked state and handles clicks and keys. sizeHint() and paintEvent() count the same paddings
 * and glyph widths by hand, so a change to one needs the same change in the other.
 */
#include "platform/controls/choice_chip.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QPainter>

ChoiceChip::ChoiceChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(label);
    setAccessibleName(label);
}

void ChoiceChip::showChecked(bool checked)
{
    // Keeps toggled from firing when the state is only being shown, which would otherwise run the
    // handler again. The earlier blocking state is put back, so a caller's own block survives.
    const bool blocked = blockSignals(true);
    setChecked(checked);
    blockSignals(blocked);
    update();
}

void ChoiceChip::setGlyph(char32_t glyph)
{
    m_glyph = glyph;
    // Turning this off also clears the checked state, so the chip is painted in the unchosen
    // colours from here on.
    setCheckable(false);
    updateGeometry();
}

void ChoiceChip::setIconOnly(char32_t glyph)
{
    m_glyph = glyph;
    m_iconOnly = true;
    updateGeometry();
}

QSize ChoiceChip::sizeHint() const
{
    if (m_iconOnly)
        return {16 + 2 * 10, kHeight};
    const QFontMetrics metrics(ThemeScope::of(this).textTheme.labelLarge.font());
    // The glyph's 16 and a gap of 6: a label 50 wide with a glyph asks for 50 + 28 + 22 = 100.
    const int glyph = m_glyph ? 16 + 6 : 0;
    return {metrics.horizontalAdvance(text()) + 2 * kPadding + glyph, kHeight};
}

//  ( [glyph 16] label )  kPadding each side, kHeight high, fully rounded
void ChoiceChip::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    // Half a pixel in, the one-pixel border falls on whole pixels and is not cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(chosen ? theme.scheme.secondaryContainer : theme.scheme.outlineVariant, 1));
    p.setBrush(chosen ? theme.scheme.secondaryContainer : theme.scheme.surface);
    p.drawRoundedRect(box, 8, 8);
    const QColor ink = chosen ? theme.scheme.onSecondaryContainer : theme.scheme.onSurfaceVariant;
    if (m_iconOnly) {
        LucideGlyphs::paint(p, m_glyph, QRectF(rect()), 16, ink);
    }
    QRectF textBox = QRectF(rect()).adjusted(kPadding, 0, -kPadding, 0);
    if (m_glyph && !m_iconOnly) {
        LucideGlyphs::paint(p, m_glyph, QRectF(textBox.left(), 0, 16, height()), 16, ink);
        // Skips the same 16 + 6 that sizeHint() adds.
        textBox.setLeft(textBox.left() + 22);
    }
    if (!m_iconOnly) {
        p.setFont(theme.textTheme.labelLarge.font());
        p.setPen(ink);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    if (hasFocus()) {
        p.setPen(QPen(theme.scheme.primary, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
    }
    // Comes last, so the wash fades border, glyph and label alike.
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 255, 255, 90));
}
