#pragma once

#include "features/video/playback/video_playback_inputs.h"
#include "features/video/playback/video_result_playback.h"
#include "features/video/video_generation_result.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class ContentReportButton;
class PageAppBar;
class QLabel;
class QStackedWidget;
class QToolButton;

// A produced video on a page of its own: "Preview", the report action (a successful report
// closes the page), Download when the video has a download URL, and the playback. While the
// video is hidden as reported, and from the moment it becomes so, the page shows only the
// hidden text under a bare app bar.
class VideoPreviewPage : public QWidget
{
    Q_OBJECT

public:
    VideoPreviewPage(VideoStudio::VideoGenerationResult result,
                     VideoPlaybackInputs inputs,
                     QWidget *parent = nullptr);

    bool showsHiddenText() const { return m_hidden; }
    VideoResultPlayback *playback() const { return m_playback; }
    PageAppBar *appBar() const { return m_appBar; }

private:
    void followReports();
    void refresh();
    void closeAfterReport();

    VideoStudio::VideoGenerationResult m_result;
    VideoPlaybackInputs m_inputs;
    bool m_hidden = false;
    PageAppBar *m_appBar = nullptr;
    ContentReportButton *m_report = nullptr;
    QToolButton *m_download = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_hiddenText = nullptr;
    QPointer<VideoResultPlayback> m_playback;
    QMetaObject::Connection m_reportsConnection;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               followReports();
                               refresh();
                           })};
};

// The preview of result on the navigator of context, unless the result is hidden as reported.
void openVideoPreview(QWidget *context,
                      const VideoStudio::VideoGenerationResult &result,
                      const VideoPlaybackInputs &inputs);
