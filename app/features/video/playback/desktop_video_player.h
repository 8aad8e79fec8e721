#pragma once

#include "features/video/playback/video_playback_inputs.h"
#include "features/video/playback/video_result_playback.h"
#include "features/video/video_generation_result.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class AppNavigator;
class QPushButton;

// The inline player of the desktop result card: a 16:9 frame of at most 720 by 360 that shows
// "Play video" until pressed, then the playback. The playback exists only while the page under
// it is the current route: anything pushed over it (a page, a dialog, a menu) destroys it,
// stopping the video, and coming back shows the button again.
class DesktopVideoPlayer : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kMaxHeight = 360;

    DesktopVideoPlayer(VideoStudio::VideoGenerationResult result,
                       VideoPlaybackInputs inputs,
                       QWidget *parent = nullptr);

    bool isPlaying() const { return m_playback != nullptr; }
    VideoResultPlayback *playback() const { return m_playback; }
    QPushButton *playButton() const { return m_play; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void play();
    void stop();
    void followNavigation();
    // Whether every navigator around the player shows its route on top.
    bool onCurrentRoute() const;
    QRect frameRect() const;
    void refresh();

    VideoStudio::VideoGenerationResult m_result;
    VideoPlaybackInputs m_inputs;
    QPushButton *m_play = nullptr;
    QPointer<VideoResultPlayback> m_playback;
    QPointer<AppNavigator> m_followed;
    QMetaObject::Connection m_navigation;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               followNavigation();
                               refresh();
                           })};
};
