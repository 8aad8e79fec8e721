/*
 * Draws a rounded card behind a column of child widgets. The constructor sets up the column, and
 * paintEvent() hands the whole widget to paintCard(), which other widgets can call with their own
 * painter and rectangle.
 */
#include "platform/controls/outlined_card.h"

#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

OutlinedCard::OutlinedCard(const QString &name, int padding, int spacing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
}

void OutlinedCard::paintCard(QPainter &painter, const QWidget *widget, const QRect &rect)
{
    const VantleAppTheme &theme = ThemeScope::of(widget);
    // Pen, brush and render hint are restored at the end, so a caller can go on painting its
    // content with its own settings.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = theme.components.card.radius;
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(theme.components.card.background);
    // Half a pixel in, so the one-pixel outline falls on whole pixels.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void OutlinedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCard(painter, this, rect());
}
