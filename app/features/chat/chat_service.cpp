/*
 * Turns the chat API's JSON replies into the application's types and refuses those that lack the
 * parts it needs. An id that AgenticSessionId can parse leads to the room endpoints, another id to
 * the classic model list, and with no id agenticEnabled decides. loadSessions merges both kinds of
 * history into one list. Requests that do not depend on each other are started together, then all
 * awaited before the first failure is rethrown. The access entry is the one piece of state kept
 * between calls. Client and clock are held by reference, so they must outlive the service and its
 * running tasks.
 */
#include "features/chat/chat_service.h"

#include "features/chat/agentic_json.h"

#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"
#include "core/cancel_token.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// loadAgenticConfiguration moves the model with this id to the front of the list, and the first
// model is the one marked as default.
const QString kAutoFreeId = u"kestrin-auto-free"_s;

// The catalogue keeps chat, text and image models; an entry without a type stays.
bool isOfferedCatalogueEntry(const Json &entry)
{
    if (!entry.is_object())
        return false;
    // Only a boolean false hides an entry; a missing "enabled", a null or a number 0 leaves it on
    // offer.
    if (const Json *enabled = JsonRead::find(entry, "enabled");
        enabled && enabled->is_boolean() && !enabled->get<bool>())
        return false;
    const Json *type = JsonRead::find(entry, "model_type");
    if (type == nullptr || type->is_null())
        return true;
    // A type that is not a string is compared by its JSON text, so a number 5 becomes "5" and is
    // turned away. Trimming and lower case let " Chat " pass as "chat", and blank text counts as
    // no type.
    const QString text = (type->is_string() ? utf8Text(type->get_ref<const std::string &>())
                                            : QString::fromStdString(type->dump()))
                             .trimmed()
                             .toLower();
    return text.isEmpty() || text == u"chat" || text == u"text" || text == u"image";
}

// The sort is stable, so sessions with equal times keep the order in which the caller collected
// them.
void sortNewestFirst(QList<AssistantSessionSummary> &sessions)
{
    std::stable_sort(sessions.begin(),
                     sessions.end(),
                     [](const AssistantSessionSummary &a, const AssistantSessionSummary &b) {
                         return a.updatedAt > b.updatedAt;
                     });
}

// A missing, null or non-string value gives an empty string. Callers can compare the result
// directly, but cannot tell those cases from a text that is really empty.
QString textOf(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    return value != nullptr && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                                  : QString();
}

// Only a JSON true counts; a missing key, a null, a 1 or the string "true" all read as false.
bool isTrue(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// One thread of a workspace group, in the history's form; none when it was listed already.
std::optional<AssistantSessionSummary> groupThreadSummary(const Json &group,
                                                          const Json &thread,
                                                          bool agentGroup,
                                                          qsizetype threadCount,
                                                          QSet<QString> &seen)
{
    QString id;
    // An agent thread needs the group id and the thread id together, in the same format that
    // loadAgenticSessions gives its rooms, so that seen can match the two sources.
    if (agentGroup) {
        id = AgenticSessionId::format(AgenticJson::requiredString(group, "id"),
                                      AgenticJson::requiredString(thread, "id"));
    } else {
        const std::optional<QString> legacy =
            AgenticJson::optionalText(thread, "legacy_session_id");
        id = legacy ? *legacy : AgenticJson::requiredString(thread, "id");
        // A legacy id that is present but empty cannot name a session, so the thread's own id is
        // used instead.
        if (id.isEmpty())
            id = AgenticJson::requiredString(thread, "id");
    }
    if (seen.contains(id))
        return std::nullopt;
    seen.insert(id);

    AssistantSessionSummary summary;
    summary.id = id;
    // A group with a single thread goes by the group's name; with two or more, each thread shows
    // its own title, as the shared name would not tell them apart. threadCount includes threads
    // skipped as seen, so a group of two still uses thread titles when only one is added.
    summary.title = threadCount <= 1 ? AgenticJson::requiredString(group, "name")
                                     : AgenticJson::requiredString(thread, "title");
    summary.preview = AgenticJson::optionalText(thread, "summary").value_or(QString());
    summary.updatedAt = AgenticJson::requiredDate(thread, "updated_at");
    return summary;
}

} // namespace

ChatService::ChatService(ApiClient &client, AppClock &clock) : m_client(client), m_clock(clock)
{}

ChatService::~ChatService() = default;

QCoro::Task<QList<ChatModelInfo>> ChatService::loadModels()
{
    const QString path = u"/api/models"_s;
    ApiCallOptions responseOptions;
    QCoro::Task<HttpResponse> responseRequest = m_client.get(path, std::move(responseOptions));
    const HttpResponse response = co_await std::move(responseRequest);
    const Json &body = response.json();
    // The catalogue may be a bare array or an object with a "models" array. Any other shape ends
    // in an empty list rather than an error.
    const Json *entries = nullptr;
    if (body.is_array())
        entries = &body;
    else if (body.is_object())
        entries = JsonRead::find(body, "models");

    QList<ChatModelInfo> models;
    if (entries == nullptr || !entries->is_array())
        co_return models;
    for (const Json &entry : *entries) {
        if (!isOfferedCatalogueEntry(entry))
            continue;
        ChatModelInfo model = ChatModelInfo::fromJson(entry);
        if (!model.id.isEmpty())
            models.append(std::move(model));
    }
    co_return models;
}

QCoro::Task<bool> ChatService::agenticEnabled()
{
    const ApiClient::SessionScope scope = m_client.sessionScope();
    // An answer holds for one session scope only. When the scope differs, a fresh entry replaces
    // the old one, so neither its cached answer nor its pending fetch is reused.
    if (!m_agenticAccess || m_agenticAccess->scope != scope) {
        m_agenticAccess = std::make_shared<AgenticAccessState>();
        m_agenticAccess->scope = scope;
    }
    // The local pointer keeps this entry alive and in use across the await, even if another call
    // replaces m_agenticAccess meanwhile.
    const std::shared_ptr<AgenticAccessState> entry = m_agenticAccess;
    // An answer received at second 100 is reused until just before second 130; from then on a new
    // fetch is needed. An expired answer is not used as a fallback when that fetch fails.
    if (entry->enabled && m_clock.monotonicNow() < entry->expiresAt)
        co_return *entry->enabled;
    // A fetch that finished without suspending has left its task behind: it is no longer
    // pending.
    if (!entry->pending.isValid() || entry->pending.isFinished())
        entry->pending = SharedTask<bool>(fetchAgenticAccess(entry));
    // Callers arriving during a fetch share this task instead of sending another request. The copy
    // is needed because the fetch resets entry->pending when it ends, while callers may still be
    // waiting on it.
    const SharedTask<bool> pending = entry->pending;
    const bool enabled = co_await pending;
    co_return enabled;
}

QCoro::Task<bool> ChatService::fetchAgenticAccess(std::shared_ptr<AgenticAccessState> entry)
{
    // The entry that started the fetch records the answer, even when another scope's entry
    // has replaced it meanwhile.
    struct ClearPending
    {
        std::shared_ptr<AgenticAccessState> entry;
        ~ClearPending() { entry->pending = {}; }
    };
    const QString path = u"/api/chat/agentic-access"_s;
    bool enabled = false;
    {
        // The destructor also runs when the request or the check below throws, so a failed fetch
        // does not stay pending and the next call tries again.
        const ClearPending clear{entry};
        ApiCallOptions responseOptions;
        QCoro::Task<HttpResponse> responseRequest = m_client.get(path, std::move(responseOptions));
        const HttpResponse response = co_await std::move(responseRequest);
        const Json *value = JsonRead::find(response.json(), "enabled");
        if (value == nullptr || !value->is_boolean())
            AgenticJson::projectionFailed();
        enabled = value->get<bool>();
        // The answer is recorded only after it proved to be a boolean, and its lifetime counts
        // from the arrival of the reply, not from the sending of the request.
        entry->enabled = enabled;
        entry->expiresAt = m_clock.monotonicNow() + kAgenticAccessLifetime;
    }
    co_return enabled;
}

// Joins the access check and the room history in one task, so that loadSessions can run both
// beside the classic request. No access gives an empty list, whereas a failed check throws.
QCoro::Task<QList<AssistantSessionSummary>> ChatService::loadAgenticSessionsIfEnabled()
{
    const bool enabled = co_await agenticEnabled();
    if (!enabled)
        co_return QList<AssistantSessionSummary>();
    QList<AssistantSessionSummary> sessions = co_await loadAgenticSessions();
    co_return sessions;
}

QCoro::Task<QList<AssistantSessionSummary>> ChatService::loadSessions()
{
    // A QCoro task starts running when it is called, so the agent history and the classic request
    // below are under way together before either is awaited.
    QCoro::Task<QList<AssistantSessionSummary>> agenticTask = loadAgenticSessionsIfEnabled();
    const QString path = u"/api/assistant/sessions"_s;
    ApiCallOptions classicTaskOptions;
    QCoro::Task<HttpResponse> classicTask = m_client.get(path, std::move(classicTaskOptions));

    std::exception_ptr failure;
    QList<AssistantSessionSummary> agentic;
    HttpResponse classic;
    // Each task is awaited in its own try block so that a failure of the first does not leave the
    // second running unattended. When both fail, the agent history's exception is the one
    // rethrown.
    try {
        agentic = co_await std::move(agenticTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        classic = co_await std::move(classicTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    QList<AssistantSessionSummary> result;
    const Json *sessions = JsonRead::find(classic.json(), "sessions");
    if (sessions == nullptr || !sessions->is_array())
        co_return result;

    // The hash holds the latest summary per id and the list remembers where each id first
    // appeared. If both sources contain id X, the classic entry replaces the agent one but X keeps
    // its place and is listed once.
    QList<QString> order;
    QHash<QString, AssistantSessionSummary> byId;
    const auto store = [&](const AssistantSessionSummary &summary) {
        if (!byId.contains(summary.id))
            order.append(summary.id);
        byId.insert(summary.id, summary);
    };
    for (const AssistantSessionSummary &summary : agentic)
        store(summary);
    for (const Json &entry : *sessions) {
        if (!entry.is_object())
            continue;
        const AssistantSessionSummary summary = AssistantSessionSummary::fromJson(entry);
        if (!summary.id.isEmpty())
            store(summary);
    }
    for (const QString &id : order)
        result.append(byId.value(id));
    // Ids with equal times stay in the order of first appearance, agent threads before classic
    // sessions.
    sortNewestFirst(result);
    co_return result;
}

// Fetches rooms and workspace at the same time and lists the rooms first, then the group threads
// not yet seen. For example, if room R has active thread T1 and agent group R holds T1 and T2, T1
// comes from the room and only T2 is added from the group.
QCoro::Task<QList<AssistantSessionSummary>> ChatService::loadAgenticSessions()
{
    const QString roomsPath = u"/api/chat/rooms"_s;
    const QString workspacePath = u"/api/chat/workspace"_s;
    ApiCallOptions roomsTaskOptions;
    QCoro::Task<HttpResponse> roomsTask = m_client.get(roomsPath, std::move(roomsTaskOptions));
    ApiCallOptions workspaceTaskOptions;
    QCoro::Task<HttpResponse> workspaceTask =
        m_client.get(workspacePath, std::move(workspaceTaskOptions));
    std::exception_ptr failure;
    HttpResponse rooms;
    HttpResponse workspace;
    try {
        rooms = co_await std::move(roomsTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        workspace = co_await std::move(workspaceTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    const Json *roomList = JsonRead::find(rooms.json(), "rooms");
    const Json *groups = JsonRead::find(workspace.json(), "groups");
    // Both lists are required: a reply without one fails the whole call instead of showing a
    // history with half of its threads.
    if (roomList == nullptr || !roomList->is_array() || groups == nullptr || !groups->is_array())
        AgenticJson::projectionFailed();

    QList<AssistantSessionSummary> result;
    QSet<QString> seen;
    for (const Json &room : AgenticJson::records(roomList)) {
        AssistantSessionSummary summary;
        summary.id = AgenticSessionId::format(AgenticJson::requiredString(room, "roomId"),
                                              AgenticJson::requiredString(room, "activeThreadId"));
        summary.title = AgenticJson::requiredString(room, "displayTitle");
        summary.updatedAt = AgenticJson::requiredDate(room, "updatedAt");
        // Recording the id here makes the room's title and date win over the same thread in a
        // workspace group.
        seen.insert(summary.id);
        result.append(summary);
    }
    for (const Json &group : AgenticJson::records(groups)) {
        const bool agentGroup = textOf(group, "execution_kind") == u"agentic";
        const bool defaultAssistant = textOf(group, "kind") == u"default_assistant";
        // Other kinds of group are left out of the history. Only agent groups get room-style ids;
        // a default assistant group that is not agentic uses its threads' legacy or own ids.
        if (!agentGroup && !defaultAssistant)
            continue;
        // The presence of "chat_threads" decides, not its content: if the key is there but holds
        // an empty list, "threads" is not consulted.
        const QList<Json> threads = JsonRead::find(group, "chat_threads") != nullptr
                                        ? AgenticJson::records(group, "chat_threads")
                                        : AgenticJson::records(group, "threads");
        for (const Json &thread : threads) {
            if (std::optional<AssistantSessionSummary> summary =
                    groupThreadSummary(group, thread, agentGroup, threads.size(), seen))
                result.append(*summary);
        }
    }
    sortNewestFirst(result);
    co_return result;
}

// An existing agent session loads its room configuration without asking for agent access; that
// check is made only when there is no session id. A classic id, or a new conversation without
// access, gets the plain model catalogue, leaving the other configuration fields at their
// defaults.
QCoro::Task<ChatConfiguration> ChatService::loadConfiguration(std::optional<QString> sessionId)
{
    if (sessionId) {
        if (const std::optional<AgenticSessionId> session = AgenticSessionId::parse(*sessionId)) {
            auto pendingLoadAgenticConfiguration = loadAgenticConfiguration(session);
            ChatConfiguration configuration = co_await std::move(pendingLoadAgenticConfiguration);
            co_return configuration;
        }
    } else {
        const bool enabled = co_await agenticEnabled();
        if (enabled) {
            auto pendingLoadAgenticConfiguration = loadAgenticConfiguration(std::nullopt);
            ChatConfiguration configuration = co_await std::move(pendingLoadAgenticConfiguration);
            co_return configuration;
        }
    }
    ChatConfiguration configuration;
    configuration.models = co_await loadModels();
    co_return configuration;
}

QCoro::Task<Json>
ChatService::loadRoom(QString roomId, QString threadId, std::shared_ptr<CancelToken> cancelToken)
{
    const QString path = AgenticSessionId::roomPath(roomId);
    ApiCallOptions options;
    options.cancelToken = std::move(cancelToken);
    options.queryParameters["threadId"] = threadId;
    QCoro::Task<HttpResponse> responseRequest = m_client.get(path, std::move(options));
    const HttpResponse response = co_await std::move(responseRequest);
    // A null body becomes an empty object, so it fails the id check below like any other reply
    // without ids.
    Json room = response.json().is_null() ? Json::object() : response.json();
    // The reply must name the very room and thread that were asked for, since callers go on to use
    // it as that thread's state.
    if (textOf(room, "roomId") != roomId || textOf(room, "activeThreadId") != threadId)
        AgenticJson::projectionFailed();
    co_return room;
}

// Follows a chain from the room to its models: roster member, agent binding, execution agent,
// profile, logical models. A new conversation has no room, so it goes through the same steps with
// an empty object and takes a fixed execution agent and its default profile.
QCoro::Task<ChatConfiguration>
ChatService::loadAgenticConfiguration(std::optional<AgenticSessionId> session)
{
    Json room = Json::object();
    if (session) {
        auto pendingLoadRoom = loadRoom(session->roomId, session->threadId, nullptr);
        room = co_await std::move(pendingLoadRoom);
    }
    const bool hasRoom = session.has_value();

    // A team room is returned sealed and without models, before the catalogue is requested. The
    // empty-list error further down therefore does not apply to it.
    if (hasRoom && textOf(room, "shape") == u"team") {
        ChatConfiguration team;
        team.agentic = true;
        team.sealed = true;
        team.team = true;
        co_return team;
    }

    const Json sessionModel = AgenticJson::record(room, "sessionModel");
    const QString catalogPath = u"/api/chat/agent-activation-catalog"_s;
    ApiCallOptions catalogOptions;
    QCoro::Task<HttpResponse> catalogRequest = m_client.get(catalogPath, std::move(catalogOptions));
    const HttpResponse catalog = co_await std::move(catalogRequest);
    const QList<Json> executionAgents = AgenticJson::records(catalog.json(), "executionAgents");

    const QString creatorAgentId = textOf(room, "creatorAgentId");
    // textOf gives an empty string both for a missing creator and for an agent without an id.
    // Without this flag the two would compare equal and the wrong member could be picked.
    const bool hasCreator = JsonRead::find(room, "creatorAgentId") != nullptr &&
                            !JsonRead::find(room, "creatorAgentId")->is_null();
    Json target = Json::object();
    // The first agent in roster order that is either the default or the creator's wins. If none
    // fits, target stays an empty object and the lookups below find no binding.
    for (const Json &member : AgenticJson::records(room, "roster")) {
        if (textOf(member, "kind") != u"agent")
            continue;
        const Json agent = AgenticJson::record(member, "agent");
        if (isTrue(member, "isDefaultAgent") ||
            (hasCreator && textOf(agent, "agentId") == creatorAgentId)) {
            target = member;
            break;
        }
    }
    const Json targetAgent = AgenticJson::record(target, "agent");
    const Json binding = AgenticJson::record(targetAgent, "binding");

    const QString executionAgentId =
        hasRoom ? textOf(AgenticJson::record(binding, "executionAgent"), "id") : u"vividu"_s;
    Json executionAgent = Json::object();
    for (const Json &candidate : executionAgents) {
        if (textOf(candidate, "id") == executionAgentId) {
            executionAgent = candidate;
            break;
        }
    }
    const QList<Json> profiles = AgenticJson::records(executionAgent, "profiles");
    const QString profileVersionId = textOf(AgenticJson::record(binding, "profile"), "versionId");

    // Prefers the first profile marked as default, then simply the first one; an empty list gives
    // none.
    const auto defaultProfile = [&profiles]() -> std::optional<Json> {
        for (const Json &profile : profiles) {
            if (isTrue(profile, "isDefault"))
                return profile;
        }
        if (!profiles.isEmpty())
            return profiles.front();
        return std::nullopt;
    };
    std::optional<Json> profile;
    if (!hasRoom) {
        profile = defaultProfile();
    } else {
        // The binding names a profile version, which is matched against the profiles' "id".
        // Creation profiles are searched too, after the regular ones, so a regular profile wins if
        // both lists hold the id.
        const QList<Json> candidates =
            profiles + AgenticJson::records(executionAgent, "creationProfiles");
        for (const Json &candidate : candidates) {
            if (textOf(candidate, "id") == profileVersionId) {
                profile = candidate;
                break;
            }
        }
        // Only a creator's agent may fall back to the default profile when its bound one is not
        // found. For other rooms the profile stays unset and no models are offered from the
        // catalogue.
        if (!profile && (hasCreator || textOf(targetAgent, "availabilityScope") == u"creator"))
            profile = defaultProfile();
    }

    QList<Json> logicalModels =
        profile ? AgenticJson::records(*profile, "logicalModels") : QList<Json>();
    // Moves the kAutoFreeId model to the front and keeps the rest in order: A, auto, B becomes
    // auto, A, B. The order matters because index 0 is marked as default below.
    std::stable_partition(logicalModels.begin(), logicalModels.end(), [](const Json &model) {
        return textOf(model, "id") == kAutoFreeId;
    });

    QList<ChatModelInfo> models;
    for (qsizetype index = 0; index < logicalModels.size(); ++index) {
        const Json &logical = logicalModels.at(index);
        // Renames the fields to the form the plain catalogue uses, so that ChatModelInfo::fromJson
        // can read both. A missing or null type becomes "chat", and an entry that ends up without
        // an id is dropped.
        Json entry = Json::object();
        entry["name"] = JsonRead::find(logical, "id") ? logical.at("id") : Json();
        entry["display_name"] =
            JsonRead::find(logical, "displayName") ? logical.at("displayName") : Json();
        const Json *type = JsonRead::find(logical, "modelType");
        entry["model_type"] = type != nullptr && !type->is_null() ? *type : Json("chat");
        entry["is_default"] = index == 0;
        ChatModelInfo model = ChatModelInfo::fromJson(entry);
        if (!model.id.isEmpty())
            models.append(std::move(model));
    }

    const std::optional<QString> selected =
        AgenticJson::optionalText(sessionModel, "logicalModelId");
    // A model the room has selected but the profile no longer lists is kept as an unavailable
    // entry at the front, so the selection still has something to point to. With m9 selected and
    // m1, m2 offered, the list becomes m9, m1, m2.
    if (selected && std::none_of(models.cbegin(), models.cend(), [&](const ChatModelInfo &model) {
            return model.id == *selected;
        })) {
        Json placeholder = Json::object();
        placeholder["name"] = *selected;
        if (const Json *name = JsonRead::find(sessionModel, "displayName"))
            placeholder["display_name"] = *name;
        placeholder["model_type"] = "chat";
        placeholder["unavailable"] = true;
        models.prepend(ChatModelInfo::fromJson(placeholder));
    }
    // Reached with an empty list only if nothing was selected either, since a selected model
    // missing from the list has just been added. The check also guarantees that models.front()
    // below exists.
    if (models.isEmpty())
        throw ApiRequestException(u"model_list_failed"_s);

    ChatConfiguration configuration;
    configuration.models = models;
    configuration.agentic = true;
    configuration.logicalModelId = selected ? *selected : models.front().id;
    configuration.sealed = isTrue(sessionModel, "sealed");
    co_return configuration;
}

// Returns once the server confirms this very run. A run that has already reached a terminal status
// counts as confirmed too, so cancelling one that has just ended is not an error; any other
// status, or a different run id, throws.
QCoro::Task<QString> ChatService::cancelRun(QString runId)
{
    const QString path = u"/api/chat/runs/"_s + encodePathSegment(runId) + u"/cancel"_s;
    ApiCallOptions options;
    options.bindToSession = true;
    QCoro::Task<HttpResponse> responseRequest = m_client.post(path, std::move(options));
    const HttpResponse response = co_await std::move(responseRequest);
    const QString status = textOf(response.json(), "status");
    if (textOf(response.json(), "runId") != runId ||
        (status != u"cancel_requested" && !AgenticJson::isTerminalRunStatus(status)))
        throw ApiRequestException(u"run_cancel_unconfirmed"_s);
    co_return status;
}

// Loads the room first, so that an id mismatch stops the call early, then members and turns
// together. The result is the room object itself with the two lists added.
QCoro::Task<Json> ChatService::loadRoomControls(QString sessionId)
{
    // Taken before the first await, to be compared once all replies are in.
    const ApiClient::SessionScope scope = m_client.sessionScope();
    const std::optional<AgenticSessionId> session = AgenticSessionId::parse(sessionId);
    if (!session)
        throw ApiRequestException(u"invalid_session"_s);
    auto pendingLoadRoom = loadRoom(session->roomId, session->threadId, nullptr);
    Json room = co_await std::move(pendingLoadRoom);

    const QString membersPath = AgenticSessionId::roomPath(session->roomId) + u"/members"_s;
    ApiCallOptions membersTaskOptions;
    QCoro::Task<HttpResponse> membersTask =
        m_client.get(membersPath, std::move(membersTaskOptions));
    QCoro::Task<QList<Json>> turnsTask = loadAgenticTurns(session->roomId, session->threadId);
    std::exception_ptr failure;
    HttpResponse members;
    QList<Json> turns;
    try {
        members = co_await std::move(membersTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        turns = co_await std::move(turnsTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    // The scope is the user and the organisation, not the token: a refresh keeps it.
    const ApiClient::SessionScope now = m_client.sessionScope();
    // Replies gathered across a change of user or organisation must not be combined, so the call
    // fails. Elements 0 and 2 are compared and element 1 is left out, because a token refresh may
    // change it during the requests.
    if (std::get<0>(now) != std::get<0>(scope) || std::get<2>(now) != std::get<2>(scope))
        throw ApiRequestException(u"request_scope_changed"_s);

    const Json *options = JsonRead::find(members.json(), "modelOptions");
    const Json *version = JsonRead::find(room, "version");
    const Json *roster = JsonRead::find(room, "roster");
    if (options == nullptr || !options->is_object() || version == nullptr ||
        !version->is_number_integer() || roster == nullptr || !roster->is_array())
        AgenticJson::projectionFailed();
    // Every participant's model list is checked before anything is added to the room. An empty
    // list passes, but a single model without a string id and display name fails the whole call.
    for (const auto &[participant, list] : options->items()) {
        if (!list.is_array())
            AgenticJson::projectionFailed();
        for (const Json &model : list) {
            if (!model.is_object() || !JsonRead::find(model, "id") || !model.at("id").is_string() ||
                !JsonRead::find(model, "displayName") || !model.at("displayName").is_string())
                AgenticJson::projectionFailed();
        }
    }
    room["modelOptions"] = *options;
    // Starting from an explicit array makes a thread without turns yield an empty list instead of
    // null.
    Json turnList = Json::array();
    for (const Json &turn : turns)
        turnList.push_back(turn);
    room["turns"] = std::move(turnList);
    co_return room;
}

// Sends the room version the caller last saw along with the change, as the version it expects the
// room to have. A normal return means the server repeated the participant, thread and model; the
// caller gets no new room version from it.
QCoro::Task<> ChatService::selectMemberModel(QString logicalModelId,
                                             QString participantId,
                                             QString roomId,
                                             qint64 roomVersion,
                                             QString threadId)
{
    const QString path =
        AgenticSessionId::roomPath(roomId) + u"/members/"_s + encodePathSegment(participantId);
    Json body = Json::object();
    body["logicalModelId"] = logicalModelId;
    body["threadId"] = threadId;
    body["expectedRoomVersion"] = roomVersion;
    ApiCallOptions options;
    options.data = body;
    options.bindToSession = true;
    QCoro::Task<HttpResponse> responseRequest = m_client.patch(path, std::move(options));
    const HttpResponse response = co_await std::move(responseRequest);
    const Json &answer = response.json();
    // A reply naming another participant, thread or model is treated as a failure, so the caller
    // does not take a different selection for its own.
    if (textOf(answer, "participantId") != participantId ||
        textOf(answer, "threadId") != threadId ||
        textOf(answer, "logicalModelId") != logicalModelId)
        AgenticJson::projectionFailed();
}
