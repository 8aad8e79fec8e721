/*
 * Shows video through a player created on first need. setFile() and setUrl() reset the view, turn
 * down unusable sources themselves and only then ask playback() for the player, whose signals come
 * back through showFrame(), followPlaying() and fail(). After a failure m_failed blocks play() and
 * currentFrame() and makes paintEvent() draw the notice, until the next source resets it.
 */
#include "platform/video_view.h"

#include "core/app_exception.h"
#include "core/theme/theme_scope.h"
#include "platform/media_stream_relay.h"
#include "platform/platform_texts.h"
#include "platform/video_playback.h"

#include <QFileInfo>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kNoticeMargin = 16;
// Both the size hint without a frame and the box that a frame's size is fitted into.
const QSize kDefaultSize(320, 180);
} // namespace

VideoView::VideoView(QWidget *parent)
    : QWidget(parent), m_scopes(this, ScopeFollower::both([this] { update(); }))
{}

VideoView::~VideoView()
{
    // The player is a child and stops as it goes, after this view has stopped being one:
    // what it says then must reach nobody through this view's signals.
    if (m_playback)
        disconnect(m_playback, nullptr, this, nullptr);
}

// The player keeps its old source here, so callers go on to unload or replace it. m_playing stays
// as well, because it follows only the player's signal.
void VideoView::reset()
{
    clearError();
    m_file.clear();
    m_hasUrl = false;
    m_frameSize = {};
    if (m_playback)
        m_playback->clearFrame();
    update();
}

void VideoView::setFile(const QString &path)
{
    reset();
    m_file = path;
    if (path.isEmpty()) {
        if (m_playback)
            m_playback->setFile({});
        return;
    }
    // The player would find out too, but later and in words of its back end.
    if (!QFileInfo(path).isFile()) {
        // Unloads the previous video, which would otherwise stay loaded behind the notice.
        if (m_playback)
            m_playback->setFile({});
        fail(u"No such file: "_s + path);
        return;
    }
    if (VideoPlayback *player = playback())
        player->setFile(path);
}

void VideoView::setUrl(const QUrl &url)
{
    reset();
    // Tested before playback(), so a refused URL does not cause the player's library to be loaded.
    if (url.isEmpty() || !MediaStreamRelay::serving(url)) {
        if (m_playback)
            m_playback->setFile({});
        // Never the address itself: its path is what keeps other programs out.
        if (!url.isEmpty())
            fail(u"Not a relay address"_s);
        return;
    }
    m_hasUrl = true;
    VideoPlayback *player = playback();
    // playback() has already reported the failure, so only the relay is left to clean up.
    if (!player) {
        // Nobody will read from it.
        delete MediaStreamRelay::serving(url);
        return;
    }
    player->setUrl(url);
}

void VideoView::play()
{
    // Does not create a player: without an accepted source there is nothing to start, and after an
    // error the call is ignored.
    if (!m_failed && (!m_file.isEmpty() || m_hasUrl) && m_playback)
        m_playback->play();
}

void VideoView::pause()
{
    if (m_playback)
        m_playback->pause();
}

void VideoView::seek(qint64 position)
{
    if (m_playback)
        m_playback->setPosition(position);
}

qint64 VideoView::position() const
{
    return m_playback ? m_playback->position() : 0;
}

qint64 VideoView::duration() const
{
    return m_playback ? m_playback->duration() : 0;
}

bool VideoView::isMuted() const
{
    return m_muted;
}

void VideoView::setMuted(bool muted)
{
    // Remembered here so that it can be set before a player exists; playback() passes it on to a
    // new one.
    m_muted = muted;
    if (m_playback)
        m_playback->setMuted(muted);
}

QImage VideoView::currentFrame() const
{
    return m_playback && !m_failed ? m_playback->currentFrame() : QImage();
}

QSize VideoView::sizeHint() const
{
    // A 1920x1080 frame gives 320x180, an upright 1080x1920 one gives 101x180.
    return m_frameSize.isEmpty() ? kDefaultSize
                                 : m_frameSize.scaled(kDefaultSize, Qt::KeepAspectRatio);
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_failed) {
        const VantleAppTheme &theme = ThemeScope::of(this);
        painter.setPen(theme.colors.textMuted);
        painter.drawText(
            rect().adjusted(kNoticeMargin, kNoticeMargin, -kNoticeMargin, -kNoticeMargin),
            Qt::AlignCenter | Qt::TextWordWrap,
            PlatformTexts::of(this).videoCannotBePlayed());
        return;
    }
    const QImage frame = currentFrame();
    // Painting nothing lets the parent show through.
    if (frame.isNull() || rect().isEmpty())
        return;
    // A 320x180 frame in a 400x400 view becomes 400x225 and starts 87.5 from the top;
    // floating-point sizes keep that half.
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                        fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

VideoPlayback *VideoView::playback()
{
    if (m_playback)
        return m_playback;
    try {
        // When this throws, m_playback stays null, so the next source tries to load the library
        // again.
        m_playback = VideoPlayback::create(this);
    } catch (const AppException &error) {
        // Set before fail(), whose signal may lead a listener to ask backEndMissing() at once.
        m_backEndMissing = true;
        fail(error.message());
        return nullptr;
    }
    // Mute state and connections are in place before the caller hands over a source, so no early
    // signal is missed.
    m_playback->setMuted(m_muted);
    connect(m_playback, &VideoPlayback::loaded, this, &VideoView::loaded);
    connect(m_playback, &VideoPlayback::frameChanged, this, &VideoView::showFrame);
    connect(m_playback, &VideoPlayback::positionChanged, this, &VideoView::positionChanged);
    connect(m_playback, &VideoPlayback::durationChanged, this, &VideoView::durationChanged);
    connect(m_playback, &VideoPlayback::playingChanged, this, &VideoView::followPlaying);
    connect(m_playback, &VideoPlayback::failed, this, [this](const QString &detail) {
        // The error and the invalid-media status may both come; the view fails once.
        if (!m_failed)
            fail(detail);
    });
    return m_playback;
}

void VideoView::showFrame()
{
    const QSize size = m_playback->frameSize();
    // The size hint depends on the frame size, so the layout is asked again only when that changes
    // and not for every frame.
    const bool sizeChanged = size != m_frameSize;
    m_frameSize = size;
    if (sizeChanged)
        updateGeometry();
    update();
    Q_EMIT frameChanged();
}

void VideoView::followPlaying(bool playing)
{
    // Repeated reports of the same state are dropped, so playingChanged() means a real change.
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(m_playing);
}

void VideoView::fail(const QString &detail)
{
    m_failed = true;
    m_errorDetail = detail;
    m_frameSize = {};
    if (m_playback)
        m_playback->clearFrame();
    update();
    // Emitted last, so listeners find the error state and detail already set.
    Q_EMIT errorOccurred(detail);
}

void VideoView::clearError()
{
    m_failed = false;
    m_backEndMissing = false;
    m_errorDetail.clear();
}
