#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_project_page.h"
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/shared/tavvi/tavvi_story_recovery.h"

#include "core/api/api_client.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class PhotoLibrary;
class Preferences;
class TavviAuthoringService;

// The client of the short-drama studio under "/api/studio/tavvi". Every call names the
// organisation it acts for ("x-org-id", over the client's own) and sends "origin". Saving
// recovers from the server's refusal of per-episode styles and from a version conflict (by a
// three-way merge with the reloaded project). Submissions, project operations and subtitle
// retries carry a retry key kept in the preferences from before the first attempt until an
// answer came, so a request repeated after a lost answer carries the same key. It keeps no
// state besides the client, the preferences and the photo library it is lent.
class TavviService
{
public:
    TavviService(ApiClient &apiClient, Preferences &preferences);

    // A new authoring client on the same API client, every time.
    TavviAuthoringService authoring() const;

    QCoro::Task<TavviSession> session(QString orgId);
    QCoro::Task<TavviProjectPage> projects(QString orgId, qint64 offset);
    QCoro::Task<TavviProject> project(QString orgId, QString projectId);
    QCoro::Task<TavviProject> create(QString orgId, Json body);
    QCoro::Task<ApiClient::MediaPlayback> playback(QString orgId, QString projectId, QString jobId);
    QCoro::Task<> download(QString orgId,
                           QString projectId,
                           QString jobId,
                           QString destination,
                           ApiClient::ProgressOperation onProgress);
    // The job's poster bytes, through a temporary folder that is removed on every path.
    QCoro::Task<QByteArray> thumbnail(QString orgId, QString projectId, QString jobId);
    QCoro::Task<Json> deliveryManifest(QString orgId, QString projectId, qint64 episodeNumber);

    // Writes document over the loaded project; the answer is the saved project. Throws
    // FormatException "episode_style_server_upgrade_required" or "project_save_conflict", or
    // the client's failure that it does not recover from. Changes neither input.
    QCoro::Task<TavviProject> save(QString orgId, TavviProject project, Json document);

    // Every job of the project, page by page. Throws FormatException "invalid_job_pagination".
    QCoro::Task<QList<TavviJob>> jobs(QString orgId, QString projectId);
    QCoro::Task<TavviJob> submit(QString orgId, TavviProject project, Json body);
    QCoro::Task<TavviJob> adoptLook(QString orgId, TavviProject project, QString jobId);
    QCoro::Task<TavviJob> deliver(QString orgId, QString projectId, Json body);
    // action is "cancel-queued", "close-uncertain" or "retry-subtitles"; any other is refused
    // before anything is read or sent.
    QCoro::Task<QList<TavviJob>>
    controlJob(QString orgId, QString projectId, QString jobId, QString action);
    QCoro::Task<TavviStoryRecovery> recoverStory(QString orgId, QString projectId, QString jobId);
    QCoro::Task<TavviStoryRecovery>
    recoverStory(QString orgId, QString projectId, QString jobId, bool closeInvalidResponse);
    // action is "pause", "resume" or "cancel".
    QCoro::Task<QList<TavviJob>>
    controlWorkflow(QString orgId, QString projectId, QString jobId, QString action);

    // The preference entry of a retry key: prefix and the SHA-256 of the parts' JSON text.
    static QString retryEntry(const QString &prefix, const Json &parts);

    // What the media page needs beside the calls: the client its players' relay forwards
    // through, and the photo library saves go to (none refuses saving).
    ApiClient &apiClient() const { return m_apiClient; }
    const PhotoLibrary *photoLibrary() const { return m_photoLibrary; }
    void setPhotoLibrary(const PhotoLibrary *library) { m_photoLibrary = library; }
    // The store the tool pages keep their conversations and pending work in.
    Preferences &preferences() const { return m_preferences; }

private:
    HttpHeaders headers(const QString &orgId) const;
    QCoro::Task<TavviProject>
    write(QString orgId, QString projectId, Json document, qint64 version);
    QCoro::Task<TavviProject> send(QString orgId, QString projectId, Json document, qint64 version);
    QCoro::Task<TavviJob> webOperation(QString orgId, QString projectId, QString name, Json body);
    // POSTs body with the retry key of entry and reads the answer's job; the entry goes once
    // an answer came.
    QCoro::Task<TavviJob>
    keyedJob(QString orgId, QString path, QString entry, Json body, ApiCallOptions options);
    // The stored key of entry, else a new one stored first; throws when it cannot be stored.
    QString retryKey(const QString &entry);

    ApiClient &m_apiClient;
    const PhotoLibrary *m_photoLibrary = nullptr;
    Preferences &m_preferences;
};
