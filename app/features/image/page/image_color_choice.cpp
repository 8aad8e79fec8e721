/*
 * Paints a round, checkable colour swatch. The colour text is the button's label and tooltip as
 * well as the source of the fill, and the darkness of the parsed colour decides the ink of the
 * check mark.
 */
#include "features/image/page/image_color_choice.h"

#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_hex_color.h"

#include "core/theme/theme_scope.h"

#include <QPainter>

ImageColorChoice::ImageColorChoice(const QString &color, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setCheckable(true);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setText(color);
    setAccessibleName(color);
    setToolTip(color);
}

void ImageColorChoice::showChecked(bool checked)
{
    // The selection row takes toggled for a user's choice, so showing a state must not emit it.
    const bool blocked = blockSignals(true);
    setChecked(checked);
    blockSignals(blocked);
    update();
}

QColor ImageColorChoice::checkColor() const
{
    // Parses with the same fallback as the fill in paintEvent, so contrast is judged against the
    // colour drawn.
    return ImageStudio::isDarkColor(ImageStudio::parseHexColor(m_color, Qt::black)) ? Qt::white
                                                                                    : Qt::black;
}

void ImageColorChoice::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const qreal ring = chosen ? 3 : 1;
    p.setPen(QPen(chosen ? theme.scheme.primary : theme.scheme.outlineVariant, ring));
    p.setBrush(ImageStudio::parseHexColor(m_color, Qt::black));
    // A pen is centred on its path, so an inset of half its width (1.5 px chosen, 0.5 px
    // otherwise) keeps the ring inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    if (chosen)
        ImageGlyphs::paint(p, ImageGlyphs::kCheck, rect(), 16, checkColor());
    if (hasFocus()) {
        p.setPen(QPen(theme.scheme.primary, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
    }
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 255, 255, 80));
}
