/*
 * Fetches the published poster design and the raw bytes of an image a design refers to. The two
 * treat failure differently: the design request swallows exceptions and ends in the built-in
 * default, while an asset download lets them reach the awaiting caller. An asset reference is
 * sorted by its form, first the brand icon, then data URIs, then paths, and a path is requested
 * only after it passes both a text check and an origin check.
 */
#include "features/referral/poster/referral_poster_service.h"

#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/referral_poster_data_uri.h"

#include "core/api/api_client.h"
#include "core/debug_printer.h"

#include <QFile>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString kDesignPath = u"/api/marketing/poster-design"_s;
const QString kBrandIcon = u"/brand/icon.svg"_s;
const QString kBrandMarkResource = u":/assets/brand/logo.svg"_s;

// One "/" followed by neither "/" nor "\": "//host/x" names another host, and "/\host/x" does
// too for the URL parsers that read a backslash as a slash. Control characters are refused
// as well, since some parsers drop them and would see "//" where we saw "/".
bool isSiteRelativePath(QStringView url)
{
    if (url.size() < 2 || url[0] != u'/' || url[1] == u'/' || url[1] == u'\\')
        return false;
    return std::none_of(url.cbegin(), url.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

// A missing port counts as the scheme's default, so an https URL without one matches the same host
// with 443.
bool isOnOrigin(const QUrl &url, const QUrl &origin)
{
    const auto defaultPort = [](const QUrl &of) {
        return of.scheme() == u"https" ? 443 : 80;
    };
    return url.isValid() && url.scheme() == origin.scheme() &&
           url.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort(url)) == origin.port(defaultPort(origin));
}

} // namespace

// Keeps a reference, so the client has to outlive the service and its unfinished tasks.
ReferralPosterService::ReferralPosterService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<ReferralPosterDesign> ReferralPosterService::loadPublishedDesign()
{
    try {
        QCoro::Task<HttpResponse> request = m_apiClient.get(kDesignPath);
        const HttpResponse response = co_await std::move(request);
        const Json *design = JsonRead::find(response.json(), "design");
        // A reply without a "design" object is not treated as an error; it falls through to the
        // default below.
        if (design != nullptr && design->is_object())
            co_return ReferralPosterDesign::fromJson(*design);
    } catch (const std::exception &error) {
        // The poster is drawn from the default design; the user sees no error for this.
        debugPrint(u"[referral] poster design unavailable: "_s + QString::fromUtf8(error.what()));
    }
    co_return defaultReferralPosterDesign();
}

// url is taken by value, so the coroutine holds its own copy and the caller's string may go away
// while the request runs.
QCoro::Task<std::optional<QByteArray>> ReferralPosterService::loadAssetBytes(QString url)
{
    if (url.isEmpty())
        co_return std::nullopt;
    // This has to come before the path check: the icon's name is itself a valid path and would
    // otherwise be downloaded.
    if (url == kBrandIcon) {
        QFile brandMark(kBrandMarkResource);
        if (!brandMark.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return brandMark.readAll();
    }
    if (url.startsWith(u"data:", Qt::CaseInsensitive))
        co_return decodeReferralPosterDataUri(url);
    if (!isSiteRelativePath(url))
        co_return std::nullopt;
    HttpRequestOptions target;
    target.path = url;
    target.baseUrl = m_apiClient.config().apiBaseUrl;
    // Compares the path as joined with the base URL, so a scheme, host or port changed by the
    // joining is caught before the request.
    if (!isOnOrigin(target.uri(), m_apiClient.config().apiBaseUrl))
        co_return std::nullopt;

    const Json noQuery = Json::object();
    QCoro::Task<HttpResponse> request = m_apiClient.getBytes(url, noQuery);
    const HttpResponse response = co_await std::move(request);
    QByteArray bytes = response.bytes();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}
