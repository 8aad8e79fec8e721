#include "platform/video_view.h"

#include "core/theme/theme_scope.h"
#include "platform/platform_texts.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
constexpr int kNoticeMargin = 16;
const QSize kDefaultSize(320, 180);
} // namespace

VideoView::VideoView(QWidget *parent)
    : QWidget(parent), m_scopes(this, ScopeFollower::both([this] { update(); }))
{
    m_player.setVideoSink(&m_sink);
    m_player.setAudioOutput(&m_audio);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &VideoView::showFrame);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoView::positionChanged);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoView::durationChanged);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &VideoView::followPlaybackState);
    connect(&m_player,
            &QMediaPlayer::errorOccurred,
            this,
            [this](QMediaPlayer::Error error, const QString &detail) {
                if (error != QMediaPlayer::NoError && !m_failed)
                    fail(detail);
            });
    connect(&m_player,
            &QMediaPlayer::mediaStatusChanged,
            this,
            [this](QMediaPlayer::MediaStatus status) {
                // Either this or the error signal comes first; the view fails once.
                if (status == QMediaPlayer::InvalidMedia && !m_failed) {
                    const QString detail = m_player.errorString();
                    fail(detail.isEmpty() ? u"Invalid media: "_s + m_file : detail);
                }
            });
}

void VideoView::setFile(const QString &path)
{
    clearError();
    m_file = path;
    m_frame = {};
    m_frameImage = {};
    update();
    if (path.isEmpty()) {
        m_player.setSource({});
        return;
    }
    // The player would find out too, but later and in words of its back end.
    if (!QFileInfo(path).isFile()) {
        m_player.setSource({});
        fail(u"No such file: "_s + path);
        return;
    }
    m_player.setSource(QUrl::fromLocalFile(path));
}

void VideoView::play()
{
    if (!m_failed && !m_file.isEmpty())
        m_player.play();
}

void VideoView::pause()
{
    m_player.pause();
}

void VideoView::seek(qint64 position)
{
    m_player.setPosition(std::max<qint64>(0, position));
}

qint64 VideoView::position() const
{
    return m_player.position();
}

qint64 VideoView::duration() const
{
    return m_player.duration();
}

bool VideoView::isMuted() const
{
    return m_audio.isMuted();
}

void VideoView::setMuted(bool muted)
{
    m_audio.setMuted(muted);
}

QImage VideoView::currentFrame() const
{
    if (m_frameImage.isNull() && m_frame.isValid()) {
        // Frames carry their orientation instead of being turned upright by the decoder.
        QImage image = m_frame.toImage();
        if (m_frame.mirrored())
            image = image.mirrored(true, false);
        if (m_frame.rotationAngle() != QVideoFrame::Rotation0)
            image = image.transformed(QTransform().rotate(int(m_frame.rotationAngle())));
        m_frameImage = image;
    }
    return m_frameImage;
}

QSize VideoView::sizeHint() const
{
    const QImage frame = currentFrame();
    return frame.isNull() ? kDefaultSize : frame.size().scaled(kDefaultSize, Qt::KeepAspectRatio);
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
    if (frame.isNull() || rect().isEmpty())
        return;
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                        fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

void VideoView::showFrame(const QVideoFrame &frame)
{
    // The player sends an empty frame when it stops; the last picture stays until another file.
    if (!frame.isValid())
        return;
    const bool sizeChanged = !m_frame.isValid() || frame.size() != m_frame.size();
    m_frame = frame;
    m_frameImage = {};
    if (sizeChanged)
        updateGeometry();
    update();
    Q_EMIT frameChanged();
}

void VideoView::followPlaybackState(QMediaPlayer::PlaybackState state)
{
    const bool playing = state == QMediaPlayer::PlayingState;
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(m_playing);
}

void VideoView::fail(const QString &detail)
{
    m_failed = true;
    m_errorDetail = detail;
    m_frame = {};
    m_frameImage = {};
    update();
    Q_EMIT errorOccurred(detail);
}

void VideoView::clearError()
{
    m_failed = false;
    m_errorDetail.clear();
}
