/*
 * Fills a FakeService with the chat's answers: the routes of the fixtures first, then handlers
 * built here that take over some of them or add new ones. The times in the fixtures are shifted
 * once, and the room and run event handlers are built from those shifted copies, so lists, runs
 * and streams agree on the time. Some handlers keep state between requests: whether a stream has
 * been cut, when a room was created, which recognition comes next. That state sits in atomics
 * behind shared pointers, because the handlers outlive the functions that make them and requests
 * can arrive on server threads.
 */
#include "dev_service/chat.h"

#include "dev_service/voice.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <atomic>
#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// The moment the chat fixtures are written as of: served, their times move by the time since
// then, so the demo room's run started half a minute before the service, whenever it starts.
constexpr char kFixtureNow[] = "2026-12-21T08:00:30Z";

// Adds the seconds to the quoted UTC times in a text and copies everything between them unchanged,
// so it works on plain JSON and on the raw chunks of an event stream alike, without parsing
// either.
QByteArray movedTimes(const QByteArray &text, qint64 seconds)
{
    // The quotes belong to the pattern but not to the group, so a string is moved when it is a
    // time from end to end, while a time inside a sentence stays as written.
    static const QRegularExpression stamp(
        QStringLiteral(R"re("(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?Z)")re"));
    const QString source = QString::fromUtf8(text);
    QString moved;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : stamp.globalMatch(source)) {
        const QDateTime time = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
        moved += QStringView(source).sliced(from, match.capturedStart(1) - from);
        // Digits in the right places can still be no date, such as month 13, and are then put back
        // as they were. A moved time is written in whole seconds, so "08:00:30.250Z" moved by 60
        // seconds ends in "08:01:30Z".
        moved += time.isValid() ? time.addSecs(seconds).toString(Qt::ISODate) : match.captured(1);
        from = match.capturedEnd(1);
    }
    // A match starts after its opening quote, so its end is above 0; 0 here means that nothing
    // matched and the original bytes can go back without a conversion.
    if (from == 0)
        return text;
    moved += QStringView(source).sliced(from);
    return moved.toUtf8();
}

QList<DevServiceRoute> movedRoutes(const DevServiceFixtures &fixtures)
{
    // Worked out once for all routes, so the distances between the fixture times survive the move.
    // Started at 2026-12-22T08:00:30Z, the service adds 86,400 seconds, and 08:00:00 on the 21st
    // becomes 08:00:00 on the 22nd. With a clock before the fixture moment the number is negative
    // and times move back.
    const qint64 seconds = QDateTime::fromString(QString::fromLatin1(kFixtureNow), Qt::ISODate)
                               .secsTo(QDateTime::currentDateTimeUtc());
    QList<DevServiceRoute> routes = fixtures.routes();
    for (DevServiceRoute &route : routes) {
        // A response can hold its text in the body or, when streamed, in chunks, so both are
        // moved.
        for (FakeResponse &response : route.responses) {
            response.body = movedTimes(response.body, seconds);
            for (QByteArray &chunk : response.chunks)
                chunk = movedTimes(chunk, seconds);
        }
    }
    return routes;
}

// The "sequence" of a run event's data, or -1 for events without one (the snapshot).
qint64 sequenceOf(const QByteArray &chunk)
{
    // The JSON of one event may be spread over several "data:" lines; they are joined before
    // parsing, and lines with other field names are left out.
    QByteArray data;
    for (const QByteArray &line : chunk.split('\n')) {
        if (line.startsWith("data:"))
            data += line.mid(5).trimmed();
    }
    // Parsing without exceptions gives a discarded value for broken or empty data. That is no
    // object, so it ends as -1 like an event without a number.
    const Json parsed = Json::parse(data.toStdString(), nullptr, false);
    const auto found = parsed.is_object() ? parsed.find("sequence") : parsed.end();
    return parsed.is_object() && found != parsed.end() && found->is_number_integer()
               ? found->get<qint64>()
               : -1;
}

// The first response is read last, after the method and path have matched, so a matching route
// must have at least one response.
bool isRunEventStream(const DevServiceRoute &route)
{
    return route.method == u"GET" && route.path.startsWith(u"/api/chat/runs/") &&
           route.path.endsWith(u"/events") && route.responses.constFirst().streamed;
}

// As the service does: the events with a greater "sequence" than "after", and those without
// one. The first answer from the start is cut off halfway through its events.
FakeService::Handler runEvents(const FakeResponse &full)
{
    // Shared by the copies of the handler, so the cut happens once per route for as long as the
    // service runs, not once per copy.
    const auto cutOnce = std::make_shared<QAtomicInt>(0);
    return [full, cutOnce](const RecordedRequest &request) {
        // A request without "after" reads as 0, which means from the start; events numbered 1 and
        // up are then all sent.
        const qint64 after = request.queryValue(u"after").toLongLong();
        FakeResponse response = full;
        response.chunks.clear();
        qsizetype events = 0;
        for (const QByteArray &chunk : full.chunks) {
            const qint64 sequence = sequenceOf(chunk);
            if (sequence >= 0 && sequence <= after)
                continue;
            response.chunks.append(chunk);
            // Counts the numbered events alone, so that a snapshot does not shift the point where
            // the stream is cut.
            events += sequence >= 0 ? 1 : 0;
        }
        // The flag is tested last, so a resumed request or a stream with fewer than two numbered
        // events does not use up the one cut. Being atomic, it lets just one of two simultaneous
        // requests through.
        if (after == 0 && events > 1 && cutOnce->testAndSetOrdered(0, 1)) {
            // With a snapshot and 8 numbered events there are 9 chunks, and 9 - 8 / 2 = 5 are
            // kept: the snapshot and events 1 to 4, if the snapshot comes first. A client that
            // then asks with after=4 gets the rest.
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
    // The hills are ellipses that reach past the picture's edges, so just their tops show: the
    // first one spans 250 to 510 in a picture 384 high. The second is drawn later and covers part
    // of the first.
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
    // Painting is finished before the image is encoded; the buffer then writes the PNG straight
    // into the byte array that is returned.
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
    // The id given here is the last part of the polled path below, so the two must change
    // together.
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
    // The finished job carries the picture inside the JSON as base64, so the client needs no
    // second request to fetch it.
    Json entry = Json::object();
    entry["b64_json"] = generatedPicture().toBase64().toStdString();
    done["data"] = Json::array({entry});
    service.routeSequence("GET",
                          "/api/media/generations/image-job-demo",
                          {FakeResponse::json(queued), FakeResponse::json(done)});
}

// A provider mark made here: a rounded square with a ring, for every icon slug the picker
// asks for.
QByteArray providerLogo()
{
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
        "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" rx=\"6\" fill=\"#2563eb\"/>"
        "<circle cx=\"12\" cy=\"12\" r=\"5\" fill=\"none\" stroke=\"#ffffff\" "
        "stroke-width=\"2.5\"/></svg>");
}

// Each slug gets its own exact path with the same picture. An icon the picker asks for under a new
// slug needs an entry in this list.
void serveProviderLogos(FakeService &service)
{
    const char *slugs[] = {"anthropic", "openai",  "google", "gemini",     "deepseek",    "kimi",
                           "aws",       "bedrock", "qwen",   "minimax",    "bytedance",   "doubao",
                           "meta",      "mistral", "cohere", "ollama",     "luma",        "kling",
                           "nova",      "grok",    "xai",    "openrouter", "alibabacloud"};
    for (const char *slug : slugs)
        service.route("GET",
                      QStringLiteral("/@lobehub/icons-static-svg@latest/icons/%1.svg")
                          .arg(QString::fromLatin1(slug)),
                      FakeResponse::bytes(providerLogo(), "image/svg+xml"));
}

// The minute counts from 08:00, so 75 becomes 09:15. It must stay below 960, where the hour would
// reach 24. These times are fixed, since movedTimes() is applied to the fixture routes and not to
// messages made here.
Json message(const QString &id, const char *role, const QString &content, int minute)
{
    Json entry = Json::object();
    entry["id"] = id.toStdString();
    entry["role"] = role;
    entry["content"] = content.toStdString();
    entry["created_at"] = QStringLiteral("2026-12-21T%1:%2:00Z")
                              .arg(8 + minute / 60, 2, 10, QLatin1Char('0'))
                              .arg(minute % 60, 2, 10, QLatin1Char('0'))
                              .toStdString();
    return entry;
}

// The written conversations share one path, so their routes are told apart by the session id in
// the query.
FakeRouteMatch sessionQuery(const char *session)
{
    FakeRouteMatch match;
    match.query = {{QStringLiteral("session_id"), QString::fromLatin1(session)}};
    return match;
}

// Every kind of answer: Markdown with a table, code, a data-URI image and leading tool lines;
// a message sent in it fails with the model's error.
void serveRichConversation(FakeService &service)
{
    QByteArray picture = generatedPicture();
    const QString image = QStringLiteral("![Dusk over the hills](data:image/png;base64,%1)")
                              .arg(QString::fromLatin1(picture.toBase64()));
    const QString markdown = QStringLiteral(
        "# Weekly plan\n\nHere is a **short** plan with `inline code` and "
        "[a link](https://example.com).\n\n- Monday: review the brief\n- Tuesday: *write* the "
        "draft\n\n| Day | Owner |\n|---|---|\n| Monday | Ana |\n| Tuesday | Li |\n\n> Keep "
        "the notes short.\n\nThat is all for this week.");
    const QString code =
        QStringLiteral("A small program:\n\n```cpp\n#include <cstdio>\n\nint main()\n{\n    "
                       "std::puts(\"hello\");\n    return 0;\n}\n```\n\nIt prints one line.");
    // The two tool lines differ in the case of their first letter, so a reader of tool lines meets
    // both spellings before the ordinary text begins.
    const QString tools = QStringLiteral(
        "Calling tool web_search {\"query\": \"lighthouses\"}\n\ncalling tool "
        "read_page {\"url\": \"https://example.com\"}\n\nI found three lighthouses worth a "
        "visit.");
    Json messages = Json::array();
    messages.push_back(
        message(QStringLiteral("rich-u1"), "user", QStringLiteral("Plan my week"), 0));
    messages.push_back(message(QStringLiteral("rich-a1"), "assistant", markdown, 1));
    messages.push_back(
        message(QStringLiteral("rich-u2"), "user", QStringLiteral("Show me code"), 2));
    messages.push_back(message(QStringLiteral("rich-a2"), "assistant", code, 3));
    messages.push_back(
        message(QStringLiteral("rich-u3"), "user", QStringLiteral("Draw the dusk"), 4));
    messages.push_back(message(QStringLiteral("rich-a3"), "assistant", image, 5));
    messages.push_back(
        message(QStringLiteral("rich-u4"), "user", QStringLiteral("Find lighthouses"), 6));
    messages.push_back(message(QStringLiteral("rich-a4"), "assistant", tools, 7));
    Json body = Json::object();
    body["messages"] = messages;
    service.route(
        "GET", "/api/assistant/chat", sessionQuery("demo-rich"), FakeResponse::json(body));
    // Sending is matched by the session id in the body, while reading the history above is matched
    // by the query. The stream holds a single "error" event and no text before it.
    FakeRouteMatch send;
    send.body = {{QStringLiteral("session_id"), Json("demo-rich")}};
    service.route("POST",
                  "/api/assistant/chat",
                  send,
                  FakeResponse::eventStream({FakeResponse::sseEvent(
                      "error", R"({"error":"The model timed out before it finished."})")}));
}

// 2,000 messages, for scrolling a long conversation.
void serveLongConversation(FakeService &service)
{
    Json messages = Json::array();
    // Each turn adds a question and an answer with the same minute. The minute starts again after
    // 600 turns, which keeps the times between 08:00 and 17:59, so the order of the conversation
    // is that of the array and not of the times.
    for (int i = 0; i < 1000; ++i) {
        messages.push_back(message(QStringLiteral("long-u%1").arg(i),
                                   "user",
                                   QStringLiteral("Question %1: what comes next?").arg(i + 1),
                                   i % 600));
        QString answer = QStringLiteral("Answer %1. ").arg(i + 1);
        // Gives answers of four different heights, from no point to three: turn i = 7 is "Answer
        // 8." with 7 % 4 = 3 points.
        for (int line = 0; line < i % 4; ++line)
            answer +=
                QStringLiteral("\n\n- point %1 of the answer, with **bold** text").arg(line + 1);
        messages.push_back(
            message(QStringLiteral("long-a%1").arg(i), "assistant", answer, i % 600));
    }
    Json body = Json::object();
    body["messages"] = messages;
    service.route(
        "GET", "/api/assistant/chat", sessionQuery("demo-long"), FakeResponse::json(body));
}

// Recognitions of the scanner's photos: the titles take turns, so two labels show and the
// third replaces the first; the second comes round again as an update in place.
void serveObjectRecognition(FakeService &service)
{
    // The records carry different sets of fields, so a client also meets results without a brand,
    // a barcode or materials.
    const QList<Json> recognitions{
        Json{{"title", "Ceramic mug"},
             {"summary", "A glazed ceramic mug with a handle, about 350 ml."},
             {"category", "Kitchenware"},
             {"colors", Json::array({"Amber", "Cream"})},
             {"materials", Json::array({"Ceramic"})},
             {"condition", "Good, light wear on the rim"},
             {"possibleUses", Json::array({"Hot drinks", "Pen holder"})}},
        Json{{"title", "Desk lamp"},
             {"summary", "An adjustable desk lamp with a round shade."},
             {"category", "Lighting"},
             {"brand", "Lumo"},
             {"model", "Arc 2"},
             {"visibleText", Json::array({"LUMO"})},
             {"uncertainties", Json::array({"Bulb type"})}},
        Json{{"title", "Notebook"},
             {"summary", "A spiral-bound paper notebook, A5."},
             {"barcode", "9780201379624"},
             {"colors", Json::array({"Blue"})}},
    };
    auto next = std::make_shared<std::atomic<int>>(0);
    service.route(
        "POST", "/api/media/object-recognition", [recognitions, next](const RecordedRequest &) {
            // Counts requests and not photos: the first four get mug, lamp, notebook and mug
            // again, whatever the picture shows. The atomic step gives simultaneous requests
            // different numbers.
            const int index = next->fetch_add(1) % int(recognitions.size());
            return FakeResponse::json(Json{{"recognition", recognitions[index]}});
        });
}

// A run without deliverables answers an empty list, as the service does for every run.
void serveRunsWithoutMedia(FakeService &service)
{
    // The handler looks at the end of the path, as the wildcard also takes in longer paths below a
    // run. Anything but the artifact list is answered with 404.
    service.route("GET", "/api/chat/runs/*", [](const RecordedRequest &request) {
        if (request.path.endsWith(u"/artifacts"))
            return FakeResponse::json(Json{{"deliverables", Json::array()}});
        return FakeResponse::error(404, QStringLiteral("not_found"), request.path);
    });
}

// The room a new chat creates joins the room list from then on, newest first.
void serveCreatedRoom(FakeService &service, const QList<DevServiceRoute> &routes)
{
    // Searches from the end, so the last of several equal routes is found, and skips routes that
    // ask for a certain query or body. The pointer leads into the caller's list, which is why the
    // handlers below copy the responses instead of keeping it.
    const auto find = [&routes](const char *method, const char *path) -> const FakeResponse * {
        for (qsizetype i = routes.size() - 1; i >= 0; --i) {
            if (routes[i].method == QLatin1String(method) &&
                routes[i].path == QLatin1String(path) && routes[i].match.specificity() == 0)
                return &routes[i].responses.constFirst();
        }
        return nullptr;
    };
    const FakeResponse *created = find("POST", "/api/chat/rooms/default");
    const FakeResponse *listed = find("GET", "/api/chat/rooms");
    // Without both fixtures there is nothing to join, and whatever the fixtures registered stays
    // in place.
    if (!created || !listed)
        return;
    // Milliseconds of the first creation; 0 means that no room has been created yet.
    auto createdAt = std::make_shared<std::atomic<qint64>>(0);
    service.route(
        "POST", "/api/chat/rooms/default", [answer = *created, createdAt](const RecordedRequest &) {
            qint64 expected = 0;
            // The exchange succeeds while the value is still 0, so creating again returns the same
            // room and leaves its first time alone.
            createdAt->compare_exchange_strong(expected, QDateTime::currentMSecsSinceEpoch());
            return answer;
        });
    service.route(
        "GET",
        "/api/chat/rooms",
        [list = *listed, answer = *created, createdAt](const RecordedRequest &) {
            const qint64 since = createdAt->load();
            Json body = Json::parse(list.body.toStdString(), nullptr, false);
            const Json room = Json::parse(answer.body.toStdString(), nullptr, false)
                                  .value("room", Json::object());
            // A missing "rooms" becomes null when it is looked up and fails the array test. The
            // untouched fixture goes back in these cases, not the parsed body.
            if (since == 0 || !body.is_object() || !body["rooms"].is_array() || !room.is_object())
                return list;
            Json entry = Json::object();
            entry["roomId"] = room.value("roomId", "");
            entry["activeThreadId"] = room.value("activeThreadId", "");
            entry["displayTitle"] = room.value("displayTitle", "");
            entry["updatedAt"] =
                QDateTime::fromMSecsSinceEpoch(since, Qt::UTC).toString(Qt::ISODate).toStdString();
            // Inserted into a body parsed anew for each request, so repeated reads of the list
            // show the room once.
            body["rooms"].insert(body["rooms"].begin(), entry);
            return FakeResponse::json(body);
        });
}

} // namespace

void registerChatDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    // These copies are made before anything is registered, and the room and event handlers must be
    // built from them rather than from the fixtures, whose times are unmoved.
    const QList<DevServiceRoute> routes = movedRoutes(fixtures);
    for (const DevServiceRoute &route : routes)
        service.routeSequence(route.method, route.path, route.match, route.responses);
    serveRunsWithoutMedia(service);
    serveCreatedRoom(service, routes);
    // Each fixture stream is registered a second time with the same method, path and match, after
    // its plain version, so that the handler which respects "after" takes its place. This loop
    // must stay behind the first one.
    for (const DevServiceRoute &route : routes) {
        if (isRunEventStream(route))
            service.route(
                route.method, route.path, route.match, runEvents(route.responses.constFirst()));
    }
    serveImageJob(service);
    serveProviderLogos(service);
    serveRichConversation(service);
    serveLongConversation(service);
    registerChatAnswerDevService(service);
    registerChatLongAnswerDevService(service);
    serveObjectRecognition(service);
    registerVoiceDevService(service, fixtures);
}
