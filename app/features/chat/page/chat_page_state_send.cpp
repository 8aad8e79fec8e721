// The road of one message: the checks, the turn shown at once, the text or image route, the
// events that grow the answer, its failure, and retry, regenerate and the choice of a model.
#include "features/chat/page/chat_page_state.h"

#include "features/chat/chat_attachment_encoding_exception.h"
#include "features/chat/chat_attachment_too_large_exception.h"
#include "features/chat/chat_service.h"
#include "features/chat/until_cancelled.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/cancel_token.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/failure_message.h"

#include <QRegularExpression>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Wall-clock time since the epoch. The local ids for messages, attachments, requests and new
// conversations are built from it.
qint64 microsecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The prefix keeps ids apart that are made within the same microsecond, as the user message and
// its placeholder can be: user-1700000000000000 and assistant-1700000000000000.
QString newLocalMessageId(const QString &prefix)
{
    return prefix + u'-' + QString::number(microsecondsNow());
}

// Missing metadata and metadata without an activity both give a null Json, so two messages without
// one compare as equal in upsertAssistant.
Json activityOf(const std::optional<Json> &metadata)
{
    if (!metadata)
        return Json();
    const Json *activity = JsonRead::find(*metadata, "activity");
    return activity != nullptr ? *activity : Json();
}

bool containsMarkdownImage(const QString &text)
{
    static const QRegularExpression kImage(u"!\\[[^\\]]*\\]\\([^)]+\\)"_s);
    // The plain search comes first, so text without an image skips the expression on each stream
    // update. While ![cat](a.pn is still arriving there is no match; the closing bracket completes
    // it.
    return text.contains(u"!["_s) && kImage.match(text).hasMatch();
}

// The result is the text of the shown user message, the text of a streamed request and the value
// compared to recognise a repeated turn. Hi with one file becomes Hi, a blank line, the heading
// and one list line; with no text the heading comes first.
QString composeOutgoingContent(const QString &text, const QList<ChatAttachment> &attachments)
{
    if (attachments.isEmpty())
        return text;
    QStringList lines;
    for (const ChatAttachment &attachment : attachments)
        lines.append(u"- "_s + attachment.summary());
    const QString list = lines.join(u'\n');
    return text.isEmpty() ? u"Attachments:\n"_s + list : text + u"\n\nAttachments:\n"_s + list;
}

// Converts the whole list or throws: one empty or oversized file refuses the entire send.
// sendContent turns the two exceptions into inline errors before the turn is shown.
QList<ChatRequestAttachment> requestAttachments(const QList<ChatAttachment> &attachments)
{
    if (attachments.size() > ChatAttachment::kMaxCount)
        throw ChatAttachmentEncodingException();
    // One stamp serves the whole list, so the index is what tells the ids apart: two files end in
    // -0 and -1.
    const QString stamp = QString::number(microsecondsNow());
    QList<ChatRequestAttachment> converted;
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const ChatAttachment &attachment = attachments.at(i);
        if (attachment.bytes.isEmpty())
            throw ChatAttachmentEncodingException();
        if (attachment.bytes.size() > ChatAttachment::kMaxBytes)
            throw ChatAttachmentTooLargeException();
        const bool image = attachment.kind == ChatAttachmentKind::image;
        converted.append(ChatRequestAttachment::fromBytes(
            attachment.bytes,
            u"attachment-"_s + stamp + u'-' + QString::number(i),
            image ? ChatRequestAttachmentKind::image : ChatRequestAttachmentKind::file,
            chatAttachmentMimeType(attachment.kind, attachment.name, attachment.mimeType),
            attachment.name));
    }
    return converted;
}

std::optional<QString> nonBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Looks in retry.content first, which failReply writes, then in retry_content. A blank or non-text
// value in the first place falls through to the second. The text comes back untrimmed; the caller
// trims it.
std::optional<QString> retryContentFromMetadata(const ChatMessage &message)
{
    const Json metadata = message.metadata.value_or(Json::object());
    const Json *retry = JsonRead::find(metadata, "retry");
    if (retry != nullptr && retry->is_object()) {
        if (const Json *content = JsonRead::find(*retry, "content");
            content && content->is_string()) {
            const QString text = utf8Text(content->get_ref<const std::string &>());
            if (!text.trimmed().isEmpty())
                return text;
        }
    }
    const Json *legacy = JsonRead::find(metadata, "retry_content");
    if (legacy != nullptr && legacy->is_string()) {
        const QString text = utf8Text(legacy->get_ref<const std::string &>());
        if (!text.trimmed().isEmpty())
            return text;
    }
    return std::nullopt;
}

// Stops at the nearest user message above index, even when that one is blank. If it is, the result
// is empty and no older question is used in its place.
std::optional<QString> previousUserMessageContent(const ChatMessageList &messages, int index)
{
    for (int i = index - 1; i >= 0; --i) {
        if (messages.at(i)->role == ChatMessageRole::user)
            return nonBlank(messages.at(i)->content);
    }
    return std::nullopt;
}

} // namespace

// The values of one reply while it runs.
struct ChatPageState::Reply
{
    // The text as typed, without the list of attachments. The image route sends it and a failed
    // send puts it back into the composer, while the stream route sends outgoing.
    QString content;
    QList<ChatAttachment> attachments;
    QList<ChatRequestAttachment> requestAttachments;
    bool clearComposer = false;
    bool restoreComposerOnFailure = false;
    std::optional<ChatMessage> replaced;
    // Kept because commitAssistant drops the rating once the final new answer is in place;
    // failReply puts it back together with the old answer.
    std::optional<ChatFeedbackRating> replacedRating;
    QString outgoing;
    ChatGenerationRouting routing;
    std::optional<QString> targetModel;
    bool agentic = false;
    bool newSession = false;
    // The id the answer was first shown under. It stays fixed while currentAnswerId follows the
    // ids the server gives, and a failure looks for both.
    QString placeholderId;
    QDateTime startedAt;
    QString currentAnswerId;
    // The whole answer text so far: deltas add to it, a progress event replaces it and a reset
    // empties it.
    QString accumulated;
    // Set by finalizeAssistant. A reply that ends without it and without a cancel is treated by
    // runReply as interrupted.
    bool finalized = false;
    std::shared_ptr<CancelToken> token;
    // The conversation the reply belongs to; its updates apply only while it is shown.
    std::optional<QString> sessionId;

    // Needs both the image mode and a model for it. Image mode without a model id takes the stream
    // route, though failReply still words its error as one about images.
    bool imageRoute() const
    {
        return routing.mode == ChatGenerationMode::image && routing.modelId.has_value();
    }
    // A regenerated answer keeps the time of the one it replaces, so its date doesn't move while
    // it grows.
    QDateTime answerTime(const QDateTime &now) const
    {
        return replaced ? replaced->createdAt : now;
    }
};

QCoro::Task<> ChatPageState::send()
{
    // The attachments and the text are copies. The composer itself stays filled until sendContent
    // has passed its checks and clears it.
    ChatSendOptions options{
        .attachments = m_attachments, .clearComposer = true, .restoreComposerOnFailure = true};
    QCoro::Task<> sending = sendContent(m_composerText.trimmed(), std::move(options));
    co_await std::move(sending);
}

// Runs in three stages: checks that may wait, checks and preparation without a wait, then the turn
// shown at once and handed to runReply. A refusal in the first two stages leaves the messages and
// the composer as they were.
QCoro::Task<> ChatPageState::sendContent(QString content, ChatSendOptions options)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    content = content.trimmed();
    if (content.isEmpty() && options.attachments.isEmpty())
        co_return;
    // Dropped without a message. A send during a load would also add its turn to a list that the
    // load is about to replace.
    if (m_sending || m_preparingSend || m_loadingMessages)
        co_return;
    if (!m_session.user()) {
        QCoro::Task<> prompt = showLoginRequired();
        co_await std::move(prompt);
        co_return;
    }

    // Covers the time before m_sending is set; without it a second tap during the waits below
    // would send twice.
    m_preparingSend = true;
    Q_EMIT changed();
    // A coroutine can't co_await inside a catch handler, so the handlers just note what happened
    // and the switch after them shows the prompts.
    enum class Refusal { none, billing, login, message, other };
    Refusal refusal = Refusal::none;
    bool ready = false;
    QString refusalText;
    bool unreachable = false;
    std::exception_ptr other;
    try {
        QCoro::Task<bool> organization = ensureOrganizationReady();
        ready = co_await std::move(organization);
        // Models are loaded only when there is no configuration yet. The state is tested again
        // first, because the organisation check may have outlived it.
        if (ready && (guard && !m_disposed) && !m_configuration) {
            QCoro::Task<QList<ChatModelInfo>> load = loadModels();
            co_await std::move(load);
        }
        // A hidden-content list whose sync failed (the service was away) would hold the
        // answer back behind the pending notice: sync it again before sending.
        ReportedContentController *reported =
            ready && (guard && !m_disposed) && m_hooks.reportedContent ? m_hooks.reportedContent()
                                                                       : nullptr;
        if (reported && !reported->isLoaded() && m_hooks.refreshHiddenContent) {
            QCoro::Task<> refresh = m_hooks.refreshHiddenContent();
            co_await std::move(refresh);
        }
    } catch (const ApiBillingRequiredException &) {
        refusal = Refusal::billing;
    } catch (const ApiLoginRequiredException &) {
        refusal = Refusal::login;
    } catch (const ApiRequestException &error) {
        refusal = Refusal::message;
        refusalText = error.message();
        unreachable = isConnectionFailure(error);
    } catch (...) {
        refusal = Refusal::other;
        other = std::current_exception();
    }
    if (!(guard && !m_disposed))
        co_return;
    // Reset before the prompts below, so that an open billing or login prompt doesn't hold back
    // the next send.
    m_preparingSend = false;
    Q_EMIT changed();
    switch (refusal) {
    case Refusal::billing:
        if (m_hooks.askBilling) {
            QCoro::Task<bool> ask = m_hooks.askBilling();
            const bool open = co_await std::move(ask);
            if ((guard && !m_disposed) && open && m_inputs.openBilling)
                m_inputs.openBilling();
        }
        co_return;
    case Refusal::login: {
        QCoro::Task<> prompt = showLoginRequired();
        co_await std::move(prompt);
        co_return;
    }
    case Refusal::message:
        setInlineError(unreachable ? m_strings->cannotConnectMessage() : refusalText);
        co_return;
    case Refusal::other:
        // Leaves the coroutine for its caller, after the preparing flag has been cleared.
        std::rethrow_exception(other);
    case Refusal::none:
        break;
    }
    if (!ready)
        co_return;

    const std::optional<ChatModelInfo> chosen = modelForId(m_models, m_selectedModelId);
    // The empty-list test matters: all_of is true for an empty list, so without it a send with no
    // models loaded would be refused as unavailable.
    const bool allUnavailable =
        !m_models.isEmpty() &&
        std::all_of(m_models.cbegin(), m_models.cend(), [](const ChatModelInfo &model) {
            return model.unavailable;
        });
    if ((chosen && chosen->unavailable) || allUnavailable) {
        setInlineError(texts().modelNoLongerAvailable(), false);
        co_return;
    }
    const bool agentic = isAgentic();
    if (agentic && !options.attachments.isEmpty()) {
        setInlineError(texts().agentAttachmentsUnsupported(), false);
        co_return;
    }
    // selectModel doesn't look at m_preparingSend, so a switch may have begun during the waits
    // above. From here until m_sending is set there is no further wait in which another could
    // begin.
    if (m_switchingModel)
        co_return;

    auto reply = std::make_shared<Reply>();
    reply->content = content;
    reply->attachments = options.attachments;
    reply->clearComposer = options.clearComposer;
    reply->restoreComposerOnFailure = options.restoreComposerOnFailure;
    reply->replaced = options.replaceAssistantMessage;
    reply->agentic = agentic;
    // Read before the next lines assign a local id, after which the conversation would no longer
    // look new.
    reply->newSession = !m_sessionId;
    if (reply->newSession)
        m_sessionId = u"native-"_s + QString::number(microsecondsNow());
    reply->sessionId = m_sessionId;
    reply->outgoing = composeOutgoingContent(content, reply->attachments);
    reply->routing = routingFor(content);
    // The routing's model goes before the user's choice: with A selected and B named by the
    // routing, B gets the request, and B must be able to read images if there are some.
    reply->targetModel = reply->routing.modelId ? reply->routing.modelId : m_selectedModelId;

    const bool hasImage = std::any_of(
        reply->attachments.cbegin(), reply->attachments.cend(), [](const ChatAttachment &item) {
            return item.kind == ChatAttachmentKind::image;
        });
    const std::optional<ChatModelInfo> target = modelForId(m_models, reply->targetModel);
    // A model id that isn't in the list counts as unable to read images, so the send is refused
    // rather than tried.
    if (hasImage && (!target || !target->supportsImageInput)) {
        setInlineError(texts().modelCannotReadImages(), false);
        co_return;
    }
    try {
        reply->requestAttachments = requestAttachments(reply->attachments);
    } catch (const ChatAttachmentTooLargeException &) {
        setInlineError(texts().attachmentTooLarge(), false);
        co_return;
    } catch (const ChatAttachmentEncodingException &) {
        setInlineError(texts().attachmentUnreadable(), false);
        co_return;
    }
    const std::optional<QString> notice = routingNoticeText(reply->routing);
    // True when the user repeats the agent turn that has just failed: the operation id is still
    // open, the text is the same and the last message carries an error. The failed pair is then
    // replaced instead of standing above its own repetition.
    const bool resendFailedLast = agentic && m_pendingOperationId &&
                                  m_lastOutgoingContent == reply->outgoing &&
                                  m_messages.size() >= 2 && m_messages.last()->error.has_value();

    reply->startedAt = m_clock.wallTime();
    ChatMessage user;
    user.id = newLocalMessageId(u"user"_s);
    user.role = ChatMessageRole::user;
    user.content = reply->outgoing;
    user.createdAt = reply->startedAt;
    // Records the model the user selected, not the one the routing may have chosen. The id stands
    // in for the display name when the model is unknown or has no name.
    if (m_selectedModelId && !m_selectedModelId->trimmed().isEmpty()) {
        const QString id = m_selectedModelId->trimmed();
        const std::optional<ChatModelInfo> model = modelForId(m_models, id);
        Json metadata = Json::object();
        metadata["model"] = id;
        metadata["model_display_name"] =
            model && !model->displayName.isEmpty() ? model->displayName : id;
        user.metadata = std::move(metadata);
    }
    // Only images become content parts. Other files appear in the user message through the list in
    // its text.
    if (hasImage) {
        Json parts = Json::array();
        for (const ChatRequestAttachment &attachment : std::as_const(reply->requestAttachments)) {
            if (attachment.kind != ChatRequestAttachmentKind::image)
                continue;
            Json part = Json::object();
            part["type"] = "image";
            part["url"] = attachment.dataUrl;
            parts.push_back(std::move(part));
        }
        user.contentParts = std::move(parts);
    }
    ChatMessage placeholder;
    // When regenerating, the placeholder takes over the id and time of the old answer, so it
    // stands in the same place and the loop below finds the entry to swap.
    placeholder.id = reply->replaced ? reply->replaced->id : newLocalMessageId(u"assistant"_s);
    placeholder.role = ChatMessageRole::assistant;
    placeholder.content = thinkingText();
    placeholder.createdAt = reply->replaced ? reply->replaced->createdAt : reply->startedAt;
    placeholder.isStreaming = true;
    reply->placeholderId = placeholder.id;
    reply->currentAnswerId = placeholder.id;
    if (reply->replaced && m_ratings.contains(reply->replaced->id))
        reply->replacedRating = m_ratings.value(reply->replaced->id);

    // The new token marks this reply as the owner of the running state. finishSending is called
    // with it at the end, so an earlier reply that finishes late can be told apart.
    reply->token = CancelToken::create();
    m_cancelToken = reply->token;
    // Run ids left from the previous turn must not be cancelled by a stop meant for this one.
    m_activeRunIds.clear();

    // An update still waiting from the previous reply would otherwise be applied to the new list.
    cancelStreamUpdate();
    m_sending = true;
    // The image job is started without the cancel token, so no stop is offered for it.
    m_canStop = !reply->imageRoute();
    m_activeReply = ChatActiveReply{placeholder.id, reply->startedAt};
    m_inlineError.reset();
    m_canRetryError = true;
    m_routingNotice = notice;
    ChatMessageList messages = m_messages;
    // Messages are shared as pointers to const; a change puts a new object into a copy of the list
    // and leaves the shown one untouched.
    const ChatMessagePtr shownPlaceholder = std::make_shared<const ChatMessage>(placeholder);
    if (reply->replaced) {
        for (ChatMessagePtr &entry : messages) {
            if (entry->id == reply->replaced->id)
                entry = shownPlaceholder;
        }
    } else {
        // Drops the failed question and its failed answer: ten messages become eight, and the two
        // appended below make ten again.
        if (resendFailedLast)
            messages.resize(messages.size() - 2);
        messages.append(std::make_shared<const ChatMessage>(user));
        messages.append(shownPlaceholder);
    }
    installMessages(std::move(messages));
    // Cleared here and no earlier, so that each refusal above leaves the draft in the composer.
    if (reply->clearComposer) {
        m_attachments.clear();
        m_composerText.clear();
    }
    Q_EMIT changed();
    // A regenerated answer may stand far above the end, so the view isn't moved for it.
    if (!reply->replaced && m_hooks.scrollToBottom)
        m_hooks.scrollToBottom(true);

    QCoro::Task<> running = runReply(reply);
    co_await std::move(running);
}

// Carries out one reply and brings its result or failure to a single end: finishSending on success
// or cancel, failReply otherwise. The exception is stored because failReply has to be awaited,
// which a catch handler can't do.
QCoro::Task<> ChatPageState::runReply(std::shared_ptr<Reply> reply)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    std::exception_ptr failure;
    try {
        if (reply->imageRoute()) {
            // The image route gets the typed text without the list of attachments, and its result
            // arrives whole instead of in events.
            QCoro::Task<ChatImageGenerationResult> job =
                m_chat.generateImage(*reply->routing.modelId, reply->content);
            const ChatImageGenerationResult result = co_await std::move(job);
            if ((guard && !m_disposed)) {
                ChatMessage answer;
                // The job id becomes the message id; finalizeAssistant passes on the placeholder's
                // id, under which the entry is found and replaced.
                answer.id = result.jobId;
                answer.role = ChatMessageRole::assistant;
                answer.content = ChatImageGenerationResult::markdown(result.imageUrls);
                answer.createdAt = m_clock.wallTime();
                Json metadata = Json::object();
                metadata["job_id"] = result.jobId;
                metadata["image_prompt"] = reply->content;
                metadata["image_model"] = *reply->routing.modelId;
                answer.metadata = std::move(metadata);
                finalizeAssistant(reply, std::move(answer));
            }
        } else {
            QCoro::Task<> stream = readReplyStream(reply);
            co_await std::move(stream);
        }
        // A stream that simply ends without a done event has lost its answer, so it is turned into
        // a failure like any other. After a cancel the early end is expected and the reply just
        // finishes.
        if ((guard && !m_disposed) && !reply->finalized && !reply->token->isCancelled())
            throw ApiRequestException(u"Assistant stream interrupted"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!(guard && !m_disposed))
        co_return;
    if (!failure) {
        finishSending(reply->token);
        co_return;
    }
    QCoro::Task<> failing = failReply(reply, failure);
    co_await std::move(failing);
}

// Sends the request and applies its events in order until the stream ends. An error event leaves
// as an exception for runReply. Since the state may go away between two events, each round tests
// the guard first.
QCoro::Task<> ChatPageState::readReplyStream(std::shared_ptr<Reply> reply)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // The operation id belongs to one outgoing text. Repeating Hi after a failure reuses the open
    // id, while sending Hello instead gets a new one. It is cleared on done, or when an error says
    // the turn was accepted.
    if (m_lastOutgoingContent != reply->outgoing)
        m_pendingOperationId.reset();
    m_lastOutgoingContent = reply->outgoing;
    if (!m_pendingOperationId)
        m_pendingOperationId = u"app-turn:"_s + newLocalMessageId(u"request"_s);

    ChatSendRequest request;
    request.agentic = reply->agentic;
    request.attachments = reply->requestAttachments;
    request.cancelToken = reply->token;
    request.clientOperationId = m_pendingOperationId;
    request.content = reply->outgoing;
    request.model = reply->targetModel;
    request.isNewSession = reply->newSession;
    if (reply->replaced)
        request.regenerateMessageId = reply->replaced->id;
    request.sessionId = m_sessionId.value_or(QString());

    QCoro::AsyncGenerator<ChatStreamEvent> source = m_chat.sendMessageStream(std::move(request));
    QCoro::AsyncGenerator<ChatStreamEvent> events = untilCancelled(std::move(source), reply->token);
    QCORO_FOREACH(const ChatStreamEvent &event, events)
    {
        if (!(guard && !m_disposed))
            co_return;
        // An empty object stands in for missing data, so the lookups below need no test of their
        // own.
        const Json data = event.data.value_or(Json::object());
        switch (event.type) {
        case ChatStreamEventType::pending: {
            const QString session = JsonRead::string(data, "session_id");
            // The server names the agent room here. State and reply must change together:
            // commitAssistant and failReply compare the two ids and would otherwise drop the rest
            // of the answer. If the user has moved to another conversation, its id is left alone.
            if (session.startsWith(u"agentic:"_s) && m_sessionId == reply->sessionId) {
                m_sessionId = session;
                reply->sessionId = session;
                Q_EMIT changed();
                if (m_inputs.conversationChanged)
                    m_inputs.conversationChanged();
            }
            break;
        }
        case ChatStreamEventType::run: {
            const QString runId = JsonRead::string(data, "runId");
            if (!runId.isEmpty()) {
                m_activeRunIds.insert(runId);
                // A stop pressed before the run id was known had nothing to cancel on the server,
                // so it is carried out once the id arrives.
                if (m_stopRequested) {
                    QCoro::Task<> cancel = cancelActiveRuns();
                    co_await std::move(cancel);
                    if (!(guard && !m_disposed))
                        co_return;
                }
            }
            const Json *sealed = JsonRead::find(data, "model_sealed");
            // A sealed model turns the conversation into an agent one with the current choice
            // fixed in its configuration. The shell is told, because its own view of the
            // conversation has changed too.
            if (sealed != nullptr && sealed->is_boolean() && sealed->get<bool>()) {
                ChatConfiguration configuration = m_configuration.value_or(ChatConfiguration());
                configuration.agentic = true;
                configuration.logicalModelId = m_selectedModelId;
                configuration.sealed = true;
                m_configuration = std::move(configuration);
                Q_EMIT changed();
                if (m_inputs.conversationChanged)
                    m_inputs.conversationChanged();
            }
            break;
        }
        case ChatStreamEventType::delta:
            appendAssistantDelta(reply, event.content.value_or(QString()));
            break;
        case ChatStreamEventType::progress:
            if (event.response) {
                // The event carries the full text so far, which replaces the collected one; deltas
                // that follow are added to it. With Hel collected and Hello in the event, the next
                // delta continues Hello.
                reply->accumulated = event.response->message.content;
                // Kept before it is overwritten: if the server changes the id, the shown entry can
                // still be found under the old one.
                const QString previous = reply->currentAnswerId;
                reply->currentAnswerId = event.response->message.id;
                upsertAssistant(reply, event.response->message, false, previous);
            }
            break;
        case ChatStreamEventType::reset: {
            // The collected text is emptied together with the shown one. Otherwise the next delta
            // would bring the discarded text back.
            reply->accumulated.clear();
            ChatMessage empty;
            empty.id = reply->currentAnswerId;
            empty.role = ChatMessageRole::assistant;
            empty.createdAt = reply->answerTime(m_clock.wallTime());
            empty.isStreaming = true;
            upsertAssistant(reply, std::move(empty), true, std::nullopt);
            break;
        }
        case ChatStreamEventType::done:
            finalizeAssistant(
                reply, event.response ? std::optional(event.response->message) : std::nullopt);
            // With the turn complete, sending the same text again is a new operation and needs a
            // new id.
            m_pendingOperationId.reset();
            if (m_inputs.conversationChanged)
                m_inputs.conversationChanged();
            break;
        case ChatStreamEventType::error:
            // The event's data travels along as the exception's body, where failReply looks for
            // accepted.
            throw ApiRequestException(
                event.error.value_or(u"Assistant stream failed"_s), std::nullopt, data);
        case ChatStreamEventType::heartbeat:
        case ChatStreamEventType::artifactReady:
        case ChatStreamEventType::unknown:
            break;
        }
    }
}

// Adds the text and queues a redraw. The queued step reads the collected text when it is applied,
// so several deltas within one interval end up in one message and a dropped earlier step loses
// nothing.
void ChatPageState::appendAssistantDelta(const std::shared_ptr<Reply> &reply, const QString &text)
{
    if (text.isEmpty())
        return;
    reply->accumulated += text;
    // The message is built when the update is applied, not per delta: a published message
    // sharing the text would make every append copy all of it.
    const bool immediate =
        !m_messages.isEmpty() && !activityOf(m_messages.last()->metadata).is_null();
    const std::weak_ptr<Reply> weak = reply;
    queueStreamUpdate(
        [this, weak] {
            // The queued step doesn't keep the reply alive; if the reply has ended by then, the
            // update is skipped.
            const std::shared_ptr<Reply> current = weak.lock();
            if (!current)
                return;
            ChatMessage message;
            message.id = current->currentAnswerId;
            message.role = ChatMessageRole::assistant;
            message.content = current->accumulated;
            message.createdAt = current->answerTime(m_clock.wallTime());
            message.isStreaming = true;
            commitAssistant(*current, message, std::nullopt);
        },
        immediate);
}

// Queues a complete message and decides whether it may wait for the next interval. Unlike a delta
// step, the queued step holds the message itself and keeps the reply alive.
void ChatPageState::upsertAssistant(std::shared_ptr<Reply> reply,
                                    ChatMessage message,
                                    bool immediate,
                                    std::optional<QString> previousId)
{
    // These changes can't wait. For a new id in particular, a later update would look for the new
    // id; if the step that renames the entry had been superseded, none would be found and a second
    // answer would be appended. Final and empty messages and a changed activity are also shown at
    // once.
    const bool now = immediate || (previousId && *previousId != message.id) ||
                     !message.isStreaming || message.content.isEmpty() ||
                     (m_messages.isEmpty() ? !activityOf(message.metadata).is_null()
                                           : activityOf(message.metadata) !=
                                                 activityOf(m_messages.last()->metadata));
    queueStreamUpdate(
        [this, reply, message = std::move(message), previousId] {
            commitAssistant(*reply, message, previousId);
        },
        now);
}

// The one place where a growing or final answer enters the list: it finds the entry, swaps it,
// publishes the list and then moves the view.
void ChatPageState::commitAssistant(const Reply &reply,
                                    const ChatMessage &message,
                                    const std::optional<QString> &previousId)
{
    // The reply goes on when the user opens another conversation, but its text must not land in
    // that one.
    if (m_disposed || m_sessionId != reply.sessionId)
        return;
    // Measured before the new list is installed, since the longer answer itself moves the end away
    // from the viewer.
    const bool nearBottom = m_hooks.isNearBottom ? m_hooks.isNearBottom() : true;
    const bool image = containsMarkdownImage(message.content);
    if (nearBottom && image)
        m_followNextImageLoad = true;
    // If the id has just changed, the list still holds the entry under the previous one. The
    // search runs from the end, where the running answer usually stands.
    const QString &findId = previousId ? *previousId : message.id;
    ChatMessageList messages = m_messages;
    qsizetype index = -1;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i)->id == findId) {
            index = i;
            break;
        }
    }
    m_activeReply = ChatActiveReply{message.id, reply.startedAt};
    // The rating was given to the replaced text, so it goes once the final new text is in. While
    // the answer streams it stays, in case the reply fails.
    if (!message.isStreaming && reply.replaced)
        m_ratings.remove(reply.replaced->id);
    const ChatMessagePtr shown = std::make_shared<const ChatMessage>(message);
    if (index >= 0)
        messages[index] = shown;
    else
        messages.append(shown);
    installMessages(std::move(messages));
    Q_EMIT changed();
    // A reader who has scrolled up is left where they are.
    if (!nearBottom)
        return;
    // An image gets its height after the text is laid out, so the view follows after the layout
    // instead of scrolling now.
    if (image && m_hooks.followBottomAfterLayout)
        m_hooks.followBottomAfterLayout();
    else if (!image && m_hooks.scrollToBottom)
        m_hooks.scrollToBottom(!message.isStreaming);
}

// Completes the reply from the server's final message or, without one, from the collected text. A
// final message with empty content also gets the collected text, so an answer that streamed Hello
// doesn't end blank.
void ChatPageState::finalizeAssistant(const std::shared_ptr<Reply> &reply,
                                      std::optional<ChatMessage> message)
{
    reply->finalized = true;
    const QDateTime now = m_clock.wallTime();
    ChatMessage base;
    if (message) {
        base = std::move(*message);
    } else {
        base.id = reply->currentAnswerId;
        base.role = ChatMessageRole::assistant;
        base.content = reply->accumulated;
        base.createdAt = now;
    }
    if (base.content.isEmpty())
        base.content = reply->accumulated;
    // Overrides the server's time too, so that the regenerated answer keeps its place in time.
    if (reply->replaced)
        base.createdAt = reply->replaced->createdAt;
    base.isStreaming = false;
    // Saved before currentAnswerId takes the final id. With assistant-17 shown and m5 as the final
    // id, the entry is looked up under assistant-17.
    const QString previous = reply->currentAnswerId;
    reply->currentAnswerId = base.id;
    upsertAssistant(reply, std::move(base), false, previous);
}

// Builds the list as it was before the answer began: a regeneration gets its old answer back, any
// other reply loses its placeholder. Both ids are compared because the server may have renamed the
// entry. The user's message stays.
ChatMessageList ChatPageState::restoreRegenerationOrRemoveThinking(const Reply &reply) const
{
    ChatMessageList messages;
    messages.reserve(m_messages.size());
    for (const ChatMessagePtr &entry : m_messages) {
        const bool answer = entry->id == reply.placeholderId || entry->id == reply.currentAnswerId;
        if (!answer)
            messages.append(entry);
        else if (reply.replaced)
            messages.append(std::make_shared<const ChatMessage>(*reply.replaced));
    }
    return messages;
}

// Sorts the failure, then undoes or marks the turn. Billing and login failures remove the
// placeholder and show their prompt; other request failures leave a failed message that can be
// retried, or the old answer after a regeneration.
QCoro::Task<> ChatPageState::failReply(std::shared_ptr<Reply> reply, std::exception_ptr failure)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::shared_ptr<CancelToken> token = reply->token;
    std::exception_ptr unhandled;
    enum class Kind { billing, login, other };
    Kind kind = Kind::other;
    QString message;
    std::optional<Json> body;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiBillingRequiredException &) {
        kind = Kind::billing;
    } catch (const ApiLoginRequiredException &) {
        kind = Kind::login;
    } catch (const ApiRequestException &error) {
        message = isConnectionFailure(error) ? m_strings->cannotConnectMessage() : error.message();
        body = error.body();
    } catch (...) {
        unhandled = std::current_exception();
    }
    // Once the token is cancelled (a stop, a newer send, the page going away) any failure
    // only ends the reply.
    if (token->isCancelled() || unhandled) {
        finishSending(token);
        if (unhandled && !token->isCancelled())
            std::rethrow_exception(unhandled);
        co_return;
    }
    // Applies the waiting update now. Run later, it would write the partial answer over the failed
    // message or the restored one.
    flushStreamUpdate();
    if (!(guard && !m_disposed))
        co_return;
    // Another conversation is on screen, so its messages, composer and error stay untouched and
    // only the running state ends.
    if (m_sessionId != reply->sessionId) {
        finishSending(token);
        co_return;
    }

    // Puts back the typed text and the files, not outgoing, which would leave the attachment list
    // in the text. Retry and regenerate don't ask for this, so a draft begun meanwhile is kept.
    const auto restoreComposer = [this, &reply] {
        if (!reply->restoreComposerOnFailure)
            return;
        m_composerText = reply->content;
        m_attachments = reply->attachments;
    };
    const auto restoreRating = [this, &reply] {
        if (reply->replaced && reply->replacedRating)
            m_ratings.insert(reply->replaced->id, *reply->replacedRating);
    };

    if (kind == Kind::billing || kind == Kind::login) {
        // Cleared before the prompt, so the page isn't shown as sending while the prompt is open.
        m_sending = false;
        restoreComposer();
        restoreRating();
        installMessages(restoreRegenerationOrRemoveThinking(*reply));
        Q_EMIT changed();
        if (kind == Kind::billing) {
            if (m_hooks.askBilling) {
                QCoro::Task<bool> ask = m_hooks.askBilling();
                const bool open = co_await std::move(ask);
                if ((guard && !m_disposed) && open && m_inputs.openBilling)
                    m_inputs.openBilling();
            }
        } else {
            QCoro::Task<> prompt = showLoginRequired();
            co_await std::move(prompt);
        }
        if ((guard && !m_disposed))
            finishSending(token);
        co_return;
    }

    const bool imageMode = reply->routing.mode == ChatGenerationMode::image;
    // The image and regenerate routes show their own wording. For an image the underlying message
    // is still kept in the failed message's metadata.
    QString errorText = message;
    if (imageMode)
        errorText = texts().imageGenerationFailed();
    else if (reply->replaced)
        errorText = texts().regenerateFailed();
    // When the server says it accepted the turn, the operation id is used up, and a repetition
    // must go out under a new one. Otherwise the id stays open for a resend of the same text.
    if (body && body->is_object()) {
        const Json *accepted = JsonRead::find(*body, "accepted");
        if (accepted != nullptr && accepted->is_boolean() && accepted->get<bool>())
            m_pendingOperationId.reset();
    }
    m_sending = false;
    restoreComposer();
    m_inlineError.reset();
    m_canRetryError = true;
    if (reply->replaced) {
        restoreRating();
        installMessages(restoreRegenerationOrRemoveThinking(*reply));
    } else {
        ChatMessageList messages = m_messages;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const ChatMessagePtr &entry = messages.at(i);
            const bool answer =
                entry->id == reply->placeholderId || entry->id == reply->currentAnswerId;
            // Marks the answer under either id. In an agent conversation the last message is
            // marked as well, even if neither id matches it.
            if (!answer && !(reply->agentic && i == messages.size() - 1))
                continue;
            // Built without the partial content: the error takes its place. The id, role, time and
            // content parts are carried over.
            ChatMessage failed;
            failed.id = entry->id;
            failed.role = entry->role;
            failed.createdAt = entry->createdAt;
            failed.contentParts = entry->contentParts;
            failed.error = errorText;
            Json metadata = Json::object();
            metadata["response_status"] = "failed";
            // Read back by retryContentFromMetadata. In an agent conversation the same text also
            // lets sendContent recognise the repeated turn.
            metadata["retry"] = Json::object({{"content", reply->outgoing}});
            if (imageMode)
                metadata["image_generation_error"] = message;
            failed.metadata = std::move(metadata);
            messages[i] = std::make_shared<const ChatMessage>(std::move(failed));
        }
        installMessages(std::move(messages));
    }
    Q_EMIT changed();
    // The old answer is back in the list and carries no error, so the failure has to be told by a
    // toast.
    if (reply->replaced && m_hooks.showErrorToast)
        m_hooks.showErrorToast(errorText);
    finishSending(token);
}

// Takes the text stored with the failure or, without one, the nearest question above. It is sent
// with default options, so the composer is neither cleared nor refilled and no files go along.
QCoro::Task<> ChatPageState::retryFailedMessage(int index)
{
    if (m_sending || index < 0 || index >= m_messages.size())
        co_return;
    const ChatMessagePtr message = m_messages.at(index);
    std::optional<QString> content = retryContentFromMetadata(*message);
    if (!content)
        content = previousUserMessageContent(m_messages, index);
    if (!content || content->trimmed().isEmpty())
        co_return;
    QCoro::Task<> sending = sendContent(content->trimmed(), ChatSendOptions());
    co_await std::move(sending);
}

// Asks the question above the answer again and replaces the answer in place. An index out of
// range, a user message, a streaming or reported answer, or one without a question above is
// ignored.
QCoro::Task<> ChatPageState::regenerateMessage(int index)
{
    if (m_sending || index < 0 || index >= m_messages.size())
        co_return;
    const ChatMessagePtr message = m_messages.at(index);
    if (message->role != ChatMessageRole::assistant || message->isStreaming ||
        m_reportedIds.contains(message->id))
        co_return;
    const std::optional<QString> content = previousUserMessageContent(m_messages, index);
    if (!content)
        co_return;
    ChatSendOptions options;
    // A full copy, since failReply needs the old answer after the placeholder has taken its entry
    // in the list.
    options.replaceAssistantMessage = *message;
    QCoro::Task<> sending = sendContent(*content, std::move(options));
    co_await std::move(sending);
}

// In a classic conversation the choice is just stored and goes along with the next request. In an
// agent conversation the server has to confirm it first, and the answer may bring another
// conversation id.
QCoro::Task<> ChatPageState::selectModel(QString id)
{
    if (id.isEmpty() || m_switchingModel || m_sending)
        co_return;
    const std::optional<ChatModelInfo> model = modelForId(m_models, id);
    if (!model || model->unavailable || m_selectedModelId == id)
        co_return;
    if (!isAgentic()) {
        m_selectedModelId = id;
        Q_EMIT changed();
        co_return;
    }
    const TaskOwner::Guard guard = m_tasks.guard();
    // Compared after the wait: if the user has changed conversations, the result belongs to the
    // old one and is dropped.
    const std::optional<QString> remembered = m_sessionId;
    m_switchingModel = true;
    m_switchingModelId = id;
    Q_EMIT changed();
    QString target;
    if (m_sessionId) {
        target = *m_sessionId;
    } else {
        // A new chat has no id to select a model for, so one is reserved. It is kept, so a second
        // choice before the first message addresses the same conversation.
        if (!m_reservedSessionId)
            m_reservedSessionId = u"native-"_s + QString::number(microsecondsNow());
        target = *m_reservedSessionId;
    }
    std::exception_ptr other;
    try {
        QCoro::Task<QString> select = m_chat.selectSessionModel(target, id);
        const QString session = co_await std::move(select);
        if ((guard && !m_disposed) && m_sessionId == remembered) {
            m_sessionId = session;
            m_selectedModelId = id;
            ChatConfiguration configuration = m_configuration.value_or(ChatConfiguration());
            configuration.logicalModelId = id;
            m_configuration = std::move(configuration);
            if (m_inputs.conversationChanged)
                m_inputs.conversationChanged();
        }
    } catch (const ApiRequestException &error) {
        if ((guard && !m_disposed))
            setInlineError(error.message());
    } catch (...) {
        // Held back until the switching flags are reset; thrown at once, it would leave both
        // sendContent and selectModel refusing from then on.
        other = std::current_exception();
    }
    if ((guard && !m_disposed)) {
        m_switchingModel = false;
        m_switchingModelId.reset();
        Q_EMIT changed();
    }
    if (other)
        std::rethrow_exception(other);
}
