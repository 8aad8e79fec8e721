/*
 * Asks the server for a documentation page and falls back to the bundled documents when it answers
 * 404. Both parameters are taken by value, so they are still there for the fallback after the
 * coroutine has been suspended.
 */
#include "features/developer/developer_docs_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "features/developer/developer_docs_bundled.h"

#include <exception>

using namespace Qt::StringLiterals;

DeveloperDocsService::DeveloperDocsService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<DeveloperDocsResponse> DeveloperDocsService::loadDocs(QString locale, QString slug)
{
    ApiCallOptions options;
    options.queryParameters["locale"] = locale.toStdString();
    // Sent as given: the server decides what white space means.
    if (!slug.isEmpty())
        options.queryParameters["slug"] = slug.toStdString();
    // Keeps the 404 itself, so that the caller gets the original exception when no bundled
    // document matches.
    std::exception_ptr notFound;
    try {
        const HttpResponse response =
            co_await m_apiClient.get(u"/api/docs/mobile"_s, std::move(options));
        const Json &json = response.json();
        // A body that is not a JSON object is parsed as an empty one.
        co_return DeveloperDocsResponse::fromJson(json.is_object() ? json : Json::object());
    } catch (const ApiRequestException &failure) {
        if (failure.statusCode() != 404)
            throw;
        notFound = std::current_exception();
    }
    std::optional<DeveloperDocsResponse> bundled = DeveloperDocsBundled::docs(locale, slug);
    if (!bundled)
        std::rethrow_exception(notFound);
    co_return std::move(*bundled);
}
