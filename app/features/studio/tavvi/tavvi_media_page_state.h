#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/tavvi/tavvi_media_kind.h"

#include "core/app_lifecycle.h"
#include "core/reporting/content_report_target.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class AppStrings;
class AuthSessionController;
class PhotoLibrary;
class ReportedContentController;
class TavviPageFollow;
class TavviService;
class TavviStrings;
class VideoView;
enum class AppToastTone;

// The media of one studio job on the media page: a complete local copy in a temporary folder
// of the page's own (one download at a time, which preparation, background copy, retry and
// both saves share), the player of videos and speech, and saving to the photo library or
// through the save dialog. It belongs to the user and organisation of its start; once either
// changes it drops the player and the copy and stays inert.
class TavviMediaPageState : public QObject
{
    Q_OBJECT

public:
    // Progress reaches the screen at most once per this many received bytes.
    static constexpr qint64 kDisplayStep = 262144;

    struct Dependencies
    {
        TavviService &service;
        // The relay's client, for media that streams.
        ApiClient &api;
        AuthSessionController &auth;
        AppLifecycle &lifecycle;
        // None refuses saving to the library.
        const PhotoLibrary *photoLibrary = nullptr;
    };

    // What the page does on the state's behalf.
    struct Ui
    {
        std::function<void(AppToastTone tone, QString text)> toast;
        // The save dialog for the local copy at path.
        std::function<QCoro::Task<>(QString path)> share;
        // A new player, parentless; VideoView when unset.
        std::function<VideoView *()> makePlayer;
    };

    TavviMediaPageState(Dependencies dependencies,
                        QString orgId,
                        QString projectId,
                        TavviJob job,
                        QObject *parent = nullptr);
    ~TavviMediaPageState() override;

    void setUi(Ui ui) { m_ui = std::move(ui); }
    void setStrings(const AppStrings &strings);
    void setReports(ReportedContentController *reports);

    // Records the user and follows the session and the application's lifecycle; loads
    // nothing.
    void start();
    // Releases the player, stops following and deletes the folder without waiting for it.
    void dispose();
    // The page's start handler, again whenever the hidden list changes: releases the player of
    // hidden media and starts the first preparation once the media may be shown.
    void followDependencies();

    QCoro::Task<> load();
    // The running download, or a new one.
    SharedTask<void> cacheMedia();
    // gallery: the photo library, else the save dialog.
    QCoro::Task<> share(bool gallery = false);
    void togglePlay();
    void pause();
    void releasePlayer();

    // Feeds the download's progress into the display.
    void onProgress(qint64 received, qint64 total);

    // Whole minutes, ":" and two-digit seconds: 62:03.
    static QString time(qint64 seconds);
    // The main area's text while preparing.
    static QString loadingText(const TavviStrings &strings, qint64 received, qint64 total);

    const TavviJob &job() const { return m_job; }
    TavviMediaKind kind() const { return m_kind; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }
    VideoView *player() const;
    const std::optional<QString> &file() const { return m_file; }
    const std::optional<QString> &tempDirectory() const { return m_tempDirectory; }
    bool downloading() const { return m_downloading; }
    const std::exception_ptr &downloadError() const { return m_downloadError; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    bool sharing() const { return m_sharing; }
    bool scopeChanged() const { return m_scopeChanged; }
    bool started() const { return m_started; }
    bool validScope() const;
    bool hidden() const;
    // The hidden list has not loaded yet.
    bool hiddenLoading() const;
    ContentReportTarget reportTarget() const;

Q_SIGNALS:
    void changed();
    // The player started, stopped, moved, failed or was replaced.
    void playerChanged();

private:
    QCoro::Task<> downloadMedia();
    QCoro::Task<> runCaching();
    QCoro::Task<> saveToLibrary(QString path);
    void authChanged();
    void followLifecycle(AppLifecycle::State state);
    // Shown and in scope: what every continuation checks before it shows anything.
    bool active() const;
    void toast(AppToastTone tone, const QString &text);
    TavviStrings strings() const;

    TavviService &m_service;
    ApiClient &m_api;
    AuthSessionController &m_auth;
    AppLifecycle &m_lifecycle;
    const PhotoLibrary *m_photoLibrary = nullptr;
    QPointer<ReportedContentController> m_reports;
    const AppStrings *m_strings = nullptr;
    Ui m_ui;
    QString m_orgId;
    QString m_projectId;
    TavviJob m_job;
    TavviMediaKind m_kind;

    bool m_loading = true;
    std::exception_ptr m_error;
    QPointer<VideoView> m_player;
    std::optional<QString> m_file;
    std::optional<QString> m_tempDirectory;
    SharedTask<void> m_caching;
    bool m_downloading = false;
    std::exception_ptr m_downloadError;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_sharing = false;
    bool m_scopeChanged = false;
    bool m_started = false;
    bool m_subscribed = false;
    bool m_disposed = false;
    TavviPageFollow *m_follow = nullptr;
    // Last: its guards fail before the state they protect goes.
    TaskOwner m_tasks;
};
