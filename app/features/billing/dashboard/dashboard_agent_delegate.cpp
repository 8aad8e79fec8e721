/*
 * Paints an agent row by hand from the model's roles and gives rows a fixed height. paint() places
 * the dot at the left edge, measures the tokens for the right edge and fits the name and detail
 * lines between them. The painter is saved first and restored last, so one row's pen, brush and
 * font do not carry over to the next.
 */
#include "features/billing/dashboard/dashboard_agent_delegate.h"

#include "features/billing/dashboard/dashboard_agent_model.h"
#include "features/billing/dashboard/dashboard_status_colors.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>

using namespace VantleToken;

void DashboardAgentDelegate::paint(QPainter *painter,
                                   const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Theme and text scale are looked up from the parent, so the delegate should be created with
    // its view as parent; a parent that is no widget gives null here.
    const auto *view = qobject_cast<const QWidget *>(parent());
    const VantleAppTheme &theme = ThemeScope::of(view);
    const qreal scale = VantleTextScaleBoundary::of(view);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(0, kSpace4, 0, -kSpace4);
    const QString status = index.data(DashboardAgentModel::statusRole).toString();
    // Half the dot's size is taken off the row's middle, so the 8 pixel dot starts 4 above it.
    const QRectF dot(row.left(), row.center().y() - kDotSize / 2.0, kDotSize, kDotSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(DashboardStatusColors::agent(theme, status));
    painter->drawEllipse(dot);

    const QFont tokensFont = theme.textTheme.bodyMedium.font(scale);
    const QString tokens = index.data(DashboardAgentModel::tokensRole).toString();
    // Measured before the texts are laid out, so a long name is cut with an ellipsis instead of
    // running under the tokens.
    const int tokensWidth = QFontMetrics(tokensFont).horizontalAdvance(tokens);
    const QRect text = row.adjusted(kDotSize + kSpace12, 0, -(tokensWidth + kSpace12), 0);
    QFont name = theme.textTheme.bodyMedium.font(scale);
    name.setBold(true);
    const QFont detail = theme.textTheme.bodySmall.font(scale);
    const int nameHeight = QFontMetrics(name).height();
    painter->setPen(theme.colors.textPrimary);
    painter->setFont(name);
    painter->drawText(QRect(text.left(), text.top(), text.width(), nameHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name).elidedText(
                          index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->setPen(theme.colors.textMuted);
    painter->setFont(detail);
    painter->drawText(
        QRect(text.left(), text.top() + nameHeight, text.width(), text.height() - nameHeight),
        Qt::AlignLeft | Qt::AlignTop,
        QFontMetrics(detail).elidedText(
            index.data(DashboardAgentModel::detailRole).toString(), Qt::ElideRight, text.width()));
    painter->setPen(theme.colors.textPrimary);
    painter->setFont(tokensFont);
    painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, tokens);
    painter->restore();
}

QSize DashboardAgentDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &) const
{
    // The width is the one the view offers; only the height is the delegate's choice.
    return {option.rect.width(), kRowHeight};
}
