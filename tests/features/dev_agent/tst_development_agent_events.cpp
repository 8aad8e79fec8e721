/*
 * Tests the three steps that turn an agent's raw output into activities. DevelopmentLineReader
 * joins byte chunks into text lines, ClaudeEvents rewrites Claude's output objects as Codex-style
 * events, and DevelopmentEventHandler turns such events into numbered activities, a completion
 * flag and a held last message. The steps are tested apart from each other, but the events
 * expected from the converter have the same shape as those fed to the handler. All three keep
 * state between calls, so a row's inputs go through one object in their given order.
 */
#include "core/json.h"
#include "features/dev_agent/engine/claude_events.h"
#include "features/dev_agent/engine/development_event_handler.h"
#include "features/dev_agent/engine/development_line_reader.h"
#include "test_activities.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Collects the handler's activities as text. The callback keeps a pointer to this object, so a
// Recorder must stay where it was created: in a copied or moved one, the handler would still write
// into the old list.
struct Recorder
{
    // Stands before the handler so that the list exists before the callback can use it and is
    // destroyed after it.
    QStringList shown;
    DevelopmentEventHandler handler{[this](const DevelopmentActivity &activity) {
        shown.append(describeActivity(activity));
    }};

    void feed(const QStringList &events)
    {
        // The parse result is dereferenced unchecked, so the rows must hold valid JSON; malformed
        // lines are a matter for the runner's tests.
        for (const QString &event : events)
            handler.handleEvent(*parseJson(event.toUtf8()));
    }
};

} // namespace

class TestDevelopmentAgentEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handleEvent_data();
    void handleEvent();
    void heldMessageBecomesReplyOrActivity();
    void valueText_data();
    void valueText();
    void claudeEvents_data();
    void claudeEvents();
    void lineReaderJoinsChunks_data();
    void lineReaderJoinsChunks();
};

// The expected texts read "order kind title | detail | flag". R shows on items that have started
// but not ended, F on failed ones. The order is a running number that ties later news about an
// item to its first appearance.
void TestDevelopmentAgentEvents::handleEvent_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("completed");
    QTest::newRow("only turn.completed")
        << QStringList{uR"({"type":"turn.completed"})"_s} << QStringList{} << true;
    // Both events carry the id c1 and so share order 0, which lets the second replace the first.
    // The output "a\nb  \n\n" loses its trailing white space before the exit line is added.
    QTest::newRow("command started and completed keep one order")
        << QStringList{uR"({"type":"item.started","item":{"id":"c1","type":"command_execution","command":"ls","status":"in_progress"}})"_s,
                       uR"({"type":"item.completed","item":{"id":"c1","type":"command_execution","command":"ls","aggregated_output":"a\nb  \n\n","exit_code":0}})"_s}
        << QStringList{u"0 command ls |  | R"_s, u"0 command ls | a\nb\n[exit: 0] | "_s} << false;
    // The id c9 was not seen before, so its end must not be taken for that of c1: it gets the next
    // number, 1, and "make" stays running at 0.
    QTest::newRow("completed command never started gets a new order")
        << QStringList{uR"({"type":"item.started","item":{"id":"c1","type":"command_execution","command":"make"}})"_s,
                       uR"({"type":"item.completed","item":{"id":"c9","type":"command_execution","command":"ls","exit_code":0}})"_s}
        << QStringList{u"0 command make |  | R"_s, u"1 command ls | [exit: 0] | "_s} << false;
    // Output of blanks counts as none, so the detail is the exit line alone, without an empty line
    // above it. A non-zero exit code is enough to mark the failure.
    QTest::newRow("exit code 2 without output")
        << QStringList{uR"({"type":"item.completed","item":{"type":"command_execution","command":"false","aggregated_output":"  ","exit_code":2}})"_s}
        << QStringList{u"0 command false | [exit: 2] | F"_s} << false;
    // A null exit code counts as absent, and the status then supplies both the detail and the
    // failure mark.
    QTest::newRow("status without exit code")
        << QStringList{uR"({"type":"item.completed","item":{"type":"command_execution","command":"x","exit_code":null,"status":"failed"}})"_s}
        << QStringList{u"0 command x | failed | F"_s} << false;
    // The event with the empty command shows nothing but still uses up order 0, which is why "ok"
    // appears with 1.
    QTest::newRow("command without text is ignored")
        << QStringList{uR"({"type":"item.completed","item":{"type":"command_execution","command":""}})"_s,
                       uR"({"type":"item.completed","item":{"type":"command_execution","command":"ok"}})"_s}
        << QStringList{u"1 command ok |  | "_s} << false;
    // The event itself draws 0 and the changes then draw their own numbers 1, 2 and 3. The "junk"
    // entry is no object and is passed over without leaving a gap.
    QTest::newRow("three file changes, consecutive orders")
        << QStringList{uR"({"type":"item.completed","item":{"type":"file_change","changes":[{"path":"a","kind":"add"},{"path":"b","kind":"delete"},"junk",{"path":"c","kind":"update"}]}})"_s}
        << QStringList{u"1 fileAdded a |  | "_s,
                       u"2 fileRemoved b |  | "_s,
                       u"3 fileEdited c |  | "_s}
        << false;
    // A tool is titled "server / tool", or by its name alone if no server is given, and a web
    // search by its query. Arguments appear as compact JSON, and an error follows them on a new
    // line. The call t keeps order 0 from start to end, so the next two items get 1 and 2.
    QTest::newRow("tool call and web search")
        << QStringList{uR"({"type":"item.started","item":{"id":"t","type":"mcp_tool_call","server":"docs","tool":"find","arguments":{"q":"x"}}})"_s,
                       uR"({"type":"item.completed","item":{"id":"t","type":"mcp_tool_call","server":"docs","tool":"find","arguments":{"q":"x"},"error":{"message":"no"},"status":"failed"}})"_s,
                       uR"({"type":"item.completed","item":{"type":"web_search","query":"qt docs"}})"_s,
                       uR"({"type":"item.completed","item":{"type":"mcp_tool_call","tool":"only"}})"_s}
        << QStringList{u"0 tool docs / find | {\"q\":\"x\"} | R"_s,
                       u"0 tool docs / find | {\"q\":\"x\"}\n{\"message\":\"no\"} | F"_s,
                       u"1 tool qt docs |  | "_s,
                       u"2 tool only |  | "_s}
        << false;
    // A text message is shown as it is, and an error object in the loose form of valueText,
    // without quotes. The last two events have no error or a null one and must not produce an
    // empty diagnostic.
    QTest::newRow("errors as text")
        << QStringList{uR"({"type":"error","message":"plain"})"_s,
                       uR"({"type":"turn.failed","error":{"code":5,"why":["a","b"],"ok":false}})"_s,
                       uR"({"type":"turn.failed"})"_s,
                       uR"({"type":"error","error":null})"_s}
        << QStringList{u"0 diagnostic plain |  | F"_s,
                       u"1 diagnostic {code: 5, why: [a, b], ok: false} |  | F"_s}
        << false;
    QTest::newRow("unknown events and items ignored")
        << QStringList{uR"({"type":"thread.started"})"_s,
                       uR"({"type":"item.completed","item":{"type":"reasoning","text":"hm"}})"_s,
                       uR"({"type":"item.completed","item":"not an object"})"_s}
        << QStringList{} << false;
}

void TestDevelopmentAgentEvents::handleEvent()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, expected);
    QFETCH(bool, completed);
    Recorder recorder;
    recorder.feed(events);
    QCOMPARE(recorder.shown, expected);
    // Checked apart from the activities, since turn.completed shows nothing by itself; the first
    // row would otherwise look like a handler that ignored it.
    QCOMPARE(recorder.handler.completed(), completed);
}

// An agent message is held back because it can't be known on arrival whether it is the last one. A
// later message turns the earlier one into an activity, and the one still held at the end can be
// taken as the reply.
void TestDevelopmentAgentEvents::heldMessageBecomesReplyOrActivity()
{
    Recorder recorder;
    // A blank diagnostic is dropped without drawing a number, so the warning gets 0. The event of
    // "first" then draws 1 and the message itself 2.
    recorder.handler.handleDiagnostic(u"   "_s);
    recorder.handler.handleDiagnostic(u"warning: x"_s);
    recorder.feed(
        {uR"({"type":"item.completed","item":{"type":"agent_message","text":"first"}})"_s,
         uR"({"type":"item.completed","item":{"type":"agent_message","text":"  "}})"_s,
         uR"({"type":"item.started","item":{"type":"agent_message","text":"no"}})"_s,
         uR"({"type":"item.completed","item":{"type":"agent_message","text":"second"}})"_s,
         uR"({"type":"turn.completed"})"_s});
    // Every item event draws an order, shown or not.
    QCOMPARE(recorder.shown,
             (QStringList{u"0 diagnostic warning: x |  | "_s, u"2 message first |  | "_s}));
    QCOMPARE(recorder.handler.takeHeldMessage(), std::optional<QString>(u"second"_s));
    // Taking the message empties the slot, so the same reply can't be delivered twice.
    QCOMPARE(recorder.handler.takeHeldMessage(), std::nullopt);

    Recorder failing;
    failing.feed(
        {uR"({"type":"item.completed","item":{"type":"agent_message","text":"partial"}})"_s,
         uR"({"type":"turn.failed","error":"boom"})"_s});
    // The failed turn has no reply, so the held text is released as an activity. It drew order 1
    // on arrival and the failure drew 2, so it is shown later but with the lower number.
    failing.handler.releaseHeldMessage();
    QCOMPARE(failing.shown,
             (QStringList{u"2 diagnostic boom |  | F"_s, u"1 message partial |  | "_s}));
}

// The loose form drops the quotes around keys and texts at any depth, including a text that is the
// whole value, and resolves its escapes. Empty objects stay visible as {}.
void TestDevelopmentAgentEvents::valueText_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << u"\"a \\\"b\\\"\""_s << u"a \"b\""_s;
    QTest::newRow("object") << uR"({"k":"v","n":1,"x":null})"_s << u"{k: v, n: 1, x: null}"_s;
    QTest::newRow("list") << uR"(["a",[1,2],{}])"_s << u"[a, [1, 2], {}]"_s;
    QTest::newRow("number") << u"2.5"_s << u"2.5"_s;
}

void TestDevelopmentAgentEvents::valueText()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(DevelopmentEventHandler::valueText(*parseJson(json.toUtf8())), expected);
}

void TestDevelopmentAgentEvents::claudeEvents_data()
{
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("expected");
    // Claude may repeat a message with the same id, so a text is passed on once per message id.
    // The second "hi" of m1 and the blank part are dropped, while the "hi" of m2 is a new message
    // and goes through.
    QTest::newRow("same text, same id once; other id again")
        << QStringList{uR"({"type":"system","subtype":"init"})"_s,
                       uR"({"type":"assistant","message":{"id":"m1","content":[{"type":"text","text":"hi"}]}})"_s,
                       uR"({"type":"assistant","message":{"id":"m1","content":[{"type":"text","text":"hi"},{"type":"text","text":" "}]}})"_s,
                       uR"({"type":"assistant","message":{"id":"m2","content":[{"type":"text","text":"hi"}]}})"_s}
        << QStringList{
               uR"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"_s,
               uR"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"_s};
    // The repeated use of t1 starts one item, and the result for the unknown t9 is ignored. The
    // result for t1 ends the item, its text parts joined by a line feed and the image skipped. A
    // further result for t1 finds nothing open and adds no event.
    QTest::newRow("bash tool use and its error result")
        << QStringList{uR"({"type":"assistant","message":{"id":"m","content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"make"}},{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"make"}}]}})"_s,
                       uR"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t9","content":"x"},{"type":"tool_result","tool_use_id":"t1","is_error":true,"content":[{"type":"text","text":"a"},{"type":"image"},{"type":"text","text":"b"}]}]}})"_s,
                       uR"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"again"}]}})"_s}
        << QStringList{
               uR"({"type":"item.started","item":{"id":"t1","type":"command_execution","command":"make"}})"_s,
               uR"({"type":"item.completed","item":{"id":"t1","type":"command_execution","command":"make","status":"failed","aggregated_output":"a\nb"}})"_s};
    // Tools other than Bash become tool calls without a server. The end event repeats name and
    // arguments, which the result itself doesn't carry, so the converter has to remember them by
    // id. Content that is neither text nor a list gives an empty output.
    QTest::newRow("other tool")
        << QStringList{uR"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t2","name":"Read","input":{"file_path":"a"}}]}})"_s,
                       uR"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t2","content":{"odd":1}}]}})"_s}
        << QStringList{
               uR"({"type":"item.started","item":{"id":"t2","type":"mcp_tool_call","tool":"Read","arguments":{"file_path":"a"}}})"_s,
               uR"({"type":"item.completed","item":{"id":"t2","type":"mcp_tool_call","tool":"Read","arguments":{"file_path":"a"},"status":"completed","aggregated_output":""}})"_s};
    // No text came before, so the result text is sent as a message, and ahead of turn.completed,
    // so that the handler holds it as the reply when the turn ends.
    QTest::newRow("success without text gives the result as reply")
        << QStringList{uR"({"type":"result","subtype":"success","result":"done"})"_s}
        << QStringList{
               uR"({"type":"item.completed","item":{"type":"agent_message","text":"done"}})"_s,
               uR"({"type":"turn.completed"})"_s};
    // Here a text has already been passed on, so "done" is left out and "t" remains the reply.
    QTest::newRow("success after text")
        << QStringList{uR"({"type":"assistant","message":{"content":[{"type":"text","text":"t"}]}})"_s,
                       uR"({"type":"result","subtype":"success","result":"done","is_error":false})"_s}
        << QStringList{uR"({"type":"item.completed","item":{"type":"agent_message","text":"t"}})"_s,
                       uR"({"type":"turn.completed"})"_s};
    // is_error outweighs the subtype "success". The failure text comes from the result, else from
    // the joined errors, else from the subtype, so the handler gets some text in all three cases.
    QTest::newRow("failed results")
        << QStringList{uR"({"type":"result","subtype":"success","is_error":true,"result":"quota"})"_s,
                       uR"({"type":"result","subtype":"error_max_turns","errors":["a","b"]})"_s,
                       uR"({"type":"result","subtype":"error_during_execution"})"_s}
        << QStringList{uR"({"type":"turn.failed","error":"quota"})"_s,
                       uR"({"type":"turn.failed","error":"a\nb"})"_s,
                       uR"({"type":"turn.failed","error":"error_during_execution"})"_s};
}

void TestDevelopmentAgentEvents::claudeEvents()
{
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, expected);
    QStringList events;
    // The events are compared as serialised text, so the order in which the converter writes its
    // keys is part of the result.
    ClaudeEvents converter(
        [&events](const Json &event) { events.append(QString::fromUtf8(toJsonBytes(event))); });
    for (const QString &output : outputs)
        converter.handle(*parseJson(output.toUtf8()));
    QCOMPARE(events, expected);
}

void TestDevelopmentAgentEvents::lineReaderJoinsChunks_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("expected");
    // Qt replaces each byte of a cut sequence.
    const QByteArray euro = "\xe2\x82\xac"; // U+20AC
    QTest::newRow("one chunk") << QList<QByteArray>{"a\nb\n"} << QStringList{u"a"_s, u"b"_s};
    // The three bytes of the euro sign arrive in three chunks. Decoding each chunk by itself would
    // give replacement characters, so the reader has to keep an unfinished sequence until the rest
    // comes.
    QTest::newRow("split inside a character")
        << QList<QByteArray>{"x" + euro.left(1), euro.mid(1, 1), euro.mid(2) + "y\n"}
        << QStringList{u"x\u20acy"_s};
    QTest::newRow("split at the line end")
        << QList<QByteArray>{"ab", "\n", "cd\n"} << QStringList{u"ab"_s, u"cd"_s};
    // The carriage return at the end of the first chunk and the line feed at the start of the next
    // are one line end. Taken as two, they would add an empty line between "a" and "b"; the one
    // expected empty line comes from the last chunk.
    QTest::newRow("crlf across chunks")
        << QList<QByteArray>{"a\r", "\nb\r\n", "\r\n"} << QStringList{u"a"_s, u"b"_s, u""_s};
    QTest::newRow("lone carriage return")
        << QList<QByteArray>{"a\rb"} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("last line without end")
        << QList<QByteArray>{"a\n", "tail"} << QStringList{u"a"_s, u"tail"_s};
    QTest::newRow("malformed bytes")
        << QList<QByteArray>{"a\xff", "b\n"} << QStringList{u"a\ufffdb"_s};
    // The input ends within a character, so the two bytes left over are given out at finish() as
    // two replacement characters instead of being lost.
    QTest::newRow("cut character at the end")
        << QList<QByteArray>{"ok\n", euro.left(2)} << QStringList{u"ok"_s, u"\ufffd\ufffd"_s};
    // The line feed can't continue the cut sequence and must still end the line; swallowing it
    // would join "a" and "b".
    QTest::newRow("cut malformed sequence, then a line end")
        << QList<QByteArray>{"a" + euro.left(2), "\nb\n"}
        << QStringList{u"a\ufffd\ufffd"_s, u"b"_s};
    QTest::newRow("four-byte character in three chunks")
        << QList<QByteArray>{"\xf0\x9f", "\x98", "\x80!\n"} << QStringList{u"\U0001F600!"_s};
    QTest::newRow("empty lines kept") << QList<QByteArray>{"\n\n"} << QStringList{u""_s, u""_s};
    // Without input, finish() must not invent an empty line; in contrast, the two line feeds of
    // the row above do stand for two empty lines.
    QTest::newRow("nothing") << QList<QByteArray>{} << QStringList{};
}

void TestDevelopmentAgentEvents::lineReaderJoinsChunks()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, expected);
    QStringList lines;
    DevelopmentLineReader reader([&lines](const QString &line) { lines.append(line); });
    for (const QByteArray &chunk : chunks)
        reader.feed(chunk);
    // finish() comes after the last chunk and hands out a line that has no line end, such as
    // "tail" or the "b" after a lone carriage return.
    reader.finish();
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestDevelopmentAgentEvents)
#include "tst_development_agent_events.moc"
