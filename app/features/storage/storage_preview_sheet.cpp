/*
 * Builds the preview of one artifact: a header with title, size and report button, a stacked area
 * for the content, and a download button if the caller supplies an action. The constructor picks
 * the starting page by kind: images go to the loading page while loadImage runs, videos get a
 * button that opens the browser, and the rest show the unavailable panel. loadImage then switches
 * the area to the picture or to the unavailable panel. An artifact that was reported gets only a
 * notice, without the area or any loading.
 */
#include "features/storage/storage_preview_sheet.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_page_state.h"
#include "features/storage/storage_service.h"
#include "features/storage/storage_sheet_parts.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_zoom_view.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/reporting/content_report_button.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The values are indexes into m_area, so their order must match the order in which the constructor
// adds the pages.
enum Page { kUnavailable, kLoading, kImage, kVideo };

// A relative address such as /files/a.png has no scheme and gives false, as does an absent one.
bool hasScheme(const std::optional<QString> &url)
{
    return url && !QUrl(*url).scheme().isEmpty();
}

QWidget *
unavailablePanel(const StorageArtifact &artifact, const StorageTexts &texts, const QColor &color)
{
    // Created without a parent; the stacked widget takes ownership when the page is added.
    auto *panel = new QWidget;
    panel->setObjectName(u"storage-preview-unavailable"_s);
    auto *column = new QVBoxLayout(panel);
    column->addStretch();
    auto *icon = new QLabel;
    icon->setPixmap(
        LucideGlyphs::icon(StorageLabels::kindGlyph(artifact.kind), 52, color).pixmap(52, 52));
    column->addWidget(icon, 0, Qt::AlignCenter);
    column->addSpacing(14);
    auto *text = new QLabel(texts.previewUnavailable());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch();
    return panel;
}

} // namespace

std::optional<QString> StoragePreviewSheet::usablePreviewUrl(const StorageArtifact &artifact)
{
    for (const std::optional<QString> &url : {artifact.previewUrl,
                                              artifact.cardPreviewUrl,
                                              artifact.listPreviewUrl,
                                              artifact.playbackUrl}) {
        // The first address that is set decides, and the later ones are not tried even if it has
        // no scheme. With previewUrl "/p/1" and a full cardPreviewUrl the result is empty, and the
        // constructor then loads the artifact's content instead.
        if (url)
            return hasScheme(url) ? url : std::nullopt;
    }
    return std::nullopt;
}

StoragePreviewSheet::StoragePreviewSheet(StorageArtifact artifact,
                                         StorageService &storage,
                                         std::function<void()> download,
                                         bool reported,
                                         QWidget *parent)
    : QWidget(parent), m_artifact(std::move(artifact)), m_storage(storage)
{
    setObjectName(u"storage-preview-sheet"_s);
    const StorageTexts texts = StorageTexts::of(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingS);
    // Returns before m_area and m_image are created and before any load starts, so loadImage does
    // not run on a sheet that lacks them.
    if (reported) {
        auto *hidden = new QLabel(texts.hiddenAfterReport());
        hidden->setObjectName(u"storage-preview-hidden"_s);
        hidden->setWordWrap(true);
        hidden->setAlignment(Qt::AlignCenter);
        column->addWidget(hidden, 1);
        return;
    }
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    QLabel *title = StorageSheetParts::headline(m_artifact.title);
    title->setObjectName(u"storage-preview-title"_s);
    title->setWordWrap(true);
    titles->addWidget(title);
    // An artifact without a version is shown with a size of 0 bytes.
    titles->addWidget(
        new QLabel(m_artifact.kind.toUpper() + u" · "_s +
                   readableBytes(m_artifact.version ? m_artifact.version->bytes : 0)));
    header->addLayout(titles, 1);
    // The report callback works on its own copy, so it does not have to reach back into the sheet.
    const StorageArtifact target = m_artifact;
    // A QPointer turns null when the sheet is destroyed, which lets the callback below run after
    // the sheet has closed.
    const QPointer<StoragePreviewSheet> self(this);
    auto *report = new ContentReportButton(
        [target] {
            ContentReportTarget report = StoragePageState::actionReportTarget(target);
            // The report carries a description of what was on show. A missing version or content
            // address is written as an explicit null, so the keys are present in each report.
            Json content = Json::object();
            content["title"] = target.title;
            content["version"] = target.version ? Json(target.version->id) : Json(nullptr);
            content["kind"] = target.kind;
            content["content_url"] = target.contentUrl ? Json(*target.contentUrl) : Json(nullptr);
            report.content = std::move(content);
            return report;
        },
        [self] {
            // Reported and hidden: the sheet closes if it is still open.
            if (self)
                if (AppNavigator *navigator = AppNavigator::of(self))
                    navigator->pop();
        });
    report->setObjectName(u"storage-preview-report"_s);
    header->addWidget(report, 0, Qt::AlignTop);
    header->addWidget(
        StorageSheetParts::closeButton(this, u"storage-preview-close"_s), 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(StorageSheetParts::divider());

    m_area = new QStackedWidget;
    m_area->setObjectName(u"storage-preview-area"_s);
    // The pages are added in the order of the Page values: unavailable, loading, image, video.
    // Inserting one elsewhere would make setCurrentIndex show the wrong page.
    m_area->addWidget(unavailablePanel(m_artifact, texts, theme.scheme.onSurfaceVariant));
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    m_area->addWidget(loading);
    m_image = new StorageZoomView;
    m_area->addWidget(m_image);
    auto *video = new QWidget;
    auto *videoColumn = new QVBoxLayout(video);
    videoColumn->addStretch();
    auto *videoIcon = new QLabel;
    videoIcon->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kVideo, 56, theme.scheme.onSurfaceVariant).pixmap(56, 56));
    videoColumn->addWidget(videoIcon, 0, Qt::AlignCenter);
    // Only an absolute http or https playback address is offered to the browser.
    const bool playable =
        m_artifact.playbackUrl && isOpenableExternalLink(QUrl(*m_artifact.playbackUrl));
    // The video is not played in the sheet. Without an address that may be opened, the page shows
    // the unavailable text in place of the button.
    if (playable) {
        auto *play = new QPushButton(texts.actionPreview());
        play->setObjectName(u"storage-preview-play"_s);
        const QString url = *m_artifact.playbackUrl;
        connect(play, &QPushButton::clicked, this, [url] { openExternalLink(url); });
        videoColumn->addWidget(play, 0, Qt::AlignCenter);
    } else {
        auto *text = new QLabel(texts.previewUnavailable());
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        videoColumn->addWidget(text);
    }
    videoColumn->addStretch();
    m_area->addWidget(video);
    column->addWidget(m_area, 1);

    // An empty function means the caller offers no download, and the button is left out.
    if (download) {
        auto *button = new QPushButton(texts.actionDownload());
        button->setObjectName(u"storage-preview-download"_s);
        button->setIcon(LucideGlyphs::icon(LucideGlyphs::kDownload, 18, theme.scheme.onPrimary));
        // The sheet stays open; the download runs on its own.
        connect(button, &QPushButton::clicked, this, [download] { download(); });
        column->addWidget(button);
    }

    if (m_artifact.isImage()) {
        const std::optional<QString> url = usablePreviewUrl(m_artifact);
        // A usable address is fetched directly; otherwise the artifact's own content is loaded.
        // The empty string in that second call is a placeholder, since loadImage ignores url when
        // fromContent is true.
        if (url)
            runDetached(loadImage(*url, false), u"storage preview"_s);
        else
            runDetached(loadImage(QString(), true), u"storage preview"_s);
        m_area->setCurrentIndex(kLoading);
    } else if (m_artifact.isVideo()) {
        m_area->setCurrentIndex(kVideo);
    } else {
        m_area->setCurrentIndex(kUnavailable);
    }
}

QCoro::Task<> StoragePreviewSheet::show(QWidget *context,
                                        StorageArtifact artifact,
                                        StorageService &storage,
                                        std::function<void()> download,
                                        bool reported)
{
    // The context becomes the parent, and the constructor reads its texts and theme from it. The
    // artifact and the download action are moved in, so the sheet holds them for as long as it is
    // open.
    auto *sheet = new StoragePreviewSheet(
        std::move(artifact), storage, std::move(download), reported, context);
    QCoro::Task<> shown = StorageSheetParts::show(context, sheet, 720, kHeightShare);
    co_await std::move(shown);
}

QCoro::Task<> StoragePreviewSheet::loadImage(QString url, bool fromContent)
{
    // The sheet can be closed during the load. The guard then stops the coroutine before it
    // touches m_image or m_area, which belong to the sheet.
    const TaskOwner::Guard guard = m_tasks.guard();
    QByteArray bytes;
    try {
        // Through the API client: the session goes with the API's own files and nowhere else.
        QCoro::Task<QByteArray> load =
            fromContent ? m_storage.loadContent(m_artifact) : m_storage.loadUrlBytes(url);
        bytes = co_await std::move(load);
    } catch (const std::exception &) {
        // A failed load is reduced to empty bytes, so it takes the same path as an empty answer
        // and no exception leaves the detached task.
        bytes.clear();
    }
    if (!guard)
        co_return;
    // Empty bytes skip the decoder and give a null image. That and a null result from the decoder
    // both end on the unavailable page, so the loading page does not stay up after a failure.
    const QImage image = bytes.isEmpty() ? QImage() : StorageZoomView::decode(bytes);
    // The image is set before the page is switched, so the zoom view already has its picture when
    // it appears.
    m_image->setImage(image);
    m_area->setCurrentIndex(image.isNull() ? kUnavailable : kImage);
}
