/*
 * Drives a QMediaPlayer that lives on a worker thread while callers stay on this object's own
 * thread. Commands are posted one way through onPlayer(); position, duration, state and frames
 * come back as queued signals. The latest reports are kept in members, so the getters answer at
 * once without asking the player. A new source first settles the relay, then goes through
 * setSource(). The last valid frame is kept too, and becomes an image only when someone asks for
 * it.
 */
#include "platform/media_video_playback.h"

#include <QTransform>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

MediaVideoPlayback::MediaVideoPlayback(QObject *parent) : VideoPlayback(parent)
{
    // Without a parent, since an object that has one cannot be moved to another thread. Its
    // children, the player, sink and audio output, are deleted with it once the thread finishes.
    m_backEnd = new QObject;
    m_backEnd->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_backEnd, &QObject::deleteLater);
    m_thread.start();
    // Made on their thread, so that their timers and queued calls run there; what they report
    // reaches this object queued.
    QMetaObject::invokeMethod(
        m_backEnd,
        [this] {
            m_sink = new QVideoSink(m_backEnd);
            m_audio = new QAudioOutput(m_backEnd);
            m_player = new QMediaPlayer(m_backEnd);
            m_player->setVideoSink(m_sink);
            // With this as the receiver, the slot and the lambdas below run on this object's
            // thread, so the cached members need no lock.
            connect(m_sink, &QVideoSink::videoFrameChanged, this, &MediaVideoPlayback::takeFrame);
            connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
                m_position = position;
                Q_EMIT positionChanged(position);
            });
            connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
                m_duration = duration;
                Q_EMIT durationChanged(duration);
            });
            connect(m_player,
                    &QMediaPlayer::playbackStateChanged,
                    this,
                    [this](QMediaPlayer::PlaybackState state) {
                        Q_EMIT playingChanged(state == QMediaPlayer::PlayingState);
                    });
            connect(m_player,
                    &QMediaPlayer::errorOccurred,
                    this,
                    [this](QMediaPlayer::Error error, const QString &detail) {
                        if (error != QMediaPlayer::NoError)
                            Q_EMIT failed(detail);
                    });
            // Handled on the player's thread, unlike the reports above, because errorString() must
            // be read there; the text is then carried over to this object.
            connect(m_player,
                    &QMediaPlayer::mediaStatusChanged,
                    m_backEnd,
                    [this](QMediaPlayer::MediaStatus status) {
                        if (status == QMediaPlayer::LoadedMedia) {
                            QMetaObject::invokeMethod(this, &VideoPlayback::loaded);
                            return;
                        }
                        if (status != QMediaPlayer::InvalidMedia)
                            return;
                        const QString detail = m_player->errorString();
                        QMetaObject::invokeMethod(this, [this, detail] {
                            // A relay's address stays out of the text.
                            const QString source = m_file.isEmpty() ? QString() : u": "_s + m_file;
                            // Without a detail from the player, the file /tmp/a.mp4 gives "Invalid
                            // media: /tmp/a.mp4", a relay's address just "Invalid media".
                            Q_EMIT failed(detail.isEmpty() ? u"Invalid media"_s + source : detail);
                        });
                    });
        },
        Qt::BlockingQueuedConnection);
    // Only after the blocking call above: onPlayer() copies m_player and m_audio, which are null
    // until then.
    followSoundDevices();
    connect(&m_devices,
            &QMediaDevices::audioOutputsChanged,
            this,
            &MediaVideoPlayback::followSoundDevices);
}

MediaVideoPlayback::~MediaVideoPlayback()
{
    // First, so that a back end blocked reading from the relay sees its end.
    releaseRelay();
    // The thread must have ended before the members go: its lambdas use this object, and
    // destroying a running QThread aborts the program.
    m_thread.quit();
    m_thread.wait();
}

// Returns before call has run, so a call must capture its values by copy. Calls run in the order
// they were posted: a setSource() followed by play() reaches the player that way round.
void MediaVideoPlayback::onPlayer(std::function<void(QMediaPlayer &, QAudioOutput &)> call)
{
    QMetaObject::invokeMethod(
        m_backEnd,
        [player = m_player, audio = m_audio, call = std::move(call)] { call(*player, *audio); },
        Qt::QueuedConnection);
}

void MediaVideoPlayback::setSource(const QUrl &source)
{
    // Zeroed here, without a signal, so that the getters do not give the old clip's values until
    // the player reports on the new one.
    m_position = 0;
    m_duration = 0;
    onPlayer([source](QMediaPlayer &player, QAudioOutput &) { player.setSource(source); });
}

// An empty path passes an empty address, which unloads the current clip.
void MediaVideoPlayback::setFile(const QString &path)
{
    releaseRelay();
    m_file = path;
    setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
}

void MediaVideoPlayback::setUrl(const QUrl &url)
{
    // Cleared before anything can fail, so that a failure text does not name the previous file.
    m_file.clear();
    if (!takeRelay(url)) {
        // The refused address never reaches the player, and the clip before it is unloaded as
        // well.
        setSource({});
        Q_EMIT failed(u"Not a relay address"_s);
        return;
    }
    setSource(url);
}

void MediaVideoPlayback::play()
{
    onPlayer([](QMediaPlayer &player, QAudioOutput &) { player.play(); });
}

void MediaVideoPlayback::pause()
{
    onPlayer([](QMediaPlayer &player, QAudioOutput &) { player.pause(); });
}

void MediaVideoPlayback::setPosition(qint64 position)
{
    // A negative target goes to the start: -250 becomes 0. position() changes only when the player
    // reports the move.
    const qint64 target = std::max<qint64>(0, position);
    onPlayer([target](QMediaPlayer &player, QAudioOutput &) { player.setPosition(target); });
}

qint64 MediaVideoPlayback::position() const
{
    return m_position;
}

qint64 MediaVideoPlayback::duration() const
{
    return m_duration;
}

bool MediaVideoPlayback::isMuted() const
{
    return m_muted;
}

void MediaVideoPlayback::setMuted(bool muted)
{
    // Kept here as well, so that isMuted() answers at once, even while no audio output is
    // attached.
    m_muted = muted;
    onPlayer([muted](QMediaPlayer &, QAudioOutput &audio) { audio.setMuted(muted); });
}

// A null image when there is no frame. The converted picture is kept until takeFrame() or
// clearFrame() drops it, so repeated paints convert once.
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

// The size as shown, found without converting the frame: 1920x1080 turned by 90 or 270 degrees
// gives 1080x1920, while 180 degrees leaves it alone.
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
    // The device is copied in, and the comparison with the current one runs on the player's
    // thread, where both objects may be read.
    onPlayer([device](QMediaPlayer &player, QAudioOutput &audio) {
        if (device.isNull()) {
            if (player.audioOutput() != nullptr)
                player.setAudioOutput(nullptr);
            return;
        }
        // The device is set before the output is attached, so the player does not start on the old
        // one.
        if (audio.device() != device)
            audio.setDevice(device);
        if (player.audioOutput() == nullptr)
            player.setAudioOutput(&audio);
    });
}

void MediaVideoPlayback::takeFrame(const QVideoFrame &frame)
{
    // The player sends an empty frame when it stops; the last picture stays until another file.
    if (!frame.isValid())
        return;
    m_frame = frame;
    // Dropped together with the old frame and before the signal, so that a listener calling
    // currentFrame() gets the new picture.
    m_frameImage = {};
    Q_EMIT frameChanged();
}
