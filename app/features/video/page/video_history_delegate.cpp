/*
 * Paints history entries as rows or cards and works out where their buttons lie. paint() picks one
 * of three painters from the kind and, for artifacts, the layout. Each painter gets its button
 * rectangles from buttons(), fits the text beside them and hands the same list to paintButtons().
 * sizeHint(), tileRect() and buttons() repeat the choice between row and card, so a new layout has
 * to be considered in all of them. Card geometry comes from the values last given to setGrid(),
 * which therefore has to follow the view's width.
 */
#include "features/video/page/video_history_delegate.h"

#include "features/video/page/video_glyphs.h"
#include "features/video/page/video_history_artifact_model.h"
#include "features/video/page/video_history_job_model.h"
#include "features/video/page/video_history_sheet_state.h"
#include "features/video/video_texts.h"

#include "features/reporting/content_report_flow.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/delegate_image_loader.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kLeadingIcon = 22;
constexpr int kGlyph = 18;
constexpr int kPlayBadge = 40;

// Skips empty parts so that no separator is left dangling: an empty model and a date give just the
// date.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(u" · "_s);
}

// Any status but the two final ones reads as running, so a value not named here is shown as still
// in work; statusColor() splits them the same way.
QString statusLabel(const VideoTexts &texts, const QString &status)
{
    if (status == u"succeeded")
        return texts.jobCompletedLabel();
    if (status == u"failed")
        return texts.jobFailedLabel();
    return texts.jobRunningLabel();
}

QColor statusColor(const VantleAppTheme &theme, const QString &status)
{
    if (status == u"succeeded")
        return theme.scheme.primary;
    if (status == u"failed")
        return theme.scheme.error;
    return theme.scheme.tertiary;
}

QFont statusFont(const VantleAppTheme &theme)
{
    QFont font = theme.textTheme.labelLarge.font();
    font.setBold(true);
    return font;
}

void drawGlyph(QPainter &p, char32_t glyph, const QRect &box, int size, const QColor &color)
{
    VideoGlyphs::icon(glyph, size, color)
        .paint(&p, QRect(box.center() - QPoint(size / 2, size / 2), QSize(size, size)));
}

// Two lines beside the leading icon, from left to the first button.
void drawTwoLines(QPainter &p,
                  const VantleAppTheme &theme,
                  const QRect &box,
                  const QString &title,
                  const QString &subtitle)
{
    const QFont titleFont = theme.textTheme.bodyMedium.font();
    const QFont subtitleFont = theme.textTheme.bodySmall.font();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Both lines are centered as one block, or the title alone when there is no subtitle. Heights
    // of 20 and 16 around a middle of 30 put the title at 12 and the subtitle at 32.
    const int height = titleMetrics.height() + (subtitle.isEmpty() ? 0 : subtitleMetrics.height());
    int y = box.center().y() - height / 2;
    p.setFont(titleFont);
    p.setPen(theme.scheme.onSurface);
    p.drawText(QRect(box.left(), y, box.width(), titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(title, Qt::ElideRight, box.width()));
    if (subtitle.isEmpty())
        return;
    y += titleMetrics.height();
    p.setFont(subtitleFont);
    p.setPen(theme.scheme.onSurfaceVariant);
    p.drawText(QRect(box.left(), y, box.width(), subtitleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               subtitleMetrics.elidedText(subtitle, Qt::ElideRight, box.width()));
}

// A row's hover and focus background; the place of its leading icon.
QRect paintRowFrame(QPainter &p, const QStyleOptionViewItem &option, const VantleAppTheme &theme)
{
    const QRect row = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.colors.strokeSubtle);
        // Leaves 2.5 pixels free above and below, so the backgrounds of two neighboring rows do
        // not touch.
        p.drawRoundedRect(QRectF(row).adjusted(0.5, 2.5, -0.5, -2.5), 10, 10);
    }
    return {row.left() + VideoHistoryDelegate::kPadding,
            row.center().y() - kLeadingIcon / 2,
            kLeadingIcon,
            kLeadingIcon};
}

} // namespace

VideoHistoryDelegate::VideoHistoryDelegate(Kind kind, QObject *parent)
    : QStyledItemDelegate(parent), m_kind(kind)
{}

// The duration is added only when the job has one; joined() then drops a model or date that is
// empty.
QString VideoHistoryDelegate::jobSubtitle(const VideoGenerationJob &job, const AppStrings &strings)
{
    QStringList parts{job.model};
    if (job.durationSeconds)
        parts.append(strings.secondsLabel(*job.durationSeconds));
    parts.append(VideoHistorySheetState::formatDate(job.createdAt));
    return joined(parts);
}

void VideoHistoryDelegate::setImageLoader(DelegateImageLoader *loader)
{
    m_loader = loader;
}

// Values below 1 are raised to 1, because tileRect() divides by the column count and a view not
// yet laid out may have no width.
void VideoHistoryDelegate::setGrid(int columns, int viewWidth, int tileHeight)
{
    m_columns = std::max(1, columns);
    m_viewWidth = std::max(1, viewWidth);
    m_tileHeight = std::max(1, tileHeight);
}

QSize VideoHistoryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_kind == Kind::jobs || m_layout == Layout::list)
        return {std::max(1, option.rect.width()), kRowHeight};
    return {cellWidth(), m_tileHeight + kGap};
}

QRect VideoHistoryDelegate::tileRect(const QRect &cell) const
{
    if (m_kind == Kind::jobs || m_layout == Layout::list)
        return cell;
    const int across = cellWidth();
    // The column comes from the cell's left edge; the clamp keeps a cell beyond the last column
    // inside the grid.
    const int column = across > 0 ? std::clamp(cell.x() / across, 0, m_columns - 1) : 0;
    // Only the gaps between columns are taken off, none at the outer edges; a remainder of the
    // division stays free on the right. With 3 columns, a width of 620 and a gap of 10, tiles are
    // 200 wide at 0, 210 and 420.
    const int tileWidth = (m_viewWidth - (m_columns - 1) * kGap) / m_columns;
    return {column * (tileWidth + kGap), cell.y(), tileWidth, m_tileHeight};
}

// Collects the entry's actions from left to right with empty rectangles first, then places them
// once their number is known. The rectangles are in the same coordinates as the cell, so they can
// be painted as they are.
QList<VideoHistoryDelegate::Button> VideoHistoryDelegate::buttons(const QRect &cell,
                                                                  const QModelIndex &index,
                                                                  const QWidget *context) const
{
    const VideoTexts texts = VideoTexts::of(context);
    const QString reportLabel = contentReportActionLabel(context);
    QList<Button> shown;
    const QRect tile = tileRect(cell);
    if (m_kind == Kind::jobs) {
        shown = {{u"report"_s, {}, reportLabel}, {u"menu"_s, {}, texts.jobActionsLabel()}};
    } else {
        const VideoArtifact artifact =
            index.data(VideoHistoryArtifactModel::ArtifactRole).value<VideoArtifact>();
        // Only generated artifacts get a report button, so an uploaded one in the compact layout
        // has no buttons at all and callers must be ready for an empty list.
        if (artifact.source == u"generated")
            shown.append({u"report"_s, {}, reportLabel});
        if (m_layout == Layout::list)
            shown.append({u"preview"_s, {}, texts.previewLabel()});
        if (artifact.downloadUrl && (m_layout != Layout::compact))
            shown.append({u"download"_s, {}, texts.downloadLabel()});
    }
    const bool row = m_kind == Kind::jobs || m_layout == Layout::list;
    const int side = row ? kButton : kCardButton;
    const int footer = m_layout == Layout::compact ? kCompactFooter : kFooter;
    // bottom() is the last pixel inside a QRect, hence the + 1 for the true edge. A card's buttons
    // are centered in its footer: with a footer of 40 and a side of 28 they start 34 pixels above
    // that edge.
    const int top = row ? tile.center().y() - side / 2 : tile.bottom() + 1 - footer / 2 - side / 2;
    int right = tile.right() + 1 - (row ? kPadding - 4 : 6);
    // Going backwards keeps the order of the list: with the right edge at 400 and a side of 30,
    // the last button starts at 370 and the one before it at 340.
    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        right -= side;
        shown[i].rect = QRect(right, top, side, side);
    }
    return shown;
}

// Stores the hover but asks for no repaint, so the caller has to update the cells concerned.
// paintButtons() marks a button only when both index and action match.
void VideoHistoryDelegate::setHovered(const QPersistentModelIndex &index, const QString &action)
{
    m_hoveredIndex = index;
    m_hoveredAction = action;
}

void VideoHistoryDelegate::paint(QPainter *painter,
                                 const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::jobs)
        paintJob(*painter, option, index);
    else if (m_layout == Layout::list)
        paintArtifactRow(*painter, option, index);
    else
        paintCard(*painter, option, index);
    painter->restore();
}

void VideoHistoryDelegate::paintButtons(QPainter &p,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index,
                                        const QList<Button> &buttons) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    // Jobs carry no artifact, so an empty one stands in; only the preview button reads it, and
    // jobs have none.
    const VideoArtifact artifact =
        m_kind == Kind::artifacts
            ? index.data(VideoHistoryArtifactModel::ArtifactRole).value<VideoArtifact>()
            : VideoArtifact{};
    for (const Button &button : buttons) {
        if (m_hoveredIndex == index && m_hoveredAction == button.action) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.colors.strokeSubtle);
            p.drawEllipse(button.rect.adjusted(2, 2, -2, -2));
        }
        // Download is the glyph for whatever the tests below do not name, so a new action needs
        // its own branch.
        char32_t glyph = VideoGlyphs::kDownload;
        if (button.action == u"report")
            glyph = VideoGlyphs::kReport;
        else if (button.action == u"menu")
            glyph = VideoGlyphs::kMore;
        else if (button.action == u"preview")
            glyph = artifact.isVideo() ? VideoGlyphs::kPlay : VideoGlyphs::kPreview;
        drawGlyph(p, glyph, button.rect, kGlyph, theme.scheme.onSurfaceVariant);
    }
}

void VideoHistoryDelegate::paintJob(QPainter &p,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const VideoTexts texts = VideoTexts::of(option.widget);
    const AppStrings &table = strings(option.widget);
    const VideoGenerationJob job =
        index.data(VideoHistoryJobModel::JobRole).value<VideoGenerationJob>();
    const QRect row = option.rect;
    const QRect lead = paintRowFrame(p, option, theme);
    if (index.data(VideoHistoryJobModel::ActiveRole).toBool()) {
        QPen pen(theme.scheme.primary, 2.5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus turns the
        // spinner clockwise as m_spinAngle rises. The arc spans 270 degrees and leaves a quarter
        // open.
        p.drawArc(QRectF(lead).adjusted(2, 2, -2, -2), -m_spinAngle * 16, 270 * 16);
    } else {
        drawGlyph(p, VideoGlyphs::kVideo, lead, kLeadingIcon, theme.scheme.onSurfaceVariant);
    }
    const QList<Button> shown = buttons(row, index, option.widget);
    const QString status = statusLabel(texts, job.status);
    const QFont bold = statusFont(theme);
    // Measured in the bold font it is drawn with; the regular one could give too small a width and
    // cut the text.
    const int statusWidth = QFontMetrics(bold).horizontalAdvance(status);
    // A job always has two buttons, so first() exists. With it at 500 and a status 60 wide, the
    // status covers 434 to 494 and the two lines of text end at 422.
    const int statusRight = shown.first().rect.left() - 6;
    p.setFont(bold);
    p.setPen(statusColor(theme, job.status));
    p.drawText(QRect(statusRight - statusWidth, row.top(), statusWidth, row.height()),
               Qt::AlignRight | Qt::AlignVCenter,
               status);
    const int left = lead.right() + 1 + kPadding;
    drawTwoLines(p,
                 theme,
                 QRect(left, row.top(), statusRight - statusWidth - 12 - left, row.height()),
                 VideoHistoryJobModel::titleOf(job),
                 jobSubtitle(job, table));
    paintButtons(p, option, index, shown);
}

void VideoHistoryDelegate::paintArtifactRow(QPainter &p,
                                            const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const VideoTexts texts = VideoTexts::of(option.widget);
    const VideoArtifact artifact =
        index.data(VideoHistoryArtifactModel::ArtifactRole).value<VideoArtifact>();
    const QRect row = option.rect;
    const QRect lead = paintRowFrame(p, option, theme);
    drawGlyph(p,
              artifact.isImage() ? VideoGlyphs::kImage : VideoGlyphs::kVideo,
              lead,
              kLeadingIcon,
              theme.scheme.onSurfaceVariant);
    const QList<Button> shown = buttons(row, index, option.widget);
    const int left = lead.right() + 1 + kPadding;
    const int right = shown.isEmpty() ? row.right() - kPadding : shown.first().rect.left() - 8;
    drawTwoLines(
        p,
        theme,
        QRect(left, row.top(), right - left, row.height()),
        VideoHistoryArtifactModel::titleOf(artifact, texts.previewLabel(), texts.videoReadyTitle()),
        joined({artifact.model.value_or(QString()),
                VideoHistorySheetState::formatDate(artifact.createdAt)}));
    paintButtons(p, option, index, shown);
}

void VideoHistoryDelegate::paintCard(QPainter &p,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const VantleAppTheme &theme = ThemeScope::of(option.widget);
    const VideoTexts texts = VideoTexts::of(option.widget);
    const VideoArtifact artifact =
        index.data(VideoHistoryArtifactModel::ArtifactRole).value<VideoArtifact>();
    const bool compact = m_layout == Layout::compact;
    const QRect tile = tileRect(option.rect);
    const int footer = compact ? kCompactFooter : kFooter;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.scheme.surface);
    p.drawPath(outline);

    // The footer is taken off the tile, but at least 1 pixel is kept, so a tile lower than its
    // footer still has a picture box of valid size.
    const QRect picture(tile.left(), tile.top(), tile.width(), std::max(1, tile.height() - footer));
    p.save();
    // The clip rounds the picture's upper corners. The inner save() and restore() end it before
    // the border is drawn, since it would cut off the outer half of the stroke.
    p.setClipPath(outline);
    const QString url = index.data(VideoHistoryArtifactModel::ThumbnailRole).toString();
    QImage image;
    if (m_loader && !url.isEmpty()) {
        const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        image = m_loader->image(url, (picture.size() * dpr), QPersistentModelIndex(index));
    }
    if (!image.isNull()) {
        p.drawImage(picture, image);
    } else {
        p.fillRect(picture, theme.scheme.surfaceContainerHighest);
        // A video's placeholder is its play badge below; an image's the image glyph.
        if (!artifact.isVideo())
            drawGlyph(p, VideoGlyphs::kImage, picture, 28, theme.scheme.onSurfaceVariant);
    }
    // Lies over picture and placeholder alike, so a video can be told from an image before its
    // thumbnail is there.
    if (artifact.isVideo()) {
        const QRect badge(picture.center() - QPoint(kPlayBadge / 2, kPlayBadge / 2),
                          QSize(kPlayBadge, kPlayBadge));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawEllipse(badge);
        drawGlyph(p, VideoGlyphs::kPlay, badge, 20, Qt::white);
    }
    p.restore();
    const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
    p.setPen(QPen(hot ? theme.scheme.primary : theme.scheme.outlineVariant, hot ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    const QList<Button> shown = buttons(option.rect, index, option.widget);
    const int left = tile.left() + 10;
    // A compact card may have no buttons; its text then runs to 10 pixels from the right edge.
    const int right = shown.isEmpty() ? tile.right() - 10 : shown.first().rect.left() - 4;
    const QRect text(left, picture.bottom() + 1, right - left, footer);
    const QString title =
        VideoHistoryArtifactModel::titleOf(artifact, texts.previewLabel(), texts.videoReadyTitle());
    // Every source but uploaded gets the generated label. A compact card has no second line, and
    // drawTwoLines() then centers the title in the footer.
    const QString second =
        compact ? QString()
                : joined({artifact.source == u"uploaded" ? texts.sourceUploadedLabel()
                                                         : texts.sourceGeneratedLabel(),
                          VideoHistorySheetState::formatDate(artifact.createdAt)});
    drawTwoLines(p, theme, text, title, second);
    paintButtons(p, option, index, shown);
}
