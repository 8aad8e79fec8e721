/*
 * Follows one agent run by reading its server-sent event stream into an AgenticRunState and
 * yielding the state's message after each applied snapshot or event. The state lives outside the
 * connection loop, so each reconnect asks only for what follows the last applied sequence number.
 * Stream ends, gaps and retryable exceptions all reach the same failure counter below the try
 * block, which either pauses and loops or throws. Cancellation is tested again after each
 * suspension that could have outlasted it, and ends the generator quietly.
 */
#include "features/chat/agentic_run_watcher.h"

#include "features/chat/agentic_json.h"
#include "features/chat/agentic_run_state.h"
#include "features/chat/agentic_session_id.h"
#include "features/chat/chat_type_error.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/app_clock.h"
#include "core/cancel_token.h"
#include "core/http/http_stream.h"
#include "core/http/sse_frame_reader.h"

using namespace Qt::StringLiterals;

namespace {

bool isCancelled(const std::shared_ptr<CancelToken> &token)
{
    return token && token->isCancelled();
}

// Failures that end the watch at once rather than reconnecting.
bool endsWatch(const ApiRequestException &error)
{
    // The projection failure is recognised by its message text, so a malformed answer ends the
    // watch even when it carries no status code.
    return error.statusCode().has_value() ||
           error.message() == QLatin1StringView(AgenticJson::kProjectionFailed);
}

} // namespace

QCoro::AsyncGenerator<ChatMessage> AgenticRunWatch::watch(ApiClient *client,
                                                          AppClock *clock,
                                                          Json run,
                                                          QString roomId,
                                                          std::shared_ptr<CancelToken> cancelToken,
                                                          bool live)
{
    // These checks stand outside the try block, so a run without a usable id or date fails at the
    // first iteration and is not retried.
    const QString runId = AgenticJson::requiredString(run, "runId");
    const QDateTime createdAt = AgenticJson::requiredDate(run, "createdAt");
    AgenticRunState state(run, roomId, runId, createdAt);
    const QString path = u"/api/chat/runs/"_s + encodePathSegment(runId) + u"/events"_s;
    int failures = 0;

    while (!isCancelled(cancelToken)) {
        try {
            Json query = Json::object();
            // Read afresh on each pass: after events up to 7 were applied, the next connection
            // asks for those after 7.
            query["after"] = state.lastSequence();
            QCoro::Task<HttpResponse> responseRequest = client->getStream(path, query, cancelToken);
            const HttpResponse response = co_await std::move(responseRequest);
            const QString contentType =
                response.headers.value(u"content-type"_s).value_or(QString());
            if (!response.isStream() || !response.stream() ||
                !contentType.contains(u"text/event-stream"))
                AgenticJson::projectionFailed();

            QCoro::AsyncGenerator<SseFrame> frames = readSseFrames(response.stream());
            QCORO_FOREACH(const SseFrame &frame, frames)
            {
                if (isCancelled(cancelToken))
                    co_return;
                // Data that does not decode becomes an empty object; a run event then has no
                // sequence and is skipped.
                const Json data =
                    AgenticJson::decodeJsonObject(frame.data).value_or(Json::object());
                if (frame.event == u"snapshot") {
                    state.applySnapshot(data);
                } else if (frame.event == u"run_event") {
                    const Json *sequence = JsonRead::find(data, "sequence");
                    // With 4 as the last applied number, 4 or lower is a repeat and is skipped, 5
                    // is applied, and 6 or higher drops the connection.
                    if (sequence == nullptr || !sequence->is_number_integer() ||
                        sequence->get<qint64>() <= state.lastSequence())
                        continue;
                    // Events are missing: drop this connection and ask again from the last
                    // one applied.
                    if (sequence->get<qint64>() > state.lastSequence() + 1)
                        break;
                    state.applyEvent(data);
                    // Only an applied event clears the count; a snapshot does not, so connections
                    // that deliver nothing but snapshots still run into the limit.
                    failures = 0;
                } else if (frame.event == u"error") {
                    const std::optional<QString> message = AgenticJson::optionalText(data, "error");
                    // Thrown without a status code, so the handler below normally treats it as a
                    // dropped connection and retries.
                    throw ApiRequestException(message.value_or(u"agentic_chat_run_failed"_s));
                } else {
                    continue;
                }

                ChatMessage message = state.message();
                co_yield message;
                // Tested after the yield, so the consumer has already received the final message
                // when the generator ends.
                if (state.caughtUp() && (!live || state.isTerminal()))
                    co_return;
            }
            // The stream ended early or had a gap: a failure, counted below.
        } catch (const ApiRequestException &error) {
            if (isCancelled(cancelToken))
                co_return;
            if (endsWatch(error))
                throw;
        } catch (const ChatTypeError &) {
            // Needed ahead of the catch-all, which would otherwise turn a value of the wrong kind
            // into a retry.
            throw;
        } catch (...) {
            if (isCancelled(cancelToken))
                co_return;
        }

        if (isCancelled(cancelToken))
            co_return;
        // Counted before the pause: the first and second failures in a row each wait 750 ms, the
        // third throws at once with the run's id and last known status.
        if (++failures >= kFailureLimit) {
            Json body = Json::object();
            body["run_id"] = runId;
            body["status"] = state.status();
            throw ApiRequestException(u"agentic_chat_stream_interrupted"_s, std::nullopt, body);
        }
        const std::chrono::milliseconds delay = kReconnectDelay;
        QCoro::Task<> pendingWait = clock->wait(delay, cancelToken);
        co_await std::move(pendingWait);
    }
}
