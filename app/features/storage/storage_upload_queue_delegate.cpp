/*
 * Paints queue rows from the StorageUploadQueueRow that the model returns under RowRole, and sets
 * the geometry the card builds on. The row height, the free strip at the top of a row and
 * removeRect have to agree, because the card hit tests the button from the row's rectangle alone.
 * Colours, fonts and texts are looked up at each paint and not stored, so a change of theme or
 * language needs only a repaint.
 */
#include "features/storage/storage_upload_queue_delegate.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_upload_queue_model.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A status not named here, such as "queued" or "uploading", gets the plain upload glyph.
// "processing" gets the waiting glyph although paint also draws its bar.
char32_t statusGlyph(const QString &status)
{
    if (status == u"failed" || status == u"rejected")
        return LucideGlyphs::kUploadFailed;
    if (status == u"pending" || status == u"processing")
        return LucideGlyphs::kUploadWaiting;
    return LucideGlyphs::kUpload;
}

} // namespace

StorageUploadQueueDelegate::Style
StorageUploadQueueDelegate::Style::standard(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    Style style;
    style.rowGap = kPaddingS;
    style.glyph = scheme.primary;
    style.failedGlyph = scheme.error;
    // A scheme may leave this colour unset; the subtle stroke colour then keeps the track visible.
    style.track = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest
                                                           : theme.colors.strokeSubtle;
    style.bar = scheme.primary;
    style.removeGlyphColor = scheme.onSurfaceVariant;
    style.name = theme.textTheme.bodyMedium.withColor(scheme.onSurface);
    style.line = theme.textTheme.bodySmall.withColor(theme.colors.textMuted);
    return style;
}

StorageUploadQueueDelegate::StorageUploadQueueDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QSize StorageUploadQueueDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    // The fixed height is what the list's uniform item sizes and the card's fitHeight count on.
    return {option.rect.width(), kRowHeight};
}

QRect StorageUploadQueueDelegate::removeRect(const QRect &rowRect)
{
    const int side = 32;
    // QRect::right() is the last pixel inside, hence the + 1. The 8 is the strip above the row, so
    // the button is centred in what lies below it: a row at 0, 0 of 300 by 56 puts it at x 268, y
    // 16, with its middle at 32, halfway between 8 and 56.
    return {
        rowRect.right() - side + 1, rowRect.top() + (rowRect.height() + 8 - side) / 2, side, side};
}

//  8 above
//  | glyph 20 | 10 | name (body medium, one line, elided)        | remove 32 |
//  |          |    | size · status · message (body small, muted) | or spinner|
//  |          |    | 4, bar 4 high while uploading or processing |           |
void StorageUploadQueueDelegate::paint(QPainter *painter,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const Style style = Style::standard(ThemeScope::of(option.widget));
    const StorageTexts texts = StorageTexts::of(option.widget);
    const auto row = index.data(StorageUploadQueueModel::RowRole).value<StorageUploadQueueRow>();
    QPainter &p = *painter;
    // The view uses one painter for its rows, so pen, brush and font changes must be undone at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The gap between rows is part of the row's own height; the content is laid out below it.
    const QRectF rect = QRectF(option.rect).adjusted(0, style.rowGap, 0, 0);
    if (option.state & QStyle::State_HasFocus) {
        p.setPen(QPen(ThemeScope::of(option.widget).colors.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn one pixel inside, so the 1.5 wide stroke is not cut off at the row's edge.
        p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), kRadiusM, kRadiusM);
    }

    const bool failed = row.status == u"failed" || row.status == u"rejected";
    const QRectF glyph(rect.left(),
                       rect.center().y() - style.statusGlyph / 2,
                       style.statusGlyph,
                       style.statusGlyph);
    p.setFont(LucideGlyphs::font(int(style.statusGlyph)));
    p.setPen(failed ? style.failedGlyph : style.glyph);
    p.drawText(glyph, Qt::AlignCenter, LucideGlyphs::text(statusGlyph(row.status)));

    // Takes the full row rectangle, not the one below the gap, since removeRect allows for the gap
    // itself. This also keeps it equal to the card's hit area.
    const QRect remove = removeRect(option.rect);
    const qreal textLeft = glyph.right() + style.glyphGap;
    const qreal textRight = remove.left() - style.glyphGap;
    const bool showsBar = row.status == u"uploading" || row.status == u"processing";
    const QFont nameFont = style.name.font();
    const QFont lineFont = style.line.font();
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal lineHeight = QFontMetricsF(lineFont).height();
    // The text and the bar are centred as one block. A bar adds 4 + 4 to its height, so both text
    // lines move up by 4 while it shows.
    const qreal blockHeight =
        nameHeight + style.lineGap + lineHeight + (showsBar ? style.barGap + style.barHeight : 0);
    qreal y = rect.center().y() - blockHeight / 2;
    // In a very narrow list the columns would cross; the width then stops at 0 instead of going
    // negative.
    const qreal width = std::max<qreal>(0, textRight - textLeft);

    p.setFont(nameFont);
    p.setPen(style.name.color);
    p.drawText(QRectF(textLeft, y, width, nameHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(row.name, Qt::ElideRight, width));
    y += nameHeight + style.lineGap;
    // The message comes last, so eliding on the right shortens it before the size and status.
    QString line = readableBytes(row.size) + u" · "_s + texts.uploadStatusLabel(row.status);
    if (row.message)
        line += u" · "_s + *row.message;
    p.setFont(lineFont);
    p.setPen(style.line.color);
    p.drawText(QRectF(textLeft, y, width, lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(lineFont).elidedText(line, Qt::ElideRight, width));
    y += lineHeight;
    if (showsBar) {
        y += style.barGap;
        const QRectF track(textLeft, y, width, style.barHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(style.track);
        p.drawRoundedRect(track, style.barHeight / 2, style.barHeight / 2);
        // Progress outside 0 to 1 would draw past the track. At 0.25 a track 200 wide gets a bar
        // of 50; at 0 only the track is drawn.
        const double value = std::clamp(row.progress, 0.0, 1.0);
        if (value > 0) {
            p.setBrush(style.bar);
            p.drawRoundedRect(
                QRectF(track.left(), track.top(), track.width() * value, style.barHeight),
                style.barHeight / 2,
                style.barHeight / 2);
        }
    }

    // Tested before removable, because a row can have both flags set and the ring must then
    // replace the button.
    if (row.removing) {
        // A small ring with a gap stands for the removal in flight.
        const QRectF ring = QRectF(remove).adjusted(8, 8, -8, -8);
        p.setPen(QPen(style.glyph, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree: from twelve o'clock, 270 degrees clockwise,
        // which leaves the upper left quarter open.
        p.drawArc(ring, 90 * 16, -270 * 16);
    } else if (row.removable) {
        p.setFont(LucideGlyphs::font(int(style.removeGlyph)));
        p.setPen(style.removeGlyphColor);
        p.drawText(QRectF(remove), Qt::AlignCenter, LucideGlyphs::text(LucideGlyphs::kClear));
    }
    p.restore();
}
