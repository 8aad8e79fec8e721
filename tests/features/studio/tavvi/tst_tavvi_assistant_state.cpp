/*
 * Tests the assistant's state without a page: the targets it offers, the conversations it stores,
 * the text it sends, how it reads an answer stream and how an answer is applied. A fixture joins
 * one state to a fake service and in-memory preferences, and each test checks the stored strings,
 * the posted requests, the messages and the notice. The document, stored preferences and history
 * are set before make(), which starts the state and waits for it to settle. The stream must be in
 * place before a send, while the flags for authoring and confirming can be changed at any time.
 */
#include "features/studio/tavvi/tavvi_assistant_page_state.h"

#include "tavvi_assistant_fixture.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"

#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"

#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;
using namespace TavviFixedTexts;

namespace {

using TavviAssistantFixture::kChat;
using TavviAssistantFixture::sse;
// Holds the current conversation's id; the same key with ":sessions" added holds the list of
// conversations.
const QString kKey = u"kestrin-comic-chat:u1:org-1:p1"_s;

// Has one of each thing that yields a target: a character, a scene, a shot and a costume. The
// costume sits under webDetails.assets, keyed by its character's id.
const QByteArray kDocument = R"({"episodeNumber":3,"title":"Tide","script":"S3",
"characters":[{"id":"c1","name":"Ann"}],"scenes":[{"id":"s1","name":"Hall"}],
"shots":[{"id":7,"name":"Open"}],"settings":{},
"webDetails":{"assets":{"c1":{"costumes":[{"id":"k1","name":"Coat"}]}}}})";

// A complete, non-empty answer, enough by itself for a send to succeed.
const QByteArray kDone = sse("done", R"({"message":{"id":"m1","content":"Answer"}})");

// One assistant state over in-memory preferences, against the fake service.
struct AssistantFixture
{
    // Starts from an empty conversation; a test that needs earlier messages calls history() again
    // before make().
    AssistantFixture() : authoring(f.tavvi->authoring()), document(j(kDocument))
    {
        history(R"([])");
    }

    void history(const char *messages) { TavviAssistantFixture::history(f.service, messages); }

    void stream(const QList<QByteArray> &chunks, int delayMs = 0)
    {
        TavviAssistantFixture::stream(f.service, chunks, delayMs);
    }

    // Tests edit the document before calling this, since the state is built from it here. It
    // returns with the opening load finished, so the first checks need no wait. The fixture keeps
    // ownership, and a second call would destroy the state returned by the first.
    TavviAssistantPageState &make()
    {
        TavviAssistantPageState::Inputs inputs = TavviAssistantFixture::inputs(
            document, [this] { return canAuthor; }, applied, &applyFailure);
        inputs.authoring = &authoring;
        state = std::make_unique<TavviAssistantPageState>(
            std::move(inputs),
            *f.preferences,
            TavviStrings(AppStrings::english()),
            [this](TavviAssistantPageState::Confirmation) -> QCoro::Task<bool> {
                // Counts each question asked, including those answered no, so a test can tell a
                // refusal from never being asked.
                ++confirmations;
                // Read when the question comes, so a test can change its mind between two applies.
                co_return confirm;
            });
        state->start();
        idle();
        return *state;
    }

    // Runs the event loop while waiting. A timeout ends the whole run, as later checks would read
    // a half-finished state.
    void idle()
    {
        if (!QTest::qWaitFor([this] { return !state->isBusy(); }, 5000))
            qFatal("the state stayed busy");
    }

    // Returns only when the send has ended, whether answered, failed or refused. Tests that act in
    // the middle of an answer use runDetached() instead.
    void send(const QString &instruction)
    {
        state->input()->setPlainText(instruction);
        awaitTask(state->send());
    }

    // A missing key reads as "-", which keeps it apart from a stored empty string.
    QString stored(const QString &key) const { return f.preferences->string(key).value_or(u"-"_s); }

    // Stays at zero when a send is refused before it reaches the service.
    qsizetype posts() const { return f.service.requests("POST", kChat).size(); }

    TavviServiceFixture f;
    FixedSources sources;
    TavviAuthoringService authoring;
    Json document;
    bool canAuthor = true;
    bool confirm = true;
    int confirmations = 0;
    // Handed over by pointer, so text set after make() still reaches the next apply.
    QString applyFailure;
    QList<QByteArray> applied;
    // Declared last and so destroyed first, while the authoring service it points to and the
    // preferences are still alive.
    std::unique_ptr<TavviAssistantPageState> state;
};

// Gives "-" when there is no notice, so success is distinct from a notice with no text.
QString notice(const TavviAssistantPageState &state)
{
    return state.notice().value_or(u"-"_s);
}

// Leaves out the brackets so a caller can put another entry in front. sessions(0, 2) gives s0 and
// s1, titled T0 and T1. The result is compared with stored text, so spacing and key order count.
QString sessions(int first, int count)
{
    QStringList entries;
    for (int i = first; i < first + count; ++i)
        entries.append(u"{\"id\":\"s%1\",\"title\":\"T%1\"}"_s.arg(i));
    return entries.join(u',');
}

} // namespace

class TestTavviAssistantState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targetsInOrder();
    void targetsOfEpisodeHundred();
    void modelOnFirstRead();
    void firstOpeningStoresConversation();
    void newConversationDropsTheLast();
    void renamedOnFirstSendOnly();
    void contentSent_data();
    void contentSent();
    void scriptLimits_data();
    void scriptLimits();
    void streams_data();
    void streams();
    void longAnswerReceivedAtOnce();
    void stopWaitingClosesConnection();
    void closingPageClosesConnection();
    void historyCutsContextAndOffersApply();
    void applyConfirmsFirst();
};

// The four general targets come first, then a description and a prompt for the character and the
// scene, then the costume and the shot. Whole strings are compared because a target's JSON goes
// into the message as it stands, key order included.
void TestTavviAssistantState::targetsInOrder()
{
    AssistantFixture a;
    TavviAssistantPageState &state = a.make();
    QStringList ids;
    for (const Json &target : state.targets())
        ids.append(target["id"].get<QString>());
    QCOMPARE(ids.join(u' '),
             u"episode next book review characters:c1:description characters:c1:prompt "
             "scenes:s1:description scenes:s1:prompt costume:c1:k1 shot:7"_s);
    // The number is one more than the document's episode, 3.
    QCOMPARE(
        text(state.targets()[1]),
        QByteArray(R"({"id":"next","label":"Continue next episode","kind":"episode","number":4})"));
    QCOMPARE(
        text(state.targets()[5]),
        QByteArray(R"({"id":"characters:c1:prompt","label":"Ann · Image prompt","kind":"asset",)"
                   R"("group":"characters","assetId":"c1","field":"prompt"})"));
    // A costume is found by two ids: assetId names the character and costumeId the costume within
    // it.
    QCOMPARE(
        text(state.targets()[8]),
        QByteArray(R"({"id":"costume:c1:k1","label":"Ann · Coat · Costume prompt","kind":"asset",)"
                   R"("group":"characters","assetId":"c1","costumeId":"k1","field":"prompt"})"));
    // Here number is the episode itself, and shotId stays a JSON number as in the document.
    QCOMPARE(text(state.targets()[9]),
             QByteArray(R"({"id":"shot:7","label":"Open · Group prompt","kind":"shot-group",)"
                        R"("number":3,"shotId":7})"));
    QCOMPARE(state.offeredTargets().size(), state.targets().size());
}

// At episode 100 the next one is left out of the offered targets, though it can still be selected
// by id.
void TestTavviAssistantState::targetsOfEpisodeHundred()
{
    AssistantFixture a;
    a.document["episodeNumber"] = 100;
    a.document["shots"] = Json::array();
    TavviAssistantPageState &state = a.make();
    QStringList ids;
    for (const Json &target : state.offeredTargets())
        ids.append(target["id"].get<QString>());
    QVERIFY(!ids.contains(u"next"_s));
    QVERIFY(ids.contains(u"episode"_s));
    // The quick button still chooses it.
    state.useQuick(TavviAssistantPageState::Quick::Continue);
    QCOMPARE(state.targetId(), u"next"_s);
    // The quick action sets the target and fills in the instruction in one step.
    QCOMPARE(state.input()->toPlainText(),
             TavviStrings(AppStrings::english()).assistantPromptContinue());
}

// With empty settings the state takes dev-chat; a chatModel in the document's settings comes
// first. Two fixtures are needed because the setting has to be there before make().
void TestTavviAssistantState::modelOnFirstRead()
{
    AssistantFixture a;
    QCOMPARE(a.make().model(), u"dev-chat"_s);
    AssistantFixture b;
    b.document["settings"]["chatModel"] = "pro-chat";
    QCOMPARE(b.make().model(), u"pro-chat"_s);
}

// With nothing stored, opening makes up an id, saves it as current and lists it under the default
// title.
void TestTavviAssistantState::firstOpeningStoresConversation()
{
    AssistantFixture a;
    TavviAssistantPageState &state = a.make();
    QVERIFY(!state.sessionId().isEmpty());
    QCOMPARE(a.stored(kKey), state.sessionId());
    QCOMPARE(a.stored(kKey + u":sessions"_s),
             u"[{\"id\":\""_s + state.sessionId() + u"\",\"title\":\"New conversation\"}]"_s);
    // The same id goes to the service, so the history that is read belongs to the stored
    // conversation.
    QCOMPARE(a.f.service.lastRequest().queryValue(u"session_id"), state.sessionId());
}

void TestTavviAssistantState::newConversationDropsTheLast()
{
    AssistantFixture a;
    a.f.preferences->setString(kKey, u"s0"_s);
    // Twenty entries fill the list, so adding one more must push one out.
    a.f.preferences->setString(kKey + u":sessions"_s, u"["_s + sessions(0, 20) + u"]"_s);
    TavviAssistantPageState &state = a.make();
    QCOMPARE(state.sessionId(), u"s0"_s);
    QCOMPARE(state.sessions().size(), size_t(20));
    awaitTask(state.load(u"new"_s));
    QCOMPARE(a.stored(kKey), u"new"_s);
    // The new entry goes in front and s19 falls off the end, leaving new and s0 to s18, twenty
    // again.
    QCOMPARE(a.stored(kKey + u":sessions"_s),
             u"[{\"id\":\"new\",\"title\":\"New conversation\"},"_s + sessions(0, 19) + u"]"_s);
}

void TestTavviAssistantState::renamedOnFirstSendOnly()
{
    AssistantFixture a;
    a.stream({kDone});
    TavviAssistantPageState &state = a.make();
    const QString id = state.sessionId();
    // The title is the trimmed instruction cut to 18 characters, which ends it at "openin". The
    // outer spaces would otherwise use up part of that length.
    a.send(u"  Rewrite the opening scene with more tension  "_s);
    QCOMPARE(notice(state), u"-"_s);
    const QString renamed = u"[{\"id\":\""_s + id + u"\",\"title\":\"Rewrite the openin\"}]"_s;
    QCOMPARE(a.stored(kKey + u":sessions"_s), renamed);
    // The conversation no longer has its default title, so this send must leave the name alone.
    a.send(u"Shorter"_s);
    QCOMPARE(a.stored(kKey + u":sessions"_s), renamed);
    QCOMPARE(state.messages().size(), size_t(4));
}

// A scriptLength of 0 keeps the document's own script and a positive one replaces it. The -1 row
// lengthens the asset's details instead, and contentSent() works out its context.
void TestTavviAssistantState::contentSent_data()
{
    QTest::addColumn<QString>("targetId");
    QTest::addColumn<int>("scriptLength");
    QTest::addColumn<QString>("context");
    QTest::newRow("episode") << u"episode"_s << 0 << u"{}"_s;
    QTest::newRow("review") << u"review"_s << 0 << u"{}"_s;
    QTest::newRow("asset")
        << u"characters:c1:description"_s << 0
        << uR"({"asset":{"id":"c1","name":"Ann"},"details":{"costumes":[{"id":"k1","name":"Coat"}]}})"_s;
    // A costume sends the same context as its character: the whole asset and all its details.
    QTest::newRow("costume")
        << u"costume:c1:k1"_s << 0
        << uR"({"asset":{"id":"c1","name":"Ann"},"details":{"costumes":[{"id":"k1","name":"Coat"}]}})"_s;
    QTest::newRow("shot group") << u"shot:7"_s << 0 << uR"({"id":7,"name":"Open"})"_s;
    // One character over the cut, so the smallest possible overrun is covered.
    QTest::newRow("long script cut") << u"episode"_s << 12'001 << u"{}"_s;
    QTest::newRow("long context cut") << u"characters:c1:prompt"_s << -1 << QString();
    QTest::newRow("book") << u"book"_s << 13'000 << u"{}"_s;
}

// Rebuilds the full message piece by piece and compares it whole, so a changed order or a missing
// line shows up.
void TestTavviAssistantState::contentSent()
{
    QFETCH(QString, targetId);
    QFETCH(int, scriptLength);
    QFETCH(QString, context);
    AssistantFixture a;
    if (scriptLength > 0)
        a.document["script"] = QString(scriptLength, u'x');
    if (scriptLength < 0) {
        a.document["webDetails"]["assets"]["c1"]["notes"] = QString(13'000, u'n');
        Json expected = Json::object();
        expected["asset"] = a.document["characters"][0];
        expected["details"] = a.document["webDetails"]["assets"]["c1"];
        // The cut is made on the serialised text and not on the notes, so what is sent ends
        // partway through the JSON.
        context = QString::fromUtf8(text(expected)).left(12'000);
    }
    a.stream({kDone});
    TavviAssistantPageState &state = a.make();
    state.setTargetId(targetId);
    a.send(u"Do it"_s);
    QCOMPARE(notice(state), u"-"_s);

    const Json body = a.f.service.requests("POST", kChat).constLast().json();
    QCOMPARE(body["session_id"].get<QString>(), state.sessionId());
    QCOMPARE(body["model"].get<QString>(), u"dev-chat"_s);
    // Only the book goes out whole. Any other target sends the first 12,000 characters, so a
    // script of 12,001 loses its last one.
    const QString script = targetId == u"book" ? tavviBookText(a.document)
                                               : a.document["script"].get<QString>().left(12'000);
    // The document sets no style, and its line is expected to read null and not be dropped.
    const QString expected =
        u"Do it"_s + tavviFixedText(kChatContextCut) + u"Tide"_s +
        tavviFixedText(kChatEpisodeLine) + u"3"_s + tavviFixedText(kChatStyleLine) + u"null"_s +
        tavviFixedText(kChatTargetLine) + QString::fromUtf8(text(state.target())) +
        tavviFixedText(kChatAssetLine) + context + tavviFixedText(kChatScriptLine) + script +
        tavviFixedText(kChatClosingLine);
    QCOMPARE(body["content"].get<QString>(), expected);
    // Confirms that the book row really went past the 12,000 cut that applies to the other
    // targets.
    if (targetId == u"book")
        QVERIFY(script.size() > 13'000);
}

// The limit is 60,000 for the book's text and 40,000 for an episode's script, both inclusive. It
// is the full script that is measured, although an episode message carries only its first 12,000
// characters.
void TestTavviAssistantState::scriptLimits_data()
{
    QTest::addColumn<QString>("targetId");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("sent");
    QTest::newRow("book at its limit") << u"book"_s << 60'000 << true;
    QTest::newRow("book over its limit") << u"book"_s << 60'001 << false;
    QTest::newRow("episode at its limit") << u"episode"_s << 40'000 << true;
    QTest::newRow("episode over its limit") << u"episode"_s << 40'001 << false;
}

void TestTavviAssistantState::scriptLimits()
{
    QFETCH(QString, targetId);
    QFETCH(int, length);
    QFETCH(bool, sent);
    AssistantFixture a;
    if (targetId == u"book") {
        // The book adds its marker line around the script.
        a.document["script"] = u"x"_s;
        // Measured with a one-character script, hence the minus one. If that book text were 31
        // long, the overhead would be 30 and a script of 59,970 would land exactly on 60,000.
        const qsizetype overhead = tavviBookText(a.document).size() - 1;
        a.document["script"] = QString(length - overhead, u'x');
        QCOMPARE(tavviBookText(a.document).size(), qsizetype(length));
    } else {
        a.document["script"] = QString(length, u'x');
    }
    a.stream({kDone});
    TavviAssistantPageState &state = a.make();
    state.setTargetId(targetId);
    a.send(u"Go"_s);
    QCOMPARE(a.posts(), qsizetype(sent ? 1 : 0));
    QCOMPARE(notice(state), sent ? u"-"_s : tavviFixedText(kChatScriptTooLong));
    // A refused send keeps the instruction in the field and adds no message, so the user can
    // shorten the script and try again.
    QCOMPARE(state.input()->toPlainText(), sent ? QString() : u"Go"_s);
    QCOMPARE(state.messages().size(), size_t(sent ? 2 : 0));
}

// The failure column holds only the reason; streams() adds the resend warning to it. An empty
// failure means the send must end without a notice.
void TestTavviAssistantState::streams_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("a second done adds a second answer")
        << QList<QByteArray>{sse("delta", R"({"content":"An"})"),
                             kDone,
                             sse("progress", R"({"content":"step"})"),
                             sse("done", R"({"message":{"content":"Second"}})")}
        << QString() << QStringList{u"Answer"_s, u"Second"_s};
    // Once an answer is complete, a later delta, reset or progress neither alters it nor turns the
    // send into a failure.
    QTest::newRow("events after done still succeed")
        << QList<QByteArray>{kDone,
                             sse("delta", R"({"content":"x"})"),
                             sse("reset", "{}"),
                             sse("progress", "{}")}
        << QString() << QStringList{u"Answer"_s};
    QTest::newRow("empty done") << QList<QByteArray>{sse("done", R"({"message":{"content":""}})")}
                                << tavviFixedText(kChatResponseFailed) << QStringList{};
    // The status outweighs the content: the text "x" is there, yet no answer is kept.
    QTest::newRow("failed done")
        << QList<QByteArray>{sse(
               "done", R"({"message":{"content":"x","metadata":{"response_status":"failed"}}})")}
        << tavviFixedText(kChatResponseFailed) << QStringList{};
    QTest::newRow("error event") << QList<QByteArray>{sse("error", R"({"error":"Quota used"})")}
                                 << u"Quota used"_s << QStringList{};
    QTest::newRow("error without text") << QList<QByteArray>{sse("error", "{}")}
                                        << tavviFixedText(kChatInterrupted) << QStringList{};
    // Partial text never becomes a message; without a done event the send counts as interrupted.
    QTest::newRow("ends without done") << QList<QByteArray>{sse("delta", R"({"content":"half"})")}
                                       << tavviFixedText(kChatStreamInterrupted) << QStringList{};
    // A late error still raises a notice, but the finished answer is not taken back.
    QTest::newRow("answer before an error stays")
        << QList<QByteArray>{kDone, sse("error", R"({"error":"Late"})")} << u"Late"_s
        << QStringList{u"Answer"_s};
}

void TestTavviAssistantState::streams()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, failure);
    QFETCH(QStringList, answers);
    AssistantFixture a;
    a.stream(chunks);
    TavviAssistantPageState &state = a.make();
    a.send(u"Go"_s);
    QCOMPARE(notice(state),
             failure.isEmpty() ? u"-"_s : failure + tavviFixedText(kChatResendWarning));
    QStringList got;
    for (const Json &message : state.messages()) {
        if (message["role"] == "assistant") {
            got.append(message["content"].get<QString>());
            // Each answer carries the target it was asked for, here the default one, and applying
            // it later depends on that.
            QCOMPARE(message["target"]["id"], Json("episode"));
        }
    }
    QCOMPARE(got, answers);
    // The instruction stays in the conversation even when no answer came.
    QCOMPARE(state.messages()[0]["content"], Json("Go"));
    QVERIFY(!state.isBusy());
    QVERIFY(!state.isWaiting());
}

// A reader that nested one more call for each event would go 20,001 deep here, so the events have
// to be handled in a flat loop.
void TestTavviAssistantState::longAnswerReceivedAtOnce()
{
    // One chunk holds every event: nothing waits on the network between them.
    QByteArray body;
    for (int i = 0; i < 20'000; ++i)
        body += sse("delta", R"({"content":"ab"})");
    body += kDone;
    AssistantFixture a;
    a.stream({body});
    TavviAssistantPageState &state = a.make();
    QSignalSpy parts(&state, &TavviAssistantPageState::streamAppended);
    a.send(u"Go"_s);
    QCOMPARE(notice(state), u"-"_s);
    // One signal for each delta: none is merged or lost, even when all arrive together.
    QCOMPARE(parts.size(), 20'000);
    QCOMPARE(state.messages().size(), size_t(2));
}

void TestTavviAssistantState::stopWaitingClosesConnection()
{
    AssistantFixture a;
    QList<QByteArray> chunks;
    for (int i = 0; i < 60; ++i)
        chunks.append(sse("delta", R"({"content":"x"})"));
    a.stream(chunks, 100);
    TavviAssistantPageState &state = a.make();
    QSignalSpy parts(&state, &TavviAssistantPageState::streamAppended);
    state.input()->setPlainText(u"Go"_s);
    // Leaves the send running so the test can stop it; awaiting it would return only after the
    // answer had ended.
    runDetached(state.send());
    QVERIFY(QTest::qWaitFor([&] { return !state.streaming().isEmpty(); }, 5000));
    QVERIFY(state.isWaiting());
    state.stopWaiting();
    a.idle();
    QVERIFY(notice(state).endsWith(tavviFixedText(kChatResendWarning)));
    QVERIFY(!state.isWaiting());
    // The state is idle before the service has seen the connection close, so this has to be
    // polled.
    QVERIFY(QTest::qWaitFor([&] { return a.f.service.abandonedAnswers() == 1; }, 5000));
    // Fewer parts than chunks shows that the stop cut the answer short and it did not simply run
    // out.
    QVERIFY(parts.size() < 60);
}

void TestTavviAssistantState::closingPageClosesConnection()
{
    AssistantFixture a;
    QList<QByteArray> chunks;
    for (int i = 0; i < 60; ++i)
        chunks.append(sse("delta", R"({"content":"x"})"));
    a.stream(chunks, 100);
    TavviAssistantPageState &state = a.make();
    state.input()->setPlainText(u"Go"_s);
    runDetached(state.send());
    QVERIFY(QTest::qWaitFor([&] { return !state.streaming().isEmpty(); }, 5000));
    // Disposing in the middle of an answer must drop the connection too. The fixture still owns
    // the object, but its input document is gone.
    state.dispose();
    QVERIFY(state.input() == nullptr);
    QVERIFY(QTest::qWaitFor([&] { return a.f.service.abandonedAnswers() == 1; }, 5000));
}

// The service returns a user message as it was sent, context included. The state keeps what stands
// before the context marker, so "Fix it", the marker and "Tide" become "Fix it".
void TestTavviAssistantState::historyCutsContextAndOffersApply()
{
    AssistantFixture a;
    const QString user = u"Fix it"_s + tavviFixedText(kChatContextCut) + u"Tide"_s;
    Json messages = Json::array();
    Json first = j(R"({"role":"user"})");
    first["content"] = user;
    messages.push_back(first);
    messages.push_back(j(R"({"role":"assistant","content":"New script"})"));
    a.history(text(messages).constData());
    a.stream({sse("done", R"({"message":{"content":"Looks fine"}})")});
    TavviAssistantPageState &state = a.make();
    QCOMPARE(state.messages()[0]["content"], Json("Fix it"));
    // This answer came from the history without a target and can still be applied.
    QVERIFY(TavviAssistantPageState::canApply(state.messages()[1]));
    state.setTargetId(u"review"_s);
    a.send(u"Review"_s);
    QCOMPARE(state.messages().size(), size_t(4));
    // An answer to the review target is an opinion on the script and not a replacement, so it
    // cannot be applied; nor can a user's own message.
    QVERIFY(!TavviAssistantPageState::canApply(state.messages()[3]));
    QVERIFY(!TavviAssistantPageState::canApply(state.messages()[2]));
}

void TestTavviAssistantState::applyConfirmsFirst()
{
    AssistantFixture a;
    TavviAssistantPageState &state = a.make();
    QSignalSpy applied(&state, &TavviAssistantPageState::applied);
    const Json answer = j(R"({"role":"assistant","content":"Text","target":{"id":"episode"}})");
    // Saying no ends the apply after the question: nothing reaches the draft.
    a.confirm = false;
    awaitTask(state.apply(answer));
    QCOMPARE(a.confirmations, 1);
    QVERIFY(a.applied.isEmpty());
    a.confirm = true;
    awaitTask(state.apply(answer));
    QCOMPARE(a.applied, QList<QByteArray>{QByteArray(R"({"id":"episode"} Text)")});
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied[0][0].toString(), u"Applied to draft. Review and save."_s);
    QVERIFY(!state.isBusy());
    // The answer is still handed over, and the reason it was turned down becomes the notice.
    a.applyFailure = u"Asset was removed."_s;
    awaitTask(state.apply(j(R"({"role":"assistant","content":"Text"})")));
    QCOMPARE(a.applied.constLast(), QByteArray("{} Text"));
    QCOMPARE(notice(state), u"Asset was removed."_s);
    a.canAuthor = false;
    awaitTask(state.apply(answer));
    // Four applies but three questions: without the right to author, the last one stops before
    // asking.
    QCOMPARE(a.confirmations, 3);
}

QTEST_MAIN(TestTavviAssistantState)
#include "tst_tavvi_assistant_state.moc"
