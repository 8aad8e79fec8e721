/*
 * Shows an artifact's files as a list above a path bar and a preview. The constructor builds the
 * widgets and a StorageEntriesSheetState, which owns the selection and the loaded bytes. A click
 * in the list only calls select on that state; the state then emits changed, and refresh copies
 * its selection and preview into the widgets. Without entries the constructor stops after a
 * notice, and the list, bar and preview are not created.
 */
#include "features/storage/storage_entries_sheet.h"

#include "features/storage/storage_entries_model.h"
#include "features/storage/storage_entries_sheet_state.h"
#include "features/storage/storage_sheet_parts.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_zoom_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "core/utf8_text.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/navigation/app_navigator.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// These are indexes into the preview stack, so their order must match the order of the addWidget
// calls in the constructor: unavailable panel, loading, image, text. A new page needs both places
// changed alike.
enum Page { kUnavailable, kLoading, kImage, kText };

} // namespace

StorageEntriesSheet::StorageEntriesSheet(StorageArtifact artifact,
                                         QList<StorageArtifactEntry> entries,
                                         StorageService &storage,
                                         Download download,
                                         QWidget *parent)
    : QWidget(parent), m_artifact(std::move(artifact)), m_download(std::move(download))
{
    setObjectName(u"storage-entries-sheet"_s);
    // Texts and theme are looked up from the parent and read once here, so the labels and icons
    // keep what was current when the sheet was built.
    const StorageTexts texts = StorageTexts::of(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kPaddingL, 0, kPaddingS);
    column->setSpacing(kPaddingS);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    auto *titles = new QVBoxLayout;
    QLabel *title = StorageSheetParts::headline(QString());
    // The title is cut to 520 pixels with an ellipsis, measured in the headline's own font, which
    // is why the label is created empty first.
    title->setText(title->fontMetrics().elidedText(m_artifact.title, Qt::ElideRight, 520));
    titles->addWidget(title);
    titles->addWidget(new QLabel(texts.actionBrowseFiles()));
    header->addLayout(titles, 1);
    header->addWidget(
        StorageSheetParts::closeButton(this, u"storage-entries-close"_s), 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(StorageSheetParts::divider());

    // The state gets its own copy of the entries. This must come before the list is moved into the
    // model below, as must the isEmpty check, since neither could rely on a moved-from list. The
    // state picks its first selection inside its constructor, before anything is connected to it.
    m_state = new StorageEntriesSheetState(storage, entries, this);
    if (entries.isEmpty()) {
        auto *empty = new QLabel(texts.noEntries());
        empty->setObjectName(u"storage-entries-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        // Leaves m_model, m_list, m_path, m_downloadButton, m_preview, m_text and m_image null;
        // refresh relies on a null m_list to recognise this case.
        return;
    }
    m_model = new StorageEntriesModel(std::move(entries), this);
    m_list = new QListView;
    m_list->setObjectName(u"storage-entries-list"_s);
    m_list->setAccessibleName(texts.actionBrowseFiles());
    m_list->setModel(m_model);
    // Lets the view measure one row and reuse its size. It holds because each row's text is a path
    // and a size on two lines in the same font.
    m_list->setUniformItemSizes(true);
    // Laid out a batch at a time: the first rows paint at once, whatever the list's length.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setFixedHeight(kListHeight);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_state->select(m_model->entry(index.row()));
    });
    // Activation brings in the keyboard, such as Enter on the current row, which clicked does not
    // report.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        m_state->select(m_model->entry(index.row()));
    });
    column->addWidget(m_list);
    column->addWidget(StorageSheetParts::divider());

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    m_path = new QLabel;
    m_path->setObjectName(u"storage-entries-path"_s);
    // With the Ignored policy the label's width hint does not count, so a long path cannot force
    // the sheet wider; the label just takes the space the button leaves.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_path, 1);
    m_downloadButton = new QToolButton;
    m_downloadButton->setObjectName(u"storage-entries-download"_s);
    m_downloadButton->setAutoRaise(true);
    m_downloadButton->setToolTip(texts.actionDownload());
    m_downloadButton->setAccessibleName(texts.actionDownload());
    m_downloadButton->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kDownload, 18, theme.scheme.onSurface));
    // Absent, not disabled, without the right to download.
    m_downloadButton->setVisible(m_artifact.permissions.download);
    connect(m_downloadButton, &QToolButton::clicked, this, [this] {
        // The sheet does not wait for the download and stays open.
        if (m_download && m_state->selected())
            m_download(*m_state->selected());
    });
    bar->addWidget(m_downloadButton);
    column->addLayout(bar);

    m_preview = new QStackedWidget;
    m_preview->setObjectName(u"storage-entries-preview"_s);
    auto *unavailable = new QLabel(texts.previewUnavailable());
    unavailable->setObjectName(u"storage-entries-unavailable"_s);
    unavailable->setAlignment(Qt::AlignCenter);
    unavailable->setWordWrap(true);
    unavailable->setContentsMargins(24, 24, 24, 24);
    m_preview->addWidget(unavailable);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    m_preview->addWidget(loading);
    m_image = new StorageZoomView;
    m_preview->addWidget(m_image);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(u"storage-entries-text"_s);
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->document()->setDocumentMargin(16);
    m_preview->addWidget(m_text);
    column->addWidget(m_preview, 1);
    connect(m_state, &StorageEntriesSheetState::changed, this, [this] { refresh(); });
    // The state's initial selection was announced before the connection above existed, so the
    // first display has to be pulled by hand.
    refresh();
}

// The artifact, entries and callback are taken by value, so the coroutine holds its own copies.
// storage is only a reference that the sheet's state keeps using, so it must outlive the sheet.
// The task completes when the awaited sheet does.
QCoro::Task<> StorageEntriesSheet::show(QWidget *context,
                                        StorageArtifact artifact,
                                        QList<StorageArtifactEntry> entries,
                                        StorageService &storage,
                                        Download download)
{
    auto *sheet = new StorageEntriesSheet(
        std::move(artifact), std::move(entries), storage, std::move(download), context);
    QCoro::Task<> shown = StorageSheetParts::show(context, sheet, 720, kHeightShare);
    co_await std::move(shown);
}

// Rebuilds the path, current row and preview page from the state, and runs on each changed signal.
// A previewable selection normally brings it here twice: once for the loading page and once for
// the result.
void StorageEntriesSheet::refresh()
{
    if (!m_list)
        return;
    const std::optional<StorageArtifactEntry> &selected = m_state->selected();
    m_path->setText(selected ? selected->path : QString());
    if (selected) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            // The state holds a copy of the entry and no row number, so the row is found by id.
            // For entries a.bin and b.png with only b.png previewable, the state starts on b.png
            // and this loop makes row 1 current.
            if (m_model->entry(row).id == selected->id) {
                // Moving the current index emits neither clicked nor activated, so this does not
                // select again and start another load.
                m_list->setCurrentIndex(m_model->index(row));
                break;
            }
        }
    }
    switch (m_state->preview()) {
    case StorageEntriesSheetState::Preview::unavailable:
        m_preview->setCurrentIndex(kUnavailable);
        break;
    case StorageEntriesSheetState::Preview::loading:
        m_preview->setCurrentIndex(kLoading);
        break;
    case StorageEntriesSheetState::Preview::image: {
        // The MIME type only promises an image. Bytes that do not decode give a null image, and
        // the unavailable panel is shown instead of an empty view.
        const QImage image = StorageZoomView::decode(m_state->bytes());
        m_image->setImage(image);
        m_preview->setCurrentIndex(image.isNull() ? kUnavailable : kImage);
        break;
    }
    case StorageEntriesSheetState::Preview::text:
        // Malformed sequences become replacement characters.
        m_text->setPlainText(utf8Text(m_state->bytes()));
        m_preview->setCurrentIndex(kText);
        break;
    }
}
