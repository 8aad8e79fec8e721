#pragma once

#include "platform/video_playback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

// VideoPlayback on Qt Multimedia: the frames come through a video sink.
class MediaVideoPlayback : public VideoPlayback
{
    Q_OBJECT

public:
    explicit MediaVideoPlayback(QObject *parent = nullptr);

    void setFile(const QString &path) override;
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
    void takeFrame(const QVideoFrame &frame);
    void followSoundDevices();

    QString m_file;
    QVideoFrame m_frame;
    // Converted from m_frame on first use, as most frames of a hidden view are never painted.
    mutable QImage m_frameImage;
    // Declared after the sink and the audio output it writes to, so it is destroyed first.
    QVideoSink m_sink;
    QAudioOutput m_audio;
    QMediaDevices m_devices;
    QMediaPlayer m_player;
};
