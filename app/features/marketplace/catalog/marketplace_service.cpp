/*
 * Turns each marketplace action into one HTTP request and its answer into typed values. The
 * methods are coroutines that build a path, send the request through the borrowed ApiClient, await
 * the response and only then parse it. Ids from callers go through encodePathSegment before they
 * join a path, and the calls that open or download an app share launchUri for the returned
 * address. The client is held by reference, so it must outlive the service.
 */
#include "features/marketplace/catalog/marketplace_service.h"

#include "features/marketplace/catalog/marketplace_json.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An empty answer reads as an empty list.
const Json &arrayOf(const HttpResponse &response)
{
    // Static, because callers get a reference to it and iterate over it after this function has
    // returned.
    static const Json kEmpty = Json::array();
    const Json &body = response.json();
    return body.is_array() ? body : kEmpty;
}

// An answer that is not an object reads as {}, so the parsers fall back to their defaults instead
// of failing.
Json objectOf(const HttpResponse &response)
{
    return MarketplaceJson::mapValue(response.json());
}

// Only the slug is encoded. The tail is appended as it stands and must bring its own leading
// slash: "x" and "/private-app/launch" give "/api/marketplace/apps/x/private-app/launch".
QString marketplaceAppPath(const QString &slug, const QString &tail)
{
    return u"/api/marketplace/apps/"_s + encodePathSegment(slug) + tail;
}

QString installPath(const QString &appSpecId)
{
    return u"/api/app-platform/marketplace/"_s + encodePathSegment(appSpecId) + u"/install"_s;
}

QString sharedAppPath(const QString &specId, const QString &tail)
{
    return u"/api/marketplace/shared-apps/"_s + encodePathSegment(specId) + tail;
}

} // namespace

MarketplaceService::MarketplaceService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QUrl MarketplaceService::launchUri(const Json &body)
{
    // A pointer, because a reference could not be redirected to "url" below.
    const Json *chosen = &MarketplaceJson::value(body, "launch_url");
    if (!chosen->is_string() || chosen->get_ref<const std::string &>().empty())
        chosen = &MarketplaceJson::value(body, "url");
    // Only a missing, non-text or empty "launch_url" leads to "url". A filled "launch_url" that is
    // not an https address fails, even when "url" holds a good one.
    if (chosen->is_string()) {
        const QUrl uri(chosen->get<QString>(), QUrl::TolerantMode);
        // A relative or http address can also be a valid QUrl, so scheme and host are checked on
        // their own. QUrl lowercases the scheme, so "HTTPS" passes as well.
        if (uri.isValid() && uri.scheme() == u"https"_s && !uri.host().isEmpty())
            return uri;
    }
    throw ApiRequestException(u"App launch URL was not returned"_s);
}

QCoro::Task<QList<MarketplaceApp>> MarketplaceService::loadApps()
{
    const QString path = u"/api/marketplace/apps"_s;
    // The path is a local of the coroutine, so it stays alive while the request is pending.
    QCoro::Task<HttpResponse> request = m_apiClient.get(path);
    const HttpResponse response = co_await std::move(request);
    QList<MarketplaceApp> apps;
    // Entries that are not objects are skipped, so the list can be shorter than the answer.
    for (const Json &entry : arrayOf(response)) {
        if (entry.is_object())
            apps.append(MarketplaceApp::fromJson(MarketplaceJson::mapValue(entry)));
    }
    co_return apps;
}

QCoro::Task<QList<DesktopCatalogApp>> MarketplaceService::loadDesktopApps()
{
    const QString path = u"/api/desktop-apps"_s;
    ApiCallOptions options;
    options.receiveTimeout = kDesktopReceiveTimeout;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    QList<DesktopCatalogApp> apps;
    for (const Json &entry : arrayOf(response)) {
        // Skipping covers non-objects only. An exception from fromJson leaves the coroutine, and
        // the apps read so far are lost with it.
        if (entry.is_object())
            apps.append(DesktopCatalogApp::fromJson(entry));
    }
    co_return apps;
}

// The arguments are taken by value, because a reference parameter could dangle once the coroutine
// suspends.
QCoro::Task<QUrl> MarketplaceService::desktopInstallerUrl(QString installerId,
                                                          std::shared_ptr<CancelToken> cancelToken)
{
    const QString path = u"/api/desktop-apps/"_s + encodePathSegment(installerId) + u"/download"_s;
    ApiCallOptions options;
    options.receiveTimeout = kDesktopReceiveTimeout;
    options.cancelToken = std::move(cancelToken);
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return launchUri(response.json());
}

QCoro::Task<QUrl> MarketplaceService::launchPrivateApp(QString slug)
{
    const QString path = marketplaceAppPath(slug, u"/private-app/launch"_s);
    QCoro::Task<HttpResponse> request = m_apiClient.post(path);
    const HttpResponse response = co_await std::move(request);
    co_return launchUri(response.json());
}

QCoro::Task<> MarketplaceService::installPrivateApp(QString slug,
                                                    QHash<QString, QString> runtimeModels)
{
    const QString path = marketplaceAppPath(slug, u"/private-app/purchase"_s);
    // Without choices the body stays {}; "runtime_models" is left out rather than sent empty.
    Json body = Json::object();
    if (!runtimeModels.isEmpty()) {
        // Sorted, so the request is the same for the same choices.
        QStringList envs = runtimeModels.keys();
        std::sort(envs.begin(), envs.end());
        // A choice of "m1" for the env "CHAT_MODEL" gives {"runtime_models": {"CHAT_MODEL":
        // "m1"}}.
        Json models = Json::object();
        for (const QString &env : envs)
            models[env.toStdString()] = runtimeModels.value(env);
        body["runtime_models"] = std::move(models);
    }
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    // The answer is dropped, but the co_await is still needed: it holds the caller until the
    // request is done and passes a failure on.
    co_await std::move(request);
}

QCoro::Task<>
MarketplaceService::updatePrivateApp(QString appSpecId, QString action, std::optional<bool> enabled)
{
    const QString path = installPath(appSpecId);
    // The outer braces hold a list of key and value pairs, which the JSON library reads as an
    // object, here {"action": "pause"} for "pause".
    Json body = {{"action", action}};
    // This tests whether a value was given, not the value itself, so an explicit false is sent.
    if (enabled)
        body["enabled"] = *enabled;
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> request = m_apiClient.patch(path, std::move(options));
    co_await std::move(request);
}

QCoro::Task<> MarketplaceService::uninstallPrivateApp(QString appSpecId)
{
    // The same path as updatePrivateApp; only the HTTP method tells the two apart.
    const QString path = installPath(appSpecId);
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path);
    co_await std::move(request);
}

QCoro::Task<QList<MarketplaceRuntimeModel>> MarketplaceService::loadRuntimeModels()
{
    const QString path = u"/api/models"_s;
    QCoro::Task<HttpResponse> request = m_apiClient.get(path);
    const HttpResponse response = co_await std::move(request);
    // The catalogue of "/api/models" is shared with the chat and developer pages, which read
    // both a bare list and {"models": [...]}; read it as they do.
    const Json &body = response.json();
    static const Json kNone = Json::array();
    // For a non-object, wrapped is only a placeholder. The chain below tests is_object before it
    // compares or dereferences wrapped, and that order must stay.
    const auto wrapped = body.is_object() ? body.find("models") : body.end();
    const Json &entries = body.is_array() ? body
                          : body.is_object() && wrapped != body.end() && wrapped->is_array()
                              ? *wrapped
                              : kNone;
    QList<MarketplaceRuntimeModel> models;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        MarketplaceRuntimeModel model = MarketplaceRuntimeModel::fromJson(entry);
        // Slots and install requests refer to a model by its name, so one without a name could not
        // be chosen.
        if (!model.name.isEmpty())
            models.append(std::move(model));
    }
    co_return models;
}

QCoro::Task<MarketplaceSubscriptionResult> MarketplaceService::subscribe(QString specId)
{
    const QString path = sharedAppPath(specId, u"/subscribe"_s);
    QCoro::Task<HttpResponse> request = m_apiClient.post(path);
    const HttpResponse response = co_await std::move(request);
    // An answer without a key is no error here; the result's apiKey is then absent.
    co_return MarketplaceSubscriptionResult::fromJson(objectOf(response));
}

QCoro::Task<> MarketplaceService::unsubscribe(QString specId)
{
    const QString path = sharedAppPath(specId, u"/subscribe"_s);
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(path);
    co_await std::move(request);
}

QCoro::Task<QUrl> MarketplaceService::launchSharedApp(QString specId)
{
    const QString path = sharedAppPath(specId, u"/launch"_s);
    QCoro::Task<HttpResponse> request = m_apiClient.post(path);
    const HttpResponse response = co_await std::move(request);
    co_return launchUri(response.json());
}

QCoro::Task<MarketplaceSharedAppUsage> MarketplaceService::loadSharedAppUsage(QString specId)
{
    const QString path = sharedAppPath(specId, u"/usage"_s);
    QCoro::Task<HttpResponse> request = m_apiClient.get(path);
    const HttpResponse response = co_await std::move(request);
    // An answer that is not an object gives zero usage and empty texts rather than a failure.
    co_return MarketplaceSharedAppUsage::fromJson(objectOf(response));
}

QCoro::Task<QString> MarketplaceService::rotateSharedAppKey()
{
    const QString path = u"/api/marketplace/shared-apps/keys/rotate"_s;
    QCoro::Task<HttpResponse> request = m_apiClient.post(path);
    const HttpResponse response = co_await std::move(request);
    // Unlike subscribe, a missing or empty key fails the call, and the key is returned as sent,
    // untrimmed.
    const Json &key = MarketplaceJson::value(response.json(), "api_key");
    if (!key.is_string() || key.get_ref<const std::string &>().empty())
        throw ApiRequestException(u"Shared app key was not returned"_s);
    co_return key.get<QString>();
}
