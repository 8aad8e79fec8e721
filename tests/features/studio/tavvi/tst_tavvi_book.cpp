/*
 * Checks the functions that read and change a Tavvi document held as JSON: remembering earlier
 * scripts, writing episodes as one marked text and parsing it back, merging episodes and imported
 * assets, composing asset descriptions, and telling whether a costume job is still current. The
 * tables give documents as JSON text and compare the serialised result, so key order and explicit
 * nulls are part of what is checked. An expected text that starts with "!" stands for a failure
 * with that message. Where times or ids are made, FixedSources pins them, and withCreated and
 * withIds write the same values into the expected text.
 */
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_import.h"
#include "features/studio/shared/tavvi/tavvi_remember_script.h"

#include "core/app_exception.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Bad numbers, repeated numbers, empty scripts and excess lengths share this one message, so a row
// shows that a book was refused but not which rule refused it.
const QByteArray kMarkerFailure = "!集号须为 1–100 且不重复，每集最多 40000 字，标题最多 120 字 / "
                                  "Invalid episode markers or length.";
// Has to equal the time that FixedSources supplies, down to the milliseconds.
const QByteArray kCreated = "2026-01-01T00:00:00.123Z";

// Turns an AppException into text so that one column can hold either ending. Serialised JSON never
// starts with "!", so the two cannot be confused. Other exceptions pass through and fail the test.
QByteArray failureOr(const std::function<QByteArray()> &run)
{
    try {
        return run();
    } catch (const AppException &failure) {
        return "!" + failure.message().toUtf8();
    }
}

// Takes a copy because replace edits in place. Rows write CREATED where the pinned time belongs.
QByteArray withCreated(QByteArray expected)
{
    return expected.replace("CREATED", kCreated);
}

// Rows write HEX1 to HEX9 for the first nine pinned ids, in the order they are handed out;
// documents hold them without hyphens. HEX10 would be read as HEX1 followed by a 0, so a row can
// use nine ids at most.
QByteArray withIds(QByteArray expected)
{
    for (int n = 9; n >= 1; --n)
        expected.replace("HEX" + QByteArray::number(n), fixedId(n).replace("-", ""));
    return expected;
}

TavviJob job(const QByteArray &entry)
{
    return TavviJob::fromJson(j(entry));
}

} // namespace

class TestTavviBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rememberScript_data();
    void rememberScript();
    void rememberScriptRefusesANonText();
    void bookText_data();
    void bookText();
    void parseBook_data();
    void parseBook();
    void parseBookLengthLimits_data();
    void parseBookLengthLimits();
    void applyBook_data();
    void applyBook();
    void applyImport_data();
    void applyImport();
    void importAtTheAssetLimit();
    void assetDetails_data();
    void assetDetails();
    void setAssetDetails_data();
    void setAssetDetails();
    void setAssetDetailsWritesIntoTheDocument();
    void currentCostume_data();
    void currentCostume();
};

// Each expected text is the whole document after the call, so a row also shows what must stay
// untouched.
void TestTavviBook::rememberScript_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("episode");
    QTest::addColumn<QByteArray>("expected");
    // The ideographic space U+3000 counts as white space too. Nothing is stored, and no empty
    // webDetails is left behind.
    QTest::newRow("blank script") << QByteArray(R"({"a":1})")
                                  << QByteArray(R"({"number":1,"script":" \n\u3000"})")
                                  << QByteArray(R"({"a":1})");
    QTest::newRow("absent script")
        << QByteArray(R"({"a":1})") << QByteArray(R"({"number":1})") << QByteArray(R"({"a":1})");
    QTest::newRow("first entry")
        << QByteArray(R"({"a":1})") << QByteArray(R"({"number":2,"title":"T","script":"s"})")
        << withCreated(
               R"({"a":1,"webDetails":{"scriptVersions":[{"number":2,"title":"T","script":"s","created":"CREATED"}]}})");
    // The new version goes to the front, the stray 7 is dropped from the list, and the unrelated
    // key x stays where it was.
    QTest::newRow("newest first, title defaults to empty")
        << QByteArray(R"({"webDetails":{"x":0,"scriptVersions":[{"number":1,"script":"old"},7]}})")
        << QByteArray(R"({"number":1,"script":"new"})")
        << withCreated(
               R"({"webDetails":{"x":0,"scriptVersions":[{"number":1,"title":"","script":"new","created":"CREATED"},)"
               R"({"number":1,"script":"old"}]}})");
    // A version is known by its number and script together. A match is neither moved to the front
    // nor given a new time.
    QTest::newRow("known number and script keeps its place")
        << QByteArray(
               R"({"webDetails":{"scriptVersions":[{"number":2,"script":"b"},{"number":1,"script":"a"}]}})")
        << QByteArray(R"({"number":1,"script":"a"})")
        << QByteArray(
               R"({"webDetails":{"scriptVersions":[{"number":2,"script":"b"},{"number":1,"script":"a"}]}})");
    // The script is the same but the number differs, so it is a version of its own.
    QTest::newRow("same script of another episode")
        << QByteArray(R"({"webDetails":{"scriptVersions":[{"number":2,"script":"a"}]}})")
        << QByteArray(R"({"number":1,"script":"a"})")
        << withCreated(
               R"({"webDetails":{"scriptVersions":[{"number":1,"title":"","script":"a","created":"CREATED"},{"number":2,"script":"a"}]}})");
    // Trimming only serves to spot a blank script; for the comparison "a " and "a" are two
    // versions.
    QTest::newRow("compared untrimmed")
        << QByteArray(R"({"webDetails":{"scriptVersions":[{"number":1,"script":"a"}]}})")
        << QByteArray(R"({"number":1,"script":"a "})")
        << withCreated(
               R"({"webDetails":{"scriptVersions":[{"number":1,"title":"","script":"a ","created":"CREATED"},{"number":1,"script":"a"}]}})");
}

void TestTavviBook::rememberScript()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, episode);
    QFETCH(QByteArray, expected);
    // Made before the call, since the created time is taken while the version is stored.
    FixedSources sources;
    Json changed = j(document);
    const Json given = j(episode);
    tavviRememberScript(changed, given);
    QCOMPARE(text(changed), expected);
    // The episode is only read: it must still equal a fresh parse of the row.
    QCOMPARE(text(given), text(j(episode)));
}

void TestTavviBook::rememberScriptRefusesANonText()
{
    Json document = j(R"({"a":1})");
    // If nothing is thrown, the lambda returns an empty text, which cannot match the expected
    // message.
    QCOMPARE(failureOr([&document] {
                 tavviRememberScript(document, j(R"({"number":1,"script":5})"));
                 return QByteArray();
             }),
             QByteArray("!\"script\" is not text."));
    // The refusal has to come before any write, so no half-made webDetails may remain.
    QCOMPARE(text(document), QByteArray(R"({"a":1})"));
}

void TestTavviBook::bookText_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");
    // The current episode is 1, and its live text is the document's own script: abc must win over
    // the old copy in the list. Blocks are separated by a blank line, and a missing title still
    // leaves the colon.
    QTest::newRow("two episodes")
        << QByteArray(
               R"({"script":"abc","episodeNumber":1,"episodes":[{"number":1,"title":"Opening","script":"old"},{"number":2,"script":"def"}]})")
        << u"===== 第1集：Opening =====\nabc\n\n===== 第2集： =====\ndef"_s;
    // A document without an episode list is treated as episode 1.
    QTest::newRow("one implicit episode")
        << QByteArray(R"({"script":"x"})") << u"===== 第1集： =====\nx"_s;
    // The marker is written even when there is no script to follow it.
    QTest::newRow("no script") << QByteArray(R"({})") << u"===== 第1集： =====\n"_s;
}

void TestTavviBook::bookText()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    QCOMPARE(tavviBookText(j(document)), expected);
    // The marker uses the full-width colon. The rows hold no ASCII colon in their titles or
    // scripts, so one found here could only come from the marker.
    QVERIFY(!tavviBookText(j(document)).contains(u'\u003a'));
}

void TestTavviBook::parseBook_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<qint64>("fallback");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QByteArray>("expected");

    // Not an exact inverse of the book text: an empty title comes back as the default 第2集.
    QTest::newRow("round trip of the book text")
        << u"===== 第1集：Opening =====\nabc\n\n===== 第2集： =====\ndef"_s << 1LL << false
        << QByteArray(
               R"([{"number":1,"title":"Opening","script":"abc"},{"number":2,"title":"第2集","script":"def"}])");
    // Text in front of the first marker is dropped, blanks around the number are allowed, and the
    // title and script are trimmed.
    QTest::newRow("spaced marker with 话 and an ASCII colon")
        << u"intro\n===== 第 3 话: Title =====\n  body  "_s << 1LL << false
        << QByteArray(R"([{"number":3,"title":"Title","script":"body"}])");
    // A marker need not start its line; the x before it is dropped like any other leading text.
    QTest::newRow("marker inside a line, no colon")
        << u"x =====第7集 Mid=====tail"_s << 1LL << false
        << QByteArray(R"([{"number":7,"title":"Mid","script":"tail"}])");
    // Without a marker the whole trimmed text becomes one entry under the fallback number, here 4,
    // and gets no title key.
    QTest::newRow("no markers") << u"  just text \n"_s << 4LL << false
                                << QByteArray(R"([{"number":4,"script":"just text"}])");
    // The default title is built from the parsed number and not from the digits as written, so 007
    // gives 第7集.
    QTest::newRow("leading zeros") << u"=====第007集=====a"_s << 1LL << false
                                   << QByteArray(R"([{"number":7,"title":"第7集","script":"a"}])");
    QTest::newRow("blank") << u" \n\t\u3000"_s << 1LL << false
                           << QByteArray("!请输入有效剧本文本 / Enter valid script text.");
    // The _s literal carries its length, so the NUL does not cut the text short and the parser
    // really sees three code units.
    QTest::newRow("NUL") << u"a\u0000b"_s << 1LL << false
                         << QByteArray("!请输入有效剧本文本 / Enter valid script text.");
    QTest::newRow("repeated number")
        << u"=====第1集=====a\n=====第1集=====b"_s << 1LL << false << kMarkerFailure;
    // This row and the next sit just outside the accepted range of 1 to 100.
    QTest::newRow("number 0") << u"=====第0集=====a"_s << 1LL << false << kMarkerFailure;
    QTest::newRow("number 101") << u"=====第101集=====a"_s << 1LL << false << kMarkerFailure;
    // Twenty digits do not fit in 64 bits. The number must be refused, not wrapped into range, and
    // the marker must not pass as ordinary text.
    QTest::newRow("digits beyond 64 bits")
        << u"=====第99999999999999999999集=====a"_s << 1LL << false << kMarkerFailure;
    // The first block holds only a line feed and is empty once trimmed, which is refused unless
    // allowEmpty is set, as in the next row.
    QTest::newRow("empty script refused")
        << u"=====第1集=====\n=====第2集=====b"_s << 1LL << false << kMarkerFailure;
    QTest::newRow("empty script allowed")
        << u"=====第1集=====\n=====第2集=====b"_s << 1LL << true
        << QByteArray(
               R"([{"number":1,"title":"第1集","script":""},{"number":2,"title":"第2集","script":"b"}])");
    QTest::newRow("a title holding U+2028 is no marker")
        << u"=====第1集：a\u2028b=====body"_s << 5LL << false
        << QByteArray("[{\"number\":5,\"script\":\"=====第1集：a\u2028b=====body\"}]");
    // Only ASCII digits make a marker; otherwise the full-width 1 would give episode 1 and not the
    // fallback 2.
    QTest::newRow("full-width digits are not digits")
        << u"=====第１集=====body"_s << 2LL << false
        << QByteArray(R"([{"number":2,"script":"=====第１集=====body"}])");
    // Blank lines inside a script are kept; only its ends are trimmed.
    QTest::newRow("the last block runs to the end")
        << u"=====第2集：B=====\nb1\n\nb2\n"_s << 1LL << false
        << QByteArray(R"([{"number":2,"title":"B","script":"b1\n\nb2"}])");
}

void TestTavviBook::parseBook()
{
    QFETCH(QString, book);
    QFETCH(qint64, fallback);
    QFETCH(bool, allowEmpty);
    QFETCH(QByteArray, expected);
    QCOMPARE(failureOr([&] { return text(tavviParseBook(book, fallback, allowEmpty)); }), expected);
}

void TestTavviBook::parseBookLengthLimits_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("accepted");
    // One visible character that a QString stores as two units; it separates counting units from
    // counting characters.
    const QString astral = u"\U0001F600"_s; // two code units
    QTest::newRow("title of 120 units")
        << u"=====第1集："_s + QString(118, u'a') + astral + u"=====s"_s << true;
    // 119 + 2 = 121 units but only 120 characters, so a parser that counted characters would
    // wrongly accept it.
    QTest::newRow("title of 121 units")
        << u"=====第1集："_s + QString(119, u'a') + astral + u"=====s"_s << false;
    QTest::newRow("script of 40000 units")
        << u"=====第1集=====\n"_s + QString(39998, u'a') + astral << true;
    // Likewise 39999 + 2 = 40001 units for 40000 characters.
    QTest::newRow("script of 40001 units")
        << u"=====第1集=====\n"_s + QString(39999, u'a') + astral << false;
}

void TestTavviBook::parseBookLengthLimits()
{
    QFETCH(QString, book);
    QFETCH(bool, accepted);
    const QByteArray result = failureOr([&book] { return text(tavviParseBook(book, 1)); });
    // An accepted row may give any result but the marker failure; the parsed content is checked by
    // parseBook.
    QCOMPARE(result != kMarkerFailure, accepted);
}

void TestTavviBook::applyBook_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<bool>("keepAll");
    QTest::addColumn<QByteArray>("expected");
    // One message for each fault in a single entry or for a repeated number.
    const QByteArray invalid = "!Invalid episode or script length.";

    // The single episode becomes number 1. Its script old is replaced by new, so old moves into
    // scriptVersions. The gap at 2 is filled with an empty episode in the document's style, and
    // the result is in number order though 3 was given first. The top level mirrors episode 1,
    // which is still current.
    QTest::newRow("entries 3 and 1 onto a single episode")
        << QByteArray(R"({"title":"P","script":"old","stage":2,"shots":[{"id":1}],"style":"noir"})")
        << QByteArray(R"([{"number":3,"title":"C","script":"c"},{"number":1,"script":"new"}])")
        << false
        << withCreated(
               R"({"title":"P","script":"new","stage":2,"shots":[{"id":1}],"style":"noir",)"
               R"("webDetails":{"scriptVersions":[{"number":1,"title":"","script":"old","created":"CREATED"}]},)"
               R"("episodes":[{"number":1,"title":"","script":"new","stage":2,"shots":[{"id":1}],"junctions":null,"style":"noir"},)"
               R"({"number":2,"title":"","script":"","stage":0,"shots":[],"junctions":null,"style":"noir"},)"
               R"({"number":3,"title":"C","script":"c","stage":0,"shots":[],"junctions":null,"style":"noir"}],)"
               R"("episodeNumber":1,"junctions":null})");
    // Episode 2 is the only entry and becomes current. Episode 1 is built from the document, so
    // the fields absent there become null, while the new episode 2 starts with stage 0 and no
    // shots. The replaced script was blank, so no version is stored.
    QTest::newRow("gaps take the document's style, not defaulted")
        << QByteArray(R"({"script":""})") << QByteArray(R"([{"number":2,"script":"b"}])") << false
        << QByteArray(
               R"({"script":"b","episodes":[{"number":1,"title":"","script":"","stage":null,"shots":null,"junctions":null,"style":null},)"
               R"({"number":2,"title":"","script":"b","stage":0,"shots":[],"junctions":null,"style":null}],)"
               R"("episodeNumber":2,"stage":0,"shots":[],"junctions":null,"style":null})");
    // With keepAll the entries must cover each existing number; 2 is missing here, so the whole
    // call is refused.
    QTest::newRow("keepAll without an existing number")
        << QByteArray(R"({"episodeNumber":1,"episodes":[{"number":1},{"number":2}]})")
        << QByteArray(R"([{"number":1,"script":"a"}])") << true
        << QByteArray("!请保留全部现有集号 / Keep all existing episode numbers.");
    // Episode 2 stays current although both numbers are given. Neither script changes, so no
    // webDetails appears. Episode 1 gains a default style, while the current episode has none and
    // leaves null at the top level.
    QTest::newRow("keepAll keeps the current episode")
        << QByteArray(
               R"({"script":"b","episodeNumber":2,"episodes":[{"number":1,"script":"a"},{"number":2}]})")
        << QByteArray(R"([{"number":2,"script":"b","title":"Two"},{"number":1,"script":"a"}])")
        << true
        << QByteArray(
               R"({"script":"b","episodeNumber":2,"episodes":[{"number":1,"script":"a","style":"xianxia-live-action"},)"
               R"({"number":2,"script":"b","title":"Two"}],"stage":null,"shots":null,"junctions":null,"style":null})");
    // Even with nothing to apply, the current episode in the list takes the live script x from the
    // top level in place of its old y.
    QTest::newRow("no entries returns the synchronised copy")
        << QByteArray(R"({"script":"x","episodes":[{"number":1,"script":"y"}]})")
        << QByteArray("[]") << false
        << QByteArray(R"({"script":"x","episodes":[{"number":1,"script":"x"}]})");
    // The unknown key mood goes into the episode but not to the top level, whereas stage reaches
    // both, as episode 1 is current.
    QTest::newRow("extra keys are copied")
        << QByteArray(R"({"script":"a"})")
        << QByteArray(R"([{"number":1,"script":"a","stage":3,"mood":"dark"}])") << false
        << QByteArray(
               R"({"script":"a","episodes":[{"number":1,"title":"","script":"a","stage":3,"shots":null,"junctions":null,"style":null,"mood":"dark"}],)"
               R"("episodeNumber":1,"stage":3,"shots":null,"junctions":null,"style":null})");
    QTest::newRow("number as text")
        << QByteArray("{}") << QByteArray(R"([{"number":"1","script":"a"}])") << false << invalid;
    QTest::newRow("number 101") << QByteArray("{}")
                                << QByteArray(R"([{"number":101,"script":"a"}])") << false
                                << invalid;
    QTest::newRow("repeated number")
        << QByteArray("{}")
        << QByteArray(R"([{"number":1,"script":"a"},{"number":1,"script":"b"}])") << false
        << invalid;
    QTest::newRow("script absent")
        << QByteArray("{}") << QByteArray(R"([{"number":1}])") << false << invalid;
    QTest::newRow("title a number")
        << QByteArray("{}") << QByteArray(R"([{"number":1,"script":"a","title":3}])") << false
        << invalid;
    // JSON reads 1.0 as a real number. It equals 1 but is not of integer type, so it is refused.
    QTest::newRow("real number") << QByteArray("{}")
                                 << QByteArray(R"([{"number":1.0,"script":"a"}])") << false
                                 << invalid;
}

void TestTavviBook::applyBook()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, entries);
    QFETCH(bool, keepAll);
    QFETCH(QByteArray, expected);
    // Pins the time written into scriptVersions when an entry replaces a script.
    FixedSources sources;
    const Json list = j(entries);
    QCOMPARE(outcome(j(document),
                     [&list, keepAll](const Json &d) { return tavviApplyBook(d, list, keepAll); }),
             expected);
}

void TestTavviBook::applyImport_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("expected");

    // Builds an answer around the given assets with no episodes. The extra text goes behind the
    // result object, at the top level of the answer, and has to bring its own leading comma.
    const auto answer = [](const QByteArray &assets, const QByteArray &extra = {}) {
        return R"({"result":{"episodes":[],"assets":)" + assets + "}" + extra + "}";
    };
    // The blanks around Hero are there so that a match only succeeds if the stored name is trimmed
    // as well.
    const QByteArray base =
        R"({"script":"s","characters":[{"id":"c1","name":" Hero ","description":"d"}],"scenes":[]})";

    // All four categories are required, even if empty; creature is left out here.
    QTest::newRow("missing category") << base << answer(R"({"role":[],"scene":[],"prop":[]})")
                                      << QByteArray("!Invalid asset result.");
    QTest::newRow("invalid asset")
        << base
        << answer(R"({"role":[{"name":" ","description":"d"}],"scene":[],"prop":[],"creature":[]})")
        << QByteArray("!Invalid imported asset.");
    // An answer with an importRevision is handled leniently, but that only covers conflicts,
    // limits and relations: a malformed asset, here with a name of 101 characters, still refuses
    // the whole import.
    QTest::newRow("name too long, lenient too")
        << base
        << answer(R"({"role":[{"name":")" + QByteArray(101, 'n') +
                      R"(","description":"d"}],"scene":[],"prop":[],"creature":[]})",
                  R"(,"importRevision":1)")
        << QByteArray("!Invalid imported asset.");
    // The match keeps the id c1, so whatever refers to the character still holds. The name is
    // stored trimmed, a null age is kept as null, and keys absent from the answer become null in
    // lastImport.
    QTest::newRow("update an existing character by trimmed name")
        << base
        << answer(
               R"({"role":[{"name":"Hero","description":"new","role":"lead","age":null}],"scene":[],"prop":[],"creature":[]})",
               R"(,"requestId":"r","sections":{"a":"b"})")
        << QByteArray(
               R"({"script":"s","characters":[{"id":"c1","name":"Hero","description":"new","role":"lead","age":null}],"scenes":[],)"
               R"("webDetails":{"assets":{"c1":{"description":"new","prompt":"","role":"lead","age":null}},)"
               R"("importSources":{"a":"b"},"lastImport":{"requestId":"r","model":null,"upstreamRequestId":null}}})");
    // Props and characters share one list, so a name already used by the other type is a conflict.
    // Without an importRevision it stops the import.
    QTest::newRow("prop named like a character, strict")
        << base
        << answer(
               R"({"role":[],"scene":[],"prop":[{"name":"Hero","description":"x"}],"creature":[]})")
        << QByteArray("!素材类型重名 / Asset type conflict: Hero");
    // The same conflict with an importRevision: the prop is left out and counted in skippedOnSave,
    // and the character stays as it was, blanks in its name included.
    QTest::newRow("prop named like a character, lenient")
        << base
        << answer(
               R"({"role":[],"scene":[],"prop":[{"name":"Hero","description":"x"}],"creature":[]})",
               R"(,"importRevision":"r2","appliedVersion":4)")
        << QByteArray(
               R"({"script":"s","characters":[{"id":"c1","name":" Hero ","description":"d"}],"scenes":[],)"
               R"("webDetails":{"assets":{},"importSources":null,"lastImport":{"requestId":null,"model":null,)"
               R"("upstreamRequestId":null,"importRevision":"r2","appliedVersion":4,"skippedOnSave":1}}})");
    // Ids are handed out by category in the order role, scene, prop, creature, so S gets the
    // third. A refers to B, which comes after it, so relations can only be resolved once B has its
    // id. The stray 7, the forged id and the scene's assetType are dropped; props and creatures
    // join the character list.
    QTest::newRow("new assets of every kind with relations")
        << QByteArray(R"({"script":"s"})")
        << answer(
               R"({"role":[{"name":"A","description":"a","relations":[{"target":"B","kind":"friend"},7]},)"
               R"({"name":"B","description":"b","relations":null}],)"
               R"("scene":[{"name":"S","description":"s","assetType":"prop"}],)"
               R"("prop":[{"name":"P","description":"p"}],"creature":[{"name":"C","description":"c","id":"forged"}]})")
        << withIds(
               R"({"script":"s","webDetails":{"assets":{"HEX1":{"description":"a","prompt":""},"HEX2":{"description":"b","prompt":""},)"
               R"("HEX3":{"description":"s","prompt":""},"HEX4":{"description":"p","prompt":""},"HEX5":{"description":"c","prompt":""}},)"
               R"("importSources":null,"lastImport":{"requestId":null,"model":null,"upstreamRequestId":null}},)"
               R"("characters":[{"id":"HEX1","name":"A","description":"a","relations":[{"target":"HEX2","kind":"friend"}]},)"
               R"({"id":"HEX2","name":"B","description":"b","relations":null},)"
               R"({"id":"HEX4","assetType":"prop","name":"P","description":"p"},)"
               R"({"id":"HEX5","assetType":"creature","name":"C","description":"c"}],)"
               R"("scenes":[{"id":"HEX3","name":"S","description":"s"}]})");
    // Neither the id nor the assetType of the answer may overwrite those of an asset that already
    // exists; only the description changes.
    QTest::newRow("an imported assetType cannot retype a character")
        << base
        << answer(
               R"({"role":[{"name":"Hero","description":"d2","assetType":"prop","id":"other"}],"scene":[],"prop":[],"creature":[]})")
        << QByteArray(
               R"({"script":"s","characters":[{"id":"c1","name":"Hero","description":"d2"}],"scenes":[],)"
               R"("webDetails":{"assets":{"c1":{"description":"d2","prompt":""}},"importSources":null,)"
               R"("lastImport":{"requestId":null,"model":null,"upstreamRequestId":null}}})");
    // A relation may only point to a character within the same import. Hero exists in the
    // document, which is not enough.
    QTest::newRow("relation to a character outside the import, strict")
        << base
        << answer(
               R"({"role":[{"name":"A","description":"a","relations":[{"target":" Hero "}]}],"scene":[],"prop":[],"creature":[]})")
        << QByteArray("!Invalid imported relationship target.");
    // Here only the relation is dropped and counted as skipped; the character A itself is still
    // added.
    QTest::newRow("relation to a character outside the import, lenient")
        << base
        << answer(
               R"({"role":[{"name":"A","description":"a","relations":[{"target":" Hero "}]}],"scene":[],"prop":[],"creature":[]})",
               R"(,"importRevision":1)")
        << withIds(
               R"({"script":"s","characters":[{"id":"c1","name":" Hero ","description":"d"},)"
               R"({"id":"HEX1","name":"A","description":"a","relations":[]}],"scenes":[],)"
               R"("webDetails":{"assets":{"HEX1":{"description":"a","prompt":""}},"importSources":null,)"
               R"("lastImport":{"requestId":null,"model":null,"upstreamRequestId":null,"importRevision":1,"skippedOnSave":1}}})");
    // The entry "x" is ignored and episode 2 becomes current. The old script lives on as episode
    // 1, so nothing is replaced and no version is stored. Missing character and scene lists are
    // created empty.
    QTest::newRow("an episode of the import becomes current")
        << QByteArray(R"({"script":"old"})")
        << QByteArray(
               R"({"result":{"episodes":[{"number":2,"script":"two"},"x"],"assets":{"role":[],"scene":[],"prop":[],"creature":[]}},"model":"m"})")
        << QByteArray(
               R"({"script":"two","episodes":[{"number":1,"title":"","script":"old","stage":null,"shots":null,"junctions":null,"style":null},)"
               R"({"number":2,"title":"","script":"two","stage":0,"shots":[],"junctions":null,"style":null}],)"
               R"("episodeNumber":2,"stage":0,"shots":[],"junctions":null,"style":null,)"
               R"("webDetails":{"assets":{},"importSources":null,"lastImport":{"requestId":null,"model":"m","upstreamRequestId":null}},)"
               R"("characters":[],"scenes":[]})");
}

void TestTavviBook::applyImport()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expected);
    // A new one for each row, so the ids in each row start again at the first.
    FixedSources sources;
    const Json given = j(answer);
    QCOMPARE(outcome(j(document), [&given](const Json &d) { return tavviApplyImport(d, given); }),
             expected);
}

void TestTavviBook::importAtTheAssetLimit()
{
    FixedSources sources;
    Json document = j(R"({"script":"s","characters":[]})");
    // Fills the document to exactly 100 assets, c0 to c99 named N0 to N99, so any new one is too
    // many.
    for (int i = 0; i < 100; ++i)
        document["characters"].push_back(
            Json{{"id", "c" + std::to_string(i)}, {"name", "N" + std::to_string(i)}});
    // The new asset comes before the update of N7, to show whether the import goes on after it
    // skips one.
    const QByteArray assets =
        R"({"role":[{"name":"New","description":"n"},{"name":"N7","description":"seven"}],)"
        R"("scene":[],"prop":[],"creature":[]})";
    const Json strict = j(R"({"result":{"episodes":[],"assets":)" + assets + "}}");
    // One asset over the limit refuses the whole import; the update of N7 does not go through on
    // its own.
    QCOMPARE(outcome(document, [&strict](const Json &d) { return tavviApplyImport(d, strict); }),
             QByteArray("!素材数量超过 100 / Too many assets."));

    const Json lenient =
        j(R"({"importRevision":"r","result":{"episodes":[],"assets":)" + assets + "}}");
    // New is skipped and counted, while N7 needs no extra place and is still updated: the size
    // stays 100.
    const Json applied = tavviApplyImport(document, lenient);
    QCOMPARE(applied["characters"].size(), size_t(100));
    // Index 7 must still hold c7, so the update happens in place and does not reorder the list.
    QCOMPARE(text(applied["characters"][7]),
             QByteArray(R"({"id":"c7","name":"N7","description":"seven"})"));
    QCOMPARE(text(applied["webDetails"]["lastImport"]["skippedOnSave"]), QByteArray("1"));
}

void TestTavviBook::assetDetails_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("asset");
    QTest::addColumn<QByteArray>("expected");
    // Nothing is stored, so the details come from the asset itself. The null age and the unknown x
    // are left out, and a missing prompt becomes an empty text.
    QTest::newRow("without stored details")
        << QByteArray("{}")
        << QByteArray(R"({"id":"a","description":"d","role":"lead","age":null,"x":1})")
        << QByteArray(R"({"description":"d","prompt":"","role":"lead"})");
    // The asset's description is a composed text, so the stored one has to win; role is missing
    // from the stored details and is taken from the asset.
    QTest::newRow("stored details win")
        << QByteArray(
               R"({"webDetails":{"assets":{"a":{"description":"own","prompt":"p","images":[1]}}}})")
        << QByteArray(R"({"id":"a","description":"composed","role":"lead"})")
        << QByteArray(R"({"description":"own","prompt":"p","role":"lead","images":[1]})");
    // An asset without an id is looked up under a key computed from its name. The key is written
    // out here, as a change in how it is computed would lose the details already stored.
    QTest::newRow("name-derived id")
        << QByteArray(R"({"webDetails":{"assets":{"asset-6cc43f858fbb7633":{"prompt":"q"}}}})")
        << QByteArray(R"({"name":"abc"})") << QByteArray(R"({"description":"","prompt":"q"})");
}

void TestTavviBook::assetDetails()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, asset);
    QFETCH(QByteArray, expected);
    const Json given = j(asset);
    QCOMPARE(outcome(j(document), [&given](const Json &d) { return tavviAssetDetails(d, given); }),
             expected);
}

void TestTavviBook::setAssetDetails_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("changes");
    // The document after the call.
    QTest::addColumn<QByteArray>("expected");

    // The aliases are split at 、 and at both kinds of comma, then trimmed; blank and repeated ones
    // go, so five pieces leave two names. The list is written to the asset and to its details
    // alike.
    QTest::newRow("aliases of a character")
        << QByteArray(R"({"characters":[{"id":"c","description":"d"}]})") << u"characters"_s
        << QByteArray(R"({"aliases":"阿青、 小青，阿青,,","role":"lead"})")
        << QByteArray(
               R"({"characters":[{"id":"c","description":"d","role":"lead","aliases":["阿青","小青"]}],)"
               R"("webDetails":{"assets":{"c":{"description":"d","prompt":"","aliases":["阿青","小青"],"role":"lead"}}}})");
    // The asset gets the composed text with one labelled line per filled field, so the empty
    // weather adds none. The details keep the bare description apart, which stops a later call
    // from composing on top of composed text.
    QTest::newRow("a scene's field lines")
        << QByteArray(R"({"scenes":[{"id":"s","description":"old"}]})") << u"scenes"_s
        << QByteArray(R"({"description":"raw","time":"夜","weather":"","prompt":"p"})")
        << QByteArray(
               R"({"scenes":[{"id":"s","description":"raw\n时间：夜\n图像提示词：p"}],)"
               R"("webDetails":{"assets":{"s":{"description":"raw","prompt":"p","time":"夜","weather":""}}}})");
    // A character's fields are written to the asset as keys of their own, so its description stays
    // bare.
    QTest::newRow("character fields are not composed")
        << QByteArray(R"({"characters":[{"id":"c"}]})") << u"characters"_s
        << QByteArray(R"({"description":"x","personality":"calm"})")
        << QByteArray(
               R"({"characters":[{"id":"c","personality":"calm","description":"x"}],)"
               R"("webDetails":{"assets":{"c":{"description":"x","prompt":"","personality":"calm"}}}})");
    // The assetType decides and not the list. The empty description leaves no blank first line,
    // and role, no field of a prop, goes only into the details.
    QTest::newRow("a prop in the character list is composed")
        << QByteArray(R"({"characters":[{"id":"p","assetType":"prop"}]})") << u"characters"_s
        << QByteArray(R"({"description":"","material":"铁","role":"x"})")
        << QByteArray(
               R"({"characters":[{"id":"p","assetType":"prop","description":"材质：铁"}],)"
               R"("webDetails":{"assets":{"p":{"description":"","prompt":"","material":"铁","role":"x"}}}})");
    // The costume line is added as soon as a costume is active, even with nothing to say. The bare
    // d is taken from the asset, and the unrelated key in webDetails survives.
    QTest::newRow("an active costume without a description")
        << QByteArray(R"({"characters":[{"id":"c","description":"d"}],"webDetails":{"keep":1}})")
        << u"characters"_s
        << QByteArray(
               R"({"costumes":[{"id":"k1","description":"red"},{"id":"k2"}],"activeCostume":"k2"})")
        << QByteArray(
               R"({"characters":[{"id":"c","description":"d\n服饰："}],"webDetails":{"keep":1,"assets":)"
               R"({"c":{"description":"d","prompt":"","costumes":[{"id":"k1","description":"red"},{"id":"k2"}],"activeCostume":"k2"}}}})");
    // Both the costume's id and activeCostume are absent. Two absent values must not count as a
    // match, so no costume line appears.
    QTest::newRow("a costume without an id is not active")
        << QByteArray(R"({"characters":[{"id":"c","description":"d"}]})") << u"characters"_s
        << QByteArray(R"({"costumes":[{"description":"red"}]})")
        << QByteArray(
               R"({"characters":[{"id":"c","description":"d"}],"webDetails":{"assets":)"
               R"({"c":{"description":"d","prompt":"","costumes":[{"description":"red"}]}}}})");
}

void TestTavviBook::setAssetDetails()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, list);
    QFETCH(QByteArray, changes);
    QFETCH(QByteArray, expected);
    Json changed = j(document);
    const Json patch = j(changes);
    // The second argument is a reference to an element inside the first, so the call changes the
    // asset and the document around it together.
    tavviSetAssetDetails(changed, changed[list.toStdString()][0], patch);
    QCOMPARE(text(changed), expected);
    // The changes are only read. They are compared with the row's own text, which therefore has to
    // be in compact form.
    QCOMPARE(text(patch), changes);
}

void TestTavviBook::setAssetDetailsWritesIntoTheDocument()
{
    // webDetails is added to the top level after the asset reference was taken.
    Json document = j(R"({"characters":[{"id":"a"},{"id":"b","description":"x"}]})");
    // The second element is used, so a write to the first one or to a copy would show up below.
    Json &asset = document["characters"][1];
    tavviSetAssetDetails(document, asset, j(R"({"description":"new","prompt":"p"})"));
    // Read again through the document and not through the asset reference, to prove that the
    // change landed in the tree.
    QCOMPARE(text(document["characters"][1]["description"]), QByteArray(R"("new\n图像提示词：p")"));
    QCOMPARE(text(document["webDetails"]),
             QByteArray(R"({"assets":{"b":{"description":"new","prompt":"p"}}})"));
}

void TestTavviBook::currentCostume_data()
{
    QTest::addColumn<QByteArray>("jobEntry");
    QTest::addColumn<QByteArray>("imageJob");
    QTest::addColumn<bool>("current");
    // A job that matches in every respect; the rows below change one thing at a time, so a false
    // result points to that one check.
    const QByteArray ok =
        R"({"id":"j","kind":"image","status":"succeeded","inputCharacter":{"id":"c","name":"H"},)"
        R"("inputContext":{"style":"noir","ratio":"9:16"},"webCostume":{"id":"k","stage":"reference",)"
        R"("snapshot":{"id":"k","name":"Red","scene":"","description":"","prompt":""}}})";
    QTest::newRow("reference current") << ok << QByteArray() << true;
    // Puts an extra key in front of status: a reference taken over from another job does not count
    // as current.
    QTest::newRow("adopted") << QByteArray(ok).replace(R"("status")",
                                                       R"("adoptedFrom":"x","status")")
                             << QByteArray() << false;
    QTest::newRow("not succeeded")
        << QByteArray(ok).replace("succeeded", "running") << QByteArray() << false;
    QTest::newRow("character changed")
        << QByteArray(ok).replace(R"("name":"H")", R"("name":"G")") << QByteArray() << false;
    QTest::newRow("other style") << QByteArray(ok).replace("noir", "ink") << QByteArray() << false;
    // The snapshot inside the job no longer matches the costume as it is now.
    QTest::newRow("costume changed")
        << QByteArray(ok).replace("Red", "Blue") << QByteArray() << false;
    // The order of the replacements matters: "reference" must become "look" before referenceJobIds
    // is added, or that key would be renamed as well.
    const QByteArray look =
        QByteArray(ok)
            .replace("reference", "look")
            .replace(R"("webCostume")", R"("referenceJobIds":["img"],"webCostume")");
    QTest::newRow("look without image") << look << QByteArray() << false;
    // A look depends on the picture it was made from: the given image has to be the first id in
    // referenceJobIds.
    QTest::newRow("look of its first reference")
        << look << QByteArray(R"({"id":"img","kind":"image","status":"succeeded"})") << true;
    QTest::newRow("look of another image")
        << look << QByteArray(R"({"id":"other","kind":"image","status":"succeeded"})") << false;
    // The image has another id but was adopted from job j, the look itself, so the two still
    // belong together.
    QTest::newRow("image adopted from the look")
        << look
        << QByteArray(R"({"id":"other","kind":"image","status":"succeeded","adoptedFrom":"j"})")
        << true;
}

void TestTavviBook::currentCostume()
{
    QFETCH(QByteArray, jobEntry);
    QFETCH(QByteArray, imageJob);
    QFETCH(bool, current);
    const Json document = j(R"({"style":"noir","ratio":"9:16"})");
    const Json asset = j(R"({"id":"c","name":"H"})");
    // scene is null and description and prompt are absent, while the snapshot holds empty texts.
    // All of these have to compare as equal, or the first row would fail.
    const Json costume = j(R"({"id":"k","name":"Red","scene":null})");
    // An empty column means no image at all. The optional is spelled out because nullopt and a
    // TavviJob have no common type for the conditional.
    const std::optional<TavviJob> image =
        imageJob.isEmpty() ? std::nullopt : std::optional<TavviJob>(job(imageJob));
    QCOMPARE(tavviCurrentCostume(job(jobEntry), document, asset, costume, image), current);
}

QTEST_GUILESS_MAIN(TestTavviBook)
#include "tst_tavvi_book.moc"
