/*
 * Draws a model as a card with an icon, two lines of text and a row of tags, and tells the view
 * how tall such a row is. paint() walks down the card with a running y, and sizeHint() adds up the
 * same fonts and gaps, so a change to one vertical step has to be made in both. Texts come from
 * the list model's roles, colours and fonts from the theme of the view.
 */
#include "features/developer/developer_model_delegate.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_views.h"
#include "features/developer/developer_model_list_model.h"
#include "platform/controls/outlined_card.h"

#include <QPainter>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 22;
constexpr int kTagHeight = 22;

const QWidget *viewOf(const QStyleOptionViewItem &option)
{
    return option.widget;
}

} // namespace

void DeveloperModelDelegate::paint(QPainter *painter,
                                   const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QWidget *view = viewOf(option);
    const VantleAppTheme &theme = ThemeScope::of(view);
    // The view uses one painter for many rows, so the pen, brush, font and render hint set here
    // are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The strip left free at the bottom is the gap between two cards; sizeHint() counts it as its
    // last term.
    const QRect card = option.rect.adjusted(0, 0, 0, -kPaddingS);
    OutlinedCard::paintCard(*painter, view, card);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.colors.accent, 1.5));
        painter->setBrush(Qt::NoBrush);
        // The focus ring is inset by one pixel to stay within the card's edge.
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), kRadiusM, kRadiusM);
    }
    const QRect inner = card.adjusted(kPaddingL, kPaddingL, -kPaddingL, -kPaddingL);
    const QIcon icon =
        DeveloperDocsViews::tintedIcon(u"#models"_s, view, kIconSize, theme.scheme.primary);
    icon.paint(painter, QRect(inner.topLeft(), QSize(kIconSize, kIconSize)));
    const int textLeft = inner.left() + kIconSize + kPaddingM;
    const int textWidth = inner.right() - textLeft;

    const QFont titleFont = theme.textTheme.titleMedium.font();
    const QFont nameFont = theme.textTheme.bodySmall.font();
    const QFont tagFont = theme.textTheme.labelSmall.font();
    int y = inner.top();
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(titleFont);
    const QFontMetrics titleMetrics(titleFont);
    painter->drawText(
        QRect(textLeft, y, textWidth, titleMetrics.height()),
        Qt::AlignLeft,
        titleMetrics.elidedText(index.data(DeveloperModelListModel::DisplayNameRole).toString(),
                                Qt::ElideRight,
                                textWidth));
    // The 2 pixels between title and name appear again in sizeHint().
    y += titleMetrics.height() + 2;
    painter->setPen(theme.scheme.onSurfaceVariant);
    painter->setFont(nameFont);
    const QFontMetrics nameMetrics(nameFont);
    painter->drawText(
        QRect(textLeft, y, textWidth, nameMetrics.height()),
        Qt::AlignLeft,
        nameMetrics.elidedText(
            index.data(DeveloperModelListModel::NameRole).toString(), Qt::ElideMiddle, textWidth));
    y += nameMetrics.height() + kPaddingS;

    painter->setFont(tagFont);
    const QFontMetrics tagMetrics(tagFont);
    int x = textLeft;
    for (const int role : {int(DeveloperModelListModel::TypeLabelRole),
                           int(DeveloperModelListModel::ContextLabelRole)}) {
        const QString tag = index.data(role).toString();
        // An empty tag is skipped before x moves, so the next one takes its place without a hole.
        if (tag.isEmpty())
            continue;
        const QRect pill(x, y, tagMetrics.horizontalAdvance(tag) + 2 * kPaddingS, kTagHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.scheme.secondaryContainer);
        // A radius of half the height, 11 of 22, makes the ends full half circles.
        painter->drawRoundedRect(pill, kTagHeight / 2.0, kTagHeight / 2.0);
        painter->setPen(theme.scheme.onSecondaryContainer);
        painter->drawText(pill, Qt::AlignCenter, tag);
        x = pill.right() + kPaddingS;
    }
    painter->restore();
}

QSize DeveloperModelDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    Q_UNUSED(index);
    const VantleAppTheme &theme = ThemeScope::of(viewOf(option));
    // From the top: the card's two inner paddings together, the title, its gap of 2, the name, the
    // gap above the tags, the tags, and the space below the card. The tag row is counted even when
    // both tags are empty, so rows are equally tall whatever the index.
    const int height = 2 * kPaddingL + QFontMetrics(theme.textTheme.titleMedium.font()).height() +
                       2 + QFontMetrics(theme.textTheme.bodySmall.font()).height() + kPaddingS +
                       kTagHeight + kPaddingS;
    return {option.rect.width(), height};
}
