// A long streamed Markdown answer, for watching a long answer stream and end: the prompt
// "Write a long answer" is answered with about 32,000 tokens of headings, lists, fenced code
// and paragraphs at about 200 tokens a second, in a classic chat and in the agent rooms.
#include "dev_service/chat.h"

#include "fake_service.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Both the classic route and the room routes match on this text as the message's content.
constexpr char kPrompt[] = "Write a long answer";
constexpr char kRunId[] = "run-long-answer";
// At four characters a token this is 128,000 characters, or at least 6,400 pieces. With 25 ms for
// each, the answer streams for no less than 160 seconds.
constexpr int kTokens = 32000;
// Five tokens of about four characters each per piece, every 25 ms: 200 tokens a second.
constexpr int kPieceCharacters = 20;
constexpr int kPieceDelayMs = 25;

// The length is tested between sections, so the text runs a little past the target but never stops
// inside a list or a code block. The section number makes each heading and function name
// different.
QString longAnswer()
{
    QString text;
    int section = 0;
    while (text.size() < kTokens * 4) {
        ++section;
        text += u"## Step %1: the part of the plan that comes next\n\n"_s.arg(section);
        text += u"This step explains, in **plain words**, what to do and why it matters. It "
                "names the `inputs` it reads and the result it leaves for the next step, so "
                "that each part can be checked on its own.\n\n"_s;
        text += u"- read what the step before left\n- check it against the *goal*\n"
                "- write down what changed\n  - and what stayed the same\n\n"_s;
        text += u"1. prepare the data\n2. run the step\n3. compare the result\n\n"_s;
        // A single arg() fills both places marked %1, so the function's name and the number it
        // checks agree.
        text +=
            u"```cpp\nint step%1(const Plan &plan)\n{\n    const int done = "
            "plan.finished(%1);\n    return done + plan.remaining();\n}\n```\n\n"_s.arg(section);
        if (section % 3 == 0)
            text += u"> A short note: steps in threes are reviewed together.\n\n"_s;
    }
    return text + u"That is the whole plan."_s;
}

// The answer in pieces of about kPieceCharacters, cut after a space where there is one.
QList<QString> pieces(const QString &text)
{
    QList<QString> pieces;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = qMin(text.size(), from + kPieceCharacters);
        // Looks backwards from the last character of the full piece. A text starting "- check it
        // against the" has its last space in reach at 18, so the piece is "- check it against "
        // with 19 characters. Nothing is trimmed, so the pieces joined together give the text
        // again.
        const qsizetype space = text.lastIndexOf(u' ', end - 1);
        // A space at or before the start is ignored: cutting after one that lies before it would
        // give an empty piece, and the loop would not move on. Without a usable space the piece
        // keeps its 20 characters.
        if (end < text.size() && space > from)
            end = space + 1;
        pieces.append(text.sliced(from, end - from));
        from = end;
    }
    return pieces;
}

// The JSON is written without indentation and its line breaks are escaped, so even a piece with a
// blank line in it stays on one data line of the event.
QByteArray event(const char *name, const Json &data)
{
    return FakeResponse::sseEvent(name, QByteArray::fromStdString(data.dump()));
}

QByteArray nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
}

void serveClassic(FakeService &service, const QString &text)
{
    // The pieces are turned into events once, at registration; a request just adds the closing
    // event to its own copy of the list.
    QList<QByteArray> deltas;
    for (const QString &piece : pieces(text))
        deltas.append(event("delta", Json{{"content", piece.toStdString()}}));
    // The prepare request carries the content too, but no execution mode.
    FakeRouteMatch match;
    match.body = {{u"content"_s, Json(kPrompt)}, {u"execution_mode"_s, Json("smart")}};
    service.route("POST", "/api/assistant/chat", match, [deltas, text](const RecordedRequest &) {
        Json message = Json::object();
        message["id"] = "long-answer";
        message["role"] = "assistant";
        // The closing message repeats the whole text, so it equals the deltas joined together, and
        // its time is that of the request.
        message["content"] = text.toStdString();
        message["created_at"] = nowText().toStdString();
        QList<QByteArray> chunks = deltas;
        chunks.append(event("done", Json{{"message", message}}));
        return FakeResponse::eventStream(chunks, kPieceDelayMs);
    });
}

// The run's events after the "after" query, as the service answers a resumed watch.
void serveAgentRun(FakeService &service, const QString &text)
{
    QList<QByteArray> runEvents;
    // Numbers start at 1 and have no gaps, so event n sits at index n - 1. The resuming below
    // relies on this, and an event added without a number would break it.
    qint64 sequence = 0;
    runEvents.append(event("run_event",
                           Json{{"sequence", ++sequence},
                                {"type", "claimed"},
                                {"payload", {{"activity", "thinking"}}}}));
    for (const QString &piece : pieces(text))
        runEvents.append(event("run_event",
                               Json{{"sequence", ++sequence},
                                    {"type", "output_delta"},
                                    {"payload", {{"delta", piece.toStdString()}}}}));
    runEvents.append(event("run_event",
                           Json{{"sequence", ++sequence},
                                {"type", "completed"},
                                {"payload", {{"status", "completed"}}}}));
    // Unlike the fixture runs that runEvents() in chat.cpp serves, this stream is not cut on its
    // first reading.
    service.route("GET",
                  u"/api/chat/runs/%1/events"_s.arg(QLatin1String(kRunId)),
                  [runEvents](const RecordedRequest &request) {
                      const qint64 after = request.queryValue(u"after").toLongLong();
                      // The snapshot comes before the events on each connection, has no sequence
                      // and repeats the cursor the client asked with.
                      Json snapshot = Json::object();
                      snapshot["runId"] = kRunId;
                      snapshot["eventCursor"] = after;
                      snapshot["status"] = "running";
                      snapshot["activity"] = "thinking";
                      QList<QByteArray> chunks{event("snapshot", snapshot)};
                      // The cursor doubles as an index: after=3 skips indexes 0 to 2 and starts
                      // with sequence 4. A cursor beyond the last event is held at the end, which
                      // leaves the snapshot alone.
                      chunks.append(runEvents.mid(qMin(after, qint64(runEvents.size()))));
                      return FakeResponse::eventStream(chunks, kPieceDelayMs);
                  });
    const std::pair<const char *, const char *> rooms[] = {{"room-new", "part-agent-new"},
                                                           {"room-demo", "part-agent"}};
    for (const auto &[room, agent] : rooms) {
        // The thread's name follows from the room's, so "room-demo" becomes "thread-demo".
        const QString thread = QString::fromLatin1(room).replace(u"room-"_s, u"thread-"_s);
        FakeRouteMatch match;
        match.body = {{u"content"_s, Json(kPrompt)}};
        service.route("POST",
                      u"/api/chat/rooms/%1/threads/%2/turns"_s.arg(QLatin1String(room), thread),
                      match,
                      [agent](const RecordedRequest &) {
                          // Both rooms start a run with the same id and so read the same event
                          // stream; sending the prompt again plays it from the start. Just the
                          // participant differs, as it has to be an agent of the room.
                          Json run = Json::object();
                          run["runId"] = kRunId;
                          run["status"] = "queued";
                          run["participantId"] = agent;
                          run["createdAt"] = nowText().toStdString();
                          return FakeResponse::json(Json{{"runs", Json::array({run})}});
                      });
    }
}

} // namespace

void registerChatLongAnswerDevService(FakeService &service)
{
    // Built once and given to both, so the classic chat and the rooms stream the same text.
    const QString text = longAnswer();
    serveClassic(service, text);
    serveAgentRun(service, text);
}
