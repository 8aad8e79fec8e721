/*
 * Shows a tile's image or clip with its actions, or a notice once the artifact is hidden. The
 * constructor copies the paths, the artifact and a share of the folder out of the tile, and the
 * later steps work from those copies. rebuild() compares the hidden state with what is on screen
 * and replaces the whole scaffold when it differs. Saving runs through the callback given by the
 * caller, while m_saving stays on the page, so that it outlasts any single save button.
 */
#include "features/chat/media/chat_media_preview_page.h"

#include "features/chat/chat_texts.h"
#include "features/chat/media/chat_local_video.h"
#include "features/chat/media/chat_media_report_target.h"
#include "features/chat/media/chat_media_tile.h"
#include "features/chat/media/chat_zoom_view.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/reporting/content_report_button.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QImageReader>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

ChatMediaPreviewPage::ChatMediaPreviewPage(ChatMediaTile *tile,
                                           std::function<QCoro::Task<>()> onSave,
                                           QWidget *parent)
    : QWidget(parent), m_tile(tile), m_onSave(std::move(onSave))
{
    setObjectName(u"chat-media-preview"_s);
    // Held as shared_ptr<const void>, which still runs the Folder destructor when this is the last
    // holder.
    m_folder = tile->folder();
    m_artifact = tile->artifact();
    m_video = tile->isVideo();
    m_mediaFile = tile->mediaFile().value_or(QString());
    m_playerFile = tile->playerFile().value_or(QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Put off to the next turn of the event loop, when the caller has had the chance to place the
    // page where its scope can be found. With the page as context, the call is dropped if the page
    // is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ReportedContentController *reports = ContentReportScope::readController(this))
                connect(reports, &ReportedContentController::changed, this, [this] { rebuild(); });
        },
        Qt::QueuedConnection);
}

ChatMediaPreviewPage::~ChatMediaPreviewPage() = default;

void ChatMediaPreviewPage::rebuild()
{
    const ReportedContentController *reports = ContentReportScope::readController(this);
    const bool hidden =
        reports && reports->isHidden(chatMediaReportTarget(m_artifact).visibilityKeys());
    // A controller change that concerns other content must not throw away the zoom or the playback
    // position. The test of m_scaffold lets the first call through, where hidden and m_notice can
    // both be false.
    if (m_scaffold && hidden == m_notice)
        return;
    m_notice = hidden;
    // Does nothing on the first call, when it is null; later it also takes the old scaffold out of
    // the layout.
    delete m_scaffold;
    const ChatTexts texts = ChatTexts::of(this);
    // The title is part of the hidden content, so the notice goes without it.
    auto *bar = new PageAppBar(hidden ? QString() : m_artifact.title);
    QWidget *body = nullptr;
    if (hidden) {
        auto *notice = new QLabel(texts.hiddenResponseNotice());
        notice->setObjectName(u"chat-media-preview-hidden"_s);
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        body = notice;
    } else {
        // The report callback can arrive after the page has gone; the QPointer is null by then.
        const QPointer<ChatMediaPreviewPage> self = this;
        const ChatArtifact artifact = m_artifact;
        auto *report =
            new ContentReportButton([artifact] { return chatMediaReportTarget(artifact); },
                                    [self] {
                                        if (self)
                                            self->close();
                                    });
        report->setObjectName(u"chat-media-preview-report"_s);
        bar->addAction(report);
        auto *save = new QToolButton;
        save->setObjectName(u"chat-media-preview-save"_s);
        save->setAutoRaise(true);
        save->setFixedSize(kControlHeight, kControlHeight);
        save->setToolTip(texts.mediaSave());
        save->setAccessibleName(texts.mediaSave());
        save->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::saveImage, 20, this));
        // A button made while a save is still running, after a change from hidden to shown, starts
        // disabled.
        save->setEnabled(!m_saving);
        connect(save, &QToolButton::clicked, this, [self] {
            if (self)
                runDetached(self->save(), u"chat: save media"_s);
        });
        bar->addAction(save);
        if (m_video) {
            body = new ChatLocalVideo(m_playerFile);
        } else {
            auto *zoom = new ChatZoomView;
            zoom->setObjectName(u"chat-media-preview-image"_s);
            QImageReader reader(m_mediaFile);
            zoom->setImage(reader.read());
            body = zoom;
        }
    }
    m_scaffold = new PageScaffold(bar, body);
    layout()->addWidget(m_scaffold);
}

void ChatMediaPreviewPage::close()
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}

// One save at a time: a second call returns at once, as does a page without a callback.
QCoro::Task<> ChatMediaPreviewPage::save()
{
    if (m_saving || !m_onSave)
        co_return;
    const QPointer<ChatMediaPreviewPage> self = this;
    m_saving = true;
    if (auto *button = findChild<QToolButton *>(u"chat-media-preview-save"_s))
        button->setEnabled(false);
    QCoro::Task<> saving = m_onSave();
    co_await std::move(saving);
    // The page may have been closed during the wait, so no member is touched before this test.
    if (!self)
        co_return;
    m_saving = false;
    // Looked up again, not kept from before the wait: rebuild() may have replaced the button
    // meanwhile, or removed it with the notice.
    if (auto *button = findChild<QToolButton *>(u"chat-media-preview-save"_s))
        button->setEnabled(true);
}
