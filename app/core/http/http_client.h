#pragma once

#include "core/http/http_exception.h"
#include "core/http/http_request_options.h"
#include "core/http/http_response.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class NetworkAdapter;

// The HTTP client under every service request: merges a request's options with the base
// options, runs the hooks, follows redirects itself, checks the status and decodes the body.
//
// Redirects: Qt's own policy would forward the authorization header to any host, so the
// client follows at most maxRedirects hops by hand. Within one origin every header goes
// along; to another origin the session headers are dropped (or the redirect is refused, for
// requests that ask so); https to http is refused.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    struct BaseOptions
    {
        QUrl baseUrl;
        HttpHeaders headers;
        HttpResponseType responseType = HttpResponseType::json;
        HttpRequestOptions::Timeout connectTimeout;
        HttpRequestOptions::Timeout sendTimeout;
        HttpRequestOptions::Timeout receiveTimeout;
    };

    // Observers of every request; they see the merged options.
    struct Hooks
    {
        std::function<void(const HttpRequestOptions &)> onRequest;
        std::function<void(const HttpRequestOptions &, const HttpResponse &)> onResponse;
        std::function<void(const HttpRequestOptions &, const HttpException &)> onError;
    };

    // Headers that never follow a redirect to another origin.
    static const QStringList &sessionHeaderNames();

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    BaseOptions &baseOptions() { return m_baseOptions; }
    const BaseOptions &baseOptions() const { return m_baseOptions; }
    void addHooks(Hooks hooks);

    // Throws HttpException: of kind badResponse, carrying the answer, when the status is not
    // accepted; of the network kinds otherwise.
    QCoro::Task<HttpResponse> request(HttpRequestOptions options);

    // The options a request is sent with: base options filled in, base headers first.
    HttpRequestOptions merged(HttpRequestOptions options) const;

    NetworkAdapter &adapter() { return *m_adapter; }
    // Refuses new requests; force also cancels the running ones.
    void close(bool force);

private:
    QCoro::Task<HttpResponse> follow(const HttpRequestOptions &options);
    void notifyError(const HttpRequestOptions &options, const HttpException &error) const;

    BaseOptions m_baseOptions;
    QList<Hooks> m_hooks;
    std::unique_ptr<NetworkAdapter> m_adapter;
    // Last: its guards fail before the adapter goes and ends the running requests.
    TaskOwner m_tasks;
};
