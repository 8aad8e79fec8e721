#pragma once

#include "core/app_clock.h"
#include "core/task_owner.h"
#include "features/developer/support/help_video_player.h"

#include <QPointer>
#include <QTemporaryDir>

#include <memory>

class ApiClient;
class AsyncWakeup;
class VideoView;

// The help video player on Qt Multimedia. The multimedia back end sends no request headers,
// so the video comes through the API client's media cache (resumable, the session headers
// only to the API origin) and plays from a local copy that goes with the player.
class HelpMediaPlayer : public HelpVideoPlayer
{
    Q_OBJECT

public:
    // Media that neither loads nor fails in this time counts as failed.
    static constexpr std::chrono::seconds kLoadTimeout{20};

    // The client and the clock outlive the player.
    explicit HelpMediaPlayer(ApiClient &apiClient, QObject *parent = nullptr);
    HelpMediaPlayer(ApiClient &apiClient, AppClock &clock, QObject *parent = nullptr);
    ~HelpMediaPlayer() override;

    QCoro::Task<> initialize(QUrl url, HttpHeaders headers) override;
    bool isInitialized() const override { return m_initialized; }
    void play() override;
    void pause() override;
    void seek(qint64 position) override;
    qint64 position() const override;
    qint64 duration() const override;
    bool isPlaying() const override;
    QString errorDescription() const override;
    double aspectRatio() const override;
    QWidget *view() const override;

private:
    void fail(const QString &error);

    ApiClient &m_apiClient;
    AppClock &m_clock;
    AppClock::Timer m_loadTimer;
    QTemporaryDir m_folder;
    QPointer<VideoView> m_view;
    bool m_initialized = false;
    bool m_loaded = false;
    double m_aspect = 0;
    QString m_error;
    // Shared with a waiting initialize(), which it wakes when the player goes.
    std::shared_ptr<AsyncWakeup> m_wakeup;
    TaskOwner m_tasks;
};
