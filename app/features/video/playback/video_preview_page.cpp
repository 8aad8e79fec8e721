/*
 * Shows one produced video on its own page and switches the whole page between playback and a
 * hidden text. refresh() makes that choice from the current report state, and followReports()
 * subscribes it to later changes. The scope follower runs both again when the page's surroundings
 * change. The switch to hidden is final for a page, because the playback is deleted and not
 * rebuilt.
 */
#include "features/video/playback/video_preview_page.h"

#include "features/reporting/content_report_button.h"
#include "features/video/playback/video_card_glyphs.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/playback/video_result_playback.h"
#include "features/video/video_texts.h"

#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kIconSize = 22;

} // namespace

VideoPreviewPage::VideoPreviewPage(VideoGenerationResult result,
                                   VideoPlaybackInputs inputs,
                                   QWidget *parent)
    : QWidget(parent), m_result(std::move(result)), m_inputs(std::move(inputs))
{
    setObjectName(u"video-preview-page"_s);
    m_appBar = new PageAppBar;
    m_report = new ContentReportButton([this] { return videoReportTarget(m_result); },
                                       [this] { closeAfterReport(); });
    m_report->setObjectName(u"video-preview-report"_s);
    m_appBar->addAction(m_report);
    // Without a download URL the button is not created and m_download stays null, which refresh()
    // has to check. The click handler reads the optional without a test because it exists only in
    // this branch.
    if (m_result.downloadUrl) {
        m_download = new QToolButton;
        m_download->setObjectName(u"video-preview-download"_s);
        m_download->setIconSize(QSize(kIconSize, kIconSize));
        connect(m_download, &QToolButton::clicked, this, [this] {
            openExternalUrl(*m_result.downloadUrl);
        });
        m_appBar->addAction(m_download);
    }

    m_body = new QStackedWidget;
    m_hiddenText = new QLabel;
    m_hiddenText->setObjectName(u"video-preview-hidden"_s);
    m_hiddenText->setAlignment(Qt::AlignCenter);
    m_hiddenText->setWordWrap(true);
    m_hiddenText->setMargin(24);
    m_body->addWidget(m_hiddenText);
    // Must exist before the first refresh(), which takes a missing playback as a hidden video.
    m_playback = new VideoResultPlayback(m_result.url, false, m_inputs);
    m_body->addWidget(m_playback);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageScaffold(m_appBar, m_body, this));
    refresh();
}

void VideoPreviewPage::followReports()
{
    // The old subscription is dropped first; otherwise each scope change would add another one,
    // and a single report would refresh the page several times. On the first run there is no
    // connection yet and the call does nothing.
    disconnect(m_reportsConnection);
    m_reportsConnection = ContentReportScope::onChanged(this, [this] { refresh(); });
}

void VideoPreviewPage::closeAfterReport()
{
    // The report flow resumes after its dialog: the page may have been closed meanwhile.
    AppNavigator *navigator = AppNavigator::of(this);
    // pop() removes the top page, so without this check another page opened above this one would
    // be closed instead.
    if (navigator && navigator->isCurrent(this))
        navigator->pop();
}

void VideoPreviewPage::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    const bool hidden = isContentReported(this, videoReportTarget(m_result));
    if (hidden && m_playback) {
        // The hidden video stops at once and does not come back on this page.
        delete m_playback;
    }
    // Deleting the playback clears the QPointer, so the second test keeps the page hidden even if
    // the report state later turns back to visible.
    m_hidden = hidden || !m_playback;
    m_appBar->setTitle(m_hidden ? QString() : texts.previewLabel());
    m_report->setVisible(!m_hidden);
    if (m_download) {
        // Dressed on each refresh, so the tooltip, accessible name and icon colours keep up with
        // language and theme.
        m_download->setVisible(!m_hidden);
        VideoCardGlyphs::dressIconButton(
            m_download, VideoCardGlyphs::Glyph::download, kIconSize, texts.downloadLabel());
    }
    m_hiddenText->setText(texts.hiddenVideoMessage());
    // The cast gives both branches the common type QWidget. A null playback cannot get here,
    // because m_hidden is then true.
    m_body->setCurrentWidget(m_hidden ? static_cast<QWidget *>(m_hiddenText) : m_playback.data());
}

void openVideoPreview(QWidget *context,
                      const VideoGenerationResult &result,
                      const VideoPlaybackInputs &inputs)
{
    // Capturing by reference works because pushUnlessReported() calls the builder before it
    // returns, and the page keeps its own copies.
    pushUnlessReported(context, result, u"video-preview"_s, [&result, &inputs] {
        return new VideoPreviewPage(result, inputs);
    });
}
