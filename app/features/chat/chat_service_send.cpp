// The road of a sent turn: the classic assistant stream, the agent-room turn and its run,
// binding a model to a room, and image jobs.
#include "features/chat/chat_service.h"

#include "features/chat/agentic_json.h"
#include "features/chat/chat_operation_id.h"

#include "core/api/api_error_payload.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/cancel_token.h"
#include "core/http/http_exception.h"
#include "core/http/http_stream.h"
#include "core/http/sse_frame_reader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Takes both the prepare call and the streamed turn of sendClassicMessage.
const QString kAssistantChatPath = u"/api/assistant/chat"_s;
const QString kDefaultRoomPath = u"/api/chat/rooms/default"_s;

// A null token counts as not cancelled, so callers may leave it out.
bool isCancelled(const std::shared_ptr<CancelToken> &token)
{
    return token && token->isCancelled();
}

// Missing and mistyped members both read as empty, so a comparison with a non-empty text simply
// fails and needs no check of its own.
QString textOf(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    return value != nullptr && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                                  : QString();
}

// A value that is set but empty counts as none.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Gives a JSON null for an absent member, so the request bodies built from it still carry the key.
Json valueOr(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    return value != nullptr ? *value : Json();
}

// The roster entry a turn goes to: the last one addressed, else the default agent (or the
// room creator's), else the only agent.
std::optional<Json> defaultAgenticTarget(const Json &room)
{
    // People in the roster are left out first, so the single-agent rule at the end counts agents
    // alone: one person and one agent give that agent.
    QList<Json> agents;
    for (const Json &member : AgenticJson::records(room, "roster")) {
        if (textOf(member, "kind") == u"agent")
            agents.append(member);
    }
    const QString lastTarget = textOf(room, "lastTargetParticipantId");
    // A last target that has since left the roster matches nothing, and the choice falls through
    // to the rules below.
    if (!lastTarget.isEmpty()) {
        for (const Json &agent : agents) {
            if (textOf(agent, "participantId") == lastTarget)
                return agent;
        }
    }
    const QString creator = textOf(room, "creatorAgentId");
    for (const Json &agent : agents) {
        const Json *isDefault = JsonRead::find(agent, "isDefaultAgent");
        // Both tests run in one pass, so roster order decides: a creator's agent listed before the
        // default one wins. The check for an empty creator matters, as an agent without an agentId
        // would otherwise match it.
        if ((isDefault != nullptr && isDefault->is_boolean() && isDefault->get<bool>()) ||
            (!creator.isEmpty() &&
             textOf(AgenticJson::record(agent, "agent"), "agentId") == creator))
            return agent;
    }
    if (agents.size() == 1)
        return agents.front();
    // Reached with no agents, or with several and nothing to tell them apart; sendAgenticMessage
    // turns it into target_agent_missing.
    return std::nullopt;
}

// The room of a default-room answer, with its two ids present.
Json defaultRoomOf(const Json &answer)
{
    // The two ids are read here just for the check and their values dropped, so a faulty answer
    // fails before the room is used.
    Json room = AgenticJson::record(answer, "room");
    AgenticJson::requiredString(room, "roomId");
    AgenticJson::requiredString(room, "activeThreadId");
    return room;
}

// The operation id is derived from the session id and not drawn afresh: session "s1" gives
// "newchat-room:s1" each time, so repeated requests for one session carry the same id.
Json defaultRoomBody(const QString &sessionId, const std::optional<QString> &model)
{
    Json body = Json::object();
    body["clientOperationId"] = u"newchat-room:"_s + sessionId;
    if (hasText(model))
        body["logicalModelId"] = *model;
    return body;
}

// Sends along the room version and selection revision that were read with the room, so the server
// can tell when the change rests on an older state. One that was absent goes out as null.
Json sessionModelBody(const QString &model, const Json &room, const Json &sessionModel)
{
    Json body = Json::object();
    body["logicalModelId"] = model;
    body["expectedRoomVersion"] = valueOr(room, "version");
    body["expectedSelectionRevision"] = valueOr(sessionModel, "revision");
    return body;
}

// Counted as billing only together with status 402. The code insufficient_credits is not listed
// because it is tested earlier and has an exception of its own.
const QString kBillingCodes[] = {
    u"balance_required"_s, u"billing_required"_s, u"insufficient_balance"_s};

// The API client leaves the error body of a streamed call undecoded; the assistant answers a
// refused turn with a JSON body all the same, whose code tells billing from other failures.
// Called from a handler: rethrows the failure when there is nothing to decode.
[[noreturn]] void rethrowStreamFailure(const ApiRequestException &error)
{
    // The bare throw passes on the exception being handled with its full type, which throwing the
    // error parameter would cut down to its base. Outside a handler it would end the program.
    if (error.body() || !error.statusCode() || error.rawBody().isEmpty())
        throw;
    const std::optional<Json> body = parseJson(error.rawBody());
    if (!body || !body->is_object())
        throw;
    const std::optional<QString> code = ApiErrorPayload::errorCode(*body);
    // The status and the code have to agree. A 402 with "billing_required" becomes a billing
    // failure, while a 403 with the same code goes on to the general exception below and keeps its
    // 403.
    const int status = *error.statusCode();
    if (status == 402 && code == u"insufficient_credits")
        throw ApiInsufficientCreditsException(body, error.cause());
    if (status == 402 && code && std::ranges::find(kBillingCodes, *code) != std::end(kBillingCodes))
        throw ApiBillingRequiredException(body, error.cause());
    // Prefers the server's own message and falls back on that of the original failure.
    const std::optional<QString> message = ApiErrorPayload::message(*body);
    throw ApiRequestException(
        message.value_or(error.message()), status, body, error.rawBody(), error.cause());
}

// A turn refused before anything is sent; the failure arrives on the stream.
QCoro::AsyncGenerator<ChatStreamEvent> refusedTurn(QString message)
{
    throw ApiRequestException(message);
    // Never reached, yet needed: it makes this function a coroutine. Without it the exception
    // would leave the call itself and not the first step of the stream.
    co_return;
}

} // namespace

// Picks the road and returns its generator without being a coroutine itself. A QCoro generator
// starts suspended, so no request goes out until the caller begins to iterate.
QCoro::AsyncGenerator<ChatStreamEvent> ChatService::sendMessageStream(ChatSendRequest request)
{
    // The id alone can decide: a session id that parses as agentic takes the agent road even when
    // the flag is off.
    const bool agentic = request.agentic || AgenticSessionId::parse(request.sessionId);
    if (!agentic)
        return sendClassicMessage(std::move(request));
    if (!request.attachments.isEmpty() || request.regenerateMessageId)
        return refusedTurn(u"agentic_chat_unsupported_request"_s);
    // An id given by the caller is kept, so a turn sent again under the same id can be recognised
    // as the same operation.
    if (!request.clientOperationId)
        request.clientOperationId = newChatOperationId();
    return sendAgenticMessage(std::move(request));
}

// Sends a turn in up to two steps: a prepare call for a new session, then the streamed turn. The
// answer is either passed on frame by frame or, when it is not an event stream, read whole and
// given as one done event.
QCoro::AsyncGenerator<ChatStreamEvent> ChatService::sendClassicMessage(ChatSendRequest request)
{
    const std::shared_ptr<CancelToken> token = request.cancelToken;
    // One id covers both the prepare call and the turn, which ties the two requests together.
    const QString requestId = newChatOperationId();
    const bool hasModel = hasText(request.model);
    const bool regenerating = hasText(request.regenerateMessageId);

    std::optional<QString> prepareToken;
    // The prepare call repeats session, content and model but carries no attachments.
    if (request.isNewSession && !request.regenerateMessageId) {
        Json body = Json::object();
        body["session_id"] = request.sessionId;
        body["content"] = request.content;
        body["prepare_only"] = true;
        if (hasModel)
            body["model"] = *request.model;
        ApiCallOptions options;
        options.data = std::move(body);
        options.headers.set(u"x-client-request-id"_s, requestId);
        options.cancelToken = token;
        QCoro::Task<HttpResponse> prepare = m_client.post(kAssistantChatPath, std::move(options));
        const HttpResponse prepared = co_await std::move(prepare);
        const Json &answer = prepared.json();
        const Json *group = JsonRead::find(answer, "group_id");
        const Json *thread = JsonRead::find(answer, "thread_id");
        // The group and thread ids are not used further; their absence shows that preparing
        // failed. The token below is optional, and without it the turn is still sent.
        if (group == nullptr || !group->is_string() || thread == nullptr || !thread->is_string())
            throw ApiRequestException(u"assistant_prepare_failed"_s, std::nullopt, answer);
        if (const Json *value = JsonRead::find(answer, "prepare_token");
            value && value->is_string())
            prepareToken = utf8Text(value->get_ref<const std::string &>());
    }
    // A cancel noticed between the two requests ends the stream quietly, with neither an event nor
    // an exception.
    if (isCancelled(token))
        co_return;

    Json body = Json::object();
    body["session_id"] = request.sessionId;
    body["content"] = request.content;
    if (hasModel)
        body["model"] = *request.model;
    if (regenerating)
        body["regenerate_message_id"] = *request.regenerateMessageId;
    if (!request.attachments.isEmpty()) {
        Json attachments = Json::array();
        for (const ChatRequestAttachment &attachment : std::as_const(request.attachments))
            attachments.push_back(attachment.toJson());
        body["attachments"] = std::move(attachments);
        body["supports_rich_content"] = true;
    }
    body["execution_mode"] = "smart";
    // Left out when there are attachments, since the prepare call knew nothing of them.
    if (prepareToken && request.attachments.isEmpty())
        body["prepare_token"] = *prepareToken;

    HttpHeaders headers;
    headers.set(u"accept"_s, u"text/event-stream"_s);
    headers.set(u"x-client-request-id"_s, requestId);
    QCoro::Task<HttpResponse> turn =
        m_client.postStream(kAssistantChatPath, std::move(body), std::move(headers), token);
    // Declared outside the try block because the response is read long after it.
    HttpResponse response;
    try {
        response = co_await std::move(turn);
    } catch (const ApiLoginRequiredException &) {
        // Passed on as it is, so that a demand to log in is not recast by the decoding of the
        // error body.
        throw;
    } catch (const ApiRequestException &error) {
        rethrowStreamFailure(error);
    }
    const std::shared_ptr<HttpStream> stream = response.stream();
    if (!stream)
        co_return;
    // Lowered and searched rather than compared, so "Text/Event-Stream; charset=utf-8" is
    // recognised as well.
    const QString contentType =
        response.headers.value(u"content-type"_s).value_or(QString()).toLower();
    if (contentType.contains(u"text/event-stream")) {
        // A body broken off (or cancelled) fails as the API client's other calls do.
        std::optional<HttpException> broken;
        // Events already yielded stay with the caller when the body breaks off; the failure comes
        // after them.
        try {
            QCoro::AsyncGenerator<SseFrame> frames = readSseFrames(stream);
            QCORO_FOREACH(const SseFrame &frame, frames)
            {
                const std::optional<Json> object = AgenticJson::decodeJsonObject(frame.data);
                ChatStreamEvent event =
                    ChatStreamEvent::fromFrame(frame.event, object, utf8Text(frame.data));
                co_yield event;
            }
        } catch (const HttpException &error) {
            broken = error;
        }
        // The original exception travels along as the cause, so callers can still see what broke
        // the connection.
        if (broken)
            throw ApiRequestException(
                broken->failureMessage().value_or(u"Network request failed"_s), {}, {}, {}, broken);
        co_return;
    }
    // The body is read to its end before it is decoded. One that is not a JSON object ends the
    // stream without an event.
    QCoro::Task<QByteArray> rest = stream->readAll();
    const QByteArray all = co_await std::move(rest);
    const std::optional<Json> object = AgenticJson::decodeJsonObject(all);
    if (!object)
        co_return;
    ChatStreamEvent done;
    done.type = ChatStreamEventType::done;
    done.response = ChatSendResponse::fromJson(*object);
    done.data = *object;
    co_yield done;
}

// Works in a fixed order: find the room, announce it, choose the agent, bind the model, post the
// turn, then follow its run. The token is tested again after the requests and after the pending
// and run events, because time passes at each; a cancel seen there ends the stream without a
// closing event.
QCoro::AsyncGenerator<ChatStreamEvent> ChatService::sendAgenticMessage(ChatSendRequest request)
{
    const std::shared_ptr<CancelToken> token = request.cancelToken;
    if (isCancelled(token))
        co_return;

    Json room;
    if (const std::optional<AgenticSessionId> session =
            AgenticSessionId::parse(request.sessionId)) {
        QCoro::Task<Json> load = loadRoom(session->roomId, session->threadId, token);
        room = co_await std::move(load);
    } else {
        // Not bound to the session; the API client repeats it once after a connection
        // failure, which its operation id makes safe.
        ApiCallOptions options;
        options.data = defaultRoomBody(request.sessionId, request.model);
        options.cancelToken = token;
        QCoro::Task<HttpResponse> create = m_client.post(kDefaultRoomPath, std::move(options));
        const HttpResponse created = co_await std::move(create);
        room = defaultRoomOf(created.json());
    }
    const QString roomId = AgenticJson::requiredString(room, "roomId");
    const QString threadId = AgenticJson::requiredString(room, "activeThreadId");
    if (isCancelled(token))
        co_return;

    // Tells the caller the real session id before the turn is posted. For a session that did not
    // parse as agentic this id is new, and it is needed to find the conversation again even if a
    // later step fails.
    ChatStreamEvent pending;
    pending.type = ChatStreamEventType::pending;
    pending.data = Json::object();
    (*pending.data)["session_id"] = AgenticSessionId::format(roomId, threadId);
    co_yield pending;
    if (isCancelled(token))
        co_return;

    // Chosen after the pending event, so a room without a suitable agent still reports its session
    // id before the failure.
    const std::optional<Json> target = defaultAgenticTarget(room);
    if (!target)
        throw ApiRequestException(u"target_agent_missing"_s);

    const Json sessionModel = AgenticJson::record(room, "sessionModel");
    // The model is changed only when the request names one, the room has a session model and the
    // two differ. A request for "m2" in a room on "m1" sends the change; a request for "m1" goes
    // straight on to the turn.
    if (hasText(request.model) && !sessionModel.empty() &&
        textOf(sessionModel, "logicalModelId") != *request.model) {
        // A sealed model cannot be swapped, so the turn is refused here and not sent to a model
        // the user did not pick.
        const Json *sealed = JsonRead::find(sessionModel, "sealed");
        if (sealed != nullptr && sealed->is_boolean() && sealed->get<bool>())
            throw ApiRequestException(u"agentic_chat_session_model_sealed"_s);
        ApiCallOptions options;
        options.data = sessionModelBody(*request.model, room, sessionModel);
        options.cancelToken = token;
        const QString path = AgenticSessionId::roomPath(roomId) + u"/session-model"_s;
        QCoro::Task<HttpResponse> change = m_client.put(path, std::move(options));
        // Awaited before the turn is posted, so the turn cannot overtake the change; a failed
        // change throws and nothing is posted.
        co_await std::move(change);
        if (isCancelled(token))
            co_return;
    }

    Json body = Json::object();
    body["content"] = request.content;
    body["targetMode"] = "explicit";
    body["targetParticipantIds"] =
        Json::array({AgenticJson::requiredString(*target, "participantId")});
    body["clientOperationId"] = request.clientOperationId.value_or(QString());
    ApiCallOptions options;
    options.data = std::move(body);
    options.cancelToken = token;
    QCoro::Task<HttpResponse> post =
        m_client.post(AgenticSessionId::turnsPath(roomId, threadId), std::move(options));
    const HttpResponse posted = co_await std::move(post);
    const Json *runs = JsonRead::find(posted.json(), "runs");
    // The turn names exactly one participant, so exactly one run is expected; none, or two, is
    // treated as a broken answer.
    if (runs == nullptr || !runs->is_array() || runs->size() != 1 || !runs->front().is_object())
        AgenticJson::projectionFailed();
    // Copied because it is used twice: the event below gets model_sealed added to its own copy,
    // while the watch receives the run as the server sent it.
    const Json runObject = runs->front();
    if (isCancelled(token))
        co_return;

    ChatStreamEvent run;
    run.type = ChatStreamEventType::run;
    run.data = runObject;
    (*run.data)["model_sealed"] = true;
    co_yield run;
    if (isCancelled(token))
        co_return;

    QCoro::AsyncGenerator<ChatMessage> watch = watchAgenticRun(runObject, roomId, token, true);
    // Each message gives a progress event, and the first one no longer streaming gives a closing
    // event as well. Two partial messages and a final one produce progress, progress, progress,
    // done, with error in place of done if the message carries one. If the watch ends before such
    // a message, there is no closing event.
    QCORO_FOREACH(const ChatMessage &message, watch)
    {
        ChatStreamEvent progress;
        progress.type = ChatStreamEventType::progress;
        progress.response = ChatSendResponse{message};
        progress.data = Json::object();
        co_yield progress;
        if (message.isStreaming)
            continue;
        ChatStreamEvent last;
        last.type = message.error ? ChatStreamEventType::error : ChatStreamEventType::done;
        last.error = message.error;
        last.response = ChatSendResponse{message};
        last.data = Json::object();
        (*last.data)["accepted"] = true;
        (*last.data)["run_id"] = message.id;
        co_yield last;
        // Leaves at the first finished message, so whatever the watch might still yield is not
        // read.
        co_return;
    }
}

// Binds a model to a session's room and returns the session id of that room, which for a session
// not yet agentic differs from the one passed in. The caller should go on with the returned id.
QCoro::Task<QString> ChatService::selectSessionModel(QString sessionId, QString logicalModelId)
{
    // Taken before the first wait, to be compared once the room has arrived.
    const ApiClient::WorkspaceIdentity scope = requestScope();
    Json room;
    if (const std::optional<AgenticSessionId> session = AgenticSessionId::parse(sessionId)) {
        QCoro::Task<Json> load = loadRoom(session->roomId, session->threadId, nullptr);
        room = co_await std::move(load);
    } else {
        ApiCallOptions options;
        options.data = defaultRoomBody(sessionId, logicalModelId);
        // Unlike the same request in sendAgenticMessage, this one is bound to the session, as is
        // the model change below.
        options.bindToSession = true;
        QCoro::Task<HttpResponse> create = m_client.post(kDefaultRoomPath, std::move(options));
        const HttpResponse created = co_await std::move(create);
        room = defaultRoomOf(created.json());
    }
    // The workspace identity may have changed during the wait. Stopping here keeps the model
    // change from being sent under an identity other than the one that loaded the room.
    if (requestScope() != scope)
        throw ApiRequestException(u"request_scope_changed"_s);

    const QString roomId = AgenticJson::requiredString(room, "roomId");
    const QString result =
        AgenticSessionId::format(roomId, AgenticJson::requiredString(room, "activeThreadId"));
    const Json sessionModel = AgenticJson::record(room, "sessionModel");
    // Comes before the sealed test on purpose: choosing the model a sealed room already has
    // succeeds, and choosing another fails. It also spares a needless request when a room just
    // created reports the wanted model.
    if (textOf(sessionModel, "logicalModelId") == logicalModelId)
        co_return result;
    const Json *sealed = JsonRead::find(sessionModel, "sealed");
    if (sealed != nullptr && sealed->is_boolean() && sealed->get<bool>())
        throw ApiRequestException(u"agentic_chat_session_model_sealed"_s);

    ApiCallOptions options;
    options.data = sessionModelBody(logicalModelId, room, sessionModel);
    options.bindToSession = true;
    const QString path = AgenticSessionId::roomPath(roomId) + u"/session-model"_s;
    QCoro::Task<HttpResponse> change = m_client.put(path, std::move(options));
    const HttpResponse changed = co_await std::move(change);
    const Json &answer = changed.json();
    const Json *roomVersion = JsonRead::find(answer, "roomVersion");
    const Json *revision = JsonRead::find(answer, "revision");
    const Json *isSealed = JsonRead::find(answer, "sealed");
    // The change counts as done only if the answer names the same room and model and carries
    // whole-number versions and a boolean seal. A revision of 3 passes, while "3" or 3.0 does not.
    if (textOf(answer, "roomId") != roomId || textOf(answer, "logicalModelId") != logicalModelId ||
        roomVersion == nullptr || !roomVersion->is_number_integer() || revision == nullptr ||
        !revision->is_number_integer() || isSealed == nullptr || !isSealed->is_boolean())
        AgenticJson::projectionFailed();
    co_return result;
}

// Submits an image job and then asks for its state until it succeeds, fails or runs out of time.
QCoro::Task<ChatImageGenerationResult> ChatService::generateImage(QString modelId, QString prompt)
{
    Json body = Json::object();
    body["model"] = modelId;
    body["prompt"] = prompt;
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> submit =
        m_client.post(u"/api/media/generations"_s, std::move(options));
    const HttpResponse submitted = co_await std::move(submit);
    const QString jobId = textOf(submitted.json(), "id");
    // Without an id there is nothing to poll. The answer goes along with the exception, so the
    // caller can look into it.
    if (jobId.isEmpty())
        throw ApiRequestException(u"Image generation failed"_s, std::nullopt, submitted.json());

    const QString path = u"/api/media/generations/"_s + encodePathSegment(jobId);
    // Measured on the monotonic clock, so setting the system time neither shortens nor stretches
    // the limit.
    const AppClock::TimePoint deadline = m_clock.monotonicNow() + kImageTimeLimit;
    for (;;) {
        // Tested at the start of a round and not during it: a round begun just before the deadline
        // still waits its interval and polls once more, so a late success is accepted.
        if (m_clock.monotonicNow() > deadline)
            throw ApiRequestException(u"Image generation timed out"_s);
        const std::chrono::milliseconds interval = kImagePollInterval;
        // The pause comes before the first poll too, giving the job time to start.
        QCoro::Task<> pause = m_clock.wait(interval, nullptr);
        co_await std::move(pause);
        ApiCallOptions pollOptions;
        QCoro::Task<HttpResponse> poll = m_client.get(path, std::move(pollOptions));
        const HttpResponse polled = co_await std::move(poll);
        const Json &answer = polled.json();
        // A status not handled below, or none at all, means another round, with the deadline as
        // the way out.
        const QString status = textOf(answer, "status");
        if (status == u"succeeded") {
            const QList<QString> urls =
                ChatImageGenerationResult::urlsFromData(valueOr(answer, "data"));
            // A job that succeeded without a usable address counts as a failure, so a returned
            // result has at least one.
            if (urls.isEmpty())
                throw ApiRequestException(u"No image returned"_s, std::nullopt, answer);
            co_return ChatImageGenerationResult{jobId, urls};
        }
        // The state "reconciling" ends the wait just as "failed" does. The server's error text is
        // used when there is one.
        if (status == u"failed" || status == u"reconciling") {
            const QString error = textOf(answer, "error");
            throw ApiRequestException(
                error.isEmpty() ? u"Image generation failed"_s : error, std::nullopt, answer);
        }
    }
}
