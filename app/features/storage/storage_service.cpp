/*
 * Turns storage actions into HTTP requests on the borrowed API client and their JSON answers into
 * typed values. A method builds a path from encoded ids, adds query parameters or a JSON body,
 * awaits the request and reads the named part of the answer; where that part is indispensable, its
 * absence becomes an error code through failWith(). Changes to an artifact's own fields all pass
 * through patchArtifact(), and content downloads through downloadUrlToFile(). The object keeps no
 * state between calls. Its methods are coroutines that take their arguments by value, so those
 * live on while a request is pending, but the service itself must outlive the tasks.
 */
#include "features/storage/storage_service.h"

#include "features/storage/storage_json.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/iso_date_time.h"

#include <exception>

using namespace Qt::StringLiterals;
using namespace StorageJson;

namespace {

// Only the id is encoded. Callers append suffixes such as "/versions" afterwards, so that their
// slashes remain separators.
QString artifactPath(const QString &artifactId)
{
    return u"/api/artifacts/"_s + encodePathSegment(artifactId);
}

QString collectionPath(const QString &collectionId)
{
    return u"/api/artifact-collections/"_s + encodePathSegment(collectionId);
}

// A code the page turns into a text; it carries the answer it was read from.
[[noreturn]] void failWith(const QString &code, const Json &answer)
{
    throw ApiRequestException(code, std::nullopt, answer);
}

[[noreturn]] void contentUnavailable()
{
    throw ApiRequestException(u"artifact_content_unavailable"_s);
}

// A missing moment becomes an explicit JSON null, so the key is still present in the body.
Json utcOrNull(const std::optional<QDateTime> &moment)
{
    return moment ? Json(writeIsoDateTime(*moment)) : Json(nullptr);
}

// Anything but "tenant" falls back to "owner", the narrower of the two: "user" or an empty string
// gives "owner" as well.
QString accessScopeOf(const QString &scope)
{
    return scope == u"tenant" ? u"tenant"_s : u"owner"_s;
}

} // namespace

// Only a reference is kept, so the API client must outlive the service.
StorageService::StorageService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<StorageArtifactPage> StorageService::loadArtifacts(StorageView view,
                                                               StorageSortField sortField,
                                                               StorageSortDirection sortDirection,
                                                               int limit,
                                                               QString query,
                                                               std::optional<QString> collectionId,
                                                               std::optional<QString> cursor)
{
    // The view, limit, sort field and direction are always sent, while the search text, collection
    // and cursor are left out when they are empty. The limit is passed on as given, without a
    // range check.
    Json parameters = Json::object();
    parameters["view"] = storageViewWireValue(view);
    parameters["limit"] = limit;
    parameters["sort"] = storageSortFieldWireValue(sortField);
    parameters["direction"] = storageSortDirectionWireValue(sortDirection);
    // Trimming comes before the emptiness test, so a query of only spaces lists without a search
    // instead of searching for spaces.
    const QString trimmedQuery = query.trimmed();
    if (!trimmedQuery.isEmpty())
        parameters["q"] = trimmedQuery;
    if (collectionId && !collectionId->isEmpty())
        parameters["collectionId"] = *collectionId;
    if (cursor && !cursor->isEmpty())
        parameters["cursor"] = *cursor;
    const QString path = u"/api/artifacts"_s;
    ApiCallOptions options{.queryParameters = std::move(parameters)};
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StorageArtifactPage::fromJson(response.json());
}

QCoro::Task<StorageArtifact> StorageService::loadArtifact(QString artifactId)
{
    const QString path = artifactPath(artifactId);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *artifact = at(response.json(), "artifact");
    // Both a missing "artifact" and one of another type, such as null, end here, so fromJson() is
    // only given an object.
    if (artifact == nullptr || !artifact->is_object())
        failWith(u"artifact_not_found"_s, response.json());
    co_return StorageArtifact::fromJson(*artifact);
}

// The answer's body is not read: finishing without an exception is the whole result, and a caller
// that needs the artifact's new state has to load it again.
QCoro::Task<> StorageService::restoreArtifact(QString artifactId)
{
    const QString path = artifactPath(artifactId) + u"/restore"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    co_await std::move(request);
}

QCoro::Task<> StorageService::deleteArtifact(QString artifactId)
{
    const QString path = artifactPath(artifactId);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    co_await std::move(request);
}

// The shared path for changing an artifact. The body holds just the fields the caller wants to
// send, and the returned artifact is read from the server's answer, not pieced together from the
// body, so callers should replace their old copy with it.
QCoro::Task<StorageArtifact> StorageService::patchArtifact(QString artifactId, Json body)
{
    const QString path = artifactPath(artifactId);
    ApiCallOptions options{.data = std::move(body)};
    QCoro::Task<HttpResponse> request = m_apiClient.patch(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *artifact = at(response.json(), "artifact");
    if (artifact == nullptr || !artifact->is_object())
        failWith(u"artifact_update_failed"_s, response.json());
    co_return StorageArtifact::fromJson(*artifact);
}

// Only the artifact's id is used, and the state goes out unchecked; the artifact passed in is a
// copy and is not updated.
QCoro::Task<StorageArtifact> StorageService::setLifecycle(StorageArtifact artifact,
                                                          QString lifecycleState)
{
    Json body = {{"lifecycleState", lifecycleState}};
    QCoro::Task<StorageArtifact> request = patchArtifact(artifact.id, std::move(body));
    co_return co_await std::move(request);
}

QCoro::Task<StorageArtifact> StorageService::renameArtifact(StorageArtifact artifact, QString title)
{
    // Surrounding spaces are dropped, so a title of only spaces is sent as an empty string.
    Json body = {{"title", title.trimmed()}};
    QCoro::Task<StorageArtifact> request = patchArtifact(artifact.id, std::move(body));
    co_return co_await std::move(request);
}

// Sends all four fields each time, even when one is empty, so a caller changing a single field
// must pass the current values of the others. An empty description therefore goes out as "" and is
// not left out.
QCoro::Task<StorageArtifact> StorageService::updateArtifactDetails(StorageArtifact artifact,
                                                                   QString accessScope,
                                                                   QString description,
                                                                   QStringList tags,
                                                                   QString title)
{
    // Starts as an array so that an empty tag list is sent as [] and not as null.
    Json tagList = Json::array();
    for (const QString &tag : std::as_const(tags))
        tagList.push_back(tag);
    Json body = Json::object();
    body["title"] = title.trimmed();
    body["description"] = description.trimmed();
    body["tags"] = std::move(tagList);
    body["accessScope"] = accessScopeOf(accessScope);
    QCoro::Task<StorageArtifact> request = patchArtifact(artifact.id, std::move(body));
    co_return co_await std::move(request);
}

// The answer holds only the user's state for the artifact, not the artifact itself, so the caller
// has to combine the two. The state returned is the one the server reports, not the flag that was
// sent.
QCoro::Task<StorageArtifactUserState> StorageService::setFavorite(StorageArtifact artifact,
                                                                  bool favorited)
{
    const QString path = artifactPath(artifact.id) + u"/state"_s;
    ApiCallOptions options{.data = Json{{"favorited", favorited}}};
    QCoro::Task<HttpResponse> request = m_apiClient.put(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *state = at(response.json(), "state");
    if (state == nullptr || !state->is_object())
        failWith(u"artifact_state_update_failed"_s, response.json());
    co_return StorageArtifactUserState::fromJson(*state);
}

QCoro::Task<QList<StorageCollection>> StorageService::loadCollections()
{
    const QString path = u"/api/artifact-collections"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // Unlike the single-object calls, the list calls have no failure code of their own for a
    // missing list: the result of at() goes straight to records().
    co_return records<StorageCollection>(at(response.json(), "collections"));
}

QCoro::Task<StorageCollection> StorageService::createCollection(QString name, QString ownerType)
{
    const QString path = u"/api/artifact-collections"_s;
    Json body = Json::object();
    body["name"] = name.trimmed();
    // The fallback here is "user", whereas accessScopeOf() falls back to "owner"; the two sets of
    // words are not interchangeable.
    body["ownerType"] = ownerType == u"tenant" ? u"tenant"_s : u"user"_s;
    ApiCallOptions options{.data = std::move(body)};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *collection = at(response.json(), "collection");
    if (collection == nullptr || !collection->is_object())
        failWith(u"artifact_collection_create_failed"_s, response.json());
    co_return StorageCollection::fromJson(*collection);
}

QCoro::Task<> StorageService::deleteCollection(QString collectionId)
{
    const QString path = collectionPath(collectionId);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    co_await std::move(request);
}

// Membership is a resource of its own: the same path is written with PUT to add the artifact and
// removed with DELETE to take it out. Collection c1 and artifact a1 give
// /api/artifact-collections/c1/artifacts/a1.
QCoro::Task<>
StorageService::setArtifactInCollection(QString artifactId, QString collectionId, bool included)
{
    const QString path =
        collectionPath(collectionId) + u"/artifacts/"_s + encodePathSegment(artifactId);
    ApiCallOptions options;
    // The conditional evaluates just the chosen branch, so one request is made and options is
    // moved from once.
    QCoro::Task<HttpResponse> request = included
                                            ? m_apiClient.put(path, std::move(options))
                                            : m_apiClient.deleteResource(path, std::move(options));
    co_await std::move(request);
}

QCoro::Task<QList<StorageArtifactVersionHistory>> StorageService::loadVersions(QString artifactId)
{
    const QString path = artifactPath(artifactId) + u"/versions"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return records<StorageArtifactVersionHistory>(at(response.json(), "versions"));
}

QCoro::Task<QList<StorageArtifactEntry>> StorageService::loadEntries(QString artifactId)
{
    const QString path = artifactPath(artifactId) + u"/entries"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    QList<StorageArtifactEntry> entries =
        records<StorageArtifactEntry>(at(response.json(), "entries"));
    entries.removeIf([](const StorageArtifactEntry &entry) { return entry.contentUrl.isEmpty(); });
    co_return entries;
}

QCoro::Task<QByteArray> StorageService::loadContent(StorageArtifact artifact)
{
    // The check must precede the dereference below. Being thrown inside a coroutine, the failure
    // reaches the caller when the task is awaited, not at the call.
    if (!artifact.contentUrl)
        contentUnavailable();
    QCoro::Task<QByteArray> request = loadUrlBytes(*artifact.contentUrl);
    co_return co_await std::move(request);
}

// Returns the whole body in memory. To write content to a file through the cache instead, use
// downloadUrlToFile().
QCoro::Task<QByteArray> StorageService::loadUrlBytes(QString url)
{
    Json query = Json::object();
    QCoro::Task<HttpResponse> request = m_apiClient.getBytes(url, std::move(query));
    const HttpResponse response = co_await std::move(request);
    co_return response.bytes();
}

QCoro::Task<> StorageService::downloadContentToFile(StorageArtifact artifact,
                                                    QString destinationPath)
{
    if (!artifact.contentUrl)
        contentUnavailable();
    // The cache key is built from the artifact and not from its URL, so a changed URL alone does
    // not change the key.
    QCoro::Task<> download = downloadUrlToFile(
        *artifact.contentUrl, std::move(destinationPath), contentCacheKey(artifact));
    co_await std::move(download);
}

// The marker goes into the requested address only. The cache key is used exactly as the caller
// gives it, so it has to tell different contents apart by itself. Headers and progress are passed
// default-constructed, and callers have no way to follow the progress here.
QCoro::Task<>
StorageService::downloadUrlToFile(QString url, QString destinationPath, QString cacheKey)
{
    const QString marked = withDownloadMarker(url);
    HttpHeaders headers;
    ApiClient::ProgressOperation progress;
    QCoro::Task<> download = m_apiClient.downloadCachedToFile(
        marked, destinationPath, cacheKey, std::move(headers), std::move(progress));
    co_await std::move(download);
}

QCoro::Task<StorageShareOverview> StorageService::loadSharing(QString artifactId)
{
    const QString grantsPath = artifactPath(artifactId) + u"/grants"_s;
    const QString linksPath = artifactPath(artifactId) + u"/share-links"_s;
    ApiCallOptions grantsOptions;
    ApiCallOptions linksOptions;
    // Both are on their way before either is awaited; both are awaited, so neither runs on
    // unowned when the other fails.
    QCoro::Task<HttpResponse> grantsRequest = m_apiClient.get(grantsPath, std::move(grantsOptions));
    QCoro::Task<HttpResponse> linksRequest = m_apiClient.get(linksPath, std::move(linksOptions));
    std::exception_ptr failure;
    // Declared outside the try blocks because both answers are needed after them.
    HttpResponse grants;
    HttpResponse links;
    try {
        grants = co_await std::move(grantsRequest);
    } catch (...) {
        // A handler may not contain co_await, so the exception is stored here and the second
        // request is awaited after the handler has ended.
        failure = std::current_exception();
    }
    try {
        links = co_await std::move(linksRequest);
    } catch (...) {
        // The first failure is kept: when both requests fail, the caller sees the one from the
        // grants and the one from the links is dropped.
        if (!failure)
            failure = std::current_exception();
    }
    // One failed request fails the whole call, even when the other succeeded, so no half-filled
    // overview is returned.
    if (failure)
        std::rethrow_exception(failure);
    // The first answer supplies two of the lists, grants and invitations; the second supplies the
    // links.
    co_return StorageShareOverview{
        .grants = records<StorageShareGrant>(at(grants.json(), "grants")),
        .invitations = records<StorageShareInvitation>(at(grants.json(), "invitations")),
        .links = records<StorageShareLink>(at(links.json(), "links")),
    };
}

// The answer is read from two places: the address from "invitation" and the direct flag from
// "grant". No address is required, unlike in createShareLink(), so callers must be ready for a
// result without one.
QCoro::Task<StorageShareCreateResult>
StorageService::inviteByEmail(QString artifactId,
                              bool canDownload,
                              QString email,
                              std::optional<QDateTime> expiresAt,
                              QString scope)
{
    const QString path = artifactPath(artifactId) + u"/grants"_s;
    Json body = Json::object();
    body["type"] = "email";
    body["email"] = email.trimmed();
    // Anything but "tenant" is sent as "user".
    body["scope"] = scope == u"tenant" ? u"tenant"_s : u"user"_s;
    body["expiresAt"] = utcOrNull(expiresAt);
    body["canDownload"] = canDownload;
    ApiCallOptions options{.data = std::move(body)};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &answer = response.json();
    co_return StorageShareCreateResult{
        .url = nullableString(at(mapValue(at(answer, "invitation")), "url")),
        .passcode = std::nullopt,
        .direct = boolValue(at(mapValue(at(answer, "grant")), "direct")),
    };
}

// Creates a link and insists on getting its address back, since a link without one could not be
// handed on. The passcode in the result is the one in the answer, not the argument, so the caller
// should show that one.
QCoro::Task<StorageShareCreateResult>
StorageService::createShareLink(QString artifactId,
                                bool canDownload,
                                std::optional<QDateTime> expiresAt,
                                std::optional<qint64> maxAccessCount,
                                QString passcode,
                                bool requirePasscode)
{
    const QString path = artifactPath(artifactId) + u"/share-links"_s;
    Json body = Json::object();
    body["requirePasscode"] = requirePasscode;
    // Sent even when no passcode is required; requirePasscode travels beside it as a separate
    // field.
    body["passcode"] = passcode.trimmed();
    body["expiresAt"] = utcOrNull(expiresAt);
    // The test is for presence, not for value: a limit of 0 is sent as 0, and only a missing limit
    // becomes null.
    body["maxAccessCount"] = maxAccessCount ? Json(*maxAccessCount) : Json(nullptr);
    body["canDownload"] = canDownload;
    ApiCallOptions options{.data = std::move(body)};
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &link = mapValue(at(response.json(), "link"));
    std::optional<QString> url = nullableString(at(link, "url"));
    if (!url)
        failWith(u"share_link_create_failed"_s, response.json());
    co_return StorageShareCreateResult{
        .url = std::move(url),
        .passcode = nullableString(at(link, "passcode")),
        .direct = false,
    };
}

QCoro::Task<> StorageService::revokeShare(QString artifactId, QString kind, QString shareId)
{
    // The last case catches every other kind, so a misspelt one such as "grants" addresses a share
    // link. Artifact a1, kind "invitation" and share s1 give /api/artifacts/a1/invitations/s1.
    const QString segment = kind == u"grant"        ? u"grants"_s
                            : kind == u"invitation" ? u"invitations"_s
                                                    : u"share-links"_s;
    const QString path =
        artifactPath(artifactId) + u'/' + segment + u'/' + encodePathSegment(shareId);
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    co_await std::move(request);
}

QCoro::Task<StorageUsage> StorageService::loadUsage()
{
    const QString path = u"/api/artifacts/storage-usage"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *usage = at(response.json(), "usage");
    // Usage is either complete enough to be an object or a failure; no zero usage is made up for
    // an answer without it.
    if (usage == nullptr || !usage->is_object())
        failWith(u"artifact_storage_usage_unavailable"_s, response.json());
    co_return StorageUsage::fromJson(*usage);
}

// A single request covers the whole trash, without ids. The count comes from "purged" in the
// answer, and no failure code is raised here when it is missing.
QCoro::Task<qint64> StorageService::emptyTrash()
{
    const QString path = u"/api/artifacts/trash"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return intValue(at(response.json(), "purged"));
}

QCoro::Task<QList<StorageUploadStatus>> StorageService::loadUploadStatuses()
{
    const QString path = u"/api/artifacts/upload-sessions"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return records<StorageUploadStatus>(at(response.json(), "uploads"));
}

// An address that already has a query is extended with "&": "/x?v=2" becomes "/x?v=2&download=1",
// while "/x" becomes "/x?download=1". The marker is not looked for first, so applying this twice
// adds it twice.
QString StorageService::withDownloadMarker(const QString &url)
{
    return url + (url.contains(u'?') ? u"&download=1"_s : u"?download=1"_s);
}

// Joins id, version id and time of last update with colons: artifact a1 at version v3 gives
// "a1:v3:" and then the time, and without a version "a1:null:" and then the time. Milliseconds are
// included so that two updates within one second still get different keys. Altering this format
// means that files stored under the former keys are no longer found.
QString StorageService::contentCacheKey(const StorageArtifact &artifact)
{
    const QString versionId = artifact.version ? artifact.version->id : u"null"_s;
    // The pattern itself writes no time zone, so "Z" is added by hand for UTC times; times of
    // another kind get no suffix.
    return artifact.id + u':' + versionId + u':' +
           artifact.updatedAt.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) +
           (artifact.updatedAt.timeSpec() == Qt::UTC ? u"Z"_s : QString());
}
