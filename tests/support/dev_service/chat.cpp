#include "dev_service/chat.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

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

// The picture of the demo image job: a dusk sky over hills, drawn here.
QByteArray generatedPicture()
{
    QImage image(512, 384, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0x1f, 0x2a, 0x5a));
    sky.setColorAt(0.6, QColor(0xe0, 0x7a, 0x5f));
    sky.setColorAt(1, QColor(0xf2, 0xcc, 0x8f));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf1, 0xde));
    painter.drawEllipse(QPointF(360, 120), 42, 42);
    painter.setBrush(QColor(0x3d, 0x40, 0x5b));
    painter.drawEllipse(QRectF(-120, 250, 480, 260));
    painter.setBrush(QColor(0x2a, 0x2d, 0x43));
    painter.drawEllipse(QRectF(180, 280, 520, 240));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An image job of the chat's image model that is queued at the first poll and done at the
// next.
void serveImageJob(FakeService &service)
{
    Json created = Json::object();
    created["id"] = "image-job-demo";
    // Only for the chat's image model: the image studio's own models have their own route.
    FakeRouteMatch chatModel;
    chatModel.body = {{QStringLiteral("model"), Json("gemini-2.5-flash-image")}};
    service.route("POST", "/api/media/generations", chatModel, FakeResponse::json(created));
    Json queued = Json::object();
    queued["status"] = "queued";
    Json done = Json::object();
    done["status"] = "succeeded";
    Json entry = Json::object();
    entry["b64_json"] = generatedPicture().toBase64().toStdString();
    done["data"] = Json::array({entry});
    service.routeSequence("GET",
                          "/api/media/generations/image-job-demo",
                          {FakeResponse::json(queued), FakeResponse::json(done)});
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
    serveImageJob(service);
}
