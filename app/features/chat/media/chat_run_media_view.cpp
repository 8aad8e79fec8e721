/*
 * Turns a run's media object into a column of widgets: a loading line, an entry for each artifact
 * that is not hidden, and a retry button. A change of the media, of a tile, of the hidden content
 * or of the followed scopes leads to the same full rebuild, so no widget is updated in place.
 * Loading, failing and saving are states of the media object and its tiles, which outlast the
 * widgets; button callbacks reach them through guarded pointers. After a rebuild a signal lets the
 * page measure the row again.
 */
#include "features/chat/media/chat_run_media_view.h"

#include "features/chat/chat_texts.h"
#include "features/chat/media/chat_local_video.h"
#include "features/chat/media/chat_media_report_target.h"
#include "features/chat/media/chat_media_tile.h"
#include "features/chat/media/chat_run_media.h"
#include "features/chat/view/chat_glyphs.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/elided_lines.h"
#include "platform/desktop/app_toast.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kStatusHeight = 180;
constexpr int kMaxImageHeight = 360;
constexpr int kTileRadius = 12;
// Width from which the 16:9 height of the inline video area is worked out.
constexpr int kVideoWidth = 520;

// Made without a parent: the layout it is added to gives it one, and refresh() deletes it with the
// rest.
QLabel *statusText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("tone", u"muted"_s);
    return label;
}

QPushButton *textButton(const QString &name, const QString &text, const QIcon &icon)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", u"text"_s);
    button->setIcon(icon);
    button->setMinimumSize(kControlHeight, kControlHeight);
    return button;
}

} // namespace

ChatRunMediaView::ChatRunMediaView(ChatRunMedia *media,
                                   const PhotoLibrary *library,
                                   OpenPreview openPreview,
                                   QWidget *parent)
    : QWidget(parent), m_media(media), m_library(library), m_openPreview(std::move(openPreview))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_media)
        connect(m_media, &ChatRunMedia::changed, this, [this] { refresh(); });
    if (ReportedContentController *reports = ContentReportScope::readController(parent))
        connect(reports, &ReportedContentController::changed, this, [this] { refresh(); });
    // The first build. Nobody can be connected to rebuilt() yet, so whoever creates the view has
    // to measure it once on its own.
    refresh();
}

// Throws every widget away and builds the column again from the present state of the media. It may
// run many times for the same tiles, so whatever is connected to a tile here must bear being
// connected again.
void ChatRunMediaView::refresh()
{
    // A layout item does not own its widget, so both are deleted. The loop ends when takeAt(0)
    // returns null on the empty layout.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Tested after the clearing: when the media object is gone the view ends up empty instead of
    // showing stale tiles.
    if (!m_media)
        return;
    const ChatTexts texts = ChatTexts::of(this);
    // The loading line stands above the artifacts already known, not in their place.
    if (m_media->isLoading())
        m_layout->addWidget(statusText(texts.mediaLoading()));
    const ReportedContentController *reports = ContentReportScope::readController(this);
    for (const ChatArtifact &artifact : m_media->artifacts()) {
        // A reported artifact leaves the list.
        if (reports && reports->isHidden(chatMediaReportTarget(artifact).visibilityKeys()))
            continue;
        // Without a preview address there is no tile: a failed artifact names itself and its
        // failure, and one in any other status counts as still being prepared.
        if (!artifact.previewUrl) {
            m_layout->addWidget(statusText(artifact.status() == u"failed"
                                               ? artifact.title + u": "_s + texts.mediaLoadFailed()
                                               : texts.mediaPreparing()));
            continue;
        }
        // The tile lives longer than one rebuild, so each refresh would add another connection to
        // it. Qt::UniqueConnection prevents that, and as it works only with member functions,
        // refresh and showSaved are connected directly and not through lambdas.
        if (ChatMediaTile *tile = m_media->tileFor(artifact)) {
            connect(tile,
                    &ChatMediaTile::changed,
                    this,
                    &ChatRunMediaView::refresh,
                    Qt::UniqueConnection);
            connect(tile,
                    &ChatMediaTile::saved,
                    this,
                    &ChatRunMediaView::showSaved,
                    Qt::UniqueConnection);
            m_layout->addWidget(tileView(tile));
        }
    }
    if (m_media->showsRetry()) {
        auto *retry = textButton(u"chat-run-media-retry"_s,
                                 texts.mediaLoadFailed(),
                                 ChatGlyphs::themedIcon(ChatGlyphs::Glyph::refresh, 16, this));
        // The lambda holds its own guarded pointer, so a click after the media object has gone
        // does nothing.
        const QPointer<ChatRunMedia> media = m_media;
        connect(retry, &QPushButton::clicked, this, [media] {
            if (media)
                media->retry();
        });
        m_layout->addWidget(retry, 0, Qt::AlignLeft);
    }
    updateGeometry();
    // Sent last, when the new widgets are in the layout and the size hint is the new one.
    Q_EMIT rebuilt();
}

void ChatRunMediaView::showSaved(bool succeeded)
{
    const ChatTexts texts = ChatTexts::of(this);
    AppToast::show(this,
                   succeeded ? texts.mediaSaved() : texts.mediaSaveFailed(),
                   succeeded ? AppToastTone::success : AppToastTone::error);
}

// Builds one tile: the box with its content, the title, and the actions once there is a file. The
// cases are tested in order, so loading wins over a failure, and a failure over the kind of media.
QWidget *ChatRunMediaView::tileView(ChatMediaTile *tile)
{
    const ChatTexts texts = ChatTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *column = new QWidget;
    column->setObjectName(u"chat-media-tile-"_s + tile->artifact().id);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, kPaddingS, 0, kPaddingS);
    layout->setSpacing(kPaddingXs);
    auto *box = new QWidget;
    box->setObjectName(u"chat-media-box"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the background and radius do not spread to the widgets inside
    // it.
    box->setStyleSheet(u"#chat-media-box { background: %1; border-radius: %2px; }"_s.arg(
        theme.scheme.surfaceContainerLow.name(), QString::number(kTileRadius)));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    const QPointer<ChatMediaTile> guarded = tile;
    if (tile->isLoading()) {
        QLabel *loading = statusText(texts.mediaLoading());
        loading->setMinimumHeight(kStatusHeight);
        boxLayout->addWidget(loading);
    } else if (tile->hasFailed()) {
        auto *retry = textButton(u"chat-media-tile-retry"_s,
                                 texts.mediaLoadFailed(),
                                 ChatGlyphs::themedIcon(ChatGlyphs::Glyph::refresh, 16, this));
        retry->setMinimumHeight(kStatusHeight);
        connect(retry, &QPushButton::clicked, this, [guarded] {
            if (guarded)
                runDetached(guarded->retry(), u"chat: media tile"_s);
        });
        boxLayout->addWidget(retry);
    } else if (tile->isVideo()) {
        // One player at a time: the inline one is gone while the preview plays.
        auto *area = new QWidget;
        // 520 * 9 / 16 gives 292 in whole numbers. The fixed height keeps the space when the
        // player is absent, so opening the preview does not move the rows below.
        area->setFixedHeight(kVideoWidth * 9 / 16);
        auto *areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        if (!tile->isPreviewOpen() && tile->playerFile())
            areaLayout->addWidget(new ChatLocalVideo(*tile->playerFile()));
        boxLayout->addWidget(area);
    } else {
        auto *image = new QToolButton;
        image->setObjectName(u"chat-media-image"_s);
        image->setAutoRaise(true);
        image->setAccessibleName(texts.mediaPreview() + u": "_s + tile->artifact().title);
        // A missing file becomes an empty path, which reads as a null image and ends in the
        // failure text below.
        QImageReader reader(tile->mediaFile().value_or(QString()));
        const QImage picture = reader.read();
        if (picture.isNull()) {
            image->setText(texts.mediaLoadFailed());
            image->setMinimumHeight(kStatusHeight);
        } else {
            QSize shown = picture.size();
            // Large pictures shrink into 520 by 360 and small ones are not enlarged, because the
            // bounds are first cut to the picture's own size: 1040 by 1040 is shown as 360 by 360,
            // while 100 by 50 stays as it is.
            shown.scale(QSize(520, kMaxImageHeight).boundedTo(picture.size()), Qt::KeepAspectRatio);
            image->setIcon(QIcon(QPixmap::fromImage(picture)));
            image->setIconSize(shown);
            image->setFixedSize(shown);
        }
        connect(image, &QToolButton::clicked, this, [this, guarded] {
            if (guarded && m_openPreview)
                m_openPreview(guarded);
        });
        boxLayout->addWidget(image, 0, Qt::AlignCenter);
    }
    layout->addWidget(box);
    auto *title = new QLabel;
    title->setObjectName(u"chat-media-title"_s);
    title->setText(elidedLines(tile->artifact().title, title->font(), 520, 2));
    layout->addWidget(title);
    // Preview and save both need the file, so the row of actions appears only with it.
    if (tile->mediaFile()) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(kPaddingS);
        auto *preview = textButton(
            u"chat-media-preview"_s,
            texts.mediaPreview(),
            ChatGlyphs::themedIcon(
                tile->isVideo() ? ChatGlyphs::Glyph::image : ChatGlyphs::Glyph::search, 16, this));
        auto *save = textButton(u"chat-media-save"_s,
                                texts.mediaSave(),
                                ChatGlyphs::themedIcon(ChatGlyphs::Glyph::saveImage, 16, this));
        // Blocks a second save while one is running; the rebuild on the tile's change sets the
        // button anew.
        save->setEnabled(!tile->isSaving());
        connect(preview, &QPushButton::clicked, this, [this, guarded] {
            if (guarded && m_openPreview)
                m_openPreview(guarded);
        });
        // Copied into a local so that the save callback depends on the guarded tile and the
        // library, not on this view.
        const PhotoLibrary *library = m_library;
        connect(save, &QPushButton::clicked, this, [guarded, library] {
            if (guarded)
                runDetached(guarded->save(library), u"chat: save media"_s);
        });
        actions->addWidget(preview);
        actions->addWidget(save);
        actions->addStretch(1);
        layout->addLayout(actions);
    }
    return column;
}
