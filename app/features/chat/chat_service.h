#pragma once

#include "features/chat/agentic_run_watcher.h"
#include "features/chat/agentic_session_id.h"
#include "features/chat/assistant_session_summary.h"
#include "features/chat/chat_artifact.h"
#include "features/chat/chat_configuration.h"
#include "features/chat/chat_feedback_result.h"
#include "features/chat/chat_image_generation_result.h"
#include "features/chat/chat_message.h"
#include "features/chat/chat_model_info.h"
#include "features/chat/chat_report_draft.h"
#include "features/chat/chat_send_request.h"
#include "features/chat/chat_stream_event.h"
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

struct ObjectRecognitionResult;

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
    static constexpr std::chrono::seconds kImagePollInterval{2};
    static constexpr std::chrono::seconds kImageTimeLimit{180};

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
    // Sends one turn and yields its answer as it grows: a classic session over the assistant
    // stream, an agent room by posting a turn and watching its run. Nothing is sent before the
    // first iteration; the request's token ends the calls in flight and the stream.
    QCoro::AsyncGenerator<ChatStreamEvent> sendMessageStream(ChatSendRequest request);
    // Binds the model to the room of the session (a new room for a session that is not an
    // agent one) and gives the room's "agentic:" session id.
    QCoro::Task<QString> selectSessionModel(QString sessionId, QString logicalModelId);
    // Submits an image job and polls it every two seconds for at most three minutes.
    QCoro::Task<ChatImageGenerationResult> generateImage(QString modelId, QString prompt);

    // Object scanner: the photo as a data URL with the locale tag; the answer's
    // "recognition" object read as a result.
    QCoro::Task<ObjectRecognitionResult>
    recognizeObject(QByteArray imageBytes, QString mimeType, QString locale);
    // The user and organisation of the requests now; a token refresh keeps it.
    ApiClient::WorkspaceIdentity requestScope() const { return m_client.workspaceIdentity(); }

    QCoro::Task<> selectMemberModel(QString logicalModelId,
                                    QString participantId,
                                    QString roomId,
                                    qint64 roomVersion,
                                    QString threadId);

    // Answer feedback, one endpoint for both: a rating (none clears it) and a report.
    QCoro::Task<ChatFeedbackResult> rateMessage(std::optional<ChatFeedbackRating> rating,
                                                QString sessionId,
                                                QString targetId,
                                                ChatFeedbackTargetType targetType);
    QCoro::Task<ChatFeedbackResult> reportMessage(std::optional<QString> details,
                                                  ChatReportReason reason,
                                                  QString sessionId,
                                                  QString targetId,
                                                  ChatFeedbackTargetType targetType);
    // The deliverables of an agent run, in the service's order.
    QCoro::Task<QList<ChatArtifact>> loadRunArtifacts(QString roomId, QString runId);
    // Writes the artifact's content to destinationPath through the media cache; a preview
    // path that is not a room workspace content path fails with "invalid_media_url" first.
    QCoro::Task<> downloadChatMedia(ChatArtifact artifact, QString destinationPath);
    static bool isChatMediaPath(const QString &path);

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
    QCoro::Task<Json>
    loadRoom(QString roomId, QString threadId, std::shared_ptr<CancelToken> cancelToken);
    QCoro::AsyncGenerator<ChatStreamEvent> sendClassicMessage(ChatSendRequest request);
    QCoro::AsyncGenerator<ChatStreamEvent> sendAgenticMessage(ChatSendRequest request);
    QCoro::Task<QList<Json>> loadAgenticTurns(QString roomId, QString threadId);
    QCoro::Task<QList<ChatMessage>> loadAgenticMessages(QString roomId, QString threadId);
    QCoro::Task<QList<ChatMessage>> loadThreadMessages(QString roomId, QString threadId);

    ApiClient &m_client;
    AppClock &m_clock;
    std::shared_ptr<AgenticAccessState> m_agenticAccess;
};
