/*
 * Reads conversations back from the server and follows runs that are still going. A session id
 * that parses as an agentic one leads to turns, whose runs are replayed and merged with the plain
 * messages of the thread; another id is answered by a single classic request. The history path and
 * the watching path both start from loadAgenticTurns and both follow a run through
 * watchAgenticRun, the first as a replay and the second live. Loading history fails as a whole
 * when one replay fails, while watching hands a failed run over as an item and goes on.
 */
#include "features/chat/chat_service.h"

#include "features/chat/agentic_json.h"
#include "features/chat/stream_slots.h"

#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/cancel_token.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The user's message of a replayed turn.
ChatMessage turnUserMessage(const Json &turn)
{
    // All three fields are read as required, and createdAt matters beyond display:
    // loadAgenticMessages sorts on it.
    const Json message = AgenticJson::record(turn, "message");
    ChatMessage user;
    user.id = AgenticJson::requiredString(message, "messageId");
    user.role = ChatMessageRole::user;
    user.content = AgenticJson::requiredString(message, "content");
    user.createdAt = AgenticJson::requiredDate(message, "createdAt");
    return user;
}

// The last message of a replayed run, once it has caught up; none when it was cut off.
QCoro::Task<std::optional<ChatMessage>> replayRun(ChatService *service,
                                                  StreamSlots *slots,
                                                  Json run,
                                                  QString roomId,
                                                  std::shared_ptr<CancelToken> token)
{
    // The lease lives until this coroutine ends, so the slot stays taken for the whole replay and
    // not just for its start.
    const StreamSlots::Lease lease = co_await slots->acquire();
    std::optional<ChatMessage> last;
    // Tested after the wait for a slot, because another replay may have failed in the meantime; no
    // stream is opened then.
    if (token->isCancelled())
        co_return last;
    QCoro::AsyncGenerator<ChatMessage> watch =
        service->watchAgenticRun(std::move(run), std::move(roomId), token, false);
    QCORO_FOREACH(const ChatMessage &message, watch)
    {
        // Each message replaces the one before, so a run that yields three leaves the third.
        last = message;
    }
    co_return last;
}

} // namespace

// The two kinds of session differ in strictness: a classic answer without a messages list gives an
// empty conversation, while an agentic one without turns is a failure.
QCoro::Task<QList<ChatMessage>> ChatService::loadMessages(QString sessionId)
{
    if (const std::optional<AgenticSessionId> session = AgenticSessionId::parse(sessionId)) {
        auto pendingLoadAgenticMessages = loadAgenticMessages(session->roomId, session->threadId);
        QList<ChatMessage> messages = co_await std::move(pendingLoadAgenticMessages);
        co_return messages;
    }
    const QString path = u"/api/assistant/chat"_s;
    ApiCallOptions options;
    options.queryParameters["session_id"] = sessionId;
    QCoro::Task<HttpResponse> responseRequest = m_client.get(path, std::move(options));
    const HttpResponse response = co_await std::move(responseRequest);
    QList<ChatMessage> messages;
    const Json *list = JsonRead::find(response.json(), "messages");
    if (list == nullptr || !list->is_array())
        co_return messages;
    for (const Json &entry : *list) {
        if (entry.is_object())
            messages.append(ChatMessage::fromJson(entry));
    }
    co_return messages;
}

QCoro::Task<QList<Json>> ChatService::loadAgenticTurns(QString roomId, QString threadId)
{
    const QString path = AgenticSessionId::turnsPath(roomId, threadId);
    ApiCallOptions responseOptions;
    QCoro::Task<HttpResponse> responseRequest = m_client.get(path, std::move(responseOptions));
    const HttpResponse response = co_await std::move(responseRequest);
    const Json *turns = JsonRead::find(response.json(), "turns");
    if (turns == nullptr || !turns->is_array())
        AgenticJson::projectionFailed();
    co_return AgenticJson::records(turns);
}

QCoro::Task<QList<ChatMessage>> ChatService::loadAgenticMessages(QString roomId, QString threadId)
{
    auto pendingLoadAgenticTurns = loadAgenticTurns(roomId, threadId);
    const QList<Json> turns = co_await std::move(pendingLoadAgenticTurns);

    // Every run replays at once in principle; the slots keep the open streams few. The token
    // only stops the other replays once one of them has failed.
    StreamSlots slots(kReplayStreamLimit);
    // The replays share this token and hold a raw pointer to the slots, which live in this
    // coroutine's frame. Each started replay must therefore be awaited before the function leaves,
    // even on failure; that is why exceptions are stored and not thrown at once.
    const std::shared_ptr<CancelToken> stopReplays = CancelToken::create();
    QList<ChatMessage> userMessages;
    std::vector<QCoro::Task<std::optional<ChatMessage>>> replays;
    std::exception_ptr failure;
    try {
        for (const Json &turn : turns) {
            userMessages.append(turnUserMessage(turn));
            // A QCoro task starts running when it is created, so the replays overlap from here on.
            // Each gets its own copy of the run, as the list looped over is a temporary.
            for (const Json &run : AgenticJson::records(turn, "runs"))
                replays.push_back(replayRun(this, &slots, run, roomId, stopReplays));
        }
    } catch (...) {
        // A malformed turn can turn up after earlier replays have started. They are cancelled here
        // and awaited below, since C++ does not allow co_await inside a handler.
        failure = std::current_exception();
        stopReplays->cancel();
    }

    QList<ChatMessage> turnMessages = userMessages;
    // Awaited in the order they were started. The first failure met is kept and cancels the rest;
    // later ones are dropped, as they may merely follow from the cancelling.
    for (QCoro::Task<std::optional<ChatMessage>> &replay : replays) {
        try {
            const std::optional<ChatMessage> message = co_await std::move(replay);
            if (message)
                turnMessages.append(*message);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
                stopReplays->cancel();
            }
        }
    }
    // By now no replay is left running, so the slots can go out of scope.
    if (failure)
        std::rethrow_exception(failure);

    auto pendingLoadThreadMessages = loadThreadMessages(roomId, threadId);
    QList<ChatMessage> messages = co_await std::move(pendingLoadThreadMessages);
    messages += turnMessages;
    // Stability decides between equal times: thread messages come first, then user messages, then
    // run results. A question and its answer both stamped 10:00:00 therefore keep the question on
    // top.
    std::stable_sort(
        messages.begin(), messages.end(), [](const ChatMessage &a, const ChatMessage &b) {
            return a.createdAt < b.createdAt;
        });
    co_return messages;
}

// Walks the thread page by page through the before cursor. Pages are appended as they arrive, so
// the result is not in order of time across pages; the sort in loadAgenticMessages settles that.
QCoro::Task<QList<ChatMessage>> ChatService::loadThreadMessages(QString roomId, QString threadId)
{
    const QString path = u"/api/chat/groups/"_s + encodePathSegment(roomId) + u"/threads/"_s +
                         encodePathSegment(threadId) + u"/messages"_s;
    QList<ChatMessage> messages;
    // Guards against a server that repeats itself. If the answers name c1, c2 and then c1 again,
    // the third page's cursor is found here and the loop ends after three requests.
    QSet<QString> usedCursors;
    std::optional<QString> cursor;
    for (;;) {
        ApiCallOptions options;
        options.queryParameters["limit"] = 100;
        if (cursor) {
            options.queryParameters["before"] = *cursor;
            usedCursors.insert(*cursor);
        }
        QCoro::Task<HttpResponse> responseRequest = m_client.get(path, std::move(options));
        const HttpResponse response = co_await std::move(responseRequest);
        const Json &page = response.json();
        for (const Json &entry : AgenticJson::records(page, "messages")) {
            // Messages of turns come from the turn replay.
            const Json metadata = AgenticJson::record(entry, "metadata");
            const Json *agentic = JsonRead::find(metadata, "agenticChat");
            if (agentic != nullptr && agentic->is_boolean() && agentic->get<bool>())
                continue;
            messages.append(ChatMessage::fromJson(entry));
        }
        const Json pageInfo = AgenticJson::record(page, "messages_page");
        const Json *more = JsonRead::find(pageInfo, "has_more_before");
        const Json *next = JsonRead::find(pageInfo, "before_cursor");
        // Anything but a clear true with a string cursor ends the paging, and the messages
        // gathered so far are returned without an error.
        if (more == nullptr || !more->is_boolean() || !more->get<bool>() || next == nullptr ||
            !next->is_string())
            break;
        const QString nextCursor = utf8Text(next->get_ref<const std::string &>());
        if (usedCursors.contains(nextCursor))
            break;
        cursor = nextCursor;
    }
    co_return messages;
}

// The generator works with pointers to this service's client and clock, so the service must
// outlive it.
QCoro::AsyncGenerator<ChatMessage> ChatService::watchAgenticRun(
    Json run, QString roomId, std::shared_ptr<CancelToken> cancelToken, bool live)
{
    return AgenticRunWatch::watch(
        &m_client, &m_clock, std::move(run), std::move(roomId), std::move(cancelToken), live);
}

// Watches the runs one after another in turn order, so a later run is not opened until the one
// before has ended. A session id that is not agentic yields nothing.
QCoro::AsyncGenerator<ChatWatchItem> ChatService::watchMessages(
    QString sessionId, std::shared_ptr<CancelToken> cancelToken, QSet<QString> streamingRunIds)
{
    const std::optional<AgenticSessionId> session = AgenticSessionId::parse(sessionId);
    if (!session)
        co_return;
    auto pendingLoadAgenticTurns = loadAgenticTurns(session->roomId, session->threadId);
    const QList<Json> turns = co_await std::move(pendingLoadAgenticTurns);
    for (const Json &turn : turns) {
        for (const Json &run : AgenticJson::records(turn, "runs")) {
            const QString runId = JsonRead::string(run, "runId");
            // A finished run is passed over unless the caller still shows it as streaming. With
            // "r1" completed, an empty set skips it, and a set holding "r1" watches it so that its
            // final message arrives.
            if (AgenticJson::isTerminalRunStatus(JsonRead::string(run, "status")) &&
                !streamingRunIds.contains(runId))
                continue;
            // Stored because co_yield is not allowed inside a handler. The failure goes out as an
            // item of its own, and the loop carries on with the next run.
            std::exception_ptr failure;
            try {
                QCoro::AsyncGenerator<ChatMessage> watch =
                    watchAgenticRun(run, session->roomId, cancelToken, true);
                QCORO_FOREACH(const ChatMessage &message, watch)
                {
                    ChatWatchItem item{message, nullptr};
                    co_yield item;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                ChatWatchItem item{std::nullopt, failure};
                co_yield item;
            }
        }
    }
}
