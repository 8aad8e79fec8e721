#pragma once

#include "fake_response.h"
#include "fake_route_match.h"
#include "recorded_request.h"

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// A loopback HTTP fake of the service for tests and the local development service.
//
// The server runs on its own threads from construction to destruction; every request is
// recorded in order. Routes are looked up by method and exact path, then by the longest
// prefix route (a path ending in "*"); among the routes of that path, the one whose match
// (query items, JSON body keys) has the most conditions that all hold answers, so a request
// the specific routes do not match falls through to the general one. Unmatched requests
// answer 404 with {"error":"not_found","message":"No fake route for METHOD PATH"}.
//
// Thread safety: every member may be called from any thread. Dynamic route handlers and the
// request observer run on a server thread, never on the thread that created the service.
class FakeService
{
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;
    // Called on a server thread once the answer for a request is chosen.
    using Observer = std::function<void(const RecordedRequest &, const FakeResponse &)>;

    // Listens on 127.0.0.1, on an ephemeral port when port is 0. Throws std::runtime_error
    // when the port cannot be bound.
    explicit FakeService(quint16 port = 0);

    // An https service on an ephemeral port, with the certificate and key in PEM files.
    struct Tls
    {
        QString certificatePath;
        QString keyPath;
    };
    explicit FakeService(const Tls &tls);
    ~FakeService();

    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    quint16 port() const;
    // http://127.0.0.1:PORT (https for a TLS service)
    QUrl baseUrl() const;
    // baseUrl() with the path (and query) appended, for building requests in tests.
    QUrl url(QAnyStringView pathAndQuery) const;

    // A later route for the same method, path and match conditions replaces the earlier one.
    void route(QAnyStringView method, QAnyStringView path, const FakeResponse &response);
    void route(QAnyStringView method, QAnyStringView path, Handler handler);
    void route(QAnyStringView method,
               QAnyStringView path,
               const FakeRouteMatch &match,
               const FakeResponse &response);
    void
    route(QAnyStringView method, QAnyStringView path, const FakeRouteMatch &match, Handler handler);
    // Answers the responses in turn; the last one keeps answering once the others are used.
    void
    routeSequence(QAnyStringView method, QAnyStringView path, const QList<FakeResponse> &responses);
    void routeSequence(QAnyStringView method,
                       QAnyStringView path,
                       const FakeRouteMatch &match,
                       const QList<FakeResponse> &responses);
    // Removes the method's routes for the path, whatever their match conditions.
    void removeRoute(QAnyStringView method, QAnyStringView path);
    void clearRoutes();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(QAnyStringView method, QAnyStringView path) const;
    qsizetype requestCount() const;
    // Answers whose client went away before their body was written: streamed ones and plain
    // ones of 256 KiB and more.
    qsizetype abandonedAnswers() const;
    // A default-constructed request (empty method) when none was received.
    RecordedRequest lastRequest() const;
    void clearRequests();
    // Processes Qt events until at least count requests are recorded or timeoutMs passes.
    [[nodiscard]] bool waitForRequests(qsizetype count, int timeoutMs = 5000) const;

    // The development service turns recording off so a long run does not grow without end.
    void setRecording(bool enabled);
    void setObserver(Observer observer);

private:
    void start(quint16 port);

    class Private;
    std::unique_ptr<Private> m_d;
};
