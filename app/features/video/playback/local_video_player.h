#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class VideoView;

// A local video file on the sink-painted VideoView with its controls below: play and pause,
// the position, the time and mute. It waits for the user's play.
class LocalVideoPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit LocalVideoPlayer(QWidget *parent = nullptr);

    void setFile(const QString &path);
    VideoView *view() const { return m_view; }
    QToolButton *playButton() const { return m_play; }
    QToolButton *muteButton() const { return m_mute; }
    QSlider *seekBar() const { return m_seek; }

    // "0:03 / 0:05": the position and the length in minutes and seconds.
    static QString timeLabel(qint64 position, qint64 duration);

private:
    void refresh();

    VideoView *m_view = nullptr;
    QToolButton *m_play = nullptr;
    QSlider *m_seek = nullptr;
    QLabel *m_time = nullptr;
    QToolButton *m_mute = nullptr;
    bool m_seeking = false;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
