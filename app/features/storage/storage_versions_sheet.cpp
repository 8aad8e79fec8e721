/*
 * Lists an artifact's versions in a modal sheet and hands the chosen one to the download callback.
 * The constructor copies each version into a model row, which VersionDelegate paints from the item
 * roles. The download button is no widget but a painted glyph, so eventFilter finds clicks on it
 * by position and also takes Enter on the current row. Both paths end in downloadRow, which uses
 * the row number as an index into m_versions; the model must therefore keep the order of that
 * list.
 */
#include "features/storage/storage_versions_sheet.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_sheet_parts.h"
#include "features/storage/storage_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// These start above Qt::UserRole to stay clear of the roles Qt defines for itself.
enum Role {
    TitleRole = Qt::UserRole + 1,
    SubtitleRole,
    NumberRole,
    CurrentRole,
    DownloadableRole,
};

//  | badge 36 "vN" | 12 | title (body medium)          | chip "Current" | download 32 |
//  |               |    | subtitle (body small, muted) |                |             |
class VersionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), StorageVersionsSheet::kRowHeight};
    }

    // Places the row from both ends towards the middle: the badge on the left, the download button
    // and chip on the right, and the two text lines in the space left between them. The painter is
    // shared with the view, so its state is saved and restored around the changes.
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const VantleAppTheme &theme = ThemeScope::of(option.widget);
        const StorageTexts texts = StorageTexts::of(option.widget);
        QPainter &p = *painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRect rect = option.rect.adjusted(kPaddingL, 0, -kPaddingL, 0);
        // The line sits on the upper edge of each row but the first, so it separates rows without
        // closing the list.
        if (index.row() > 0) {
            p.setPen(theme.colors.strokeSubtle);
            p.drawLine(option.rect.topLeft(), option.rect.topRight());
        }
        if (option.state & QStyle::State_HasFocus) {
            p.setPen(QPen(theme.colors.accent, 1.5));
            p.drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), kRadiusM, kRadiusM);
        }
        const QRectF badge(rect.left(), rect.center().y() - 18, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.scheme.primaryContainer);
        p.drawEllipse(badge);
        p.setPen(theme.scheme.onPrimaryContainer);
        p.setFont(theme.textTheme.labelMedium.withWeight(600).font());
        p.drawText(
            badge, Qt::AlignCenter, u"v"_s + QString::number(index.data(NumberRole).toLongLong()));

        const QRect download = StorageVersionsSheet::downloadRect(option.rect);
        // The button's space is kept even when the version has no download, so the chips line up
        // across rows.
        qreal right = download.left() - kPaddingS;
        if (index.data(DownloadableRole).toBool()) {
            p.setFont(LucideGlyphs::font(18));
            p.setPen(theme.scheme.onSurfaceVariant);
            p.drawText(download, Qt::AlignCenter, LucideGlyphs::text(LucideGlyphs::kDownload));
        }
        if (index.data(CurrentRole).toBool()) {
            const QFont chipFont = theme.textTheme.labelSmall.font();
            const QString chip = texts.currentVersion();
            // The extra 16 leaves 8 on either side of the text.
            const qreal width = QFontMetricsF(chipFont).horizontalAdvance(chip) + 16;
            const QRectF chipRect(right - width, rect.center().y() - 12, width, 24);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.scheme.secondaryContainer);
            p.drawRoundedRect(chipRect, 12, 12);
            p.setPen(theme.scheme.onSecondaryContainer);
            p.setFont(chipFont);
            p.drawText(chipRect, Qt::AlignCenter, chip);
            right = chipRect.left() - kPaddingS;
        }
        const qreal left = badge.right() + kPaddingM;
        // In a very narrow row the chip can pass the badge; the width then stops at 0 instead of
        // going negative.
        const qreal width = std::max<qreal>(0, right - left);
        const QFont titleFont = theme.textTheme.bodyMedium.font();
        const QFont subtitleFont = theme.textTheme.bodySmall.font();
        const qreal titleHeight = QFontMetricsF(titleFont).height();
        const qreal subtitleHeight = QFontMetricsF(subtitleFont).height();
        // Centres both lines as one block with a gap of 2: heights of 20 and 16 make 38, so the
        // title starts 19 above the centre.
        qreal y = rect.center().y() - (titleHeight + 2 + subtitleHeight) / 2;
        p.setFont(titleFont);
        p.setPen(theme.scheme.onSurface);
        p.drawText(QRectF(left, y, width, titleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(
                       index.data(TitleRole).toString(), Qt::ElideRight, width));
        y += titleHeight + 2;
        p.setFont(subtitleFont);
        p.setPen(theme.colors.textMuted);
        p.drawText(QRectF(left, y, width, subtitleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(subtitleFont)
                       .elidedText(index.data(SubtitleRole).toString(), Qt::ElideRight, width));
        p.restore();
    }
};

} // namespace

// Builds the header first and then either a notice or the list. The texts come from the parent,
// since the sheet itself is still under construction.
StorageVersionsSheet::StorageVersionsSheet(StorageArtifact artifact,
                                           QList<StorageArtifactVersionHistory> versions,
                                           Download download,
                                           QWidget *parent)
    : QWidget(parent)
    , m_artifact(std::move(artifact))
    , m_versions(std::move(versions))
    , m_download(std::move(download))
{
    setObjectName(u"storage-versions-sheet"_s);
    const StorageTexts texts = StorageTexts::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kPaddingL, 0, kPaddingS);
    column->setSpacing(kPaddingS);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    auto *titles = new QVBoxLayout;
    QLabel *title = StorageSheetParts::headline(texts.actionVersions());
    auto *artifactTitle = new QLabel;
    artifactTitle->setObjectName(u"storage-versions-artifact"_s);
    // The title is shortened once, to 520 pixels in the label's font at this moment, and does not
    // follow later resizing.
    artifactTitle->setText(
        artifactTitle->fontMetrics().elidedText(m_artifact.title, Qt::ElideRight, 520));
    titles->addWidget(title);
    titles->addWidget(artifactTitle);
    header->addLayout(titles, 1);
    header->addWidget(
        StorageSheetParts::closeButton(this, u"storage-versions-close"_s), 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(StorageSheetParts::divider());

    // Returning here leaves m_list and m_model null, so list() can give null and eventFilter has
    // to test for it.
    if (m_versions.isEmpty()) {
        auto *empty = new QLabel(texts.noVersionHistory());
        empty->setObjectName(u"storage-versions-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return;
    }
    m_model = new QStandardItemModel(this);
    for (const StorageArtifactVersionHistory &version : std::as_const(m_versions)) {
        auto *item = new QStandardItem;
        // A missing or empty file name falls back to the artifact's title.
        const QString name =
            version.filename && !version.filename->isEmpty() ? *version.filename : m_artifact.title;
        item->setData(name, TitleRole);
        item->setData(subtitle(version), SubtitleRole);
        item->setData(version.number, NumberRole);
        item->setData(version.current, CurrentRole);
        item->setData(version.contentUrl.has_value(), DownloadableRole);
        // The painted row has no text of its own for a screen reader, so this role spells it out.
        // The name and subtitle are filled in by one call, which keeps a "%3" inside a file name
        // from being taken as a placeholder.
        item->setData(u"v%1 %2, %3"_s.arg(version.number).arg(name, subtitle(version)),
                      Qt::AccessibleTextRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_list = new QListView;
    m_list->setObjectName(u"storage-versions-list"_s);
    m_list->setAccessibleName(texts.actionVersions());
    m_list->setModel(m_model);
    m_list->setItemDelegate(new VersionDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The current row still moves with the arrow keys without a selection, and that is the row
    // Enter acts on.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->viewport()->setAutoFillBackground(false);
    // Mouse events reach the viewport and key events the list, so the filter is needed on both.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
}

// The arguments are moved into the sheet, which keeps its own copies for as long as it is open.
QCoro::Task<> StorageVersionsSheet::show(QWidget *context,
                                         StorageArtifact artifact,
                                         QList<StorageArtifactVersionHistory> versions,
                                         Download download)
{
    auto *sheet = new StorageVersionsSheet(
        std::move(artifact), std::move(versions), std::move(download), context);
    QCoro::Task<> shown = StorageSheetParts::show(context, sheet, 640, kHeightShare);
    co_await std::move(shown);
}

// The delegate paints with this rectangle and the event filter tests clicks against it, so the two
// cannot drift apart. QRect::right() is one less than left plus width, which the + 1 makes up for.
// A row 64 high at y 0 has its centre at 31, so the button starts at 15.
QRect StorageVersionsSheet::downloadRect(const QRect &rowRect)
{
    return {rowRect.right() - kPaddingL - 32 + 1, rowRect.center().y() - 16, 32, 32};
}

QString StorageVersionsSheet::subtitle(const StorageArtifactVersionHistory &version)
{
    const QDateTime when = version.finalizedAt ? *version.finalizedAt : version.createdAt;
    return readableBytes(version.bytes) + u" · "_s + version.status + u" · "_s +
           StorageLabels::shortDate(when);
}

void StorageVersionsSheet::downloadRow(int row)
{
    // A row out of range, a version without content or an empty callback is ignored. Enter relies
    // on this, as it can land on a row that has no download button.
    if (row < 0 || row >= m_versions.size() || !m_versions.at(row).contentUrl || !m_download)
        return;
    // The sheet does not wait for the download and stays open.
    m_download(m_versions.at(row));
}

// Handled events return true and go no further, so the list does not act on them as well; the rest
// pass to the base class.
bool StorageVersionsSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(point);
        // visualRect gives the row in viewport coordinates, the same ones the mouse position uses,
        // so scrolling needs no correction.
        if (index.isValid() && downloadRect(m_list->visualRect(index)).contains(point)) {
            downloadRow(index.row());
            return true;
        }
    }
    if (m_list && watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            downloadRow(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
