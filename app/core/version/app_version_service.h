#pragma once

#include "core/app_config.h"
#include "core/app_version_update.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// Asks the service whether a newer desktop build exists. Runs on a transport of its own,
// without the session's headers, consent, repeats or refreshes, so it works signed out and
// never disturbs the session.
class AppVersionService
{
public:
    struct Limits
    {
        std::chrono::milliseconds send{15'000};
        std::chrono::milliseconds receive{15'000};
        // The whole check, however long the transport would still wait.
        std::chrono::milliseconds total{20'000};
    };

    static inline const QString kVersionPath =
        QStringLiteral("/api/public/website-downloads/macos/version");

    AppVersionService(AppConfig config, std::unique_ptr<HttpClient> transport, Limits limits);
    AppVersionService(AppConfig config, std::unique_ptr<HttpClient> transport);
    ~AppVersionService();

    // The update on offer, or none. Throws HttpException on a transport failure, a status
    // outside 200 to 299, and (of kind receiveTimeout) when the total limit passes.
    QCoro::Task<std::optional<AppVersionUpdate>> check();

private:
    AppConfig m_config;
    std::unique_ptr<HttpClient> m_transport;
    Limits m_limits;
};
