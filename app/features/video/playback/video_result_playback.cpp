/*
 * Plays a video in a web view and falls back to a local player when that fails. The constructor
 * tries the web view; a failed creation or a later playbackFailed signal leads to switchToLocal(),
 * which acts once. That starts loadLocal(), a coroutine that fetches the file through the cache
 * and then shows either a LocalVideoPlayer or the unavailable state. setMode() announces each step
 * to listeners.
 */
#include "features/video/playback/video_result_playback.h"

#include "features/video/playback/local_video_player.h"
#include "features/video/playback/video_playback_html.h"
#include "features/video/playback/video_web_view.h"
#include "features/video/playback/web_engine_video_view_loader.h"
#include "features/video/video_texts.h"

#include "core/debug_printer.h"
#include "core/detached_task.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VideoResultPlayback::VideoResultPlayback(QString url,
                                         bool inlinePlayback,
                                         VideoPlaybackInputs inputs,
                                         QWidget *parent)
    : QWidget(parent), m_url(std::move(url)), m_inline(inlinePlayback), m_inputs(std::move(inputs))
{
    setObjectName(u"video-playback"_s);
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // selector by object name keeps the black off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#video-playback { background: black; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    m_preparing = new QWidget(this);
    auto *preparing = new QVBoxLayout(m_preparing);
    preparing->addStretch(1);
    m_preparingText = new QLabel(m_preparing);
    m_preparingText->setAlignment(Qt::AlignCenter);
    m_preparingText->setStyleSheet(u"color: white;"_s);
    m_progress = new QProgressBar(m_preparing);
    m_progress->setObjectName(u"video-playback-progress"_s);
    m_progress->setTextVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator until a download total is known.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(320);
    preparing->addWidget(m_preparingText);
    preparing->addWidget(m_progress, 0, Qt::AlignHCenter);
    preparing->addStretch(1);
    column->addWidget(m_preparing);
    m_preparing->hide();

    // An exception ends like a null result: m_web stays null and the local path is taken below.
    try {
        m_web = m_inputs.makeWebView ? m_inputs.makeWebView(this)
                                     : createWebEngineVideoView(m_inputs.returnScheme, this);
    } catch (const std::exception &failure) {
        debugPrint(u"video web view unavailable: %1"_s.arg(QString::fromUtf8(failure.what())));
    }
    if (m_web) {
        column->addWidget(m_web);
        // Connected before setHtml(), so that a failure during loading is not missed.
        connect(m_web, &VideoWebView::playbackFailed, this, [this](const QString &reason) {
            switchToLocal(reason);
        });
        // Loaded once, here: the page of this view never changes.
        m_web->setHtml(VideoStudio::videoPlaybackHtml(m_url));
    } else {
        // This runs inside the constructor, so a mode change made here is signalled before the
        // creator of the widget can connect.
        switchToLocal(u"no web view"_s);
    }
    refreshTexts();
}

VideoResultPlayback::~VideoResultPlayback() = default;

VideoWebView *VideoResultPlayback::webView() const
{
    return m_web;
}

LocalVideoPlayer *VideoResultPlayback::localPlayer() const
{
    return m_local;
}

bool VideoResultPlayback::isFetchable(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") &&
           !parsed.host().isEmpty();
}

void VideoResultPlayback::switchToLocal(const QString &reason)
{
    // exchange() returns the old value, so only the first call gets through. A second failure
    // report would otherwise start a second download and add a second player.
    if (std::exchange(m_switched, true))
        return;
    debugPrint(u"video playback leaves the web view: %1"_s.arg(reason));
    if (!isFetchable(m_url) || !m_inputs.cachedFile) {
        // Nothing to fetch: the web view keeps its own error state.
        if (!m_web)
            setMode(Mode::unavailable);
        return;
    }
    if (m_web) {
        // This can run inside a signal sent by the web view, so it is hidden now and deleted only
        // once control is back in the event loop.
        m_web->hide();
        m_web->deleteLater();
    }
    // Panel and mode are set before the coroutine starts, because it may finish without
    // suspending. In the reverse order the preparing state would overwrite its final one.
    m_preparing->show();
    setMode(Mode::preparing);
    runDetached(loadLocal(), u"video local playback"_s);
}

QCoro::Task<> VideoResultPlayback::loadLocal()
{
    // The widget may be destroyed during the download. After the co_await no member may be touched
    // until this guard has been tested.
    const TaskOwner::Guard guard = m_tasks.guard();
    // The callback holds its own weak pointer and not this, since it may be called after the
    // widget is gone.
    const QPointer<QProgressBar> progress = m_progress;
    VideoPlaybackInputs::Progress onProgress = [progress](qint64 received, qint64 total) {
        if (!progress)
            return;
        // Without a known total the bar stays busy. Otherwise the count is scaled to thousandths
        // in 64 bits, since byte counts may not fit the bar's int: 3,000,000 of 12,000,000 gives
        // 250.
        if (total > 0) {
            progress->setRange(0, 1000);
            progress->setValue(int(received * 1000 / total));
        }
    };
    QString path;
    // A failed download leaves path empty, so it ends in the unavailable mode just like an empty
    // answer from the cache.
    try {
        QCoro::Task<QString> fetch = m_inputs.cachedFile(m_url, std::move(onProgress));
        path = co_await std::move(fetch);
    } catch (const std::exception &failure) {
        debugPrint(u"video download failed: %1"_s.arg(QString::fromUtf8(failure.what())));
    }
    if (!guard)
        co_return;
    m_preparing->hide();
    if (path.isEmpty()) {
        setMode(Mode::unavailable);
        co_return;
    }
    m_localFile = path;
    m_local = new LocalVideoPlayer(this);
    layout()->addWidget(m_local);
    m_local->setFile(path);
    m_local->show();
    // Set last, so that a listener finds the local player in place with its file when the signal
    // arrives.
    setMode(Mode::local);
}

void VideoResultPlayback::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    // Stored before the signal, so listeners that read the mode see the new one. Setting the
    // current mode again emits nothing.
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void VideoResultPlayback::refreshTexts()
{
    m_preparingText->setText(VideoTexts::of(this).preparingVideoLabel());
}
