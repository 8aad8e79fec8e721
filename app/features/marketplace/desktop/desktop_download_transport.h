#pragma once

#include "core/cancel_token.h"
#include "core/http/http_headers.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// The wire under one installer download: plain GETs without session headers or cookies that
// follow no redirect and take any status as an answer, so the caller applies its own rules.
class DesktopDownloadTransport
{
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{30'000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{120'000};

    // The body of an answer, chunk by chunk; none once it is complete.
    class Body
    {
    public:
        virtual ~Body();
        virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    };

    struct Answer
    {
        int status = 0;
        HttpHeaders headers;
        // None when the answer has no body.
        std::unique_ptr<Body> body;
    };

    virtual ~DesktopDownloadTransport();

    // Network failures, time-outs and cancellation throw HttpException of their kind, also
    // while a body is read.
    virtual QCoro::Task<Answer> get(QUrl url, std::shared_ptr<CancelToken> cancelToken) = 0;
    // Ends every request and body at once.
    virtual void close() = 0;

    // The transport over Qt Network; tls replaces the trust of https requests when given.
    static std::unique_ptr<DesktopDownloadTransport>
    network(const std::optional<QSslConfiguration> &tls = std::nullopt);
};
