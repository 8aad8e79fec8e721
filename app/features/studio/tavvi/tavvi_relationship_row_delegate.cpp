#include "features/studio/tavvi/tavvi_relationship_row_delegate.h"

#include "features/studio/tavvi/tavvi_relationship_row_model.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kInset = kPaddingL;
constexpr int kLineGap = kPaddingXs;
constexpr int kButtonHeight = 32;
constexpr int kButtonPadding = kPaddingM;

bool isCard(const QModelIndex &index)
{
    return index.data(TavviRelationshipRowModel::KindRole).toInt() ==
           int(TavviRelationshipRowModel::Kind::card);
}

QFont titleFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.titleSmall.font();
}

QFont subtitleFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.bodySmall.font();
}

QFont buttonFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.labelLarge.font();
}

QRect wrapped(const QFont &font, int left, int top, int width, const QString &text)
{
    if (text.isEmpty())
        return QRect(left, top, width, 0);
    const QRect bounds = QFontMetrics(font).boundingRect(
        QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    return QRect(left, top, width, bounds.height());
}

} // namespace

TavviRelationshipRowDelegate::TavviRelationshipRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QRect TavviRelationshipRowDelegate::tileRect(const QRect &cell)
{
    return cell.adjusted(0, 0, 0, -kGap);
}

//  +-16---------------------------------------+
//  | title (wrapped)                          |
//  | 4                                        |
//  | subtitle or description (wrapped, muted) |
//  | 8                                        |
//  | [ Edit ] 8 [ Delete ]        (cards only)|
//  +-16---------------------------------------+
//    8 (gap to the next row)
TavviRelationshipRowDelegate::Layout TavviRelationshipRowDelegate::layoutOf(
    const QRect &tile, const QModelIndex &index, const QWidget *widget) const
{
    Layout layout;
    const int width = std::max(1, tile.width() - 2 * kInset);
    const int left = tile.left() + kInset;
    layout.title =
        wrapped(titleFont(widget), left, tile.top() + kInset, width, index.data().toString());
    const QString subtitle = index.data(TavviRelationshipRowModel::SubtitleRole).toString();
    int bottom = layout.title.bottom() + 1;
    if (!subtitle.isEmpty()) {
        layout.subtitle = wrapped(subtitleFont(widget), left, bottom + kLineGap, width, subtitle);
        bottom = layout.subtitle.bottom() + 1;
    }
    if (isCard(index)) {
        layout.buttonsTop = bottom + kPaddingS;
        bottom = layout.buttonsTop + kButtonHeight;
    }
    layout.height = bottom + kInset - tile.top();
    return layout;
}

int TavviRelationshipRowDelegate::height(const QModelIndex &index, const QWidget *widget) const
{
    return layoutOf(QRect(0, 0, m_width, 1), index, widget).height + kGap;
}

QSize TavviRelationshipRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    return QSize(m_width, height(index, option.widget));
}

QList<TavviRelationshipRowDelegate::Button> TavviRelationshipRowDelegate::buttons(
    const QRect &cell, const QModelIndex &index, const QWidget *widget) const
{
    if (!isCard(index))
        return {};
    const QRect tile = tileRect(cell);
    const Layout layout = layoutOf(tile, index, widget);
    const TavviStrings texts = TavviStrings::of(widget);
    const bool enabled = index.data(TavviRelationshipRowModel::EditableRole).toBool();
    const QFontMetrics metrics(buttonFont(widget));
    QList<Button> result;
    int left = tile.left() + kInset;
    for (const auto &[action, label] : {std::pair{u"edit"_s, texts.relationshipsEdit()},
                                        std::pair{u"delete"_s, texts.relationshipsDelete()}}) {
        const int width = metrics.horizontalAdvance(label) + 2 * kButtonPadding;
        result.append(
            {action, label, QRect(left, layout.buttonsTop, width, kButtonHeight), enabled});
        left += width + kPaddingS;
    }
    return result;
}

void TavviRelationshipRowDelegate::setHovered(const QModelIndex &index, const QString &action)
{
    m_hovered = index;
    m_hoveredAction = action;
}

void TavviRelationshipRowDelegate::setKeyButton(const QModelIndex &index, int button)
{
    m_keyRow = index;
    m_keyButton = button;
}

void TavviRelationshipRowDelegate::paint(QPainter *painter,
                                         const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const VantleColorScheme &scheme = theme.scheme;
    const QRect tile = tileRect(option.rect);
    const bool card = isCard(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusM, kRadiusM);
    painter->fillPath(shape, card ? scheme.surface : scheme.surfaceContainerLow);
    const bool current = option.state.testFlag(QStyle::State_HasFocus);
    if (card || current) {
        QPen outline(current ? scheme.primary : scheme.outlineVariant);
        outline.setWidthF(current ? 2.0 : 1.0);
        painter->setPen(outline);
        painter->drawPath(shape);
    }

    const Layout layout = layoutOf(tile, index, option.widget);
    painter->setFont(titleFont(option.widget));
    painter->setPen(scheme.onSurface);
    painter->drawText(layout.title, Qt::TextWordWrap | Qt::AlignLeft, index.data().toString());
    const QString subtitle = index.data(TavviRelationshipRowModel::SubtitleRole).toString();
    if (!subtitle.isEmpty()) {
        QColor muted = scheme.onSurface;
        muted.setAlphaF(kSubtitleOpacity);
        painter->setFont(subtitleFont(option.widget));
        painter->setPen(muted);
        painter->drawText(layout.subtitle, Qt::TextWordWrap | Qt::AlignLeft, subtitle);
    }

    const QList<Button> painted = buttons(option.rect, index, option.widget);
    painter->setFont(buttonFont(option.widget));
    for (int i = 0; i < painted.size(); ++i) {
        const Button &button = painted.at(i);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(button.rect).adjusted(0.5, 0.5, -0.5, -0.5),
                            button.rect.height() / 2.0,
                            button.rect.height() / 2.0);
        QColor ink = button.action == u"delete" ? scheme.error : scheme.primary;
        QColor edge = scheme.outlineVariant;
        if (!button.enabled) {
            ink = scheme.onSurface;
            ink.setAlphaF(kDisabledOpacity);
            edge.setAlphaF(kDisabledFillOpacity);
        } else if (index == m_hovered && button.action == m_hoveredAction) {
            QColor veil = ink;
            veil.setAlphaF(kHoverOpacity);
            painter->fillPath(pill, veil);
        }
        const bool keyed = index == m_keyRow && i == m_keyButton && button.enabled;
        QPen pen(keyed ? scheme.primary : edge);
        pen.setWidthF(keyed ? 2.0 : 1.0);
        painter->setPen(pen);
        painter->drawPath(pill);
        painter->setPen(ink);
        painter->drawText(button.rect, Qt::AlignCenter, button.label);
    }
    painter->restore();
}
