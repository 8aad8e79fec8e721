#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class CircularProgressIndicator;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class TavviMediaPageState;
class VideoView;

// The player of the media page: a black stage with the video (or a large audio mark) and a
// spinner until the media is ready, then play and pause, a seek bar and the time; when the
// player fails, its notice and a retry that prepares the media again.
class TavviMediaPlayerView : public QWidget
{
    Q_OBJECT

public:
    explicit TavviMediaPlayerView(TavviMediaPageState &state, QWidget *parent = nullptr);

    QToolButton *playButton() const { return m_play; }
    QSlider *seekBar() const { return m_seek; }
    QLabel *timeLabel() const { return m_time; }
    QPushButton *retryButton() const { return m_retry; }
    bool showsFailure() const;

private:
    void refresh();
    void adoptPlayer();

    TavviMediaPageState &m_state;
    QPointer<VideoView> m_player;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_stage = nullptr;
    QLabel *m_audioMark = nullptr;
    CircularProgressIndicator *m_spinner = nullptr;
    QToolButton *m_play = nullptr;
    QSlider *m_seek = nullptr;
    QLabel *m_time = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_retry = nullptr;
    bool m_seeking = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
