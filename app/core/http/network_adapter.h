#pragma once

#include "core/http/http_request_options.h"
#include "core/http/http_response.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>

#include <optional>

// The connection layer under HttpClient, over Qt Network. Keeps nothing between requests:
// no cookies (Qt's default jar would keep and send them), no cache, no credentials, and it
// never waits for connectivity. Follows no redirect itself.
class NetworkAdapter : public QObject
{
    Q_OBJECT

public:
    // Qt's own inactivity limit of every request, also when no receive time-out is given.
    static constexpr std::chrono::milliseconds kRequestTimeout{360'000};

    // The most a streamed answer buffers ahead of its reader.
    static constexpr qint64 kStreamBufferBytes = 1024 * 1024;

    explicit NetworkAdapter(QObject *parent = nullptr);
    ~NetworkAdapter() override;

    // One request on the wire. The options must be complete (the client has merged its
    // base options). A JSON or byte answer comes back with its raw bytes; a stream answer
    // as soon as its headers are in. Any status is an answer here; network failures throw
    // HttpException of their kind. Only http and https go out: any other address fails
    // with the kind unknown before anything is read.
    QCoro::Task<HttpResponse> fetch(HttpRequestOptions options);

    // Refuses new requests; force also cancels the running ones (not a streamed answer
    // already handed out). Destroying the adapter cancels them with
    // TaskOwner::kDestroyedReason, and its streams end with its manager.
    void close(bool force);

    // Applied to every https request (tests trust their own certificate this way).
    void setSslConfiguration(const QSslConfiguration &configuration);

    QNetworkAccessManager &manager() { return m_manager; }

private:
    QNetworkAccessManager m_manager;
    std::optional<QSslConfiguration> m_sslConfiguration;
    bool m_closed = false;
    // Holds the requests until their answers (or headers) are in.
    TaskOwner m_tasks;
};
