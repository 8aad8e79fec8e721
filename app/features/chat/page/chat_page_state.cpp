/*
 * Keeps the state of one conversation and tells its view about updates through changed(). start()
 * or setSessionId() loads the history, and an agentic conversation then goes on to watch its runs.
 * Incoming messages pass through a throttled queue into an immutable message list, whose revision
 * rises with each replacement. The current cancel token ties together a watch, a stop and the
 * final cleanup: cleanup is ignored when its token is no longer the current one. Coroutines take a
 * guard before they suspend and test it before they touch members again. A separate path loads the
 * model catalogue, which the routing notices read.
 */
#include "features/chat/page/chat_page_state.h"

#include "features/chat/chat_service.h"
#include "features/chat/model_group.h"
#include "features/chat/until_cancelled.h"

#include "core/api/api_request_exception.h"
#include "core/async_wakeup.h"
#include "core/auth/auth_session_controller.h"
#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAgenticPrefix = u"agentic:"_s;

// The id alone decides, and case matters: "agentic:42" is agentic, while "42" and an absent id are
// not.
bool isAgenticSessionText(const std::optional<QString> &sessionId)
{
    return sessionId && sessionId->startsWith(kAgenticPrefix);
}

QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing is the way to get at the type inside an exception_ptr. AppException comes first
    // so that its own message is used rather than what(); a type outside both families gives a
    // null string.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return {};
    }
}

} // namespace

// The session and the chat service are dereferenced here, so both must be set. The clock is
// optional and falls back to the system one, and English texts apply until setStrings() is called.
ChatPageState::ChatPageState(ChatPageInputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_session(*m_inputs.session)
    , m_chat(*m_inputs.chatService)
    , m_clock(m_inputs.clock ? *m_inputs.clock : AppClock::system())
    , m_strings(&AppStrings::english())
    , m_sessionId(m_inputs.sessionId)
    , m_cancelToken(CancelToken::create())
{
    if (m_inputs.speechInputFactory)
        m_speechInput = m_inputs.speechInputFactory();
}

ChatPageState::~ChatPageState()
{
    // Continuations resumed by the cancellation below find the state gone.
    m_disposed = true;
    stopDictationOnDispose();
    // A queued update captures this, so it is dropped along with its timer before the token is
    // cancelled.
    cancelStreamUpdate();
    m_cancelToken->cancel();
}

// Keeps the address, not a copy, so the strings must stay alive until they are replaced or this
// object ends. Nothing is emitted here.
void ChatPageState::setStrings(const AppStrings &strings)
{
    m_strings = &strings;
}

QString ChatPageState::thinkingText() const
{
    return texts().thinkingPlaceholder();
}

void ChatPageState::start()
{
    if (m_sessionId)
        runDetached(loadMessages(*m_sessionId), u"chat: load messages"_s);
    if (shouldShowModelPicker())
        initializeModels();
}

// Switches the conversation; the same id again is a no-op, so it does not reload. With a new id
// the old messages stay in place until loadMessages() installs the new ones.
void ChatPageState::setSessionId(std::optional<QString> sessionId)
{
    if (sessionId == m_sessionId)
        return;
    // Comes before the id changes, so that an update queued for the old conversation does not run
    // against the new one.
    cancelStreamUpdate();
    m_sessionId = std::move(sessionId);
    m_reservedSessionId.reset();
    if (m_sessionId) {
        runDetached(loadMessages(*m_sessionId), u"chat: load messages"_s);
    } else {
        // No load follows without an id, so the list and the per-message marks are cleared here
        // together, before a single changed().
        installMessages({});
        m_ratings.clear();
        m_reportedIds.clear();
        Q_EMIT changed();
    }
    // fetchModels() sets m_modelsRequested, so switching conversations does not fetch the
    // catalogue again once it was asked for.
    if (shouldShowModelPicker() && !m_modelsRequested)
        initializeModels();
}

// Until the configuration has loaded, the id prefix is the sole evidence; afterwards either one is
// enough.
bool ChatPageState::isAgentic() const
{
    return (m_configuration && m_configuration->agentic) || isAgenticSessionText(m_sessionId);
}

// Needs a signed-in user. A configuration that has not loaded yet does not hide the picker; one
// marked as team does.
bool ChatPageState::shouldShowModelPicker() const
{
    return m_session.user().has_value() && !(m_configuration && m_configuration->team);
}

// The personal organization steps in when the current one has no value. A current id that is
// present but empty is not replaced and counts as no context.
bool ChatPageState::hasOrganizationContext() const
{
    const std::optional<QString> &current = m_session.currentOrgIdValue();
    const std::optional<QString> &id = current ? current : m_session.personalOrgIdValue();
    return id && !id->isEmpty();
}

// A page opened with a session id does not count as fresh, even if its list is empty. A running
// load rules it out too, since an empty list says nothing until the load ends.
bool ChatPageState::isFreshConversation() const
{
    return !m_inputs.sessionId && !m_sessionId && m_messages.isEmpty() && !m_loadingMessages;
}

// Replaces the whole list and raises the revision, so a view can detect a new list without
// comparing messages. It does not emit changed(): callers first bring their other fields in line
// and then emit once.
void ChatPageState::installMessages(ChatMessageList messages)
{
    m_messages = std::move(messages);
    ++m_messagesRevision;
}

void ChatPageState::setInlineError(const QString &message, bool canRetry)
{
    if (m_disposed)
        return;
    m_inlineError = message;
    m_canRetryError = canRetry;
    Q_EMIT changed();
}

// Unchanged text emits nothing, which keeps a view that writes the state's text into its field
// from setting off another round of changed().
void ChatPageState::setComposerText(const QString &text)
{
    if (text == m_composerText)
        return;
    m_composerText = text;
    Q_EMIT changed();
}

// Loads the history of one conversation and replaces messages, ratings and reports together. The
// id is taken by value because the coroutine outlives the call and m_sessionId may change while it
// waits.
QCoro::Task<> ChatPageState::loadMessages(QString sessionId)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Numbers the loads. If load 1 is still waiting when load 2 starts, load 1 ends with 1 != 2
    // and leaves the loading flag set for load 2.
    const quint64 generation = ++m_loadGeneration;
    m_loadingMessages = true;
    m_inlineError.reset();
    m_canRetryError = true;
    Q_EMIT changed();

    AsyncWakeup yield;
    yield.wake();
    co_await yield.wait();
    if (!(guard && !m_disposed))
        co_return;
    if (m_hooks.refreshHiddenContent) {
        QCoro::Task<> refresh = m_hooks.refreshHiddenContent();
        co_await std::move(refresh);
        if (!(guard && !m_disposed))
            co_return;
    }

    // Holds an unexpected failure until the loading flag has been cleared; it is rethrown at the
    // very end.
    std::exception_ptr other;
    try {
        QCoro::Task<QList<ChatMessage>> load = m_chat.loadMessages(sessionId);
        const QList<ChatMessage> loaded = co_await std::move(load);
        // The user may have switched conversations during the wait; a result for the earlier id is
        // then dropped.
        if ((guard && !m_disposed) && m_sessionId == sessionId) {
            ChatMessageList messages;
            messages.reserve(loaded.size());
            QHash<QString, ChatFeedbackRating> ratings;
            QSet<QString> reported;
            for (const ChatMessage &message : loaded) {
                const Json metadata = message.metadata.value_or(Json::object());
                if (const std::optional<ChatFeedbackRating> rating =
                        chatFeedbackRatingFrom(JsonRead::string(metadata, "viewer_rating")))
                    ratings.insert(message.id, *rating);
                // The type is checked before get<bool>(), which throws on other types. An absent,
                // null or non-boolean flag counts as not reported.
                const Json *flag = JsonRead::find(metadata, "viewer_reported");
                if (flag != nullptr && flag->is_boolean() && flag->get<bool>())
                    reported.insert(message.id);
                messages.append(std::make_shared<const ChatMessage>(message));
            }
            installMessages(std::move(messages));
            m_ratings = std::move(ratings);
            m_reportedIds = std::move(reported);
            Q_EMIT changed();
            // Comes after changed(), so the view has been told of the new messages before it is
            // asked to scroll.
            if (m_hooks.scrollToBottom)
                m_hooks.scrollToBottom(false);
            // Runs may still be in progress. The watch is detached, so the loading flag clears
            // without waiting for it.
            if (isAgenticSessionText(sessionId))
                runDetached(resumeMessages(sessionId), u"chat: resume runs"_s);
        }
    } catch (const ApiRequestException &error) {
        // An API failure of a conversation that was left meanwhile is swallowed, so it does not
        // appear over the current one.
        if ((guard && !m_disposed) && m_sessionId == sessionId)
            setInlineError(error.message());
    } catch (...) {
        other = std::current_exception();
    }
    // A newer load owns the flag; an older one ending late leaves it alone.
    if ((guard && !m_disposed) && generation == m_loadGeneration) {
        m_loadingMessages = false;
        Q_EMIT changed();
    }
    if (other)
        std::rethrow_exception(other);
}

// Follows the runs of an agentic conversation until the watch ends, fails or is cancelled. It
// installs its own token as the current one, which is how finishSending() later knows whether this
// watch still owns the sending state.
QCoro::Task<> ChatPageState::resumeMessages(QString sessionId)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    m_cancelToken = token;
    m_activeRunIds.clear();
    // The id of a streaming message doubles as its run id: these ids go to the watch here and to
    // cancelRun() when the user stops.
    for (const ChatMessagePtr &message : std::as_const(m_messages)) {
        if (message->isStreaming)
            m_activeRunIds.insert(message->id);
    }
    m_sending = true;
    m_canStop = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        QCoro::AsyncGenerator<ChatWatchItem> watch =
            m_chat.watchMessages(sessionId, token, m_activeRunIds);
        QCoro::AsyncGenerator<ChatWatchItem> items = untilCancelled(std::move(watch), token);
        QCORO_FOREACH(const ChatWatchItem &item, items)
        {
            // A changed conversation leaves by break rather than co_return, so that
            // finishSending() below still gets to clear the sending state. When the state itself
            // is gone, the check after the try block returns first.
            if (!(guard && !m_disposed) || m_sessionId != sessionId)
                break;
            // An error delivered as an item is thrown here so that it takes the same path as one
            // thrown by the generator.
            if (item.error)
                std::rethrow_exception(item.error);
            if (!item.message)
                continue;
            const ChatMessagePtr message = std::make_shared<const ChatMessage>(*item.message);
            // The update may run later than this iteration, so it holds its message and id by
            // value and checks the conversation again. A message that has finished streaming is
            // applied at once instead of waiting for the timer.
            queueStreamUpdate(
                [this, sessionId, message] {
                    if (m_sessionId != sessionId)
                        return;
                    ChatMessageList messages = m_messages;
                    qsizetype index = -1;
                    // Searches from the end, where running answers usually are. A match is
                    // replaced in place; with none the index stays -1 and the message is appended.
                    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
                        if (messages.at(i)->id == message->id) {
                            index = i;
                            break;
                        }
                    }
                    if (index >= 0)
                        messages[index] = message;
                    else
                        messages.append(message);
                    installMessages(std::move(messages));
                    Q_EMIT changed();
                },
                !message->isStreaming);
            if (message->isStreaming) {
                m_activeRunIds.insert(message->id);
                // Covers a stop pressed before a run was known: stopSending() then had no id to
                // cancel and left the request standing, and the first streaming message supplies
                // the id.
                if (m_stopRequested) {
                    QCoro::Task<> cancel = cancelActiveRuns();
                    co_await std::move(cancel);
                    if (!(guard && !m_disposed))
                        co_return;
                }
            } else {
                // A finished run leaves the set, so a later stop does not try to cancel it.
                m_activeRunIds.remove(message->id);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!(guard && !m_disposed))
        co_return;
    // An API error is shown inline, unless the token was cancelled, when it is taken as a result
    // of the stop. Other failures stay in the variable and are rethrown after the cleanup.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiRequestException &error) {
            if (!token->isCancelled())
                setInlineError(error.message());
            failure = nullptr;
        } catch (...) {
        }
    }
    finishSending(token);
    if (failure)
        std::rethrow_exception(failure);
}

// Limits how often streamed text reaches the view. With no timer running, an update is applied at
// once and starts one; later updates wait in a single slot where the newest replaces the one
// before. If three arrive within one interval, the first runs immediately, the second is replaced
// and the third runs when the timer fires.
void ChatPageState::queueStreamUpdate(std::function<void()> update, bool immediate)
{
    if (m_disposed)
        return;
    if (immediate || !m_streamUpdateTimer.isActive()) {
        // Drops an older waiting update, which would otherwise run after this one and put back
        // earlier content.
        cancelStreamUpdate();
        update();
        m_streamUpdateTimer =
            m_clock.startTimer(kStreamUpdateInterval, [this] { flushStreamUpdate(); });
        return;
    }
    m_pendingStreamUpdate = std::move(update);
}

// Takes the pending update out before cancelStreamUpdate() empties the slot. With the timer
// stopped, queueStreamUpdate() applies it at once and starts the next interval. With nothing
// pending the timer stays off, so the next update is not delayed.
void ChatPageState::flushStreamUpdate()
{
    std::function<void()> pending = std::exchange(m_pendingStreamUpdate, {});
    cancelStreamUpdate();
    if (!m_disposed && pending)
        queueStreamUpdate(std::move(pending), false);
}

void ChatPageState::cancelStreamUpdate()
{
    m_streamUpdateTimer.cancel();
    m_pendingStreamUpdate = {};
}

// Ends a send or a watch and resets the sending flags. A token that is not the current one belongs
// to an older operation, whose late end must not clear the state of a newer one.
void ChatPageState::finishSending(const std::shared_ptr<CancelToken> &token)
{
    if (m_disposed || token != m_cancelToken)
        return;
    // Applies the last queued text first, so that a stopped answer below keeps everything received
    // so far.
    flushStreamUpdate();
    // Both conditions are needed: the user asked for the stop, and the token was really cancelled.
    // A run that ended by itself before the stop took effect is not marked as canceled.
    if (m_stopRequested && token->isCancelled()) {
        m_pendingOperationId.reset();
        const QString thinking = thinkingText();
        ChatMessageList messages = m_messages;
        bool stopped = false;
        for (ChatMessagePtr &message : messages) {
            if (!message->isStreaming)
                continue;
            Json metadata = message->metadata.value_or(Json::object());
            metadata["response_status"] = "canceled";
            // Installed messages are shared as const, so the change is made on a copy that then
            // takes the old one's place in the list.
            ChatMessage copy = *message;
            copy.isStreaming = false;
            copy.metadata = std::move(metadata);
            // Partial text survives a stop. An answer that is empty or still shows the thinking
            // placeholder gets the stopped text instead.
            if (copy.content.isEmpty() || copy.content == thinking)
                copy.content = texts().stoppedAnswer();
            message = std::make_shared<const ChatMessage>(std::move(copy));
            stopped = true;
        }
        if (stopped)
            installMessages(std::move(messages));
    }
    m_sending = false;
    m_stopping = false;
    m_stopRequested = false;
    m_canStop = false;
    m_activeReply.reset();
    m_activeRunIds.clear();
    Q_EMIT changed();
}

// Asks the service to cancel each active run and cancels the token once all requests succeeded. If
// one fails, the watch goes on, because that run may still be producing output.
QCoro::Task<> ChatPageState::cancelActiveRuns()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::shared_ptr<CancelToken> token = m_cancelToken;
    const QList<QString> runIds = m_activeRunIds.values();
    // All requests are created before the first is awaited. QCoro tasks start eagerly, so they run
    // side by side, and a failure of one does not keep the others from being awaited.
    std::vector<QCoro::Task<QString>> cancels;
    for (const QString &runId : runIds)
        cancels.push_back(m_chat.cancelRun(runId));
    bool failed = false;
    for (QCoro::Task<QString> &cancel : cancels) {
        try {
            co_await std::move(cancel);
        } catch (...) {
            failed = true;
        }
    }
    if (!failed) {
        // Uses the local token alone, so this works without a guard check even if the state is
        // gone by now.
        token->cancel(u"Stopped by user"_s);
        co_return;
    }
    if (!(guard && !m_disposed) || token != m_cancelToken)
        co_return;
    // Resetting both flags lets the user press stop again; the sending state stays, since the
    // watch is still running. The error offers no Retry.
    m_stopRequested = false;
    m_stopping = false;
    setInlineError(texts().stopFailed(), false);
}

// A second stop is ignored while the first is under way. An agentic run is cancelled by id through
// the service, and its token follows on success; otherwise cancelling the token is the whole stop.
QCoro::Task<> ChatPageState::stopSending()
{
    if (!m_sending || m_stopping)
        co_return;
    m_stopping = true;
    m_stopRequested = true;
    m_inlineError.reset();
    Q_EMIT changed();
    if (isAgentic()) {
        if (!m_activeRunIds.isEmpty()) {
            QCoro::Task<> cancel = cancelActiveRuns();
            co_await std::move(cancel);
        }
        co_return;
    }
    m_cancelToken->cancel(u"Stopped by user"_s);
}

QCoro::Task<QList<ChatModelInfo>> ChatPageState::loadModels()
{
    // A load that finished without suspending has left its task behind: it is not running.
    if (!m_modelsLoad.isValid() || m_modelsLoad.isFinished())
        m_modelsLoad = SharedTask<QList<ChatModelInfo>>(fetchModels());
    // The local handle keeps the awaited load even if m_modelsLoad is replaced meanwhile. Callers
    // that arrive during a load share it; one that comes after it finished starts a new fetch.
    const SharedTask<QList<ChatModelInfo>> pending = m_modelsLoad;
    QList<ChatModelInfo> models = co_await pending;
    co_return models;
}

// Loads the configuration, reapplies the denied models and settles the selection. The returned
// list includes the unavailable models, marked as such. A failure clears the loading flag and then
// goes on to the caller.
QCoro::Task<QList<ChatModelInfo>> ChatPageState::fetchModels()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    m_modelsRequested = true;
    m_loadingModels = true;
    Q_EMIT changed();
    // In agentic mode an id without the prefix is not passed on, so the configuration is then
    // requested without a conversation.
    std::optional<QString> conversation;
    if (isAgentic())
        conversation = isAgenticSessionText(m_sessionId) ? m_sessionId : std::nullopt;
    else
        conversation = m_sessionId;

    ChatConfiguration configuration;
    std::exception_ptr failure;
    try {
        QCoro::Task<ChatConfiguration> load = m_chat.loadConfiguration(conversation);
        configuration = co_await std::move(load);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if ((guard && !m_disposed)) {
            m_loadingModels = false;
            Q_EMIT changed();
        }
        std::rethrow_exception(failure);
    }

    QList<ChatModelInfo> models = configuration.models;
    // A page closed while the catalogue loaded is gone, its denied list with it.
    if (!(guard && !m_disposed))
        co_return models;
    QList<ChatModelInfo> available;
    for (ChatModelInfo &model : models) {
        // The catalogue does not carry earlier denials, so they are applied again on each load.
        if (m_deniedModelIds.contains(model.id))
            model.unavailable = true;
        if (!model.unavailable)
            available.append(model);
    }

    const auto availableHas = [&available](const std::optional<QString> &id) {
        return id && std::any_of(available.cbegin(),
                                 available.cend(),
                                 [&id](const ChatModelInfo &model) { return model.id == *id; });
    };
    // The last resort is the first model of the first group, which follows the order of
    // groupModels() and not that of the catalogue.
    std::optional<QString> fallback;
    const QList<ModelGroup> groups = groupModels(available);
    if (!groups.isEmpty() && !groups.front().models.isEmpty())
        fallback = groups.front().models.front().id;
    std::optional<QString> firstDefault;
    for (const ChatModelInfo &model : std::as_const(available)) {
        if (model.isDefault) {
            firstDefault = model.id;
            break;
        }
    }

    m_configuration = configuration;
    m_models = models;
    // The order of these branches is the precedence. An existing agentic conversation takes its
    // configured model without an availability check. Otherwise it is the current choice, the
    // configured model, the first default, then the fallback. If the user's "a" was denied and the
    // configuration names an available "b", "b" is selected. With nothing available the selection
    // becomes empty.
    if (configuration.agentic && isAgenticSessionText(m_sessionId))
        m_selectedModelId = configuration.logicalModelId;
    else if (availableHas(m_selectedModelId))
        ; // the user's choice stays
    else if (availableHas(configuration.logicalModelId))
        m_selectedModelId = configuration.logicalModelId;
    else if (firstDefault)
        m_selectedModelId = firstDefault;
    else
        m_selectedModelId = fallback;
    m_loadingModels = false;
    Q_EMIT changed();
    co_return models;
}

void ChatPageState::initializeModels()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // The lambda captures nothing and takes its values as parameters: parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the first
    // suspension.
    runDetached(
        [](ChatPageState *self, TaskOwner::Guard guard) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                QCoro::Task<QList<ChatModelInfo>> load = self->loadModels();
                co_await std::move(load);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && guard && !self->m_disposed)
                self->setInlineError(failureText(failure));
        }(this, guard),
        u"chat: models"_s);
}

// Remembers the id so that fetchModels() marks the model again after a reload. The selection is
// left as it is here.
void ChatPageState::markModelDenied(const std::optional<QString> &id)
{
    if (!id)
        return;
    m_deniedModelIds.insert(*id);
    QList<ChatModelInfo> models = m_models;
    for (ChatModelInfo &model : models) {
        if (model.id == *id)
            model.unavailable = true;
    }
    m_models = std::move(models);
    Q_EMIT changed();
}

// Returns true when an organization is known, loading the profile if needed. On false the caller
// must not go on; apart from a state that is gone, the user was given the login prompt or an
// inline error.
QCoro::Task<bool> ChatPageState::ensureOrganizationReady()
{
    if (hasOrganizationContext())
        co_return true;
    const TaskOwner::Guard guard = m_tasks.guard();
    // The result is recorded and handled after the try block because C++ does not allow co_await
    // inside a catch handler, and the login prompt has to be awaited.
    enum class Outcome { loaded, login, apiFailure, otherFailure };
    Outcome outcome = Outcome::loaded;
    QString message;
    try {
        QCoro::Task<> load = m_session.loadProfile();
        co_await std::move(load);
    } catch (const ApiLoginRequiredException &) {
        outcome = Outcome::login;
    } catch (const ApiRequestException &error) {
        outcome = Outcome::apiFailure;
        message = error.message();
    } catch (...) {
        outcome = Outcome::otherFailure;
    }
    if (!(guard && !m_disposed))
        co_return false;
    switch (outcome) {
    case Outcome::login: {
        QCoro::Task<> prompt = showLoginRequired();
        co_await std::move(prompt);
        co_return false;
    }
    case Outcome::apiFailure:
        setInlineError(m_strings->accountDetailsLoadFailedWith(message));
        co_return false;
    case Outcome::otherFailure:
        setInlineError(m_strings->accountDetailsLoadFailed());
        co_return false;
    case Outcome::loaded:
        break;
    }
    // A profile can load without yielding an organization, so success of the call alone is not
    // enough.
    if (!hasOrganizationContext()) {
        setInlineError(m_strings->accountDetailsLoadFailed());
        co_return false;
    }
    co_return true;
}

// Dismissing the prompt does nothing, and so does a choice whose callback is not set.
QCoro::Task<> ChatPageState::showLoginRequired()
{
    if (!m_hooks.askLogin)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<ChatLoginChoice> ask = m_hooks.askLogin();
    const ChatLoginChoice choice = co_await std::move(ask);
    if (!(guard && !m_disposed))
        co_return;
    if (choice == ChatLoginChoice::login && m_inputs.openLogin)
        m_inputs.openLogin();
    else if (choice == ChatLoginChoice::registration && m_inputs.openRegister)
        m_inputs.openRegister();
}

ChatGenerationRouting ChatPageState::routingFor(const QString &prompt) const
{
    return ChatGenerationRouting::resolve(prompt, isAgentic(), m_models, m_selectedModelId);
}

// Text for a routing that departs from the selected model's kind; none without a notice or a model
// id. A model that is unknown or has no display name is shown by its raw id.
std::optional<QString> ChatPageState::routingNoticeText(const ChatGenerationRouting &routing) const
{
    if (!routing.notice || !routing.modelId || routing.modelId->isEmpty())
        return std::nullopt;
    const std::optional<ChatModelInfo> model = modelForId(m_models, routing.modelId);
    const QString name =
        model && !model->displayName.isEmpty() ? model->displayName : *routing.modelId;
    return *routing.notice == ChatRoutingNotice::imageOnText
               ? m_strings->selectedTextModelWillGenerateImage(name)
               : m_strings->selectedImageModelWillAnswerText(name);
}

// Previews the notice for the text being typed. It is empty while sending, and text of spaces
// alone counts as no text.
std::optional<QString> ChatPageState::composerRoutingPreview() const
{
    const QString text = m_composerText.trimmed();
    if (m_sending || text.isEmpty())
        return std::nullopt;
    return routingNoticeText(routingFor(text));
}
