#pragma once

#include "features/chat/chat_attachment.h"
#include "features/chat/chat_configuration.h"
#include "features/chat/chat_feedback_result.h"
#include "features/chat/chat_generation_routing.h"
#include "features/chat/chat_message.h"
#include "features/chat/chat_message_list.h"
#include "features/chat/chat_page_inputs.h"
#include "features/chat/chat_texts.h"
#include "features/chat/page/chat_page_hooks.h"

#include "platform/speech/chat_speech_input.h"

#include "core/app_clock.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <memory>
#include <optional>

class AppStrings;
class CancelToken;
class ChatSpeechInput;

// The assistant message being produced and since when.
struct ChatActiveReply
{
    QString messageId;
    QDateTime startedAt;
};

// What to send besides the text, for sendContent().
struct ChatSendOptions
{
    QList<ChatAttachment> attachments;
    bool clearComposer = false;
    bool restoreComposerOnFailure = false;
    // The answer to regenerate in place.
    std::optional<ChatMessage> replaceAssistantMessage;
};

// The state of the conversation screen: the messages of one conversation, classic or agent
// room, their loading and resuming, the models and the one chosen, sending with the answer
// streamed back, stopping, and the inline error. Every asynchronous step checks afterwards
// that the state still exists and still shows the conversation it began for; the send or
// resume that owns the current cancel token is the only one that may end the running state.
// Stream updates are applied at most once per 50 ms, final ones at once.
class ChatPageState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kStreamUpdateInterval{50};
    static constexpr std::chrono::milliseconds kLoadYield{0};

    explicit ChatPageState(ChatPageInputs inputs, QObject *parent = nullptr);
    // Cancels the running send or resume locally; agent runs go on on the server.
    ~ChatPageState() override;

    void setHooks(ChatPageHooks hooks) { m_hooks = std::move(hooks); }
    void setStrings(const AppStrings &strings);
    // Loads the conversation given and, when the picker applies, the models.
    void start();
    // The shell shows another conversation (none for a new chat).
    void setSessionId(std::optional<QString> sessionId);

    const ChatMessageList &messages() const { return m_messages; }
    // Grows with every list installed.
    quint64 messagesRevision() const { return m_messagesRevision; }
    const QList<ChatModelInfo> &models() const { return m_models; }
    const std::optional<ChatConfiguration> &configuration() const { return m_configuration; }
    const std::optional<QString> &sessionId() const { return m_sessionId; }
    const std::optional<QString> &selectedModelId() const { return m_selectedModelId; }
    const std::optional<QString> &inlineError() const { return m_inlineError; }
    bool canRetryError() const { return m_canRetryError; }
    const std::optional<QString> &routingNotice() const { return m_routingNotice; }
    const std::optional<ChatActiveReply> &activeReply() const { return m_activeReply; }
    const QHash<QString, ChatFeedbackRating> &feedbackRatings() const { return m_ratings; }
    const QSet<QString> &reportedMessageIds() const { return m_reportedIds; }
    const QSet<QString> &activeRunIds() const { return m_activeRunIds; }
    const QList<ChatAttachment> &attachments() const { return m_attachments; }
    const QString &composerText() const { return m_composerText; }
    const std::optional<QString> &pendingTurnOperationId() const { return m_pendingOperationId; }
    const std::optional<QString> &reservedSessionId() const { return m_reservedSessionId; }
    const std::shared_ptr<CancelToken> &cancelToken() const { return m_cancelToken; }
    bool isSending() const { return m_sending; }
    bool isPreparingSend() const { return m_preparingSend; }
    bool canStop() const { return m_canStop; }
    bool isStopping() const { return m_stopping; }
    bool stopRequested() const { return m_stopRequested; }
    bool isLoadingMessages() const { return m_loadingMessages; }
    bool isLoadingModels() const { return m_loadingModels; }
    bool modelsRequested() const { return m_modelsRequested; }
    bool isSwitchingModel() const { return m_switchingModel; }
    const std::optional<QString> &switchingModelId() const { return m_switchingModelId; }
    bool followNextImageLoad() const { return m_followNextImageLoad; }
    bool isAgentic() const;
    bool shouldShowModelPicker() const;
    bool hasOrganizationContext() const;
    bool isFreshConversation() const;
    ChatGenerationRouting routingFor(const QString &prompt) const;
    std::optional<QString> routingNoticeText(const ChatGenerationRouting &routing) const;
    // The notice the composer text would cause, while no reply runs.
    std::optional<QString> composerRoutingPreview() const;

    // The composer's text as the user edits it.
    void setComposerText(const QString &text);
    // Replaces the whole composer text (prompt samples, quick actions, quotes, dictation);
    // the view puts the caret at its end. Grows with every seed.
    void seedComposer(const QString &text);
    quint64 composerSeed() const { return m_composerSeed; }
    bool hasComposerPayload() const;
    // False when the count limit refused it; throws ChatAttachmentTooLargeException.
    bool addAttachment(const ChatAttachment &attachment);
    // Awaits pick and adds what it gives, with the inline errors of a refused pick.
    QCoro::Task<>
    addPickedAttachment(std::function<QCoro::Task<std::optional<ChatAttachment>>()> pick);
    // The attachment at index, as the chips show the list.
    void removeAttachmentAt(int index);

    // Dictation into the composer.
    bool isListening() const { return m_listening; }
    QCoro::Task<> toggleVoiceInput();
    void applySpeechResult(const QString &words);
    void finishVoiceInput();
    void handleSpeechError(const QString &message);
    // Login and organisation first; then the object scanner, until it closes.
    QCoro::Task<> scanObject();
    // Login, organisation and model first; dictation stops; then the live voice page until it
    // closes, after which the history reloads and a classic conversation too.
    QCoro::Task<> openVoiceConversation();
    bool isOpeningVoiceConversation() const { return m_openingVoiceConversation; }
    // Sends the composer; the inline error's Retry does the same.
    QCoro::Task<> send();
    QCoro::Task<> sendContent(QString content, ChatSendOptions options);
    QCoro::Task<> stopSending();
    QCoro::Task<> retryFailedMessage(int index);
    QCoro::Task<> regenerateMessage(int index);
    QCoro::Task<> selectModel(QString id);
    // One load at a time: callers during a load share it.
    QCoro::Task<QList<ChatModelInfo>> loadModels();
    void markModelDenied(const std::optional<QString> &id);
    QCoro::Task<bool> ensureOrganizationReady();
    QCoro::Task<> showLoginRequired();
    void setInlineError(const QString &message, bool canRetry = true);
    void followedImageLoad() { m_followNextImageLoad = false; }

    // Answer actions: feedback, reports, quotes, saving images and the share card.
    const QHash<QString, ChatFeedbackSubmission> &feedbackSubmissions() const
    {
        return m_submissions;
    }
    // Toggles the viewer's rating at once; the server's answer decides it.
    QCoro::Task<> rateMessage(ChatMessage message, ChatFeedbackRating pressed);
    // Asks for a reason, posts the report and hides the answer for the viewer.
    QCoro::Task<> reportMessage(ChatMessage message);
    // The quote draft of message's content into the composer.
    void quoteMessage(const ChatMessage &message);
    // Saves an answer image to the photo library, with its toast.
    QCoro::Task<> saveGeneratedImage(QString uri);
    // "gallery:" + the file name of the saved image; throws what failed.
    QCoro::Task<QString> saveGeneratedImageToGallery(QString uri);
    // The share card of an answer, saved where the user picks.
    QCoro::Task<> saveConversationImage(ChatMessage message, std::optional<QString> question);
    // The share link, which must be absolute.
    QCoro::Task<QUrl> loadConversationShareUrl();
    const ChatPageInputs &inputs() const { return m_inputs; }

Q_SIGNALS:
    void changed();

private:
    struct Reply;

    void installMessages(ChatMessageList messages);
    void stopDictationOnDispose();
    QCoro::Task<> loadMessages(QString sessionId);
    QCoro::Task<> resumeMessages(QString sessionId);
    QCoro::Task<QList<ChatModelInfo>> fetchModels();
    void initializeModels();
    void queueStreamUpdate(std::function<void()> update, bool immediate);
    void flushStreamUpdate();
    void cancelStreamUpdate();
    void finishSending(const std::shared_ptr<CancelToken> &token);
    QCoro::Task<> cancelActiveRuns();
    QCoro::Task<> runReply(std::shared_ptr<Reply> reply);
    QCoro::Task<> readReplyStream(std::shared_ptr<Reply> reply);
    QCoro::Task<> failReply(std::shared_ptr<Reply> reply, std::exception_ptr failure);
    void upsertAssistant(std::shared_ptr<Reply> reply,
                         ChatMessage message,
                         bool immediate,
                         std::optional<QString> previousId);
    void appendAssistantDelta(const std::shared_ptr<Reply> &reply, const QString &text);
    void commitAssistant(const Reply &reply,
                         const ChatMessage &message,
                         const std::optional<QString> &previousId);
    void finalizeAssistant(const std::shared_ptr<Reply> &reply, std::optional<ChatMessage> message);
    ChatMessageList restoreRegenerationOrRemoveThinking(const Reply &reply) const;
    QString thinkingText() const;
    ChatTexts texts() const { return ChatTexts(*m_strings); }

    ChatPageInputs m_inputs;
    AuthSessionController &m_session;
    ChatService &m_chat;
    AppClock &m_clock;
    ChatPageHooks m_hooks;
    const AppStrings *m_strings;

    ChatMessageList m_messages;
    quint64 m_messagesRevision = 0;
    QList<ChatModelInfo> m_models;
    QList<ChatAttachment> m_attachments;
    QString m_composerText;
    quint64 m_composerSeed = 0;
    std::unique_ptr<ChatSpeechInput> m_speechInput;
    bool m_listening = false;
    std::optional<QString> m_dictationBaseText;
    std::optional<ChatConfiguration> m_configuration;
    std::optional<QString> m_sessionId;
    std::optional<QString> m_selectedModelId;
    std::optional<QString> m_inlineError;
    bool m_canRetryError = true;
    std::optional<QString> m_routingNotice;
    std::optional<ChatActiveReply> m_activeReply;
    QHash<QString, ChatFeedbackRating> m_ratings;
    QHash<QString, ChatFeedbackSubmission> m_submissions;
    QSet<QString> m_reportedIds;
    QSet<QString> m_activeRunIds;
    QSet<QString> m_deniedModelIds;
    std::optional<QString> m_pendingOperationId;
    std::optional<QString> m_reservedSessionId;
    std::optional<QString> m_lastOutgoingContent;
    std::shared_ptr<CancelToken> m_cancelToken;
    SharedTask<QList<ChatModelInfo>> m_modelsLoad;
    AppClock::Timer m_streamUpdateTimer;
    std::function<void()> m_pendingStreamUpdate;
    quint64 m_loadGeneration = 0;
    bool m_sending = false;
    bool m_preparingSend = false;
    bool m_canStop = false;
    bool m_stopping = false;
    bool m_stopRequested = false;
    bool m_loadingMessages = false;
    bool m_loadingModels = false;
    bool m_modelsRequested = false;
    bool m_switchingModel = false;
    std::optional<QString> m_switchingModelId;
    bool m_followNextImageLoad = false;
    bool m_openingVoiceConversation = false;
    // Set while the state is destroyed. Continuations test their guard first and this only
    // then, written out: a member call on a state that is gone is itself undefined.
    bool m_disposed = false;
    TaskOwner m_tasks;
};
