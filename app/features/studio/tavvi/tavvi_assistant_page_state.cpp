/*
 * Runs a chat with a writing service about one project's document, from the list of targets an
 * answer can be written for to handing an accepted answer to the inputs' onApply. start() launches
 * load(), which picks a session and fetches its messages. send() combines the instruction with
 * document text through content(), and receive() turns the reply's events into streaming text and
 * then a finished message. These coroutines share m_busy, m_notice and m_messages, so after a
 * suspension they test their guard before touching them. Listeners reread the state on changed(),
 * while streamAppended() carries just the new piece of text. After dispose() the input document is
 * gone and m_input is null.
 */
#include "features/studio/tavvi/tavvi_assistant_page_state.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"

#include "core/async_wakeup.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/preferences.h"

#include <QCoroAsyncGenerator>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Number of stream events send() handles in a row before it yields; a stream of 130 events pauses
// after the 64th and the 128th.
constexpr int kEventsPerTurn = 64;

// Reads a key without failing: a value that is no object, or lacks the key, gives a shared null.
// Calls can therefore be nested along a path whose steps may be absent. The result refers into
// value, which must outlive it.
const Json &member(const Json &value, const char *key)
{
    // Static because a reference to it is returned and has to stay valid after the call.
    static const Json kNull;
    if (!value.is_object())
        return kNull;
    const auto found = value.find(key);
    return found != value.end() ? *found : kNull;
}

// Anything but a string reads as empty, so a numeric id of 7 gives an empty text here while
// written() gives 7.
QString textOf(const Json &value, const char *key)
{
    const Json &found = member(value, key);
    return found.is_string() ? found.get<QString>() : QString();
}

// A value as the request writes it: text as it is, anything else as JSON (null when absent).
QString written(const Json &value)
{
    // Serialising a string would add quotes, so the id a1 is returned bare; the number 7 becomes
    // 7.
    return value.is_string() ? value.get<QString>() : QString::fromUtf8(toJsonBytes(value));
}

// Unlike written(), this keeps the quotes around a plain string, so the result is JSON that can be
// parsed again, as load() does with the session list.
QString jsonText(const Json &value)
{
    return QString::fromUtf8(toJsonBytes(value));
}

// Falls back to 1 when the number is missing or not an integer, so both 2.5 and the text "3" count
// as episode 1.
qint64 episodeNumber(const Json &document)
{
    const Json &number = member(document, "episodeNumber");
    return number.is_number_integer() ? number.get<qint64>() : 1;
}

} // namespace

// The targets are built once, from the document in the inputs, and the selection starts on
// "episode", an id that buildTargets() adds for any document. Nothing is fetched until start().
TavviAssistantPageState::TavviAssistantPageState(Inputs inputs,
                                                 Preferences &preferences,
                                                 TavviStrings strings,
                                                 ConfirmOpener confirm,
                                                 QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_preferences(preferences)
    , m_strings(strings)
    , m_confirm(std::move(confirm))
    , m_input(new QTextDocument(this))
    , m_targetId(u"episode"_s)
{
    // The page's plain text editor works on this document.
    m_input->setDocumentLayout(new QPlainTextDocumentLayout(m_input));
    m_targets = buildTargets();
}

TavviAssistantPageState::~TavviAssistantPageState() = default;

// Returns without waiting for the history: load() runs detached and turns its own failures into
// the notice. A second call does nothing.
void TavviAssistantPageState::start()
{
    if (m_started)
        return;
    // Set before load() runs, because load() can emit changed() before its first suspension and a
    // listener might call start() again.
    m_started = true;
    runDetached(load(), u"tavvi assistant load"_s);
}

// Ends the work for good and may be called repeatedly. Coroutines still suspended are not awaited
// here; they find out from their own checks when they resume.
void TavviAssistantPageState::dispose()
{
    if (m_disposed)
        return;
    // Set ahead of cancel(), so code that runs in response to the cancellation already sees the
    // flag.
    m_disposed = true;
    if (m_cancel)
        m_cancel->cancel();
    // Deleting a child QObject also removes it from its parent, so the parent will not delete it
    // again. The null pointer is what useQuick() and send() test.
    delete m_input;
    m_input = nullptr;
}

// Preference key for the id of the current session. User, organisation and project are all part of
// it, so the same project opened by another user has its own conversation.
QString TavviAssistantPageState::key() const
{
    return u"kestrin-comic-chat:"_s + m_inputs.userId + u':' + m_inputs.orgId + u':' +
           m_inputs.projectId;
}

// The session list sits beside the current id under the same scope, as a separate value.
QString TavviAssistantPageState::sessionsKey() const
{
    return key() + u":sessions"_s;
}

// Each target has an id for selection, a label for display and a kind, plus the fields content()
// needs to find its asset or shot again. One character without costumes, one scene and two shots
// give 4 + 2 + 2 + 2 = 10 targets.
Json TavviAssistantPageState::buildTargets() const
{
    const Json &document = m_inputs.document;
    const qint64 number = episodeNumber(document);
    Json list = Json::array();
    // The number is what offeredTargets() filters on. With the document at episode 7, "episode"
    // carries 7 and "next" carries 8.
    auto episode = [&](const char *id, const QString &label, qint64 value) {
        Json target = Json::object();
        target["id"] = id;
        target["label"] = label;
        target["kind"] = "episode";
        target["number"] = value;
        list.push_back(std::move(target));
    };
    // The kind equals the id, which is how canApply() recognises "review". Without a number these
    // targets pass offeredTargets() whatever the episode.
    auto plain = [&](const char *id, const QString &label) {
        Json target = Json::object();
        target["id"] = id;
        target["label"] = label;
        target["kind"] = id;
        list.push_back(std::move(target));
    };
    episode("episode", m_strings.assistantCurrentEpisode(), number);
    episode("next", m_strings.assistantNextEpisode(), number + 1);
    plain("book", m_strings.assistantFullBook());
    plain("review", m_strings.assistantReview());
    const QString dot = u" · "_s;
    for (const char *group : {"characters", "scenes"}) {
        const Json &assets = member(document, group);
        if (!assets.is_array())
            continue;
        for (const Json &asset : assets) {
            const QString assetId = tavviAssetId(asset);
            // Two targets per asset, told apart by the last part of the id, as in
            // characters:a1:description and characters:a1:prompt.
            for (const char *field : {"description", "prompt"}) {
                // Comparing through QByteArray compares the characters; == on two plain char
                // pointers would compare addresses.
                const bool profile = QByteArray(field) == "description";
                Json target = Json::object();
                target["id"] =
                    QString::fromUtf8(group) + u':' + assetId + u':' + QString::fromUtf8(field);
                target["label"] =
                    textOf(asset, "name") + dot +
                    (profile ? m_strings.assistantProfile() : m_strings.assistantImagePrompt());
                target["kind"] = "asset";
                target["group"] = group;
                target["assetId"] = assetId;
                target["field"] = field;
                list.push_back(std::move(target));
            }
        }
    }
    // Costumes are not stored in the character but under webDetails, assets, the asset id,
    // costumes, hence this second pass. A missing step on that path yields null and the character
    // is skipped.
    const Json &characters = member(document, "characters");
    if (characters.is_array()) {
        const Json &assets = member(member(document, "webDetails"), "assets");
        for (const Json &character : characters) {
            const QString assetId = tavviAssetId(character);
            const Json &costumes = member(member(assets, assetId.toUtf8().constData()), "costumes");
            if (!costumes.is_array())
                continue;
            for (const Json &costume : costumes) {
                // The text form goes into the target id, so character a1 with costume 3 gives
                // costume:a1:3, while costumeId below keeps the JSON value with its type.
                const QString costumeId = written(member(costume, "id"));
                Json target = Json::object();
                target["id"] = u"costume:"_s + assetId + u':' + costumeId;
                target["label"] = textOf(character, "name") + dot + textOf(costume, "name") + dot +
                                  m_strings.assistantCostumePrompt();
                target["kind"] = "asset";
                target["group"] = "characters";
                target["assetId"] = assetId;
                target["costumeId"] = member(costume, "id");
                target["field"] = "prompt";
                list.push_back(std::move(target));
            }
        }
    }
    const Json &shots = member(document, "shots");
    if (shots.is_array()) {
        for (const Json &shot : shots) {
            Json target = Json::object();
            target["id"] = u"shot:"_s + written(member(shot, "id"));
            target["label"] = textOf(shot, "name") + dot + m_strings.assistantGroupPrompt();
            target["kind"] = "shot-group";
            target["number"] = number;
            // Kept as the JSON value because content() finds the shot by comparing ids as JSON,
            // where the number 3 and the text "3" differ.
            target["shotId"] = member(shot, "id");
            list.push_back(std::move(target));
        }
    }
    return list;
}

// Unnumbered targets pass; numbered ones must not exceed 100. At episode 100 "next" drops out as
// 101. At episode 101 "episode" and the shot groups go too, since shot groups carry the current
// episode's number.
Json TavviAssistantPageState::offeredTargets() const
{
    Json list = Json::array();
    for (const Json &target : m_targets) {
        const Json &number = member(target, "number");
        if (number.is_null() || (number.is_number_integer() && number.get<qint64>() <= 100))
            list.push_back(target);
    }
    return list;
}

// Resolves the selected id on each call and returns a copy. An id with no match gives an empty
// object, whose fields then read as empty texts.
Json TavviAssistantPageState::target() const
{
    for (const Json &target : m_targets) {
        if (textOf(target, "id") == m_targetId)
            return target;
    }
    return Json::object();
}

void TavviAssistantPageState::setTargetId(const QString &id)
{
    m_targetId = id;
    update();
}

// Decided on the first call and then kept: the document's settings.chatModel if it is a string,
// otherwise the first offered model, or an empty name when none is offered.
QString TavviAssistantPageState::model() const
{
    if (!m_model) {
        const Json &chosen = member(member(m_inputs.document, "settings"), "chatModel");
        if (chosen.is_string())
            m_model = chosen.get<QString>();
        else
            m_model =
                m_inputs.chatModels.isEmpty() ? QString() : m_inputs.chatModels.constFirst().name;
    }
    return *m_model;
}

// Replaces the kept choice, so model() no longer consults the document.
void TavviAssistantPageState::setModel(const QString &model)
{
    m_model = model;
    update();
}

// Overwrites the text in the input but sends nothing. Polish and Expand leave the target as
// chosen, while Continue and Review also move it to the one their instruction is about.
void TavviAssistantPageState::useQuick(Quick quick)
{
    if (!m_input)
        return;
    switch (quick) {
    case Quick::Polish:
        m_input->setPlainText(m_strings.assistantPromptPolish());
        break;
    case Quick::Expand:
        m_input->setPlainText(m_strings.assistantPromptExpand());
        break;
    case Quick::Continue:
        m_input->setPlainText(m_strings.assistantPromptContinue());
        m_targetId = u"next"_s;
        break;
    case Quick::Review:
        m_input->setPlainText(m_strings.assistantPromptReview());
        m_targetId = u"review"_s;
        break;
    }
    update();
}

QString TavviAssistantPageState::quickLabel(Quick quick) const
{
    switch (quick) {
    case Quick::Polish:
        return m_strings.assistantQuickPolish();
    case Quick::Expand:
        return m_strings.assistantQuickExpand();
    case Quick::Continue:
        return m_strings.assistantQuickContinue();
    case Quick::Review:
        // Leaves the switch for the final return, which gives the function a value on every path.
        break;
    }
    return m_strings.assistantQuickReview();
}

// Reviews are for reading, so they cannot be applied. A message without a target has an empty kind
// and passes; apply() then hands over an empty object.
bool TavviAssistantPageState::canApply(const Json &message)
{
    return textOf(message, "role") == u"assistant" &&
           textOf(member(message, "target"), "kind") != u"review";
}

// canAuthor is asked anew on each call because the permission may change while a coroutine waits.
// A callback that was not set counts as no permission.
bool TavviAssistantPageState::canWork() const
{
    return isShown() && m_inputs.canAuthor && m_inputs.canAuthor();
}

void TavviAssistantPageState::update()
{
    if (isShown())
        Q_EMIT changed();
}

// Call it from inside a catch block, as the callers pass std::current_exception(). The suffix lets
// send() add its warning about sending again.
void TavviAssistantPageState::setNotice(const std::exception_ptr &failure, const QString &suffix)
{
    if (!isShown())
        return;
    m_notice = tavviToolFailureText(failure) + suffix;
    update();
}

// Just the "book" target gets the text of the whole book; the others, "next" and "review"
// included, work from the current script.
QString TavviAssistantPageState::script(const Json &target) const
{
    if (textOf(target, "id") == u"book")
        return tavviBookText(m_inputs.document);
    return textOf(m_inputs.document, "script");
}

// Builds the text that is sent: the instruction, then title, episode, style, target, the matching
// asset or shot, and the script. Throws FormatException if the script is too long for the target.
QString TavviAssistantPageState::content(const QString &instruction, const Json &target) const
{
    const Json &document = m_inputs.document;
    const bool book = textOf(target, "id") == u"book";
    const QString text = script(target);
    // Measured on the full text, before the excerpt below is taken, so an overlong script is
    // refused rather than silently shortened.
    if (text.size() > (book ? kBookLimit : kScriptLimit))
        throw FormatException(tavviFixedText(TavviFixedTexts::kChatScriptTooLong));

    // Stays an empty object for targets without an asset or shot, and for an asset that is not
    // found.
    Json context = Json::object();
    const QString kind = textOf(target, "kind");
    const Json &group = member(document, textOf(target, "group").toUtf8().constData());
    const QString assetId = textOf(target, "assetId");
    bool found = false;
    if (kind == u"asset" && group.is_array()) {
        for (const Json &asset : group) {
            if (tavviAssetId(asset) != assetId)
                continue;
            context = Json::object();
            context["asset"] = asset;
            // Null when webDetails holds nothing for this asset.
            context["details"] = member(member(member(document, "webDetails"), "assets"),
                                        assetId.toUtf8().constData());
            found = true;
            break;
        }
    }
    if (!found && kind == u"shot-group") {
        // A shot that is not found is sent as null, not as an empty object.
        context = Json();
        const Json &shots = member(document, "shots");
        if (shots.is_array()) {
            for (const Json &shot : shots) {
                if (member(shot, "id") == member(target, "shotId")) {
                    context = shot;
                    break;
                }
            }
        }
    }

    using namespace TavviFixedTexts;
    // The marker must directly follow the instruction: load() cuts fetched user messages at its
    // first occurrence, so "Shorten it" plus the context is shown as "Shorten it" again. A book
    // goes in whole, whereas other scripts and the asset JSON are cut to kExcerptLimit characters.
    return instruction + tavviFixedText(kChatContextCut) + written(member(document, "title")) +
           tavviFixedText(kChatEpisodeLine) + QString::number(episodeNumber(document)) +
           tavviFixedText(kChatStyleLine) + written(member(document, "style")) +
           tavviFixedText(kChatTargetLine) + jsonText(target) + tavviFixedText(kChatAssetLine) +
           jsonText(context).left(kExcerptLimit) + tavviFixedText(kChatScriptLine) +
           (book ? text : text.left(kExcerptLimit)) + tavviFixedText(kChatClosingLine);
}

void TavviAssistantPageState::storeSessions()
{
    // A list that cannot be stored still serves this page.
    tavviToolStore(m_preferences, sessionsKey(), jsonText(m_sessions));
}

// Opens the given session, else the one stored last, else a new one; an empty id counts as none.
// The messages on display are replaced only once the fetch has succeeded.
QCoro::Task<> TavviAssistantPageState::load(std::optional<QString> session)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    m_busy = true;
    m_notice.reset();
    update();
    try {
        if (canWork()) {
            QString id = session.value_or(QString());
            if (id.isEmpty())
                id = m_preferences.string(key()).value_or(QString());
            if (id.isEmpty())
                id = tavviNewId();
            m_sessionId = id;

            Json sessions = Json::array();
            if (const std::optional<QString> stored = m_preferences.string(sessionsKey())) {
                const std::optional<Json> parsed = parseJson(stored->toUtf8());
                if (parsed && parsed->is_array())
                    sessions = *parsed;
            }
            const bool known = std::any_of(sessions.begin(), sessions.end(), [&](const Json &e) {
                return textOf(e, "id") == id;
            });
            // A new session goes to the front under a default title, which send() replaces with
            // the first instruction.
            if (!known) {
                Json entry = Json::object();
                entry["id"] = id;
                entry["title"] = m_strings.assistantNewConversation();
                sessions.insert(sessions.begin(), std::move(entry));
            }
            // Trims from the end, so the entry just put in front stays: a full list plus a new
            // session is one over, and the last entry goes.
            while (qsizetype(sessions.size()) > kSessionLimit)
                sessions.erase(sessions.end() - 1);
            m_sessions = std::move(sessions);
            // Stored before the fetch, so a failed request still leaves this session as the one to
            // reopen.
            tavviToolStore(m_preferences, key(), id);
            storeSessions();
            update();

            const Json fetched = co_await m_inputs.authoring->chatHistory(m_inputs.orgId, id);
            if (guard && isShown()) {
                // Fetched user messages contain the whole text content() built; cutting at the
                // marker leaves what was typed. A message without the marker is kept whole.
                const QString cut = tavviFixedText(TavviFixedTexts::kChatContextCut);
                Json messages = Json::array();
                if (fetched.is_array()) {
                    for (Json message : fetched) {
                        if (textOf(message, "role") == u"user") {
                            const QString text = textOf(message, "content");
                            const qsizetype at = text.indexOf(cut);
                            if (at >= 0)
                                message["content"] = text.left(at);
                        }
                        messages.push_back(std::move(message));
                    }
                }
                m_messages = std::move(messages);
                m_streaming.clear();
            }
        }
    } catch (...) {
        if (guard)
            setNotice(std::current_exception());
    }
    // With the guard gone, no member may be touched, not even m_busy.
    if (!guard || !isShown())
        co_return;
    m_busy = false;
    update();
}

// Applies one stream event and returns true just for a finished answer, which send() needs to tell
// a complete stream from a broken one. Errors are thrown for send() to catch, and unknown event
// names are ignored.
bool TavviAssistantPageState::receive(const Json &event, const Json &target)
{
    const QString name = textOf(event, "event");
    if (name == u"delta") {
        const QString part = textOf(event, "content");
        m_streaming += part;
        // Sends the new piece instead of changed(), so a listener can append it without rereading
        // the whole state for each delta.
        Q_EMIT streamAppended(part);
    } else if (name == u"reset") {
        // Drops the partial answer; the deltas that follow build a new one from nothing.
        m_streaming.clear();
        update();
    } else if (name == u"progress") {
        m_progress = textOf(event, "content");
        update();
    } else if (name == u"error") {
        const Json &error = member(event, "error");
        throw FormatException(error.is_null() ? tavviFixedText(TavviFixedTexts::kChatInterrupted)
                                              : written(error));
    } else if (name == u"done") {
        // The finished message comes from this event, not from the text streamed so far. Null or
        // empty content, or a response_status of "failed", makes it a failure even though the
        // stream ended normally.
        const Json &found = member(event, "message");
        Json message = found.is_object() ? found : Json::object();
        const Json &answer = member(message, "content");
        const bool empty =
            answer.is_null() || (answer.is_string() && answer.get<QString>().isEmpty());
        if (empty || member(member(message, "metadata"), "response_status") == "failed")
            throw FormatException(tavviFixedText(TavviFixedTexts::kChatResponseFailed));
        message["role"] = "assistant";
        // Records the target chosen at sending, so a later change of selection does not redirect
        // where apply() puts this answer.
        message["target"] = target;
        m_messages.push_back(std::move(message));
        m_streaming.clear();
        m_progress.clear();
        update();
        return true;
    }
    return false;
}

// Sends the input as one request and follows its stream to the end. It does nothing while another
// load or request is busy, or when the trimmed input is empty.
QCoro::Task<> TavviAssistantPageState::send()
{
    if (m_busy || !canWork() || !m_input)
        co_return;
    const QString instruction = tavviTrimmed(m_input->toPlainText());
    if (instruction.isEmpty())
        co_return;
    // A copy, because the selection may change while the answer streams in.
    const Json chosen = target();
    QString text;
    try {
        // Built before any state changes, so a script that is too long leaves the typed
        // instruction and the conversation as they were.
        text = content(instruction, chosen);
    } catch (...) {
        setNotice(std::current_exception());
        co_return;
    }

    const TaskOwner::Guard guard = m_tasks.guard();
    m_busy = true;
    m_notice.reset();
    m_streaming.clear();
    Json user = Json::object();
    user["role"] = "user";
    // The conversation keeps the bare instruction; the context travels in the request alone.
    user["content"] = instruction;
    m_messages.push_back(std::move(user));
    m_input->clear();
    m_cancel = m_tasks.token();
    const std::shared_ptr<CancelToken> cancel = m_cancel;
    update();

    try {
        // The user message was just added, so a size of 1 means this is the conversation's first,
        // and its beginning becomes the session's title.
        if (m_messages.size() == 1) {
            for (Json &entry : m_sessions) {
                if (textOf(entry, "id") == m_sessionId)
                    entry["title"] = instruction.left(kTitleLength);
            }
            storeSessions();
        }
        if (canWork()) {
            Json body = Json::object();
            body["session_id"] = m_sessionId;
            body["content"] = text;
            body["model"] = model();
            bool answered = false;
            bool closed = false;
            int untilPause = kEventsPerTurn;
            QCoro::AsyncGenerator<Json> events =
                m_inputs.authoring->chat(m_inputs.orgId, body, cancel);
            QCORO_FOREACH(const Json &event, events)
            {
                // Leaving because the page is gone is no failure; closed keeps the check after the
                // loop from reporting an interrupted stream.
                if (!guard || !isShown()) {
                    closed = true;
                    break;
                }
                if (receive(event, chosen))
                    answered = true;
                // Events already received pass from generator to generator without
                // suspending, each one call deeper on the stack; letting the event loop run
                // now and then keeps a long answer from overflowing it.
                if (--untilPause == 0) {
                    untilPause = kEventsPerTurn;
                    AsyncWakeup pause;
                    pause.wake();
                    co_await pause.wait();
                }
            }
            // A stream that ends without a "done" event is treated as an error, even if text had
            // already arrived.
            if (!closed && guard && isShown() && !answered)
                throw FormatException(tavviFixedText(TavviFixedTexts::kChatStreamInterrupted));
        }
    } catch (...) {
        if (guard)
            setNotice(std::current_exception(),
                      tavviFixedText(TavviFixedTexts::kChatResendWarning));
    }
    if (!guard)
        co_return;
    // Done even when the page is no longer shown, so that no later call cancels a request that has
    // ended.
    m_cancel.reset();
    if (!isShown())
        co_return;
    m_busy = false;
    update();
}

// Only signals the token. m_busy stays set until send() itself has run to its end.
void TavviAssistantPageState::stopWaiting()
{
    if (m_cancel)
        m_cancel->cancel();
}

// Asks for confirmation, then hands the answer to onApply. The message is taken by value, since
// m_messages may change while the dialog or the callback is pending.
QCoro::Task<> TavviAssistantPageState::apply(Json message)
{
    if (m_busy || !canWork())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const bool confirmed = co_await m_confirm(Confirmation{m_strings.assistantConfirmTitle(),
                                                           m_strings.assistantConfirmText(),
                                                           m_strings.assistantConfirmCancel(),
                                                           m_strings.assistantConfirmApply()});
    // Permission is checked again because it may have been withdrawn while the dialog was open.
    if (!guard || !confirmed || !canWork())
        co_return;
    const Json &found = member(message, "target");
    const Json target = found.is_object() ? found : Json::object();
    try {
        co_await m_inputs.onApply(target, textOf(message, "content"));
        // Success is announced only after onApply has completed; if it throws, the notice shows
        // the failure instead.
        if (guard && isShown())
            Q_EMIT applied(m_strings.assistantApplied());
    } catch (...) {
        if (guard)
            setNotice(std::current_exception());
    }
}
