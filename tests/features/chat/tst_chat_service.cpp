/*
 * Checks how the chat service turns HTTP answers into session lists, model choices, messages and
 * room controls, and which answers it refuses. Tests that need a server build a
 * ChatServiceFixture, register canned answers on its fake service by method and path, then call
 * the chat object and wait through awaitTask or apiFailureOf. They compare the result and often
 * the recorded requests too. Routes have to be in place before the call that uses them, and
 * registering a path again changes what later calls receive. Session ids of the form
 * agentic:room:thread lead to the room endpoints, other ids to the classic ones.
 */
#include "chat_service_fixture.h"

#include "features/chat/agentic_session_id.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// Keeps the order of the input, so comparing the returned ids checks sorting and duplicates along
// with membership.
QStringList idsOf(const QList<AssistantSessionSummary> &sessions)
{
    QStringList ids;
    for (const AssistantSessionSummary &session : sessions)
        ids.append(session.id);
    return ids;
}

QStringList idsOf(const QList<ChatModelInfo> &models)
{
    QStringList ids;
    for (const ChatModelInfo &model : models)
        ids.append(model.id);
    return ids;
}

// Sends a real JSON boolean, the form the access check accepts. A test that needs a malformed or
// delayed answer registers the route itself.
void routeAccess(FakeService &service, bool enabled)
{
    Json body = Json::object();
    body["enabled"] = enabled;
    service.route("GET", "/api/chat/agentic-access", FakeResponse::json(body));
}

// The layout makes each selection rule visible. The default profile comes second, so taking the
// first would give old-model. Inside it the auto model follows gpt-4o, so a result that starts
// with auto proves a reordering. The profile p-create exists only under creationProfiles, so
// finding it proves that list is searched as well.
const char *kCatalog = R"({"executionAgents":[
    {"id":"vividu","profiles":[
        {"id":"p-old","logicalModels":[{"id":"old-model","displayName":"Old"}]},
        {"id":"p-default","isDefault":true,"logicalModels":[
            {"id":"gpt-4o","displayName":"GPT-4o"},
            {"id":"kestrin-auto-free","displayName":"Auto"},
            {"id":"flux","displayName":"Flux","modelType":"image"}]}],
     "creationProfiles":[{"id":"p-create","logicalModels":[{"id":"creator-model"}]}]}]})";

// Builds a room answer that fits the session agentic:r1:t1. The sessionModel argument is JSON text
// and is parsed, so "{}" means an object without a model, while shape and profileVersion are
// stored as plain strings.
Json roomWith(const char *shape, const char *sessionModel, const char *profileVersion)
{
    Json room = j(R"({"roomId":"r1","activeThreadId":"t1","version":3,"roster":[
        {"participantId":"p-user","kind":"user"},
        {"participantId":"p-agent","kind":"agent","isDefaultAgent":true,
         "agent":{"agentId":"a1","binding":{"executionAgent":{"id":"vividu"},
                                            "profile":{"versionId":""}}}}]})");
    room["shape"] = shape;
    room["sessionModel"] = Json::parse(sessionModel);
    // Index 1 is the agent in the roster literal above; index 0 is the user. Reordering the roster
    // means changing this line and the tests that edit roster[1] themselves.
    room["roster"][1]["agent"]["binding"]["profile"]["versionId"] = profileVersion;
    return room;
}

} // namespace

// Qt Test runs the private slots as test functions and uses a slot ending in _data to fill the
// table for the slot with the same stem. A new test has to be declared in this section to run.
// Each test that talks to the fake service creates its own fixture, so routes, clock and cached
// access don't carry over from one test or data row to the next.
class TestChatService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionIds_data();
    void sessionIds();
    void paths();
    void catalogueShapes_data();
    void catalogueShapes();
    void catalogueFilter();
    void accessIsCachedPerScope();
    void failedAccessIsNotCached();
    void accessAnswerMustBeAFlag();
    void sessionsWithoutAgentAccess();
    void sessionsWithoutClassicListAreEmpty();
    void sessionsMergeAndSort();
    void sessionsFailWithAMalformedRoom();
    void configurationOfAClassicSession();
    void configurationOfATeamRoom();
    void configurationKeepsAnUnofferedModel();
    void configurationWithoutModelsFails();
    void configurationOfANewAgentConversation();
    void configurationOfAnotherRoomFails();
    void classicMessages();
    void threadPagingStopsAtARepeatedCursor();
    void cancelRun_data();
    void cancelRun();
    void roomControls();
    void roomControlsRejectMalformedOptions();
    void roomControlsNeedAnAgentSession();
    void selectMemberModel();
};

// Only three non-empty parts with the exact lower-case prefix count as an agent session. The
// rejected rows each break one part of that rule, except the last, which is an ordinary classic
// id.
void TestChatService::sessionIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("agentic");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("thread");
    QTest::newRow("agent room") << u"agentic:r1:t1"_s << true << u"r1"_s << u"t1"_s;
    QTest::newRow("four parts") << u"agentic:r1:t1:x"_s << false << QString() << QString();
    QTest::newRow("empty room") << u"agentic::t1"_s << false << QString() << QString();
    QTest::newRow("empty thread") << u"agentic:r1:"_s << false << QString() << QString();
    QTest::newRow("other prefix") << u"Agentic:r1:t1"_s << false << QString() << QString();
    QTest::newRow("classic") << u"5f0c"_s << false << QString() << QString();
}

void TestChatService::sessionIds()
{
    QFETCH(QString, id);
    QFETCH(bool, agentic);
    const std::optional<AgenticSessionId> parsed = AgenticSessionId::parse(id);
    QCOMPARE(parsed.has_value(), agentic);
    // Rejected rows have no parsed value to read, so their room and thread columns stay unused.
    // For accepted rows, toString must give back the same text, because the id is also what the
    // session lists carry.
    if (parsed) {
        QTEST(parsed->roomId, "room");
        QTEST(parsed->threadId, "thread");
        QCOMPARE(parsed->toString(), id);
    }
}

// Ids are percent-encoded as single path segments. Left as they are, the slash in "a b/c" would
// add a segment and the question mark in "t?" would start the query.
void TestChatService::paths()
{
    QCOMPARE(AgenticSessionId::roomPath(u"a b/c"_s), u"/api/chat/rooms/a%20b%2Fc"_s);
    QCOMPARE(AgenticSessionId::turnsPath(u"r"_s, u"t?"_s),
             u"/api/chat/rooms/r/threads/t%3F/turns"_s);
}

// The model list is accepted bare or under "models". Any other valid JSON here gives an empty
// list, not a failure, and that includes a list stored under a different key such as "data".
void TestChatService::catalogueShapes_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("bare list") << uR"([{"name":"a"},{"name":"b"}])"_s
                               << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("under models") << uR"({"models":[{"name":"a"},{"name":"b"}]})"_s
                                  << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("text") << uR"("models")"_s << QStringList();
    QTest::newRow("number") << u"4"_s << QStringList();
    QTest::newRow("object without models") << uR"({"data":[{"name":"a"}]})"_s << QStringList();
}

void TestChatService::catalogueShapes()
{
    QFETCH(QString, body);
    ChatServiceFixture fixture;
    // The body column holds JSON text, so the "text" row is a JSON string including its quotes,
    // and the "number" row is the bare number 4.
    fixture.service.route(
        "GET", "/api/models", FakeResponse::json(Json::parse(body.toStdString())));
    QTEST(idsOf(awaitTask(fixture.chat->loadModels())), "ids");
}

// Covers which catalogue entries survive. The type is compared without regard to case or
// surrounding spaces, so " chat " and "IMAGE" pass and "Video" doesn't. A missing, null or empty
// type is kept, but a numeric one is dropped. Only the boolean false disables an entry; the text
// "false" leaves it in. Entries that aren't objects or have no name are skipped without failing
// the rest.
void TestChatService::catalogueFilter()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", "/api/models", FakeResponse::json(j(R"([
        {"name":"video-1","model_type":"Video"},
        {"name":"chat-1","model_type":" chat "},
        {"name":"image-1","model_type":"IMAGE"},
        {"name":"numeric","model_type":3},
        {"name":"off","enabled":false},
        {"name":"text-false","enabled":"false"},
        {"name":"untyped"},
        {"name":"null-type","model_type":null},
        {"name":"empty-type","model_type":""},
        "not an object",
        {"label":"no id"}])")));
    // Survivors stay in server order; this list isn't sorted by name or type.
    QCOMPARE(idsOf(awaitTask(fixture.chat->loadModels())),
             (QStringList{u"chat-1"_s,
                          u"image-1"_s,
                          u"text-false"_s,
                          u"untyped"_s,
                          u"null-type"_s,
                          u"empty-type"_s}));
}

// The access answer is cached for a limited time and separately for each organisation and token.
// The test counts requests to the access endpoint, since the session list looks the same whether
// the answer was cached or fetched.
void TestChatService::accessIsCachedPerScope()
{
    ChatServiceFixture fixture;
    // The delay keeps the first access request open while the second call starts. Without it the
    // second call might find a finished cache entry, and the sharing of a running fetch would go
    // untested.
    fixture.service.route("GET",
                          "/api/chat/agentic-access",
                          FakeResponse::json(j(R"({"enabled":false})")).withDelay(100));
    fixture.service.route(
        "GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[]})")));
    const auto accessRequests = [&] {
        return fixture.service.requests("GET", "/api/chat/agentic-access").size();
    };

    // Two calls while the fetch runs share it.
    QCoro::Task<QList<AssistantSessionSummary>> first = fixture.chat->loadSessions();
    QCoro::Task<QList<AssistantSessionSummary>> second = fixture.chat->loadSessions();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    // Both tasks have finished, yet only one access request was sent: the second call waited for
    // the first one's answer.
    QCOMPARE(accessRequests(), 1);

    // Time moves only through the fixture's clock, so nothing here sleeps. After 10 s the entry is
    // still valid; after 10 + 21 = 31 s it has expired and the count rises from 1 to 2. The
    // lifetime therefore has to lie between those two points.
    fixture.clock.advance(10s);
    awaitTask(fixture.chat->loadSessions());
    QCOMPARE(accessRequests(), 1);

    fixture.clock.advance(21s);
    awaitTask(fixture.chat->loadSessions());
    QCOMPARE(accessRequests(), 2);

    // Another organisation, another entry: fetched at once.
    fixture.session.currentOrg = u"org-other"_s;
    awaitTask(fixture.chat->loadSessions());
    QCOMPARE(accessRequests(), 3);
    // So is a refreshed token.
    fixture.session.token = u"refreshed"_s;
    awaitTask(fixture.chat->loadSessions());
    QCOMPARE(accessRequests(), 4);
    // Repeating the call with the same organisation and token leaves the count at 4, so the entry
    // for the new token was stored as well as fetched.
    awaitTask(fixture.chat->loadSessions());
    QCOMPARE(accessRequests(), 4);
}

void TestChatService::failedAccessIsNotCached()
{
    ChatServiceFixture fixture;
    // The answers are served in turn: first the 500, then a valid flag. The clock doesn't move
    // between the calls, so a cached failure would show up as a second error and a request count
    // of 1.
    fixture.service.routeSequence("GET",
                                  "/api/chat/agentic-access",
                                  {FakeResponse::error(500, u"boom"_s, u"Boom"_s),
                                   FakeResponse::json(j(R"({"enabled":false})"))});
    fixture.service.route(
        "GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[]})")));
    QCOMPARE(apiFailureOf(fixture.chat->loadSessions()).statusCode(), std::optional<int>(500));
    awaitTask(fixture.chat->loadSessions());
    QCOMPARE(fixture.service.requests("GET", "/api/chat/agentic-access").size(), 2);
}

// The text "true" is neither converted to a flag nor read as no access. The whole session load
// fails, so a malformed answer can't silently hide a user's rooms.
void TestChatService::accessAnswerMustBeAFlag()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":"true"})")));
    fixture.service.route(
        "GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[]})")));
    QCOMPARE(apiFailureOf(fixture.chat->loadSessions()).message(),
             u"agentic_chat_projection_failed"_s);
}

// Covers the classic list on its own. Either session_id or id is accepted as the identifier, and
// an entry with neither is dropped.
void TestChatService::sessionsWithoutAgentAccess()
{
    ChatServiceFixture fixture;
    routeAccess(fixture.service, false);
    fixture.service.route("GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[
        {"session_id":"s1","title":"","updated_at":"2026-01-01T00:00:00Z","first_message":"hi"},
        {"id":"s2","title":"Two","updated_at":"2026-02-01T00:00:00Z","preview":""},
        {"title":"no id"},
        {"session_id":"s3","title":"Now","updated_at":"not a date"}]})")));
    const QList<AssistantSessionSummary> sessions = awaitTask(fixture.chat->loadSessions());
    // Newest comes first. The entry s3 has an unreadable date and still leads the list, ahead of
    // February and January, so such a date ranks as the most recent and not as the oldest.
    QCOMPARE(idsOf(sessions), (QStringList{u"s3"_s, u"s2"_s, u"s1"_s}));
    // An empty title is replaced by a default one, and the preview falls back to first_message
    // when no preview field is given.
    QCOMPARE(sessions[2].title, u"New chat"_s);
    QCOMPARE(sessions[2].preview, u"hi"_s);
    QCOMPARE(sessions[1].preview, QString());
    // Without agent access the room and workspace endpoints aren't asked at all, so their results
    // can't leak into the list.
    QVERIFY(fixture.service.requests("GET", "/api/chat/rooms").isEmpty());
    QVERIFY(fixture.service.requests("GET", "/api/chat/workspace").isEmpty());
}

// When the classic answer has no "sessions" list the result is empty as a whole, even though the
// rooms answer holds a valid room. The rooms aren't shown on their own in that case.
void TestChatService::sessionsWithoutClassicListAreEmpty()
{
    ChatServiceFixture fixture;
    routeAccess(fixture.service, true);
    fixture.service.route("GET", "/api/chat/rooms", FakeResponse::json(j(R"({"rooms":[
        {"roomId":"r1","activeThreadId":"t1","displayTitle":"Room","updatedAt":"2026-01-01T00:00:00Z"}]})")));
    fixture.service.route("GET", "/api/chat/workspace", FakeResponse::json(j(R"({"groups":[]})")));
    fixture.service.route(
        "GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"other":[]})")));
    QVERIFY(awaitTask(fixture.chat->loadSessions()).isEmpty());
}

// Three sources are merged: rooms, workspace groups and the classic list. The fixture data repeats
// a room thread and a classic session in the workspace, so both kinds of duplicate are covered.
void TestChatService::sessionsMergeAndSort()
{
    ChatServiceFixture fixture;
    routeAccess(fixture.service, true);
    fixture.service.route("GET", "/api/chat/rooms", FakeResponse::json(j(R"({"rooms":[
        {"roomId":"r1","activeThreadId":"t1","displayTitle":"Room one","updatedAt":"2026-01-05T00:00:00Z"},
        "skipped"]})")));
    // Threads are read from "threads" or "chat_threads". An agentic group yields ids built from
    // group and thread, such as agentic:r1:t2, a default_assistant group yields plain thread ids,
    // and the project group is ignored. The entry x1 names s1 as its legacy session and so must
    // not appear a second time.
    fixture.service.route("GET", "/api/chat/workspace", FakeResponse::json(j(R"({"groups":[
        {"id":"r1","execution_kind":"agentic","name":"Group name","threads":[
            {"id":"t1","title":"Dup of the room","updated_at":"2026-01-09T00:00:00Z"},
            {"id":"t2","title":"Second thread","summary":"sum","updated_at":"2026-01-04T00:00:00Z"}]},
        {"id":"g2","kind":"default_assistant","name":"Assistant","chat_threads":[
            {"id":"x1","legacy_session_id":"s1","updated_at":"2026-01-03T00:00:00Z"}]},
        {"id":"g3","kind":"default_assistant","name":"Many","threads":[
            {"id":"y1","title":"First","updated_at":"2026-01-02T00:00:00Z"},
            {"id":"y2","title":"Second","updated_at":"2026-01-01T00:00:00Z"}]},
        {"id":"g4","kind":"project","name":"Ignored","threads":[{"id":"z"}]}]})")));
    fixture.service.route("GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[
        {"session_id":"s1","title":"Classic title","preview":"classic","updated_at":"2026-01-06T00:00:00Z"}]})")));

    const QList<AssistantSessionSummary> sessions = awaitTask(fixture.chat->loadSessions());
    // The order also shows whose date wins. The entry s1 keeps the classic date of 6 January over
    // the workspace's 3 January, and t1 keeps the room's 5 January. Had the workspace copy of t1
    // won, its date of 9 January would have put it first.
    QCOMPARE(idsOf(sessions),
             (QStringList{u"s1"_s, u"agentic:r1:t1"_s, u"agentic:r1:t2"_s, u"y1"_s, u"y2"_s}));
    QCOMPARE(sessions[0].title, u"Classic title"_s);
    QCOMPARE(sessions[0].preview, u"classic"_s);
    QCOMPARE(sessions[1].title, u"Room one"_s);
    QCOMPARE(sessions[2].title, u"Second thread"_s);
    QCOMPARE(sessions[2].preview, u"sum"_s);
    // A group with several threads uses the thread titles, because the group name "Many" couldn't
    // tell them apart.
    QCOMPARE(sessions[3].title, u"First"_s);

    // One thread in a group: listed under the group's name.
    fixture.service.route("GET", "/api/chat/workspace", FakeResponse::json(j(R"({"groups":[
        {"id":"g2","kind":"default_assistant","name":"Assistant","threads":[
            {"id":"x1","updated_at":"2026-01-03T00:00:00Z"}]}]})")));
    fixture.service.route(
        "GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[]})")));
    const QList<AssistantSessionSummary> single = awaitTask(fixture.chat->loadSessions());
    // The rooms route from above is still registered, so the room entry comes first with 5 January
    // and x1 follows with 3 January.
    QCOMPARE(single.size(), 2);
    QCOMPARE(single[1].id, u"x1"_s);
    QCOMPARE(single[1].title, u"Assistant"_s);
}

// A room object with an empty activeThreadId fails the whole load, because no valid session id can
// be built from it. This is stricter than for list items that aren't objects, which the merge test
// shows being skipped. A "rooms" value that isn't a list fails in the same way.
void TestChatService::sessionsFailWithAMalformedRoom()
{
    ChatServiceFixture fixture;
    routeAccess(fixture.service, true);
    fixture.service.route("GET", "/api/chat/workspace", FakeResponse::json(j(R"({"groups":[]})")));
    fixture.service.route(
        "GET", "/api/assistant/sessions", FakeResponse::json(j(R"({"sessions":[]})")));
    fixture.service.route("GET", "/api/chat/rooms", FakeResponse::json(j(R"({"rooms":[
        {"roomId":"r1","activeThreadId":"","displayTitle":"Room","updatedAt":"2026-01-05T00:00:00Z"}]})")));
    QCOMPARE(apiFailureOf(fixture.chat->loadSessions()).message(),
             u"agentic_chat_projection_failed"_s);
    fixture.service.route("GET", "/api/chat/rooms", FakeResponse::json(j(R"({"rooms":{}})")));
    QCOMPARE(apiFailureOf(fixture.chat->loadSessions()).message(),
             u"agentic_chat_projection_failed"_s);
}

void TestChatService::configurationOfAClassicSession()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", "/api/models", FakeResponse::json(j(R"([{"name":"gpt-4o"}])")));
    const ChatConfiguration configuration = awaitTask(fixture.chat->loadConfiguration(u"s1"_s));
    QCOMPARE(idsOf(configuration.models), QStringList{u"gpt-4o"_s});
    QVERIFY(!configuration.agentic && !configuration.sealed && !configuration.team);
    QVERIFY(!configuration.logicalModelId);
    // The id alone shows that this is a classic session, so its configuration is loaded without
    // asking for agent access.
    QVERIFY(fixture.service.requests("GET", "/api/chat/agentic-access").isEmpty());

    // A new conversation without agent access gets the catalogue too.
    routeAccess(fixture.service, false);
    QCOMPARE(idsOf(awaitTask(fixture.chat->loadConfiguration(std::nullopt)).models),
             QStringList{u"gpt-4o"_s});
}

// In a team room the models belong to the members, so the conversation has no model list of its
// own and the activation catalogue isn't requested. The result is sealed although the room's
// sessionModel carries no sealed flag.
void TestChatService::configurationOfATeamRoom()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/rooms/r1", FakeResponse::json(roomWith("team", "{}", "")));
    const ChatConfiguration configuration =
        awaitTask(fixture.chat->loadConfiguration(u"agentic:r1:t1"_s));
    QVERIFY(configuration.models.isEmpty());
    QVERIFY(configuration.agentic && configuration.sealed && configuration.team);
    // The room request names the thread as well as the room, and it is the last request made.
    QCOMPARE(fixture.service.lastRequest().queryValue(u"threadId"), u"t1"_s);
    QVERIFY(fixture.service.requests("GET", "/api/chat/agent-activation-catalog").isEmpty());
}

// A session keeps its model even when the catalogue no longer offers it. The model is added at the
// front and marked unavailable, so the selected id always has a matching entry in this list.
void TestChatService::configurationKeepsAnUnofferedModel()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/agent-activation-catalog", FakeResponse::json(j(kCatalog)));
    fixture.service.route(
        "GET",
        "/api/chat/rooms/r1",
        FakeResponse::json(
            roomWith("direct",
                     R"({"logicalModelId":"retired","displayName":"Retired","sealed":true})",
                     "p-default")));
    const ChatConfiguration configuration =
        awaitTask(fixture.chat->loadConfiguration(u"agentic:r1:t1"_s));
    // After the added model come the three models of p-default, with the auto model moved ahead of
    // gpt-4o and marked as default. The image model takes its category from modelType.
    QCOMPARE(idsOf(configuration.models),
             (QStringList{u"retired"_s, u"kestrin-auto-free"_s, u"gpt-4o"_s, u"flux"_s}));
    QVERIFY(configuration.models[0].unavailable);
    QCOMPARE(configuration.models[0].displayName, u"Retired"_s);
    QVERIFY(configuration.models[1].isDefault);
    QVERIFY(!configuration.models[2].isDefault);
    QCOMPARE(configuration.models[3].category, u"image"_s);
    QCOMPARE(configuration.logicalModelId, std::optional<QString>(u"retired"_s));
    QVERIFY(configuration.sealed && configuration.agentic && !configuration.team);

    // A known profile of the creation profiles; the first model is selected without a session
    // model.
    fixture.service.route(
        "GET",
        "/api/chat/rooms/r1",
        FakeResponse::json(roomWith("direct", R"({"sealed":"true"})", "p-create")));
    const ChatConfiguration created =
        awaitTask(fixture.chat->loadConfiguration(u"agentic:r1:t1"_s));
    QCOMPARE(idsOf(created.models), QStringList{u"creator-model"_s});
    QCOMPARE(created.logicalModelId, std::optional<QString>(u"creator-model"_s));
    // The room sent sealed as the text "true". Only a boolean seals the session, so this one stays
    // open.
    QVERIFY(!created.sealed);
}

// An agent session without any model to offer is an error, not an empty list. Only a team room may
// return no models.
void TestChatService::configurationWithoutModelsFails()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/agent-activation-catalog", FakeResponse::json(j(kCatalog)));
    // An unknown profile without a creator: no profile, no models.
    fixture.service.route(
        "GET", "/api/chat/rooms/r1", FakeResponse::json(roomWith("direct", "{}", "p-unknown")));
    QCOMPARE(apiFailureOf(fixture.chat->loadConfiguration(u"agentic:r1:t1"_s)).message(),
             u"model_list_failed"_s);

    // With a creator the default profile stands in.
    Json room = roomWith("direct", "{}", "p-unknown");
    // The agent's default flag is cleared as well, so the fallback has to come from the creator id
    // a1, which matches the agentId in the roster.
    room["creatorAgentId"] = "a1";
    room["roster"][1]["isDefaultAgent"] = false;
    fixture.service.route("GET", "/api/chat/rooms/r1", FakeResponse::json(room));
    // Three is the size of p-default; the other two profiles in the catalogue hold one model each,
    // so the count tells them apart.
    QCOMPARE(awaitTask(fixture.chat->loadConfiguration(u"agentic:r1:t1"_s)).models.size(), 3);
}

// With no session there is no room to read, so the profile flagged isDefault supplies the models.
// It is chosen although p-old stands before it, and its first model after reordering is
// preselected.
void TestChatService::configurationOfANewAgentConversation()
{
    ChatServiceFixture fixture;
    routeAccess(fixture.service, true);
    fixture.service.route(
        "GET", "/api/chat/agent-activation-catalog", FakeResponse::json(j(kCatalog)));
    const ChatConfiguration configuration =
        awaitTask(fixture.chat->loadConfiguration(std::nullopt));
    QCOMPARE(idsOf(configuration.models),
             (QStringList{u"kestrin-auto-free"_s, u"gpt-4o"_s, u"flux"_s}));
    QCOMPARE(configuration.logicalModelId, std::optional<QString>(u"kestrin-auto-free"_s));
    QVERIFY(configuration.agentic && !configuration.sealed);
}

// The room's active thread is t2 but the session asks for t1. The answer is refused, since its
// settings would otherwise be shown for a different conversation.
void TestChatService::configurationOfAnotherRoomFails()
{
    ChatServiceFixture fixture;
    Json room = roomWith("direct", "{}", "p-default");
    room["activeThreadId"] = "t2";
    fixture.service.route("GET", "/api/chat/rooms/r1", FakeResponse::json(room));
    QCOMPARE(apiFailureOf(fixture.chat->loadConfiguration(u"agentic:r1:t1"_s)).message(),
             u"agentic_chat_projection_failed"_s);
}

void TestChatService::classicMessages()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", "/api/assistant/chat", FakeResponse::json(j(R"({"messages":[
        {"id":"m2","role":"assistant","content":"later","created_at":"2026-01-02T00:00:00Z"},
        "skip",
        {"id":"m1","role":"user","content":"earlier","created_at":"2026-01-01T00:00:00Z"}]})")));
    const QList<ChatMessage> messages = awaitTask(fixture.chat->loadMessages(u"s 1"_s));
    QCOMPARE(messages.size(), 2);
    // Classic messages stay in the order the server sent them: m2 is first although it is the
    // later one. Only the entry that isn't an object is removed.
    QCOMPARE(messages[0].id, u"m2"_s);
    // The space in the id has to survive query encoding and decoding unchanged.
    QCOMPARE(fixture.service.lastRequest().queryValue(u"session_id"), u"s 1"_s);

    // A "messages" value of the wrong type gives an empty conversation, unlike the room endpoints,
    // where a malformed shape is a failure.
    fixture.service.route(
        "GET", "/api/assistant/chat", FakeResponse::json(j(R"({"messages":{}})")));
    QVERIFY(awaitTask(fixture.chat->loadMessages(u"s1"_s)).isEmpty());
}

// Messages are read page by page towards the past until a cursor comes back that was already used.
// Without that check the c1 and c2 pages would request each other forever, as both claim that more
// messages exist.
void TestChatService::threadPagingStopsAtARepeatedCursor()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/threads/t1/turns", FakeResponse::json(j(R"({"turns":[]})")));
    fixture.service.route(
        "GET", "/api/chat/groups/r1/threads/t1/messages", [](const RecordedRequest &request) {
            // The first request carries no cursor, which is read here as a null string. The later
            // requests pass on the before_cursor of the previous page.
            const QString before = request.queryValue(u"before");
            if (before.isNull()) {
                return FakeResponse::json(j(R"({"messages":[
                {"id":"p1","content":"newest","created_at":"2026-01-03T00:00:00Z"},
                {"id":"turn","content":"x","metadata":{"agenticChat":true}}],
                "messages_page":{"has_more_before":true,"before_cursor":"c1"}})"));
            }
            if (before == u"c1") {
                return FakeResponse::json(j(R"({"messages":[
                {"id":"p2","content":"older","created_at":"2026-01-02T00:00:00Z"},
                {"id":"kept","metadata":{"agenticChat":"true"},"created_at":"2026-01-01T00:00:00Z"}],
                "messages_page":{"has_more_before":true,"before_cursor":"c2"}})"));
            }
            // The server answers c2 with c1 again: a loop.
            return FakeResponse::json(j(R"({"messages":[
            {"id":"p3","content":"oldest","created_at":"2025-12-31T00:00:00Z"}],
            "messages_page":{"has_more_before":true,"before_cursor":"c1"}})"));
        });
    const QList<ChatMessage> messages = awaitTask(fixture.chat->loadMessages(u"agentic:r1:t1"_s));
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id);
    // The result runs from oldest to newest. Page two lists p2 before the older kept, so putting
    // the pages in reverse order wouldn't be enough. The message marked with the boolean
    // agenticChat is left out, while the one with the text "true" remains.
    QCOMPARE(ids, (QStringList{u"p3"_s, u"kept"_s, u"p2"_s, u"p1"_s}));
    const QList<RecordedRequest> pages =
        fixture.service.requests("GET", "/api/chat/groups/r1/threads/t1/messages");
    // The requests are: no cursor, c1, c2. The third answer points back to c1, so no fourth
    // request follows.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[0].queryValue(u"limit"), u"100"_s);
    QVERIFY(!pages[0].hasQueryItem(u"before"));
    QCOMPARE(pages[2].queryValue(u"before"), u"c2"_s);
}

// A null expected value marks a row where the cancellation must fail. An answer counts as
// confirmed only if it names the same run and a status that fits: completed is passed on as it is,
// running is not accepted, and a canceled status for run-2 says nothing about run/1.
void TestChatService::cancelRun_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("requested") << uR"({"runId":"run/1","status":"cancel_requested"})"_s
                               << u"cancel_requested"_s;
    QTest::newRow("already completed")
        << uR"({"runId":"run/1","status":"completed"})"_s << u"completed"_s;
    QTest::newRow("still running") << uR"({"runId":"run/1","status":"running"})"_s << QString();
    QTest::newRow("another run") << uR"({"runId":"run-2","status":"canceled"})"_s << QString();
}

void TestChatService::cancelRun()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    ChatServiceFixture fixture;
    fixture.service.route("POST",
                          "/api/chat/runs/run/1/cancel",
                          FakeResponse::json(Json::parse(answer.toStdString())));
    // The check is for null, not empty, so a failure row has to use QString() and not an empty
    // literal.
    if (expected.isNull()) {
        QCOMPARE(apiFailureOf(fixture.chat->cancelRun(u"run/1"_s)).message(),
                 u"run_cancel_unconfirmed"_s);
    } else {
        QCOMPARE(awaitTask(fixture.chat->cancelRun(u"run/1"_s)), expected);
    }
    QVERIFY(fixture.service.lastRequest().body.isEmpty());
}

// Combines three answers into one object: the room gives the version, the members give the model
// options and the turns come from the thread. The stray 3 in the turns list is dropped, while the
// options are passed through unchanged.
void TestChatService::roomControls()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/rooms/r1", FakeResponse::json(roomWith("team", "{}", "")));
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/members", FakeResponse::json(j(R"({"modelOptions":{
        "p-agent":[{"id":"gpt-4o","displayName":"GPT-4o"}]}})")));
    fixture.service.route(
        "GET",
        "/api/chat/rooms/r1/threads/t1/turns",
        FakeResponse::json(j(R"({"turns":[{"runs":[{"runId":"x","status":"running"}]}, 3]})")));
    const Json controls = awaitTask(fixture.chat->loadRoomControls(u"agentic:r1:t1"_s));
    QCOMPARE_JSON(controls["modelOptions"],
                  j(R"({"p-agent":[{"id":"gpt-4o","displayName":"GPT-4o"}]})"));
    QCOMPARE_JSON(controls["turns"], j(R"([{"runs":[{"runId":"x","status":"running"}]}])"));
    QCOMPARE_JSON(controls["version"], Json(3));
}

void TestChatService::roomControlsRejectMalformedOptions()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/rooms/r1", FakeResponse::json(roomWith("team", "{}", "")));
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/threads/t1/turns", FakeResponse::json(j(R"({"turns":[]})")));
    // One fault per pass: the options as a list, an option without displayName, and a member whose
    // options are a single object where a list is needed.
    for (const char *members : {R"({"modelOptions":[]})",
                                R"({"modelOptions":{"p":[{"id":"a"}]}})",
                                R"({"modelOptions":{"p":{"id":"a","displayName":"A"}}})"}) {
        fixture.service.route("GET", "/api/chat/rooms/r1/members", FakeResponse::json(j(members)));
        QCOMPARE(apiFailureOf(fixture.chat->loadRoomControls(u"agentic:r1:t1"_s)).message(),
                 u"agentic_chat_projection_failed"_s);
    }
    // Valid options go back in first, so that the version sent as text is the only thing left that
    // can cause the failure.
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/members", FakeResponse::json(j(R"({"modelOptions":{}})")));
    Json room = roomWith("team", "{}", "");
    room["version"] = "3";
    fixture.service.route("GET", "/api/chat/rooms/r1", FakeResponse::json(room));
    QCOMPARE(apiFailureOf(fixture.chat->loadRoomControls(u"agentic:r1:t1"_s)).message(),
             u"agentic_chat_projection_failed"_s);
}

void TestChatService::roomControlsNeedAnAgentSession()
{
    ChatServiceFixture fixture;
    QCOMPARE(apiFailureOf(fixture.chat->loadRoomControls(u"s1"_s)).message(), u"invalid_session"_s);
    // The id is checked before anything is sent, so a classic session costs no request.
    QCOMPARE(fixture.service.requestCount(), 0);
}

void TestChatService::selectMemberModel()
{
    ChatServiceFixture fixture;
    // Echoes the request and adds the participant id, giving an answer that agrees with what was
    // asked. The service compares the two, so a bare success without these fields isn't what this
    // test covers.
    fixture.service.route(
        "PATCH", "/api/chat/rooms/r1/members/p/1", [](const RecordedRequest &request) {
            Json answer = request.json();
            answer["participantId"] = "p/1";
            return FakeResponse::json(answer);
        });
    awaitTask(fixture.chat->selectMemberModel(u"gpt-4o"_s, u"p/1"_s, u"r1"_s, 7, u"t1"_s));
    // The room version 7 travels as expectedRoomVersion, tying the change to the room state the
    // caller last saw. Member and room appear only in the path, not in the body.
    QCOMPARE_JSON(fixture.service.lastRequest().json(),
                  j(R"({"logicalModelId":"gpt-4o","threadId":"t1","expectedRoomVersion":7})"));

    // The member and thread match but the answer names another model, so the call must fail even
    // though the request itself succeeded.
    fixture.service.route(
        "PATCH",
        "/api/chat/rooms/r1/members/p/1",
        FakeResponse::json(
            j(R"({"participantId":"p/1","threadId":"t1","logicalModelId":"other"})")));
    QCOMPARE(
        apiFailureOf(fixture.chat->selectMemberModel(u"gpt-4o"_s, u"p/1"_s, u"r1"_s, 7, u"t1"_s))
            .message(),
        u"agentic_chat_projection_failed"_s);
}

// Runs under a QCoreApplication, which provides an event loop without needing a display. The moc
// include below has to stay in this file, because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestChatService)
#include "tst_chat_service.moc"
