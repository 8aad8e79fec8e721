/*
 * Paints one storage item at a time as a card or a list row, reading the texts, flags and preview
 * URL from the model's roles. Each paint call takes a fresh style from the widget's theme, draws
 * the card or row, and then puts the menu button on top. Cards and rows share the thumbnail and
 * text painting and differ in their frames and in how they compose the meta line. The static
 * rectangle functions give the positions used for painting, so callers that locate a press with
 * them agree with what is on screen. Layout, selected ids and image loader must be set beforehand,
 * as painting only reads them.
 */
#include "features/storage/storage_artifact_delegate.h"

#include "features/storage/storage_artifact_geometry.h"
#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_artifact_model.h"
#include "features/storage/storage_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/delegate_image_loader.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace VantleToken;

StorageArtifactDelegate::Style StorageArtifactDelegate::Style::standard(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    Style style;
    style.radius = kRadiusM;
    style.padding = kPaddingM;
    style.lineGap = kPaddingXs;
    // Theme colours that may be unset fall back to a plainer scheme colour, since an invalid
    // QColor would paint as black.
    style.card = theme.colors.surfaceRaised.isValid() ? theme.colors.surfaceRaised : scheme.surface;
    style.stroke = theme.colors.strokeSubtle;
    style.tile =
        scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
    style.onTile = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    style.badge = QColor(0, 0, 0, 140);
    style.onBadge = Qt::white;
    style.title = theme.textTheme.titleSmall.withColor(scheme.onSurface);
    style.meta = theme.textTheme.bodySmall.withColor(theme.colors.textMuted);
    style.tags = theme.textTheme.labelSmall.withColor(scheme.primary);
    return style;
}

StorageArtifactDelegate::StorageArtifactDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

QSize StorageArtifactDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    using namespace StorageArtifactGeometry;
    // A list row takes the view's width with a fixed height, and a grid tile is fixed both ways.
    // Block cards have no size of their own here and return the rectangle they were given.
    switch (m_layout) {
    case StorageLayout::list:
        return {option.rect.width(), int(kListRowHeight)};
    case StorageLayout::grid:
        return {int(kGridMaxTileWidth), int(kGridTileHeight)};
    case StorageLayout::block:
        break;
    }
    return {option.rect.width(), option.rect.height()};
}

void StorageArtifactDelegate::paint(QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Rebuilt for each item, so a theme change shows at the next repaint without any cache to
    // clear.
    const Style style = Style::standard(ThemeScope::of(option.widget));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres a one pixel border on whole pixels, which keeps it sharp under
    // antialiasing and inside the item.
    const QRectF rect = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_layout == StorageLayout::list)
        paintRow(*painter, rect, option, index, style);
    else
        paintCard(*painter, rect, option, index, style);
    // Comes last because on cards the button lies over the thumbnail. It works from option.rect,
    // not the inset rectangle, to match menuRect.
    paintMenuButton(*painter, option, style);
    painter->restore();
}

//  +-- radius 8, clipped ----------------------+
//  | thumbnail, covering; favourite badge 10   |  block: width / aspect ratio
//  | from top and left                         |  grid: 270 less the text block
//  |-------------------------------------------|
//  | 12  title (title small)               12  |  text block 94: 12, title, 4,
//  |     meta (body small, muted)              |  meta, 4, tags
//  |     tags (label small, primary)           |
//  +-------------------------------------------+
void StorageArtifactDelegate::paintCard(QPainter &p,
                                        const QRectF &rect,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index,
                                        const Style &style) const
{
    QPainterPath shape;
    shape.addRoundedRect(rect, style.radius, style.radius);
    p.fillPath(shape, style.card);
    p.save();
    // Rounds the corners of the thumbnail, which is itself painted as a plain rectangle.
    p.setClipPath(shape);
    const qreal textHeight = StorageArtifactGeometry::kCardTextHeight;
    // The thumbnail gets what the text block leaves. A tile 270 high is 269 after the inset, so
    // with 94 for text it gets 175. An item shorter than the text block gives a height of zero,
    // which paintThumbnail skips.
    const QRectF thumbnail(
        rect.left(), rect.top(), rect.width(), std::max<qreal>(0, rect.height() - textHeight));
    paintThumbnail(p, thumbnail, option, index, style);
    if (index.data(StorageArtifactModel::FavoritedRole).toBool()) {
        const QRectF badge(thumbnail.left() + style.badgeInset,
                           thumbnail.top() + style.badgeInset,
                           style.favoriteBadge,
                           style.favoriteBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(style.badge);
        p.drawEllipse(badge);
        p.setFont(LucideGlyphs::font(int(style.favoriteGlyph)));
        p.setPen(style.onBadge);
        p.drawText(badge, Qt::AlignCenter, LucideGlyphs::text(LucideGlyphs::kFavorite));
    }
    QStringList lines{index.data(StorageArtifactModel::TitleRole).toString(),
                      index.data(StorageArtifactModel::MetaLineRole).toString(),
                      index.data(StorageArtifactModel::TagLineRole).toString()};
    paintTexts(p,
               QRectF(rect.left() + style.padding,
                      thumbnail.bottom() + style.padding,
                      rect.width() - 2 * style.padding,
                      textHeight - 2 * style.padding),
               lines,
               style);
    // Lifts the clip before the border is drawn; otherwise the outer half of the stroke would be
    // cut away.
    p.restore();
    if (option.state & QStyle::State_HasFocus) {
        p.setPen(QPen(ThemeScope::of(option.widget).colors.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    } else {
        p.setPen(QPen(style.stroke, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
}

//  +-- radius 8 -------------------------------------------------------+
//  | 12 | thumbnail 72 x 72, radius 8 | 12 | title / meta / tags | 12  |  88 high
//  +-------------------------------------------------------------------+
void StorageArtifactDelegate::paintRow(QPainter &p,
                                       const QRectF &rect,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index,
                                       const Style &style) const
{
    QPainterPath shape;
    shape.addRoundedRect(rect, style.radius, style.radius);
    p.fillPath(shape, style.card);
    const qreal side = StorageArtifactGeometry::kListThumbnail;
    // A row the user may manage starts with its selection box; others with the padding alone.
    const bool selectable = index.data(StorageArtifactModel::ManageableRole).toBool();
    qreal thumbnailLeft = rect.left() + style.padding;
    if (selectable) {
        // Taken from option.rect so that the painted box is exactly the one checkboxRect gives to
        // callers.
        const QRectF box = checkboxRect(option.rect);
        // Selection is held by id, not by row, so ticks stay with their artifacts when the order
        // changes.
        const bool ticked =
            m_selectedIds.contains(index.data(StorageArtifactModel::IdRole).toString());
        const VantleAppTheme &theme = ThemeScope::of(option.widget);
        p.setPen(QPen(ticked ? theme.scheme.primary : style.onTile, 1.5));
        p.setBrush(ticked ? theme.scheme.primary : QColor(Qt::transparent));
        // Insetting by half of the 1.5 pen keeps the whole stroke within the box.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        if (ticked) {
            p.setPen(QPen(theme.scheme.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // In a box of 18 at the origin the tick runs from (4, 9) down to (8, 13) and up to
            // (14, 5).
            const QPolygonF tick{{box.left() + 4, box.center().y()},
                                 {box.center().x() - 1, box.bottom() - 5},
                                 {box.right() - 4, box.top() + 5}};
            p.drawPolyline(tick);
        }
        // With a padding of 12, a row at x = 0 has its box from 12 to 30 and its thumbnail at 42;
        // without a box the thumbnail starts at 12.5.
        thumbnailLeft = box.right() + style.padding;
    }
    const QRectF thumbnail(thumbnailLeft, rect.center().y() - side / 2, side, side);
    // Limits the rounded clip to the thumbnail; without the matching restore the texts and the
    // border would be clipped away.
    p.save();
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(thumbnail, style.radius, style.radius);
    p.setClipPath(thumbShape);
    paintThumbnail(p, thumbnail, option, index, style);
    p.restore();

    const StorageTexts texts = StorageTexts::of(option.widget);
    // Rows compose their own line from kind, size, source and date, while cards take the finished
    // one from MetaLineRole.
    const QString meta =
        QStringList{index.data(StorageArtifactModel::KindRole).toString().toUpper(),
                    index.data(StorageArtifactModel::SizeTextRole).toString(),
                    StorageLabels::sourceLabel(
                        texts, index.data(StorageArtifactModel::SourceCategoryRole).toString()),
                    index.data(StorageArtifactModel::DateTextRole).toString()}
            .join(u" · "_s);
    const QStringList lines{index.data(StorageArtifactModel::TitleRole).toString(),
                            meta,
                            index.data(StorageArtifactModel::TagLineRole).toString()};
    const qreal left = thumbnail.right() + style.padding;
    // The width stops short of the menu button. In a row 600 wide with a selection box, the text
    // starts at 126 and ends at 555.5, and the button begins at 556.
    paintTexts(p,
               QRectF(left,
                      rect.top() + style.padding,
                      rect.right() - style.padding - kMenuButton - left,
                      rect.height() - 2 * style.padding),
               lines,
               style);
    // Drawn after the contents, so the focus outline, twice as wide as the normal one, is not
    // covered by them.
    p.setPen(QPen(option.state & QStyle::State_HasFocus
                      ? ThemeScope::of(option.widget).colors.accent
                      : style.stroke,
                  option.state & QStyle::State_HasFocus ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QRect StorageArtifactDelegate::menuRect(StorageLayout layout, const QRect &itemRect)
{
    if (layout == StorageLayout::list) {
        // QRect::right() is left + width - 1, hence the + 1. A row 600 wide from x = 0 puts the
        // button at 556 to 587, leaving 12 pixels free at the end.
        return {itemRect.right() - 12 - kMenuButton + 1,
                itemRect.center().y() - kMenuButton / 2,
                kMenuButton,
                kMenuButton};
    }
    return {itemRect.right() - 10 - kMenuButton + 1, itemRect.top() + 10, kMenuButton, kMenuButton};
}

QRect StorageArtifactDelegate::checkboxRect(const QRect &itemRect)
{
    // Centred with integer arithmetic: in a row 88 high from y = 0 the centre is 43, so the box
    // covers 34 to 51.
    return {itemRect.left() + 12, itemRect.center().y() - kCheckbox / 2, kCheckbox, kCheckbox};
}

void StorageArtifactDelegate::paintMenuButton(QPainter &p,
                                              const QStyleOptionViewItem &option,
                                              const Style &style) const
{
    const QRectF button = menuRect(m_layout, option.rect);
    p.setFont(LucideGlyphs::font(kMenuGlyph));
    if (m_layout == StorageLayout::list) {
        p.setPen(style.onTile);
    } else {
        // Black at 45 % under a white glyph reads over any thumbnail.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawEllipse(button);
        p.setPen(style.onBadge);
    }
    p.drawText(button, Qt::AlignCenter, LucideGlyphs::text(LucideGlyphs::kMenu));
}

void StorageArtifactDelegate::paintThumbnail(QPainter &p,
                                             const QRectF &rect,
                                             const QStyleOptionViewItem &option,
                                             const QModelIndex &index,
                                             const Style &style) const
{
    // Also keeps the loader from being asked for a picture of no size.
    if (rect.isEmpty())
        return;
    const QString url = index.data(StorageArtifactModel::PreviewUrlRole).toString();
    QImage image;
    // The loader is held by QPointer, so one that has been destroyed reads as null and the kind
    // tile is painted instead.
    if (!url.isEmpty() && m_loader) {
        // The picture is requested in device pixels: a 72 by 72 thumbnail on a screen with ratio 2
        // asks for 144 by 144.
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        // A persistent index follows its item when rows are inserted or moved, which a plain
        // QModelIndex does not.
        image = m_loader->image(url, (rect.size() * dpr).toSize(), QPersistentModelIndex(index));
    }
    // A null image covers a missing URL or loader as well as a picture the loader cannot give at
    // this moment.
    if (!image.isNull()) {
        p.drawImage(rect, image);
    } else {
        p.fillRect(rect, style.tile);
        p.setFont(LucideGlyphs::font(int(style.kindGlyph)));
        p.setPen(style.onTile);
        const QString kind = index.data(StorageArtifactModel::KindRole).toString();
        p.drawText(rect, Qt::AlignCenter, LucideGlyphs::text(StorageLabels::kindGlyph(kind)));
    }
    // Depends on the URL and kind, not on the image, so a video shows its play badge over the tile
    // too.
    if (!url.isEmpty() && index.data(StorageArtifactModel::KindRole).toString() == u"video") {
        const QRectF badge(rect.center().x() - style.videoBadge / 2,
                           rect.center().y() - style.videoBadge / 2,
                           style.videoBadge,
                           style.videoBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(style.badge);
        p.drawEllipse(badge);
        p.setFont(LucideGlyphs::font(int(style.videoGlyph)));
        p.setPen(style.onBadge);
        p.drawText(badge, Qt::AlignCenter, LucideGlyphs::text(LucideGlyphs::kPlay));
    }
}

void StorageArtifactDelegate::paintTexts(QPainter &p,
                                         const QRectF &rect,
                                         const QStringList &lines,
                                         const Style &style) const
{
    // Styles are matched to lines by position: title, meta, tags. The bound of 3 in the loop keeps
    // the index within this array.
    const VantleTextStyle *styles[] = {&style.title, &style.meta, &style.tags};
    qreal top = rect.top();
    for (int i = 0; i < lines.size() && i < 3; ++i) {
        // An empty line takes no height, so the next one moves up, yet it keeps its own style
        // because i still advances.
        if (lines.at(i).isEmpty())
            continue;
        const QFont font = styles[i]->font();
        const QFontMetricsF metrics(font);
        QString line = lines.at(i);
        // A line break in a title would otherwise make drawText start a second line inside a box
        // one line high.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        p.setFont(font);
        p.setPen(styles[i]->color);
        const qreal height = metrics.height();
        p.drawText(QRectF(rect.left(), top, rect.width(), height),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(line, Qt::ElideRight, rect.width()));
        // With a font height of 16 and a gap of 4, the next line starts 20 lower.
        top += height + style.lineGap;
    }
}
