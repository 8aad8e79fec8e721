#include "dev_service/chat.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QAtomicInt>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// The "sequence" of a run event's data, or -1 for events without one (the snapshot).
qint64 sequenceOf(const QByteArray &chunk)
{
    QByteArray data;
    for (const QByteArray &line : chunk.split('\n')) {
        if (line.startsWith("data:"))
            data += line.mid(5).trimmed();
    }
    const Json parsed = Json::parse(data.toStdString(), nullptr, false);
    const auto found = parsed.is_object() ? parsed.find("sequence") : parsed.end();
    return parsed.is_object() && found != parsed.end() && found->is_number_integer()
               ? found->get<qint64>()
               : -1;
}

bool isRunEventStream(const DevServiceRoute &route)
{
    return route.method == u"GET" && route.path.startsWith(u"/api/chat/runs/") &&
           route.path.endsWith(u"/events") && route.responses.constFirst().streamed;
}

// As the service does: the events with a greater "sequence" than "after", and those without
// one. The first answer from the start is cut off halfway through its events.
FakeService::Handler runEvents(const FakeResponse &full)
{
    const auto cutOnce = std::make_shared<QAtomicInt>(0);
    return [full, cutOnce](const RecordedRequest &request) {
        const qint64 after = request.queryValue(u"after").toLongLong();
        FakeResponse response = full;
        response.chunks.clear();
        qsizetype events = 0;
        for (const QByteArray &chunk : full.chunks) {
            const qint64 sequence = sequenceOf(chunk);
            if (sequence >= 0 && sequence <= after)
                continue;
            response.chunks.append(chunk);
            events += sequence >= 0 ? 1 : 0;
        }
        if (after == 0 && events > 1 && cutOnce->testAndSetOrdered(0, 1)) {
            const qsizetype keep = response.chunks.size() - events / 2;
            response.chunks = response.chunks.first(keep);
            response.failure = FakeResponse::Failure::DroppedAfterChunks;
            // Cut at once, the connection can close before the client has read a byte, and
            // Qt then quietly sends the request again.
            response.chunkDelayMs = std::max(response.chunkDelayMs, 300);
        }
        return response;
    };
}

} // namespace

void registerChatDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (isRunEventStream(route))
            service.route(
                route.method, route.path, route.match, runEvents(route.responses.constFirst()));
    }
}
