#pragma once

#include "features/video/playback/video_playback_inputs.h"

#include "core/task_owner.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class LocalVideoPlayer;
class QLabel;
class QProgressBar;
class VideoWebView;

// Plays one video's URL: in the web view first, loading the playback page once, when the view
// is made; a later URL is never loaded into it. Where the web view cannot play the video (its
// element reports an error, its render process ends, the engine does not start), the view
// switches once and for good to the local player: the file comes through the media cache with
// visible progress, then plays on a VideoView. Only http and https URLs are fetched; any other
// stays in the web view's own error state. Neither way shows a page message.
class VideoResultPlayback : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { web, preparing, local, unavailable };
    Q_ENUM(Mode)

    // inlinePlayback: the inline player of the desktop card, as opposed to the preview. Both
    // wait for the user's play here, as the web engine's defaults ask.
    VideoResultPlayback(QString url,
                        bool inlinePlayback,
                        VideoPlaybackInputs inputs,
                        QWidget *parent = nullptr);
    ~VideoResultPlayback() override;

    const QString &url() const { return m_url; }
    bool isInline() const { return m_inline; }
    Mode mode() const { return m_mode; }
    VideoWebView *webView() const;
    LocalVideoPlayer *localPlayer() const;
    // The media cache's file the local player plays; empty before.
    const QString &localFile() const { return m_localFile; }

    // Whether url may be fetched for the local player: an absolute http or https URL.
    static bool isFetchable(const QString &url);

Q_SIGNALS:
    void modeChanged(VideoResultPlayback::Mode mode);

private:
    void switchToLocal(const QString &reason);
    QCoro::Task<> loadLocal();
    void setMode(Mode mode);
    void refreshTexts();

    QString m_url;
    bool m_inline = false;
    VideoPlaybackInputs m_inputs;
    Mode m_mode = Mode::web;
    bool m_switched = false;
    QString m_localFile;
    QPointer<VideoWebView> m_web;
    QPointer<LocalVideoPlayer> m_local;
    QWidget *m_preparing = nullptr;
    QLabel *m_preparingText = nullptr;
    QProgressBar *m_progress = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
    // Last: its guards fail before the state they protect goes.
    TaskOwner m_tasks;
};
