#pragma once

#include "features/video/playback/video_playback_inputs.h"
#include "features/video/video_generation_result.h"

#include "features/video/page/video_reportable_card.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ContentReportButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VideoCreationPageState;
class VideoProductionDetails;

// One finished video: "Video ready", on the desktop layout the inline player, the production
// details when a run left any, and its actions (report, preview, on the desktop the collapsed
// settings and Regenerate, Download with a download URL). Hidden whole when the video is
// reported.
class VideoResultCard : public VideoReportableCard
{
    Q_OBJECT

public:
    using PlayerFactory =
        std::function<QWidget *(const VideoStudio::VideoGenerationResult &result, QWidget *parent)>;

    struct Options
    {
        // The desktop layout: the player, "Show video settings" and Regenerate.
        bool desktop = false;
        // The full-screen preview; openVideoPreview when empty.
        std::function<void(const VideoStudio::VideoGenerationResult &result)> openPreview;
        // Shows the collapsed video settings again.
        std::function<void()> showSettings;
        // The inline player; a DesktopVideoPlayer when empty.
        PlayerFactory makePlayer;
        // What the default player and preview play through.
        VideoPlaybackInputs playback;
    };

    VideoResultCard(VideoCreationPageState &state,
                    VideoStudio::VideoGenerationResult result,
                    int index,
                    Options options,
                    QWidget *parent = nullptr);

    // "video-creation-result" for the first, "video-creation-result-" and the index after.
    static QString keyFor(int index);

    const VideoStudio::VideoGenerationResult &result() const { return m_result; }
    // Another result: a new URL starts a new player.
    void setResult(const VideoStudio::VideoGenerationResult &result);
    QWidget *player() const { return m_player; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void makePlayer();
    void refresh();
    void openPreview();

    VideoCreationPageState &m_state;
    VideoStudio::VideoGenerationResult m_result;
    Options m_options;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QPointer<QWidget> m_player;
    VideoProductionDetails *m_details = nullptr;
    ContentReportButton *m_report = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_showSettings = nullptr;
    QPushButton *m_regenerate = nullptr;
    QPushButton *m_download = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               followReports([this] { refresh(); });
                               refresh();
                           })};
};
