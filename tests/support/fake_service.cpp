/*
 * Runs an httplib server on loopback whose catch-all handlers pass each request to one routing
 * table. A request is recorded first, then answered from the best route, delayed if asked, shown
 * to the observer and finally written or dropped. Workers and callers share the routes, log and
 * observer under one mutex, while stopping has its own mutex and condition, so a waiting answer
 * blocks nobody. Construction binds the port before it starts the listening thread; destruction
 * wakes the sleepers, stops the server and joins that thread before the shared state goes away.
 */
#include "fake_service.h"

#include "fake_byte_range.h"
#include "fake_response_writer.h"
#include "loopback_sockets.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrlQuery>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Enough for the streams and delayed answers a test keeps open at once.
constexpr size_t kWorkerThreads = 16;
// An idle keep-alive connection ends after this, bounding how long a stop can wait.
constexpr time_t kKeepAliveSeconds = 2;

// One entry of the routing table. It answers either from sequence or, when that is empty, through
// handler.
struct Route
{
    QString method;
    // Without the trailing "*" for prefix routes.
    QString path;
    bool prefix = false;
    FakeRouteMatch match;
    FakeService::Handler handler;
    QList<FakeResponse> sequence;
    // Counts the answers given so far and may run past the end of sequence; answer() clamps it.
    // Changed only under the service's mutex.
    qsizetype next = 0;

    bool samePath(const Route &other) const
    {
        return method == other.method && path == other.path && prefix == other.prefix;
    }
    // Decides which route a new one replaces; removeRoute() uses the looser samePath().
    bool sameKey(const Route &other) const
    {
        return samePath(other) && match.sameConditions(other.match);
    }
};

Route routeFor(QAnyStringView method, QAnyStringView path, const FakeRouteMatch &match = {})
{
    Route route;
    route.match = match;
    route.method = method.toString().toUpper();
    route.path = path.toString();
    route.prefix = route.path.endsWith(u'*');
    if (route.prefix)
        route.path.chop(1);
    return route;
}

// httplib puts these among the request's headers itself; leaving them out keeps the record to what
// the client sent.
bool isServerAddedHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

RecordedRequest recordOf(const httplib::Request &request)
{
    RecordedRequest recorded;
    recorded.method = QString::fromStdString(request.method);
    // httplib keeps the request line's target as it came and decodes only path and params.
    recorded.target = QByteArray::fromStdString(request.target);
    recorded.path = QString::fromStdString(request.path);
    const auto queryStart = request.target.find('?');
    if (queryStart != std::string::npos) {
        // Parsed from the raw target to keep the items in the order sent, repeated names included.
        // For "/items?a=x%20y" the query part is "a=x%20y", recorded as a with the value "x y".
        const QUrlQuery query(QString::fromStdString(request.target.substr(queryStart + 1)));
        recorded.query = query.queryItems(QUrl::FullyDecoded);
    }
    for (const auto &[name, value] : request.headers) {
        if (!isServerAddedHeader(name)) {
            // Names are stored in lower case, so a Range header is found as "range" however the
            // client spelled it.
            recorded.headers.append(
                {QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value)});
        }
    }
    recorded.body = QByteArray::fromStdString(request.body);
    for (const auto &[name, file] : request.files) {
        recorded.formParts.append({QString::fromStdString(file.name),
                                   QString::fromStdString(file.filename),
                                   QByteArray::fromStdString(file.content_type),
                                   QByteArray::fromStdString(file.content)});
    }
    return recorded;
}

QString notFoundMessage(const RecordedRequest &request)
{
    return QStringLiteral("No fake route for %1 %2").arg(request.method, request.path);
}

} // namespace

class FakeService::Private
{
public:
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::thread thread;
    // Set before the listening thread starts and not changed afterwards, so workers read it
    // without a lock.
    quint16 port = 0;

    // Guards everything below up to the stop state.
    mutable std::mutex mutex;
    // Mutable, like the mutex, because the const waitForRequests() waits on it.
    mutable std::condition_variable requestRecorded;
    std::vector<Route> routes;
    QList<RecordedRequest> log;
    bool recording = true;
    Observer observer;

    std::mutex stopMutex;
    std::condition_variable stopRequested;
    bool stopping = false;

    // Atomic because workers count here without taking the mutex.
    std::atomic<qsizetype> abandoned = 0;

    // False when the service began stopping before the time was up.
    bool sleepUnlessStopping(int ms)
    {
        std::unique_lock lock(stopMutex);
        // With no time to wait this still reports a stop, so an undelayed answer is also given up
        // once stopping has begun.
        if (ms <= 0)
            return !stopping;
        // wait_for returns the predicate's last value: true on a stop, false when the time ran
        // out. The predicate also covers a stop signalled before the wait and wake-ups without
        // one.
        return !stopRequested.wait_for(
            lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    // The path decides first (exact, then the longest prefix), then the route whose match
    // has the most conditions, all holding; among equals the first added.
    Route *findRoute(const QString &method, const RecordedRequest &request)
    {
        // The caller must hold mutex, and the result points into routes, so it is valid only until
        // the lock is released.
        Route *best = nullptr;
        const auto rank = [](const Route &route) {
            return std::tuple(!route.prefix, route.path.size(), route.match.specificity());
        };
        for (Route &route : routes) {
            if (route.method != method)
                continue;
            const bool onPath =
                route.prefix ? request.path.startsWith(route.path) : route.path == request.path;
            // Routes whose conditions fail are skipped before ranking, so a request can pass over
            // an exact route and land on a prefix route.
            if (!onPath || !route.match.matches(request))
                continue;
            // Strictly greater, so the earlier route stays on a tie.
            if (!best || rank(route) > rank(*best))
                best = &route;
        }
        return best;
    }

    void addRoute(Route route)
    {
        std::lock_guard lock(mutex);
        for (Route &existing : routes) {
            if (existing.sameKey(route)) {
                // Replacing in place keeps the route's position for ties, and the new sequence
                // starts from its first answer.
                existing = std::move(route);
                return;
            }
        }
        routes.push_back(std::move(route));
    }

    FakeResponse answer(const RecordedRequest &request)
    {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            Route *route = findRoute(request.method, request);
            // As on most servers, HEAD is answered by the GET route.
            if (!route && request.method == u"HEAD")
                route = findRoute(QStringLiteral("GET"), request);
            if (!route) {
                return FakeResponse::json(
                    {{"error", "not_found"}, {"message", notFoundMessage(request).toStdString()}},
                    404);
            }
            if (!route->sequence.isEmpty()) {
                // The clamp repeats the last answer: with three answers, five requests get indexes
                // 0, 1, 2, 2, 2.
                const qsizetype index = std::min(route->next, route->sequence.size() - 1);
                ++route->next;
                return route->sequence.at(index);
            }
            // A copy, so the route may be replaced or removed while its handler runs.
            handler = route->handler;
        }
        // Outside the lock, so a handler may call back into the service.
        try {
            // An exception derived from std::exception becomes a 500 answer carrying its message,
            // so the test sees the cause in the response.
            return handler(request);
        } catch (const std::exception &error) {
            return FakeResponse::error(
                500, QStringLiteral("fake_handler_failed"), QString::fromUtf8(error.what()));
        }
    }

    void handle(const httplib::Request &request, httplib::Response &response)
    {
        // httplib would cut any answer to a requested Range itself; a fake answers exactly
        // what it was given (a test wanting 206 routes one). The request is httplib's own
        // non-const object, handed to handlers as const.
        const_cast<httplib::Request &>(request).ranges.clear();
        // Recorded before the answer is chosen, so a handler already finds its own request in the
        // log, and unmatched requests are logged too.
        const RecordedRequest recorded = recordOf(request);
        {
            std::lock_guard lock(mutex);
            if (recording)
                log.append(recorded);
        }
        requestRecorded.notify_all();

        FakeResponse canned = answer(recorded);
        if (canned.byteRanges)
            canned = answerByteRange(canned, recorded.header("range"));
        // A stop during the delay ends the request with 503, and the observer is not told.
        if (!sleepUnlessStopping(canned.delayMs)) {
            response.status = 503;
            return;
        }
        Observer notify;
        {
            std::lock_guard lock(mutex);
            // Copied so that it runs outside the lock and may call back into the service. It sees
            // the answer after any range handling, including one about to be dropped.
            notify = observer;
        }
        if (notify)
            notify(recorded, canned);

        if (canned.failure == FakeResponse::Failure::Dropped) {
            // httplib's own write of this answer then fails on the closed socket.
            LoopbackSockets::shutdownConnections(port, request.remote_port);
            response.status = 500;
            return;
        }
        // The callbacks may run after this method returns, while httplib writes the body. They
        // capture this, which stays valid because the destructor joins the server thread first.
        writeFakeResponse(
            canned,
            response,
            [this](int ms) { return sleepUnlessStopping(ms); },
            [this] { ++abandoned; });
    }
};

FakeService::FakeService(quint16 port) : m_d(std::make_unique<Private>())
{
    m_d->server = std::make_unique<httplib::Server>();
    start(port);
}

FakeService::FakeService(const Tls &tls) : m_d(std::make_unique<Private>())
{
    auto server = std::make_unique<httplib::SSLServer>(
        tls.certificatePath.toLocal8Bit().constData(), tls.keyPath.toLocal8Bit().constData());
    if (!server->is_valid())
        throw std::runtime_error("cannot load the TLS certificate or key");
    m_d->server = std::move(server);
    m_d->tls = true;
    start(0);
}

void FakeService::start(quint16 port)
{
    httplib::Server &server = *m_d->server;
    // Not httplib's default options: those add SO_REUSEPORT, with which a second service
    // could bind a port that is already taken instead of failing.
    server.set_socket_options([](socket_t socket) {
        // Allows binding a port again while old connections on it are still in TIME_WAIT.
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Sends small writes at once, so stream chunks are not held back to be merged.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.new_task_queue = [] {
        // New threads inherit the signal mask of the thread creating them, so this must come
        // before the pool is built.
        LoopbackSockets::blockSigpipe();
        return new httplib::ThreadPool(kWorkerThreads);
    };
    const httplib::Server::Handler handler = [this](const httplib::Request &request,
                                                    httplib::Response &response) {
        m_d->handle(request, response);
    };
    // Each path reaches the same handler, leaving the routing to findRoute(). httplib sends HEAD
    // requests through the Get handlers.
    const std::string anyPath = ".*";
    server.Get(anyPath, handler);
    server.Post(anyPath, handler);
    server.Put(anyPath, handler);
    server.Patch(anyPath, handler);
    server.Delete(anyPath, handler);
    server.Options(anyPath, handler);

    // Binding happens on the caller's thread, so a failure throws from the constructor before
    // there is a thread to join.
    if (port == 0) {
        const int bound = server.bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            throw std::runtime_error("cannot listen on 127.0.0.1: no free port");
        m_d->port = quint16(bound);
    } else {
        if (!server.bind_to_port("127.0.0.1", port)) {
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) +
                                     ": the port is in use or not allowed");
        }
        m_d->port = port;
    }
    m_d->thread = std::thread([this] {
        LoopbackSockets::blockSigpipe();
        m_d->server->listen_after_bind();
    });
    // httplib's stop() does nothing until the accept loop runs; wait so that destruction
    // right after construction cannot miss it. The bound socket already queues connections.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService()
{
    {
        // Set under the lock, so a sleeper between checking the flag and starting to wait cannot
        // miss the notification.
        std::lock_guard lock(m_d->stopMutex);
        m_d->stopping = true;
    }
    m_d->stopRequested.notify_all();
    m_d->server->stop();
    // Idle keep-alive connections would otherwise hold their workers until their time-out.
    LoopbackSockets::shutdownConnections(m_d->port, -1);
    // Workers use m_d until the listening thread ends, so the join must come before its members
    // are destroyed.
    m_d->thread.join();
}

quint16 FakeService::port() const
{
    return m_d->port;
}

QUrl FakeService::baseUrl() const
{
    const QString scheme = m_d->tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_d->port));
}

QUrl FakeService::url(QAnyStringView pathAndQuery) const
{
    // Plain concatenation: pathAndQuery has to begin with its own "/".
    return QUrl(baseUrl().toString() + pathAndQuery.toString());
}

void FakeService::route(QAnyStringView method, QAnyStringView path, const FakeResponse &response)
{
    // A fixed answer is a sequence of one, which repeats for every request.
    routeSequence(method, path, FakeRouteMatch(), {response});
}

void FakeService::route(QAnyStringView method, QAnyStringView path, Handler handler)
{
    route(method, path, FakeRouteMatch(), std::move(handler));
}

void FakeService::route(QAnyStringView method,
                        QAnyStringView path,
                        const FakeRouteMatch &match,
                        const FakeResponse &response)
{
    routeSequence(method, path, match, {response});
}

void FakeService::route(QAnyStringView method,
                        QAnyStringView path,
                        const FakeRouteMatch &match,
                        Handler handler)
{
    Route route = routeFor(method, path, match);
    route.handler = std::move(handler);
    m_d->addRoute(std::move(route));
}

void FakeService::routeSequence(QAnyStringView method,
                                QAnyStringView path,
                                const QList<FakeResponse> &responses)
{
    routeSequence(method, path, FakeRouteMatch(), responses);
}

void FakeService::routeSequence(QAnyStringView method,
                                QAnyStringView path,
                                const FakeRouteMatch &match,
                                const QList<FakeResponse> &responses)
{
    // answer() takes an empty sequence to mean a handler route, so at least one response is
    // required.
    Q_ASSERT(!responses.isEmpty());
    Route route = routeFor(method, path, match);
    route.sequence = responses;
    m_d->addRoute(std::move(route));
}

void FakeService::removeRoute(QAnyStringView method, QAnyStringView path)
{
    const Route removed = routeFor(method, path);
    std::lock_guard lock(m_d->mutex);
    std::erase_if(m_d->routes, [&](const Route &route) { return route.samePath(removed); });
}

void FakeService::clearRoutes()
{
    std::lock_guard lock(m_d->mutex);
    m_d->routes.clear();
}

QList<RecordedRequest> FakeService::requests() const
{
    std::lock_guard lock(m_d->mutex);
    return m_d->log;
}

QList<RecordedRequest> FakeService::requests(QAnyStringView method, QAnyStringView path) const
{
    QList<RecordedRequest> matching;
    std::lock_guard lock(m_d->mutex);
    // as_const keeps the loop from detaching a log that shares its data with a list returned
    // earlier.
    for (const RecordedRequest &request : std::as_const(m_d->log)) {
        // Compared as recorded: unlike in route(), the method is not upper-cased and a trailing
        // "*" has no special meaning.
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

qsizetype FakeService::abandonedAnswers() const
{
    return m_d->abandoned;
}

qsizetype FakeService::requestCount() const
{
    std::lock_guard lock(m_d->mutex);
    return m_d->log.size();
}

RecordedRequest FakeService::lastRequest() const
{
    std::lock_guard lock(m_d->mutex);
    return m_d->log.isEmpty() ? RecordedRequest() : m_d->log.constLast();
}

void FakeService::clearRequests()
{
    std::lock_guard lock(m_d->mutex);
    // Only the log is emptied; sequences go on from where they were.
    m_d->log.clear();
}

bool FakeService::waitForRequests(qsizetype count, int timeoutMs) const
{
    // QDeadlineTimer takes -1 as never expiring.
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // Runs before the lock is taken, because a slot called from here may use the service,
        // whose mutex is not recursive.
        QCoreApplication::processEvents();
        std::unique_lock lock(m_d->mutex);
        // Checked before the deadline, so a timeout of 0 still succeeds when the requests are
        // already there.
        if (m_d->log.size() >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        // Short, so that the client's events keep being processed while waiting.
        m_d->requestRecorded.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void FakeService::setRecording(bool enabled)
{
    std::lock_guard lock(m_d->mutex);
    // Requests logged earlier stay. While this is off, waitForRequests() sees no new ones.
    m_d->recording = enabled;
}

void FakeService::setObserver(Observer observer)
{
    std::lock_guard lock(m_d->mutex);
    // A request that has already copied the previous observer may still call it after this
    // returns.
    m_d->observer = std::move(observer);
}
