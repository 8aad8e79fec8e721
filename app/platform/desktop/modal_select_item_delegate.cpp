/*
 * Lays out and paints one row of the option list, and reports the height that row needs. Both
 * methods read the option through the model's roles and take style and text scale from the view,
 * so measuring and painting agree on fonts and padding. Painting works inward: the background
 * comes first, then the icon and the check each take their space from one end of a shrinking
 * content rectangle, and the text gets what is left.
 */
#include "platform/desktop/modal_select_item_delegate.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/controls/control_icons.h"
#include "platform/desktop/modal_select_option_model.h"
#include "platform/desktop/modal_select_style.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QtMath>

namespace {

struct ItemContext
{
    ModalSelectMenuStyle style;
    qreal textScale = 1.0;
};

// Looked up on each call and not kept, so a row is painted with the theme and text scale that hold
// at that moment.
ItemContext contextOf(const QStyleOptionViewItem &option)
{
    const QWidget *view = option.widget;
    return {ModalSelectMenuStyle::standard(ThemeScope::of(view)),
            VantleTextScaleBoundary::of(view)};
}

} // namespace

// +- radius 10 --------------------------------------------+
// | 6                                                      |
// | 10 [leading] 10 label                        10 [check] 10
// |                 description (body small)               |
// | 6                                                      |
// +--------------------------------------------------------+  at least 40 high
void ModalSelectItemDelegate::paint(QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto [style, scale] = contextOf(option);
    const bool enabled = index.data(ModalSelectOptionModel::OptionEnabledRole).toBool();
    const bool chosen = index.data(ModalSelectOptionModel::ChosenRole).toBool();
    const QString label = index.data(Qt::DisplayRole).toString();
    const QString description = index.data(ModalSelectOptionModel::DescriptionRole).toString();
    const QIcon leading = index.data(Qt::DecorationRole).value<QIcon>();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = option.rect;
    // A disabled row shows neither hover nor focus, but it still gets the chosen background if it
    // is the chosen one.
    const bool hovered = enabled && (option.state & QStyle::State_MouseOver);
    const bool current = enabled && (option.state & QStyle::State_HasFocus);
    if (chosen || hovered || current) {
        painter->setPen(Qt::NoPen);
        // Only one overlay is drawn: chosen wins over hover and focus, so the tints do not add up.
        painter->setBrush(chosen ? style.selectedOverlay : style.hoverOverlay);
        painter->drawRoundedRect(row, style.itemRadius, style.itemRadius);
    }
    // Set after the background is drawn, so only the icon, the check and the text are dimmed.
    if (!enabled)
        painter->setOpacity(style.disabledOpacity);

    QRectF content = row.adjusted(
        style.itemPaddingX, style.itemPaddingY, -style.itemPaddingX, -style.itemPaddingY);
    if (!leading.isNull()) {
        const QRectF box(content.left(),
                         content.center().y() - style.leadingSize / 2.0,
                         style.leadingSize,
                         style.leadingSize);
        // QIcon paints into whole pixels, and toAlignedRect rounds outwards: with a 20-pixel icon
        // in a 45-pixel row at y 0, the box from 12.5 to 32.5 becomes 12 to 33.
        leading.paint(painter, box.toAlignedRect());
        content.setLeft(box.right() + style.itemGap);
    }
    if (chosen) {
        const QRectF box(content.right() - style.checkSize,
                         content.center().y() - style.checkSize / 2.0,
                         style.checkSize,
                         style.checkSize);
        ControlIcons::paint(*painter, ControlIcons::Glyph::check, box, style.check);
        // Only the chosen row gives up this room; the label of any other row may run on to the
        // right padding.
        content.setRight(box.left() - style.itemGap);
    }

    const QFont labelFont = style.labelStyle.font(scale);
    const qreal labelHeight = style.labelStyle.lineHeightPixels(scale);
    const qreal descriptionHeight =
        description.isEmpty() ? 0 : style.descriptionStyle.lineHeightPixels(scale);
    // Label and description are centred as one block: with line heights 20 and 16 around a centre
    // of 30, the label starts at 12 and the description at 32. Without a description the label is
    // centred alone.
    qreal y = content.center().y() - (labelHeight + descriptionHeight) / 2;
    painter->setFont(labelFont);
    painter->setPen(style.labelStyle.color);
    painter->drawText(QRectF(content.left(), y, content.width(), labelHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, content.width()));
    if (!description.isEmpty()) {
        y += labelHeight;
        const QFont descriptionFont = style.descriptionStyle.font(scale);
        painter->setFont(descriptionFont);
        painter->setPen(style.descriptionStyle.color);
        painter->drawText(QRectF(content.left(), y, content.width(), descriptionHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(descriptionFont)
                              .elidedText(description, Qt::ElideRight, content.width()));
    }
    painter->restore();
}

QSize ModalSelectItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto [style, scale] = contextOf(option);
    qreal height = style.labelStyle.lineHeightPixels(scale);
    if (!index.data(ModalSelectOptionModel::DescriptionRole).toString().isEmpty())
        height += style.descriptionStyle.lineHeightPixels(scale);
    // Mirrors the layout in paint: line heights 20 and 16 with padding 6 give 36 + 12 = 48. The
    // icon's height counts even for an option without an icon, so a missing icon does not make a
    // row lower. The result is rounded up, so that no part of a line is lost, and is at least
    // itemMinHeight.
    height = qMax(height, qreal(style.leadingSize)) + 2 * style.itemPaddingY;
    return {option.rect.width(), qMax(style.itemMinHeight, qCeil(height))};
}
