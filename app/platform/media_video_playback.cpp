#include "platform/media_video_playback.h"

#include <QTransform>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

MediaVideoPlayback::MediaVideoPlayback(QObject *parent) : VideoPlayback(parent)
{
    m_player.setVideoSink(&m_sink);
    followSoundDevices();
    connect(&m_devices,
            &QMediaDevices::audioOutputsChanged,
            this,
            &MediaVideoPlayback::followSoundDevices);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &MediaVideoPlayback::takeFrame);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoPlayback::positionChanged);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoPlayback::durationChanged);
    connect(&m_player,
            &QMediaPlayer::playbackStateChanged,
            this,
            [this](QMediaPlayer::PlaybackState state) {
                Q_EMIT playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(&m_player,
            &QMediaPlayer::errorOccurred,
            this,
            [this](QMediaPlayer::Error error, const QString &detail) {
                if (error != QMediaPlayer::NoError)
                    Q_EMIT failed(detail);
            });
    connect(&m_player,
            &QMediaPlayer::mediaStatusChanged,
            this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status != QMediaPlayer::InvalidMedia)
                    return;
                const QString detail = m_player.errorString();
                Q_EMIT failed(detail.isEmpty() ? u"Invalid media: "_s + m_file : detail);
            });
}

void MediaVideoPlayback::setFile(const QString &path)
{
    m_file = path;
    m_player.setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
}

void MediaVideoPlayback::play()
{
    m_player.play();
}

void MediaVideoPlayback::pause()
{
    m_player.pause();
}

void MediaVideoPlayback::setPosition(qint64 position)
{
    m_player.setPosition(std::max<qint64>(0, position));
}

qint64 MediaVideoPlayback::position() const
{
    return m_player.position();
}

qint64 MediaVideoPlayback::duration() const
{
    return m_player.duration();
}

bool MediaVideoPlayback::isMuted() const
{
    return m_audio.isMuted();
}

void MediaVideoPlayback::setMuted(bool muted)
{
    m_audio.setMuted(muted);
}

QImage MediaVideoPlayback::currentFrame() const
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

QSize MediaVideoPlayback::frameSize() const
{
    if (!m_frame.isValid())
        return {};
    const QVideoFrame::RotationAngle angle = m_frame.rotationAngle();
    const bool turned = angle == QVideoFrame::Rotation90 || angle == QVideoFrame::Rotation270;
    return turned ? m_frame.size().transposed() : m_frame.size();
}

void MediaVideoPlayback::clearFrame()
{
    m_frame = {};
    m_frameImage = {};
}

void MediaVideoPlayback::followSoundDevices()
{
    // Qt 6.4's FFmpeg back end writes the sound track into a sink it failed to open when there is
    // no sound device, and crashes; without one the clip plays silent, its mute state kept.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        if (m_player.audioOutput() != nullptr)
            m_player.setAudioOutput(nullptr);
        return;
    }
    if (m_audio.device() != device)
        m_audio.setDevice(device);
    if (m_player.audioOutput() == nullptr)
        m_player.setAudioOutput(&m_audio);
}

void MediaVideoPlayback::takeFrame(const QVideoFrame &frame)
{
    // The player sends an empty frame when it stops; the last picture stays until another file.
    if (!frame.isValid())
        return;
    m_frame = frame;
    m_frameImage = {};
    Q_EMIT frameChanged();
}
