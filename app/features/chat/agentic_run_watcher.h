#pragma once

#include "features/chat/chat_message.h"

#include "core/json.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

class ApiClient;
class AppClock;
class CancelToken;

// Follows one agent run over its event stream and yields its answer at every change.
//
// Reconnects after a dropped stream, an "error" frame or a gap in the sequence numbers,
// asking for the events after the last one applied, and gives up with
// "agentic_chat_stream_interrupted" after three failures without an applied event between
// them. A status code, a malformed answer ("agentic_chat_projection_failed") or a value of
// the wrong kind ends the watch at once. Cancelling the token ends it without error.
struct AgenticRunWatch
{
    static constexpr std::chrono::milliseconds kReconnectDelay{750};
    static constexpr int kFailureLimit = 3;

    // Nothing is requested before the generator is first iterated. With live false the watch
    // ends at the first message that has caught up with the run; with live true it reads on
    // until the run ends. The pause between two connections runs on clock and ends with the
    // token. The client and the clock outlive the generator.
    static QCoro::AsyncGenerator<ChatMessage> watch(ApiClient *client,
                                                    AppClock *clock,
                                                    Json run,
                                                    QString roomId,
                                                    std::shared_ptr<CancelToken> cancelToken,
                                                    bool live);
};
