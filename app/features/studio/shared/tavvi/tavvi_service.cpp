/*
 * Turns each studio action into an HTTP request and reads the answer into the project, job or
 * session types. Loading and saving work on whole project documents: a save goes through write and
 * send, and falls back to a merge when the server holds a newer version. Calls that start work
 * share keyedJob, which ties a stored retry key to the exact input of the request. The methods are
 * coroutines that take their arguments by value, so the arguments stay alive while a request is
 * pending.
 */
#include "features/studio/shared/tavvi/tavvi_service.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_project_merge.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/app_exception.h"
#include "core/format_exception.h"
#include "core/preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = u"/api/studio/tavvi"_s;
// Compared as a whole with the server's text, so a 409 with any other wording is not taken for a
// version conflict and no merge is tried.
const QString kConflictDetail = u"Project changed; reload before saving"_s;
// The highest job offset accepted: 1000000 itself still passes, 1000001 ends the listing with an
// error.
constexpr qint64 kLastJobOffset = 1'000'000;
constexpr std::chrono::seconds kSubmitTimeout{60};

// Whole-project calls use this path: load, save, job list, submission, named operations and the
// delivery manifest. Calls on a single job go through jobPath, which lies under the other root.
QString webProjectPath(const QString &projectId)
{
    return kRoot + u"/web/projects/"_s + encodePathSegment(projectId);
}

QString projectPath(const QString &projectId)
{
    return kRoot + u"/projects/"_s + encodePathSegment(projectId);
}

QString jobPath(const QString &projectId, const QString &jobId)
{
    return projectPath(projectId) + u"/jobs/"_s + encodePathSegment(jobId);
}

Json answerOf(const HttpResponse &response)
{
    return tavviMap(response.json());
}

QList<TavviJob> jobsOf(const Json &list)
{
    QList<TavviJob> jobs;
    for (const Json &entry : tavviRows(list))
        jobs.append(TavviJob::fromJson(entry));
    return jobs;
}

// The server refuses per-episode styles: 422 whose "detail" lists only extra "style" keys of
// episodes.
bool refusesEpisodeStyles(const ApiRequestException &failure)
{
    if (failure.statusCode() != 422 || !failure.body() || !failure.body()->is_object())
        return false;
    const Json &detail = tavviAt(*failure.body(), "detail");
    // The empty list has to be refused here, because all_of is true for an empty range and would
    // report a style refusal that nobody named.
    if (!detail.is_array() || detail.empty())
        return false;
    // Every entry must match, for example type "extra_forbidden" with loc ["body", "episodes", 2,
    // "style"]. One complaint of another kind makes the result false, since leaving out the styles
    // would not cure it.
    return std::all_of(detail.begin(), detail.end(), [](const Json &entry) {
        const Json &loc = tavviAt(entry, "loc");
        return entry.is_object() && tavviAt(entry, "type") == "extra_forbidden" && loc.is_array() &&
               loc.size() == 4 && loc.at(0) == "body" && loc.at(1) == "episodes" &&
               loc.at(2).is_number_integer() && loc.at(3) == "style";
    });
}

bool isVersionConflict(const ApiRequestException &failure)
{
    if (failure.statusCode() != 409)
        return false;
    const bool objectBody = failure.body() && failure.body()->is_object();
    // An object body is judged by its "detail"; without one the failure's message is compared
    // instead.
    const Json detail = objectBody ? tavviAt(*failure.body(), "detail") : Json(failure.message());
    return detail == kConflictDetail.toStdString();
}

// Tells whether dropping the episode styles would lose something. With the document style "noir",
// episodes styled "noir", "" or not at all lose nothing, while one styled "anime" does.
bool ownEpisodeStyle(const Json &document)
{
    const Json &style = tavviAt(document, "style");
    for (const Json &episode : tavviRows(tavviAt(document, "episodes"))) {
        const Json &own = tavviAt(episode, "style");
        if (!own.is_null() && own != "" && own != style)
            return true;
    }
    return false;
}

Json withoutEpisodeStyles(const Json &document)
{
    // Works on a copy, so the caller's document keeps its styles. Episodes that are not objects
    // stay in the list as they are.
    Json copy = document;
    Json &episodes = copy["episodes"];
    for (Json &episode : episodes) {
        if (episode.is_object())
            episode.erase("style");
    }
    return copy;
}

} // namespace

// Both are held by reference and must outlive the service and every task it has started.
TavviService::TavviService(ApiClient &apiClient, Preferences &preferences)
    : m_apiClient(apiClient), m_preferences(preferences)
{}

TavviAuthoringService TavviService::authoring() const
{
    return TavviAuthoringService(m_apiClient);
}

// Built anew for each request from that call's organisation, so one service can act for several
// organisations at the same time.
HttpHeaders TavviService::headers(const QString &orgId) const
{
    return HttpHeaders{{u"x-org-id"_s, orgId}, {u"origin"_s, m_apiClient.origin()}};
}

QCoro::Task<TavviSession> TavviService::session(QString orgId)
{
    ApiCallOptions options;
    options.headers = headers(orgId);
    const HttpResponse response =
        co_await m_apiClient.get(kRoot + u"/session"_s, std::move(options));
    co_return TavviSession::fromJson(answerOf(response));
}

QCoro::Task<TavviProjectPage> TavviService::projects(QString orgId, qint64 offset)
{
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.queryParameters["offset"] = offset;
    const HttpResponse response =
        co_await m_apiClient.get(kRoot + u"/projects"_s, std::move(options));
    const Json answer = answerOf(response);
    QList<TavviProject> projects;
    for (const Json &entry : tavviRows(tavviAt(answer, "projects")))
        projects.append(TavviProject::fromJson(entry));
    const Json &next = tavviAt(answer, "nextOffset");
    // Null marks the last page. Any other value that is not an integer fails here, so a malformed
    // offset is not mistaken for the end of the list.
    if (!next.is_null() && !next.is_number_integer())
        throw TavviTypeError(u"\"nextOffset\" is not an integer."_s);
    const std::optional<qint64> nextOffset =
        next.is_null() ? std::nullopt : std::optional<qint64>(next.get<qint64>());
    co_return TavviProjectPage(std::move(projects), nextOffset);
}

QCoro::Task<TavviProject> TavviService::project(QString orgId, QString projectId)
{
    ApiCallOptions options;
    options.headers = headers(orgId);
    const HttpResponse response =
        co_await m_apiClient.get(webProjectPath(projectId), std::move(options));
    co_return TavviProject::fromJson(tavviMap(tavviAt(answerOf(response), "project")));
}

QCoro::Task<TavviProject> TavviService::create(QString orgId, Json body)
{
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response =
        co_await m_apiClient.post(kRoot + u"/projects"_s, std::move(options));
    co_return TavviProject::fromJson(tavviMap(tavviAt(answerOf(response), "project")));
}

QCoro::Task<ApiClient::MediaPlayback>
TavviService::playback(QString orgId, QString projectId, QString jobId)
{
    const QString path = jobPath(projectId, jobId) + u"/download"_s;
    const HttpHeaders callHeaders = headers(orgId);
    co_return co_await m_apiClient.mediaPlayback(path, jobId, callHeaders);
}

QCoro::Task<> TavviService::download(QString orgId,
                                     QString projectId,
                                     QString jobId,
                                     QString destination,
                                     ApiClient::ProgressOperation onProgress)
{
    const QString path = jobPath(projectId, jobId) + u"/download"_s;
    const HttpHeaders callHeaders = headers(orgId);
    co_await m_apiClient.downloadCachedToFile(
        path, destination, jobId, callHeaders, std::move(onProgress));
}

QCoro::Task<QByteArray> TavviService::thumbnail(QString orgId, QString projectId, QString jobId)
{
    // Removed when it goes out of scope, on success and failure alike.
    QTemporaryDir folder(QDir::tempPath() + u"/tavvi-poster-XXXXXX"_s);
    if (!folder.isValid())
        throw AppException(u"Unable to create a temporary folder: "_s + folder.errorString());
    const QString path = jobPath(projectId, jobId) + u"/thumbnail"_s;
    const QString poster = folder.filePath(u"poster.bin"_s);
    // The prefix keeps the poster apart from the job's video, for which download passes the bare
    // job id as the key.
    const QString cacheKey = u"thumbnail:"_s + jobId;
    const HttpHeaders callHeaders = headers(orgId);
    co_await m_apiClient.downloadCachedToFile(path, poster, cacheKey, callHeaders);
    QFile file(poster);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(u"Unable to read the thumbnail: "_s + file.errorString());
    // The bytes must be in memory before the return, because the folder and the file in it go with
    // this scope.
    const QByteArray bytes = file.readAll();
    co_return bytes;
}

QCoro::Task<Json>
TavviService::deliveryManifest(QString orgId, QString projectId, qint64 episodeNumber)
{
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.queryParameters["episodeNumber"] = episodeNumber;
    const HttpResponse response = co_await m_apiClient.get(
        webProjectPath(projectId) + u"/delivery-manifest"_s, std::move(options));
    co_return answerOf(response);
}

QCoro::Task<TavviProject>
TavviService::send(QString orgId, QString projectId, Json document, qint64 version)
{
    Json body = std::move(document);
    // The version given replaces whatever the document carries. After a merge that is the version
    // of the reloaded project, not the one the draft was loaded with.
    body.erase("version");
    body["version"] = version;
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response =
        co_await m_apiClient.put(webProjectPath(projectId), std::move(options));
    co_return TavviProject::fromJson(tavviMap(tavviAt(answerOf(response), "project")));
}

// Sends the document as it is first, and a second time without episode styles only if the server
// refused exactly those. Any other failure, and any failure of the second attempt, reaches the
// caller.
QCoro::Task<TavviProject>
TavviService::write(QString orgId, QString projectId, Json document, qint64 version)
{
    bool resend = false;
    try {
        // The document is copied into this call, not moved, because the second attempt may still
        // need it.
        co_return co_await send(orgId, projectId, document, version);
    } catch (const ApiRequestException &failure) {
        if (!refusesEpisodeStyles(failure))
            throw;
        resend = true;
    }
    // Outside the handler: a coroutine cannot await inside one.
    if (resend && ownEpisodeStyle(document))
        throw FormatException(u"episode_style_server_upgrade_required"_s);
    Json plain = withoutEpisodeStyles(document);
    co_return co_await send(orgId, projectId, std::move(plain), version);
}

// Saves optimistically and merges once. A project loaded at version 4 is sent with 4; if the
// server is at 6 by then, the 409 leads to a reload, a merge and a second write with 6. A further
// conflict during that second write is not merged again but thrown to the caller.
QCoro::Task<TavviProject> TavviService::save(QString orgId, TavviProject project, Json document)
{
    try {
        co_return co_await write(orgId, project.id, document, project.version);
    } catch (const ApiRequestException &failure) {
        if (!isVersionConflict(failure))
            throw;
    }
    const TavviProject remote = co_await this->project(orgId, project.id);
    // The project as loaded is the base, which lets the merge tell the user's changes from those
    // made on the server. Passing an already edited document as project.document would hide those
    // edits from the merge.
    Json merged = mergeTavviProjectDocuments(project.document, document, remote.document);
    co_return co_await write(orgId, project.id, std::move(merged), remote.version);
}

QCoro::Task<QList<TavviJob>> TavviService::jobs(QString orgId, QString projectId)
{
    QList<TavviJob> jobs;
    qint64 offset = 0;
    const QString path = webProjectPath(projectId) + u"/jobs"_s;
    while (true) {
        // The options are moved into each request, so every page needs a fresh set.
        ApiCallOptions options;
        options.headers = headers(orgId);
        options.queryParameters["offset"] = offset;
        const HttpResponse response = co_await m_apiClient.get(path, std::move(options));
        const Json answer = answerOf(response);
        jobs.append(jobsOf(tavviAt(answer, "jobs")));
        const Json &next = tavviAt(answer, "nextOffset");
        if (next.is_null())
            co_return jobs;
        // The next offset must be larger than the current one, which guarantees that the loop
        // ends. If the page at offset 50 answers 50 again, the listing fails instead of fetching
        // that page forever.
        if (!next.is_number_integer() || next.get<qint64>() <= offset ||
            next.get<qint64>() > kLastJobOffset)
            throw FormatException(u"invalid_job_pagination"_s);
        offset = next.get<qint64>();
    }
}

// Hashing keeps the entry name at a fixed length however large the body is: "tavvi-submit:" and 64
// hex digits make 77 characters. Equal parts give the same name, so a repeated request finds its
// earlier key.
QString TavviService::retryEntry(const QString &prefix, const Json &parts)
{
    const QByteArray digest =
        QCryptographicHash::hash(toJsonBytes(parts), QCryptographicHash::Sha256).toHex();
    return prefix + QString::fromLatin1(digest);
}

// The key is stored before it is handed out, hence before any request carries it. If the request
// fails or the program ends midway, the next call with the same entry reads the same key back.
QString TavviService::retryKey(const QString &entry)
{
    if (const std::optional<QString> stored = m_preferences.string(entry))
        return *stored;
    const QString key = tavviNewId();
    if (!m_preferences.setString(entry, key)) {
        // The store may keep a failed value for the run; the next call must not take it as
        // stored.
        m_preferences.remove(entry);
        throw AppException(u"Unable to persist submission key"_s);
    }
    return key;
}

QCoro::Task<TavviJob> TavviService::submit(QString orgId, TavviProject project, Json body)
{
    // The project version is part of the entry, so the same body submitted after a further save
    // gets a key of its own. The parts are taken before the body is moved into the request.
    Json parts = Json::array({orgId, project.id, project.version, body});
    const QString entry = retryEntry(u"tavvi-submit:"_s, parts);
    ApiCallOptions options;
    options.receiveTimeout = std::chrono::milliseconds(kSubmitTimeout);
    co_return co_await keyedJob(std::move(orgId),
                                webProjectPath(project.id) + u"/jobs"_s,
                                entry,
                                std::move(body),
                                std::move(options));
}

QCoro::Task<TavviJob>
TavviService::webOperation(QString orgId, QString projectId, QString name, Json body)
{
    // The operation's name is hashed too, so two operations with equal bodies do not share a key.
    Json parts = Json::array({orgId, projectId, name, body});
    const QString entry = retryEntry(u"tavvi-operation:"_s, parts);
    ApiCallOptions options;
    co_return co_await keyedJob(std::move(orgId),
                                webProjectPath(projectId) + u'/' + encodePathSegment(name),
                                entry,
                                std::move(body),
                                std::move(options));
}

QCoro::Task<TavviJob> TavviService::keyedJob(
    QString orgId, QString path, QString entry, Json body, ApiCallOptions options)
{
    // Added only after the callers have hashed the body. A key inside the hashed parts would
    // change the entry name and the stored key would not be found again.
    body["key"] = retryKey(entry);
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response = co_await m_apiClient.post(path, std::move(options));
    // A failed request or an answer without a readable job throws before the entry is removed, so
    // the same input is posted with the same key next time. After a success the same input gets a
    // new key.
    const TavviJob job = TavviJob::fromJson(tavviMap(tavviAt(answerOf(response), "job")));
    // Only an answer ends the entry: a request lost on the way is repeated with its key.
    m_preferences.remove(entry);
    co_return job;
}

QCoro::Task<TavviJob> TavviService::adoptLook(QString orgId, TavviProject project, QString jobId)
{
    Json body = Json::object();
    body["jobId"] = jobId;
    // Goes into the body and so into the hashed parts: adopting the same look at another project
    // version uses a new key.
    body["version"] = project.version;
    co_return co_await webOperation(orgId, project.id, u"adopt-look"_s, std::move(body));
}

QCoro::Task<TavviJob> TavviService::deliver(QString orgId, QString projectId, Json body)
{
    co_return co_await webOperation(orgId, projectId, u"deliveries"_s, std::move(body));
}

QCoro::Task<QList<TavviJob>>
TavviService::controlJob(QString orgId, QString projectId, QString jobId, QString action)
{
    const bool retry = action == u"retry-subtitles"_s;
    // The action is later put into the path without encoding, so this check is also what limits
    // the path to the three known words.
    if (!retry && action != u"cancel-queued"_s && action != u"close-uncertain"_s)
        throw AppException(u"Invalid argument (action): \"%1\""_s.arg(action));
    const QString entry =
        u"tavvi-action:"_s + orgId + u':' + projectId + u':' + jobId + u':' + action;
    // Only a subtitle retry carries a key and only a close carries the acknowledgement; a cancel
    // sends an empty object.
    Json body = Json::object();
    if (retry)
        body["key"] = retryKey(entry);
    else if (action == u"close-uncertain"_s)
        body["acknowledgeUncertainCharge"] = true;
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response =
        co_await m_apiClient.post(jobPath(projectId, jobId) + u'/' + action, std::move(options));
    const Json answer = answerOf(response);
    // The answer may hold a list under "jobs" or a single "job"; the single one is returned as a
    // list of one, so callers handle one shape.
    const Json &list = tavviAt(answer, "jobs");
    QList<TavviJob> jobs =
        list.is_array() ? jobsOf(list)
                        : QList<TavviJob>{TavviJob::fromJson(tavviMap(tavviAt(answer, "job")))};
    // Reached only once the answer has been read, so a failed retry keeps its key. The other two
    // actions store nothing under their entry.
    m_preferences.remove(entry);
    co_return jobs;
}

QCoro::Task<TavviStoryRecovery>
TavviService::recoverStory(QString orgId, QString projectId, QString jobId)
{
    co_return co_await recoverStory(
        std::move(orgId), std::move(projectId), std::move(jobId), false);
}

QCoro::Task<TavviStoryRecovery> TavviService::recoverStory(QString orgId,
                                                           QString projectId,
                                                           QString jobId,
                                                           bool closeInvalidResponse)
{
    Json body = Json::object();
    body["closeInvalidResponse"] = closeInvalidResponse;
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response = co_await m_apiClient.post(
        jobPath(projectId, jobId) + u"/recover-story"_s, std::move(options));
    const Json answer = answerOf(response);
    // Only a JSON true counts as unusable; an absent value or the text "true" gives false.
    TavviStoryRecovery recovery{.job = TavviJob::fromJson(tavviMap(tavviAt(answer, "job"))),
                                .unusable = tavviAt(answer, "unusable") == true};
    co_return recovery;
}

QCoro::Task<QList<TavviJob>>
TavviService::controlWorkflow(QString orgId, QString projectId, QString jobId, QString action)
{
    // The action travels in the body as given, so an unknown one is left to the server to answer.
    Json body = Json::object();
    body["action"] = action;
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response =
        co_await m_apiClient.post(jobPath(projectId, jobId) + u"/workflow"_s, std::move(options));
    co_return jobsOf(tavviAt(answerOf(response), "jobs"));
}
