#pragma once

#include "features/chat/agentic_run_watcher.h"
#include "features/chat/agentic_session_id.h"
#include "features/chat/assistant_session_summary.h"
#include "features/chat/chat_configuration.h"
#include "features/chat/chat_message.h"
#include "features/chat/chat_model_info.h"
#include "features/chat/chat_watch_item.h"

#include "core/api/api_client.h"
#include "core/app_clock.h"
#include "core/json.h"
#include "core/shared_task.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;

// The chat API client: the model catalogue, the conversation history, the configuration of
// a conversation, its messages, the watching and cancelling of agent runs and the room
// controls. Holds nothing but the API client and the short cache of the agent-room access.
class ChatService
{
public:
    static constexpr std::chrono::seconds kAgenticAccessLifetime{30};
    // A long history replays one run stream per run; at most this many are open at once.
    static constexpr int kReplayStreamLimit = 4;

    // The clock times the access cache and the pauses between run connections.
    explicit ChatService(ApiClient &client, AppClock &clock = AppClock::system());
    ~ChatService();

    ChatService(const ChatService &) = delete;
    ChatService &operator=(const ChatService &) = delete;

    QCoro::Task<QList<ChatModelInfo>> loadModels();
    // Classic sessions and agent-room threads, newest first.
    QCoro::Task<QList<AssistantSessionSummary>> loadSessions();
    // None for a new conversation.
    QCoro::Task<ChatConfiguration> loadConfiguration(std::optional<QString> sessionId);
    QCoro::Task<QList<ChatMessage>> loadMessages(QString sessionId);
    // Resumes the runs of an agent-room thread that are still going or that the caller still
    // shows as streaming, one at a time.
    QCoro::AsyncGenerator<ChatWatchItem> watchMessages(QString sessionId,
                                                       std::shared_ptr<CancelToken> cancelToken,
                                                       QSet<QString> streamingRunIds);
    // Follows one run (a run of a turn, or the run a sent turn started).
    QCoro::AsyncGenerator<ChatMessage> watchAgenticRun(Json run,
                                                       QString roomId,
                                                       std::shared_ptr<CancelToken> cancelToken,
                                                       bool live = true);
    // Asks for the run to stop; the status the server confirms.
    QCoro::Task<QString> cancelRun(QString runId);
    // The room with "modelOptions" and "turns" added.
    QCoro::Task<Json> loadRoomControls(QString sessionId);
    QCoro::Task<> selectMemberModel(QString logicalModelId,
                                    QString participantId,
                                    QString roomId,
                                    qint64 roomVersion,
                                    QString threadId);

private:
    struct AgenticAccessState
    {
        ApiClient::SessionScope scope;
        SharedTask<bool> pending;
        std::optional<bool> enabled;
        AppClock::TimePoint expiresAt;
    };

    QCoro::Task<bool> agenticEnabled();
    QCoro::Task<bool> fetchAgenticAccess(std::shared_ptr<AgenticAccessState> entry);
    QCoro::Task<QList<AssistantSessionSummary>> loadAgenticSessions();
    QCoro::Task<QList<AssistantSessionSummary>> loadAgenticSessionsIfEnabled();
    QCoro::Task<ChatConfiguration>
    loadAgenticConfiguration(std::optional<AgenticSessionId> session);
    QCoro::Task<Json> loadRoom(QString roomId, QString threadId);
    QCoro::Task<QList<Json>> loadAgenticTurns(QString roomId, QString threadId);
    QCoro::Task<QList<ChatMessage>> loadAgenticMessages(QString roomId, QString threadId);
    QCoro::Task<QList<ChatMessage>> loadThreadMessages(QString roomId, QString threadId);

    ApiClient &m_client;
    AppClock &m_clock;
    std::shared_ptr<AgenticAccessState> m_agenticAccess;
};
