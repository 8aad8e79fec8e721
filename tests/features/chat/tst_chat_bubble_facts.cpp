/*
 * Checks how a chat message is turned into what its bubble shows. The text is first split into a
 * presentation, with leading tool lines set apart from the answer. The facts are then worked out
 * from the message, that presentation and the inputs of the page, and they decide on the thinking
 * line, status, box and actions. Nothing is drawn here: the functions take values and return
 * values, so each row stands alone.
 */
#include "features/chat/chat_message.h"
#include "features/chat/view/chat_bubble_facts.h"
#include "features/chat/view/chat_message_presentation.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Tools = std::optional<QString>;

// This text has two roles: it is the label handed to the facts, and it is also the content of the
// placeholder row, where an answer holding only this text counts as not begun.
const QString kThinking = u"Thinking..."_s;
const QString kHidden = u"This response has been hidden."_s;

// Leaves the error and the metadata unset. Tests that need them add them to the returned message.
ChatMessage message(ChatMessageRole role, const QString &content, bool streaming = false)
{
    ChatMessage m;
    m.id = u"m1"_s;
    m.role = role;
    m.content = content;
    m.isStreaming = streaming;
    return m;
}

// The presentation must come from the same message as the facts, so both are made here in one
// place.
ChatBubbleFacts factsOf(const ChatMessage &m, const ChatBubbleInputs &inputs)
{
    return ChatBubbleFacts::of(m, ChatMessagePresentation::of(m), inputs, kThinking, kHidden);
}

} // namespace

// Lets QTest carry the role in a data column. It has to stand outside any namespace and before the
// first use of the type in a column.
Q_DECLARE_METATYPE(ChatMessageRole)

class TestChatBubbleFacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presentation_data();
    void presentation();
    void trailingDots_data();
    void trailingDots();
    void cyclingDots();
    void facts_data();
    void facts();
    void runMediaOnlyForACompletedRun();
};

// Only the tool lines at the start of an assistant's message are taken out. They are trimmed, the
// blank lines between them dropped, and the rest joined with line feeds. User and system messages
// pass through untouched, carriage returns included.
void TestChatBubbleFacts::presentation_data()
{
    QTest::addColumn<ChatMessageRole>("role");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Tools>("tools");
    const auto assistant = ChatMessageRole::assistant;
    // clang-format off
    QTest::newRow("leading tool lines")
        << assistant << u"\n\n  Calling tool search {\"q\":1}\n\ncalling tool fetch\nThe answer."_s
        << u"The answer."_s << Tools(u"Calling tool search {\"q\":1}\ncalling tool fetch"_s);
    QTest::newRow("chinese tool line")
        << assistant << u"调用工具 搜索\r\n\r\n  结果"_s << u"结果"_s << Tools(u"调用工具 搜索"_s);
    // The first ordinary line ends the search, so a later tool line remains part of the answer.
    QTest::newRow("tool line after text stays")
        << assistant << u"First\nCalling tool search"_s << u"First\nCalling tool search"_s << Tools();
    // A pair \r\n becomes one line feed, not two, and a lone \r becomes one as well.
    QTest::newRow("carriage returns become line feeds")
        << assistant << u"a\r\nb\rc"_s << u"a\nb\nc"_s << Tools();
    QTest::newRow("brand normalised") << assistant << u"I am VANTLE."_s << u"I am Kestrin."_s << Tools();
    QTest::newRow("only tool lines") << assistant << u"calling tool x"_s << QString() << Tools(u"calling tool x"_s);
    // The phrase must be followed by a space, otherwise ordinary words that begin with it would be
    // taken for a tool line.
    QTest::newRow("tool word without a space") << assistant << u"Calling toolbox"_s << u"Calling toolbox"_s << Tools();
    QTest::newRow("user kept as typed")
        << ChatMessageRole::user << u"Calling tool x\r\nVantle"_s << u"Calling tool x\r\nVantle"_s << Tools();
    QTest::newRow("system kept as sent")
        << ChatMessageRole::system << u"vantle"_s << u"vantle"_s << Tools();
    // clang-format on
}

void TestChatBubbleFacts::presentation()
{
    QFETCH(ChatMessageRole, role);
    QFETCH(QString, content);
    QFETCH(QString, text);
    QFETCH(Tools, tools);
    const ChatMessagePresentation shown = ChatMessagePresentation::of(message(role, content));
    QCOMPARE(shown.text, text);
    // Copying gives the same text as the bubble, so the tool lines that were set apart are not
    // copied.
    QCOMPARE(shown.copyText, text);
    QCOMPARE(shown.toolStatus, tools);
}

// Removes either one ellipsis character or up to three stops, never both: "Wait.…" loses the
// ellipsis and keeps its stop, and four stops leave one.
void TestChatBubbleFacts::trailingDots_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ellipsis") << u"Thinking…"_s << u"Thinking"_s;
    QTest::newRow("three stops") << u"Working..."_s << u"Working"_s;
    QTest::newRow("four stops lose three") << u"Working...."_s << u"Working."_s;
    QTest::newRow("one stop") << u"Done."_s << u"Done"_s;
    QTest::newRow("none") << u"Streaming"_s << u"Streaming"_s;
    QTest::newRow("only one of ellipsis and stops") << u"Wait.…"_s << u"Wait."_s;
}

void TestChatBubbleFacts::trailingDots()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withoutTrailingDots(text), expected);
}

// The number is the count of dots to add. With the flag set, a count of 2 gives a fixed ellipsis
// instead.
void TestChatBubbleFacts::cyclingDots()
{
    QCOMPARE(cyclingDotsText(u"Thinking"_s, 1, false), u"Thinking."_s);
    QCOMPARE(cyclingDotsText(u"Thinking"_s, 3, false), u"Thinking..."_s);
    QCOMPARE(cyclingDotsText(u"Thinking"_s, 2, true), u"Thinking…"_s);
}

// The letters are read in a fixed order. For example "SCB" is a status that calls tools above a
// box with text, without actions, and "BAgcv" is a finished answer that can be regenerated, copied
// and rated.
void TestChatBubbleFacts::facts_data()
{
    QTest::addColumn<ChatMessageRole>("role");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("agentic");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("live");
    // What is shown, as letters: T thinking, S status, C calling tools, B box, A actions;
    // the actions of the row: r retry, g regenerate, c copy, v rate.
    QTest::addColumn<QString>("shown");

    const auto user = ChatMessageRole::user;
    const auto assistant = ChatMessageRole::assistant;
    const auto system = ChatMessageRole::system;
    const QString none;
    // clang-format off
    QTest::newRow("user") << user << u"Hi"_s << false << none << false << false << false << u"BAc"_s;
    QTest::newRow("user reported is not hidden") << user << u"Hi"_s << false << none << false << true << false << u"BAc"_s;
    QTest::newRow("system") << system << u"Note"_s << false << none << false << false << false << u"BAc"_s;
    QTest::newRow("answer") << assistant << u"Sure."_s << false << none << false << false << false << u"BAgcv"_s;
    // An error swaps regenerate for retry. Copy and rate stay because there is some text, and the
    // next row loses both without it.
    QTest::newRow("failed answer") << assistant << u"Half"_s << false << u"Boom"_s << false << false << false << u"BArcv"_s;
    QTest::newRow("failed empty answer") << assistant << QString() << false << u"Boom"_s << false << false << false << u"BAr"_s;
    // Hiding wins over the error: the box remains for the replacement text, but there is no retry
    // and no other action.
    QTest::newRow("hidden answer") << assistant << u"Bad"_s << false << u"Boom"_s << false << true << false << u"B"_s;
    QTest::newRow("live, before text") << assistant << QString() << true << none << false << false << true << u"TS"_s;
    QTest::newRow("live, placeholder") << assistant << kThinking << true << none << false << false << true << u"TS"_s;
    QTest::newRow("live, text") << assistant << u"Partial"_s << true << none << false << false << true << u"SB"_s;
    QTest::newRow("live, calling tools") << assistant << u"calling tool x\nPart"_s << true << none << false << false << true << u"SCB"_s;
    // Without a start time or a way to stop, the thinking text goes in the box and no status is
    // shown. The agent run in the next row gets its status even so.
    QTest::newRow("streaming, not live") << assistant << QString() << true << none << false << false << false << u"TB"_s;
    QTest::newRow("agent run streaming") << assistant << QString() << true << none << true << false << false << u"TS"_s;
    // An agent run without text has no box, nothing to copy and no regenerate, yet it can still be
    // rated.
    QTest::newRow("agent run without text") << assistant << QString() << false << none << true << false << false << u"Agv"_s;
    QTest::newRow("agent run with text") << assistant << u"Done"_s << false << none << true << false << false << u"BAgcv"_s;
    // clang-format on
}

void TestChatBubbleFacts::facts()
{
    QFETCH(ChatMessageRole, role);
    QFETCH(QString, content);
    QFETCH(bool, streaming);
    QFETCH(QString, error);
    QFETCH(bool, agentic);
    QFETCH(bool, hidden);
    QFETCH(bool, live);
    QFETCH(QString, shown);

    ChatMessage m = message(role, content, streaming);
    // An unset error differs from an empty one, so the field is filled only for rows that name an
    // error.
    if (!error.isEmpty())
        m.error = error;
    if (agentic)
        m.metadata = Json{{"agentic_run_id", "r1"}, {"agentic_room_id", "room"}};
    // Every permission is granted, so a missing action letter comes from the facts and not from
    // the inputs. The live column drives both the start time and the stop button.
    const ChatBubbleInputs inputs{.isHidden = hidden,
                                  .hasRunStartedAt = live,
                                  .canStop = live,
                                  .canRetry = true,
                                  .canRegenerate = true,
                                  .canRateAndReport = true};
    const ChatBubbleFacts facts = factsOf(m, inputs);
    QString actual;
    // Letters are added in the order of the calls below, which must match the order used in the
    // expected column.
    const auto mark = [&actual](bool on, char letter) {
        if (on)
            actual += QLatin1Char(letter);
    };
    mark(facts.thinking, 'T');
    mark(facts.showStatus, 'S');
    mark(facts.callingTools, 'C');
    mark(facts.showBox, 'B');
    mark(facts.showActions, 'A');
    // The single permissions count only while the row of actions is shown, so they are tied to it
    // here.
    mark(facts.showActions && facts.canRetry, 'r');
    mark(facts.showActions && facts.canRegenerate, 'g');
    mark(facts.showActions && facts.canCopy, 'c');
    mark(facts.showActions && facts.canRate, 'v');
    QCOMPARE(actual, shown);
    // A hidden answer must not leak its own text or its error through the facts, even though the
    // message still holds both.
    if (facts.hidden) {
        QCOMPARE(facts.presentation.text, kHidden);
        QVERIFY(!facts.error);
    }
}

// Starts from a completed run that shows its media, then changes one condition at a time: hidden,
// streaming, failed. Each of them alone must take the media away.
void TestChatBubbleFacts::runMediaOnlyForACompletedRun()
{
    ChatMessage m = message(ChatMessageRole::assistant, u"Done"_s);
    m.metadata = Json{{"agentic_run_id", "r1"},
                      {"agentic_room_id", "room"},
                      {"status", "completed"},
                      {"activity", "tool_call"},
                      {"progress", {{"phase", "started"}}}};
    ChatBubbleFacts facts = factsOf(m, {});
    QVERIFY(facts.showRunMedia);
    QCOMPARE(facts.runId, std::optional<QString>(u"r1"_s));
    QCOMPARE(facts.statusActivity, u"tool_call"_s);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    QVERIFY(facts.statusProgress == (Json{{"phase", "started"}}));
    QVERIFY(!factsOf(m, {.isHidden = true}).showRunMedia);
    m.isStreaming = true;
    QVERIFY(!factsOf(m, {}).showRunMedia);
    // Put back before the status changes, so the next check fails or passes on the status alone.
    m.isStreaming = false;
    (*m.metadata)["status"] = "failed";
    QVERIFY(!factsOf(m, {}).showRunMedia);
    // A classic answer's status is "streaming" once text arrives; none while it thinks.
    ChatMessage classic = message(ChatMessageRole::assistant, u"Part"_s, true);
    QCOMPARE(factsOf(classic, {.canStop = true}).statusActivity, u"streaming"_s);
    classic.content.clear();
    QCOMPARE(factsOf(classic, {.canStop = true}).statusActivity, QString());
    classic.content = u"calling tool x\nPart"_s;
    // A leading tool line in a streaming answer makes the separate status text drop out, while the
    // tool activity itself is marked by the calling-tools fact.
    QVERIFY(factsOf(classic, {.canStop = true}).omitStatusText);
}

QTEST_MAIN(TestChatBubbleFacts)
#include "tst_chat_bubble_facts.moc"
