/*
 * Sends one request carrying the running version and build, and parses the JSON answer into an
 * optional update. A timer races the request and cancels it through its token when the total limit
 * passes; the catch block then reports that cancellation as a timeout. The service must outlive
 * the returned task, which uses its members after suspending.
 */
#include "core/version/app_version_service.h"

#include "core/app_version_info.h"
#include "core/http/http_client.h"

#include <QTimer>

AppVersionService::AppVersionService(AppConfig config,
                                     std::unique_ptr<HttpClient> transport,
                                     Limits limits)
    : m_config(std::move(config)), m_transport(std::move(transport)), m_limits(limits)
{}

AppVersionService::AppVersionService(AppConfig config, std::unique_ptr<HttpClient> transport)
    : AppVersionService(std::move(config), std::move(transport), Limits{})
{}

AppVersionService::~AppVersionService() = default;

QCoro::Task<std::optional<AppVersionUpdate>> AppVersionService::check()
{
    const AppVersionInfo running = AppVersionInfo::fromPlatform(m_config.environment);
    HttpRequestOptions options;
    options.path = kVersionPath;
    options.baseUrl = m_config.apiBaseUrl;
    options.queryParameters = {{"currentVersion", running.version},
                               {"currentBuild", running.buildNumber}};
    options.responseType = HttpResponseType::json;
    options.sendTimeout = m_limits.send;
    options.receiveTimeout = m_limits.receive;
    options.cancelToken = CancelToken::create();

    // The total limit cancels the request; the flag tells that cancellation from others.
    auto timedOut = std::make_shared<bool>(false);
    // Lives in the coroutine frame, so it stops when check() ends either way. It needs a running
    // event loop on this thread to fire.
    QTimer deadline;
    deadline.setSingleShot(true);
    // options is declared before deadline and so outlives it, which keeps the raw token pointer
    // valid in the handler.
    QObject::connect(&deadline,
                     &QTimer::timeout,
                     options.cancelToken.get(),
                     [timedOut, token = options.cancelToken.get()] {
                         *timedOut = true;
                         // The flag is set first, so the catch block sees it even if cancelling
                         // resumes the request at once.
                         token->cancel();
                     });
    // With the default limits, sending and receiving could take 15 s each; this cuts the sum at 20
    // s.
    deadline.start(m_limits.total);

    const QUrl base = m_config.apiBaseUrl;
    std::optional<HttpResponse> response;
    try {
        response = co_await m_transport->request(options);
    } catch (const HttpException &error) {
        // Failures before the deadline pass through unchanged.
        if (!*timedOut)
            throw;
        throw HttpException(
            HttpFailureKind::receiveTimeout,
            error.method(),
            error.url(),
            QStringLiteral("The version check timed out after %1 ms").arg(m_limits.total.count()));
    }
    co_return AppVersionUpdate::parse(response->json(), base);
}
