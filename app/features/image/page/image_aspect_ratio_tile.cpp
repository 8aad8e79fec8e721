/*
 * Draws a checkable tile for one output ratio. The "w:h" text becomes a pair of proportions, these
 * are scaled into a box of kFrame, and painting outlines that box above the button's text. The
 * checked state picks the colours, and the owner can set it without setting off the button's
 * signals.
 */
#include "features/image/page/image_aspect_ratio_tile.h"

#include "core/theme/theme_scope.h"

#include <QPainter>

using namespace Qt::StringLiterals;

ImageAspectRatioTile::ImageAspectRatioTile(const QString &label,
                                           const QString &ratio,
                                           QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_ratio(ratio)
{
    setCheckable(true);
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    setText(label + u" · "_s + ratio);
    setAccessibleName(text());
}

QSizeF ImageAspectRatioTile::proportionsOf(const QString &ratio)
{
    // "16:9" gives {16, 9} and "3" gives {3, 1}. An empty, zero or negative part becomes 1, so
    // neither side is zero when ratioRect divides by the larger one.
    const QStringList parts = ratio.split(u':');
    const auto number = [](const QString &text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok && value > 0 ? value : 1.0;
    };
    const double width = number(parts.value(0));
    const double height = parts.size() > 1 ? number(parts.value(1)) : 1.0;
    return {width, height};
}

QRectF ImageAspectRatioTile::ratioRect() const
{
    const QSizeF proportions = proportionsOf(m_ratio);
    // The longer side fills kFrame: 16:9 scales by 34 / 16 = 2.125 to 34 x 19.125, and 9:16 to
    // 19.125 x 34. Both are centred at y = 10 + 17 = 27.
    const qreal scale = kFrame / std::max(proportions.width(), proportions.height());
    QRectF box(QPointF(), proportions * scale);
    box.moveCenter(QPointF(width() / 2.0, 10 + kFrame / 2));
    return box;
}

void ImageAspectRatioTile::showChecked(bool checked)
{
    // Keeps toggled from firing for a state that is only being shown. The earlier blocking state
    // is put back afterwards, so a caller's own block survives.
    const bool blocked = blockSignals(true);
    setChecked(checked);
    blockSignals(blocked);
    update();
}

//  +-- tile 106 x 84 ------+
//  |   [ratio outline]     |  a kFrame box 10 from the top
//  |  label · ratio        |  one line, elided, 8 from the bottom
//  +-----------------------+
void ImageAspectRatioTile::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const QColor fill = chosen ? theme.scheme.primaryContainer : theme.scheme.surfaceContainerLow;
    const QColor ink = chosen ? theme.scheme.onPrimaryContainer : theme.scheme.onSurfaceVariant;
    p.setPen(QPen(chosen ? theme.scheme.primary : theme.scheme.outlineVariant, chosen ? 2 : 1));
    p.setBrush(fill);
    // The 1 px inset leaves room for the outer half of the 2 px pen of a chosen tile.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ratioRect(), 3, 3);
    const QFont font = theme.textTheme.labelSmall.font();
    p.setFont(font);
    const QRectF line(
        6, height() - 8 - QFontMetricsF(font).height(), width() - 12, QFontMetricsF(font).height());
    p.drawText(line,
               Qt::AlignCenter,
               QFontMetricsF(font).elidedText(text(), Qt::ElideRight, line.width()));
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 255, 255, 80));
}
