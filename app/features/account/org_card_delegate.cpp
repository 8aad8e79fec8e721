/*
 * Supplies list delegates with their row width and paints the card behind a row in the colours of
 * the view's theme.
 */
#include "features/account/org_card_delegate.h"

#include "core/theme/theme_scope.h"

#include <QAbstractItemView>
#include <QPainter>

OrgCardDelegate::OrgCardDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view)
{}

int OrgCardDelegate::rowWidth(const QStyleOptionViewItem &option) const
{
    return m_view ? m_view->viewport()->width() : option.rect.width();
}

void OrgCardDelegate::paintCard(QPainter *painter, const QRect &card, bool focused) const
{
    const VantleAppTheme &theme = ThemeScope::of(m_view);
    const qreal radius = theme.components.card.radius;
    painter->setPen(
        QPen(focused ? theme.colors.accent : theme.scheme.outlineVariant, focused ? 2 : 1));
    painter->setBrush(theme.components.card.background);
    // The half-pixel inset puts a 1 px outline on whole pixels instead of straddling two.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
