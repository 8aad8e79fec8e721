#pragma once

#include "platform/video_playback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <functional>

// VideoPlayback on Qt Multimedia: the frames come through a video sink. The player runs on a
// thread of its own: Qt 6.4's FFmpeg back end opens and probes a source inside setSource(),
// which for a relay's address would wait on this thread's event loop, the one the relay
// answers on. Calls go to it queued; position and duration are its latest reports.
class MediaVideoPlayback : public VideoPlayback
{
    Q_OBJECT

public:
    explicit MediaVideoPlayback(QObject *parent = nullptr);
    ~MediaVideoPlayback() override;

    void setFile(const QString &path) override;
    void setUrl(const QUrl &url) override;
    void play() override;
    void pause() override;
    void setPosition(qint64 position) override;
    qint64 position() const override;
    qint64 duration() const override;
    bool isMuted() const override;
    void setMuted(bool muted) override;
    QImage currentFrame() const override;
    QSize frameSize() const override;
    void clearFrame() override;

private:
    // Runs on the player's thread, with the back end's objects.
    void onPlayer(std::function<void(QMediaPlayer &, QAudioOutput &)> call);
    void setSource(const QUrl &source);
    void takeFrame(const QVideoFrame &frame);
    void followSoundDevices();

    // The file playing, for the failure text; empty for a relay's address.
    QString m_file;
    QVideoFrame m_frame;
    // Converted from m_frame on first use, as most frames of a hidden view are never painted.
    mutable QImage m_frameImage;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_muted = false;
    QMediaDevices m_devices;
    QThread m_thread;
    // Live on m_thread and are used only there: the player, the sink and the audio output it
    // writes to, children of m_backEnd, which goes when the thread ends.
    QObject *m_backEnd = nullptr;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QAudioOutput *m_audio = nullptr;
};
