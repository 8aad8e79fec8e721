/*
 * Builds the writing assistant's replies as server-sent event streams from one fixture table.
 * addTavviAssistant parses the table when it registers the route, and the handler keeps its own
 * copy, so requests share no changing state. For each request, answer cuts the sent text at the
 * labels the client writes, picks either a ready list of events or a text by target kind, and
 * hands the finished stream to chunked for slow delivery.
 */
#include "dev_service/tavvi_assistant.h"

#include "dev_service_fixtures.h"
#include "fake_route_match.h"
#include "fake_service.h"

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

const QString kAnswersPath = u"/api/studio/tavvi-dev/assistant-answers"_s;
// The lines the client writes around the project context of its request.
const QString kContext = u"\n\n---\n短剧项目："_s;
// These labels have to match the client's text exactly, line breaks included. If the target label
// isn't found, the kind stays empty and the "episode" answer is used.
const QString kTarget = u"\n目标："_s;
const QString kAssets = u"\n素材资料："_s;
const QString kScript = u"\n剧本：\n"_s;
const QString kClosing = u"\n请只提供创作建议或剧本文本，不执行项目外部操作。"_s;
constexpr int kPieceLength = 12;
// Chinese characters take three bytes in UTF-8, so in a run of them the first cut, after byte 5,
// falls inside the second character.
constexpr int kChunkBytes = 5;
constexpr int kChunkDelayMs = 20;

// Gives an empty string when the opening label is missing, and everything up to the end when only
// the closing one is.
QString between(const QString &text, const QString &from, const QString &to)
{
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return {};
    const qsizetype begin = start + from.size();
    const qsizetype end = text.indexOf(to, begin);
    return text.mid(begin, end < 0 ? -1 : end - begin);
}

// The "event" member becomes the event's name and is taken out of the copy, so the data holds only
// the remaining members.
QByteArray eventOf(const Json &event)
{
    const std::string name = event.value("event", std::string());
    Json data = event;
    data.erase("event");
    return FakeResponse::sseEvent(QByteArray::fromStdString(name),
                                  QByteArray::fromStdString(data.dump()));
}

FakeResponse chunked(const QByteArray &stream)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < stream.size(); at += kChunkBytes)
        chunks.append(stream.mid(at, kChunkBytes));
    return FakeResponse::eventStream(chunks, kChunkDelayMs);
}

FakeResponse answer(const Json &table, const QString &content)
{
    const qsizetype cut = content.indexOf(kContext);
    // Trimmed because the instruction has to equal a key of "streams" exactly.
    const QString instruction = (cut < 0 ? content : content.left(cut)).trimmed();
    const Json &streams = table.value("streams", Json::object());
    const auto special = streams.find(instruction.toStdString());
    if (special != streams.end() && special->is_array()) {
        QByteArray stream;
        for (const Json &event : *special)
            stream += eventOf(event);
        return chunked(stream);
    }

    // Parsing with exceptions off turns missing or malformed target text into a discarded value,
    // which is_object rejects below.
    const Json target =
        Json::parse(between(content, kTarget, kAssets).toStdString(), nullptr, false);
    const std::string kind =
        target.is_object() ? target.value("kind", std::string()) : std::string();
    const Json &answers = table.value("answers", Json::object());
    const std::string key = answers.contains(kind) ? kind : std::string("episode");
    QString text = QString::fromStdString(answers.value(key, std::string()));
    // Filled in before the text is cut up, so the deltas and the "done" message carry the same
    // words and no piece holds half a placeholder.
    text.replace(u"{script}"_s, between(content, kScript, kClosing));

    QByteArray stream = FakeResponse::sseEvent("progress", R"({"content":"Drafting"})");
    // A text of 30 UTF-16 units goes out as pieces of 12, 12 and 6.
    for (qsizetype at = 0; at < text.size(); at += kPieceLength)
        stream +=
            eventOf({{"event", "delta"}, {"content", text.mid(at, kPieceLength).toStdString()}});
    stream += eventOf(
        {{"event", "done"},
         {"message",
          {{"id", "dev-tavvi-answer"}, {"role", "assistant"}, {"content", text.toStdString()}}}});
    stream += FakeResponse::sseEvent({}, "[DONE]");
    return chunked(stream);
}

} // namespace

void addTavviAssistant(FakeService &service, const DevServiceFixtures &fixtures)
{
    Json table = Json::object();
    if (const DevServiceRoute *route = fixtures.find(u"GET", kAnswersPath)) {
        if (!route->responses.isEmpty())
            table = Json::parse(route->responses.constFirst().body.toStdString(), nullptr, false);
        // The route only carries the table, so it is taken off the service once read.
        service.removeRoute(u"GET"_s, kAnswersPath);
    }
    // The Tavvi assistant shares the chat path; its requests ask for the fast mode.
    FakeRouteMatch assistant;
    assistant.body.append({u"execution_mode"_s, Json("fast")});
    service.route(
        "POST", "/api/assistant/chat", assistant, [table](const RecordedRequest &request) {
            const Json body = request.json();
            return answer(table, QString::fromStdString(body.value("content", std::string())));
        });
}
