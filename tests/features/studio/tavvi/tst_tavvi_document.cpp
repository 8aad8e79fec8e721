/*
 * Data-driven Qt Test cases for the functions that edit a Tavvi document held as JSON: episode
 * handling, copying, comparing, trimming, id making and shot selection. Documents are written as
 * JSON text, parsed by a helper, passed to the function under test and turned back into text, so
 * key order and number form count in the comparison as well as values. Failures thrown by the code
 * are folded into the same text with a leading mark, which lets one table hold results and errors.
 * The random source for ids is state shared across tests, so the test that replaces it must put it
 * back before it can fail.
 */
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include "core/format_exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Parses a literal from a test row. Text that does not parse ends the whole run through qFatal, so
// a typo in a row cannot pass for a result of the code under test.
Json j(const QByteArray &text)
{
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed)
        qFatal("bad test JSON: %s", text.constData());
    return *parsed;
}

// A document of count episodes numbered from 1, the first current.
QByteArray episodesDocument(int count)
{
    // For count 2 this builds
    // {"style":"noir","episodeNumber":1,"episodes":[{"number":1},{"number":2}]}. The comma goes
    // before each entry but the first.
    QByteArray text = R"({"style":"noir","episodeNumber":1,"episodes":[)";
    for (int number = 1; number <= count; ++number)
        text +=
            QByteArray(number > 1 ? "," : "") + R"({"number":)" + QByteArray::number(number) + "}";
    return text + "]}";
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot whose name ends in _data fills
// the table for the slot of the same name without that ending.
class TestTavviDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void episodeFunctions_data();
    void episodeFunctions();
    void copyKeepsKindsAndDoesNotAlias();
    void same_data();
    void same();
    void trimmed_data();
    void trimmed();
    void newId_data();
    void newId();
    void newIdFromSystem();
    void reconcile_data();
    void reconcile();
    void assetId_data();
    void assetId();
};

void TestTavviDocument::episodeFunctions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("input");
    // Target episode for "change". The "sync" and "episodes" calls do not receive it, and the
    // "add" rows pass 0.
    QTest::addColumn<qint64>("number");
    // The result's JSON text, or "!" and the failure's message.
    QTest::addColumn<QByteArray>("expected");

    // With no episode list the document comes back as it was, and no list is created.
    QTest::newRow("sync without episodes")
        << u"sync"_s << QByteArray(R"({"title":"T","script":"s","stage":1,"shots":[]})") << 0LL
        << QByteArray(R"({"title":"T","script":"s","stage":1,"shots":[]})");
    // The top-level script, stage, shots and style are written into episode 2, whose own title "b"
    // stays although the document title is "T". Episode 1 lacks a style and gets "noir", while
    // episode 3 keeps "own". In episode 2 the replaced keys hold their place and the added stage
    // and shots go last.
    QTest::newRow("sync current episode 2 of three")
        << u"sync"_s
        << QByteArray(
               R"({"title":"T","script":"S2","stage":2,"shots":[{"id":1}],"style":"noir",)"
               R"("episodeNumber":2,"episodes":[{"number":1,"title":"a","script":"s1"},)"
               R"({"number":2,"title":"b","script":"old","style":"old"},{"number":3,"style":"own"}]})")
        << 0LL
        << QByteArray(
               R"({"title":"T","script":"S2","stage":2,"shots":[{"id":1}],"style":"noir",)"
               R"("episodeNumber":2,"episodes":[{"number":1,"title":"a","script":"s1","style":"noir"},)"
               R"({"number":2,"title":"b","script":"S2","style":"noir","stage":2,"shots":[{"id":1}]},)"
               R"({"number":3,"style":"own"}]})");
    // Without episodeNumber, episode 1 counts as current. It gains no style because the document
    // has none to copy, but episode 2 is filled with the default style.
    QTest::newRow("sync default style")
        << u"sync"_s << QByteArray(R"({"script":"x","episodes":[{"number":1},{"number":2}]})")
        << 0LL
        << QByteArray(R"({"script":"x","episodes":[{"number":1,"script":"x"},)"
                      R"({"number":2,"style":"xianxia-live-action"}]})");
    // No episode matches 9, so none takes the working values, yet missing styles are still filled.
    // A null style counts as missing.
    QTest::newRow("sync no episode has the current number")
        << u"sync"_s
        << QByteArray(
               R"({"episodeNumber":9,"style":"s","episodes":[{"number":1},{"number":2,"style":null}]})")
        << 0LL
        << QByteArray(R"({"episodeNumber":9,"style":"s","episodes":[{"number":1,"style":"s"},)"
                      R"({"number":2,"style":"s"}]})");
    // A key that is present with null overwrites the episode's [1]. An absent key would leave the
    // episode's value alone, as the missing script does in other rows.
    QTest::newRow("sync null junctions carried")
        << u"sync"_s
        << QByteArray(R"({"junctions":null,"episodes":[{"number":1,"junctions":[1]}]})") << 0LL
        << QByteArray(R"({"junctions":null,"episodes":[{"number":1,"junctions":null}]})");
    // The episode number 1.0 matches the current number 1, and 2.0 is copied without turning into
    // 2. The entry 7 is not an object and is dropped from the list.
    QTest::newRow("sync number kinds kept")
        << u"sync"_s
        << QByteArray(R"({"stage":2.0,"episodes":[{"number":1.0},7],"episodeNumber":1})") << 0LL
        << QByteArray(R"({"stage":2.0,"episodes":[{"number":1.0,"stage":2.0}],"episodeNumber":1})");

    // A document without a list is presented as a single episode 1 built from the top-level
    // values. Its title is empty rather than "T", and absent values become null.
    QTest::newRow("episodes implicit")
        << u"episodes"_s << QByteArray(R"({"title":"T","script":"s","stage":1,"style":"x"})") << 0LL
        << QByteArray(
               R"([{"number":1,"title":"","script":"s","stage":1,"shots":null,"junctions":null,"style":"x"}])");
    // The style stays null here; the default style is not filled in at this step.
    QTest::newRow("episodes empty list is implicit")
        << u"episodes"_s << QByteArray(R"({"episodes":[],"shots":[{"id":2}]})") << 0LL
        << QByteArray(
               R"([{"number":1,"title":"","script":null,"stage":null,"shots":[{"id":2}],"junctions":null,"style":null}])");
    QTest::newRow("episodes rows only")
        << u"episodes"_s << QByteArray(R"({"episodes":[{"number":3},5,{"number":4}]})") << 0LL
        << QByteArray(R"([{"number":3},{"number":4}])");

    // Two steps in a fixed order: the working values are first stored in episode 1, whose script
    // goes from "old" to "one", and then episode 2 is loaded to the top level. Loading first would
    // lose the unsaved "one".
    QTest::newRow("change to episode 2")
        << u"change"_s
        << QByteArray(
               R"({"title":"T","script":"one","stage":3,"shots":[{"id":1}],"junctions":null,)"
               R"("style":"noir","episodeNumber":1,"episodes":[{"number":1,"title":"a",)"
               R"("script":"old","stage":0,"shots":[],"junctions":null,"style":"noir"},)"
               R"({"number":2,"title":"b","script":"two","stage":1,"shots":[{"id":7}],)"
               R"("junctions":[],"style":"ink"}]})")
        << 2LL
        << QByteArray(
               R"({"title":"T","script":"two","stage":1,"shots":[{"id":7}],"junctions":[],)"
               R"("style":"ink","episodeNumber":2,"episodes":[{"number":1,"title":"a",)"
               R"("script":"one","stage":3,"shots":[{"id":1}],"junctions":null,"style":"noir"},)"
               R"({"number":2,"title":"b","script":"two","stage":1,"shots":[{"id":7}],)"
               R"("junctions":[],"style":"ink"}]})");
    // The implied episode 1 is written out as a real entry with a null style, while the top-level
    // style becomes the default.
    QTest::newRow("change without episodes to 1")
        << u"change"_s << QByteArray(R"({"script":"s"})") << 1LL
        << QByteArray(
               R"({"script":"s","episodes":[{"number":1,"title":"","script":"s","stage":null,)"
               R"("shots":null,"junctions":null,"style":null}],"episodeNumber":1,"stage":null,)"
               R"("shots":null,"junctions":null,"style":"xianxia-live-action"})");
    // Episodes are found by number, not by position: the list has a second entry, but its number
    // is 3.
    QTest::newRow("change to a missing episode")
        << u"change"_s << QByteArray(R"({"episodes":[{"number":1},{"number":3}]})") << 2LL
        << QByteArray("!episode_not_found");
    QTest::newRow("change without episodes to 2") << u"change"_s << QByteArray(R"({"script":"s"})")
                                                  << 2LL << QByteArray("!episode_not_found");
    // The new episode is numbered 6, one past 5, and not 3 as the count would give. It starts with
    // an empty script, stage 0 and no shots, takes the document's style, and becomes current.
    QTest::newRow("add after a gap")
        << u"add"_s
        << QByteArray(
               R"({"style":"noir","episodeNumber":1,"episodes":[{"number":1},{"number":5}]})")
        << 0LL
        << QByteArray(
               R"({"style":"noir","episodeNumber":6,"episodes":[{"number":1,"style":"noir"},)"
               R"({"number":5,"style":"noir"},{"number":6,"title":"","script":"","stage":0,)"
               R"("shots":[],"junctions":null,"style":"noir"}],"script":"","stage":0,"shots":[],)"
               R"("junctions":null})");
    // The script "s" moves into the written-out episode 1 before the top level is cleared for
    // episode 2. The document title is left as it was.
    QTest::newRow("add without episodes")
        << u"add"_s << QByteArray(R"({"title":"T","script":"s"})") << 0LL
        << QByteArray(
               R"({"title":"T","script":"","episodes":[{"number":1,"title":"","script":"s",)"
               R"("stage":null,"shots":null,"junctions":null,"style":null},{"number":2,"title":"",)"
               R"("script":"","stage":0,"shots":[],"junctions":null,"style":"xianxia-live-action"}],)"
               R"("episodeNumber":2,"stage":0,"shots":[],"junctions":null,"style":"xianxia-live-action"})");
    // The hundredth episode is still allowed, and the next row shows that one more is refused.
    QTest::newRow("add at 99 episodes")
        << u"add"_s << episodesDocument(99) << 0LL << QByteArray("?100");
    QTest::newRow("add at 100 episodes")
        << u"add"_s << episodesDocument(100) << 0LL << QByteArray("!episode_limit");
    // The text "1" is not converted to a number; the call fails instead.
    QTest::newRow("add over a text number")
        << u"add"_s << QByteArray(R"({"episodes":[{"number":"1"}]})") << 0LL
        << QByteArray("!The episode number is not an integer.");
}

void TestTavviDocument::episodeFunctions()
{
    QFETCH(QString, function);
    QFETCH(QByteArray, input);
    QFETCH(qint64, number);
    QFETCH(QByteArray, expected);

    const Json document = j(input);
    // Text snapshot of the input, compared again at the end to show that the call left its
    // argument unchanged, also when it threw.
    const QByteArray before = toJsonBytes(document);
    QByteArray actual;
    try {
        Json result;
        // A name other than "sync" or "episodes" ends up in tavviChangeEpisode, with the last
        // argument true just for "add". A mistyped name in a row would therefore run as a change.
        if (function == u"sync"_s)
            result = tavviSyncEpisodes(document);
        else if (function == u"episodes"_s)
            result = tavviEpisodes(document);
        else
            result = tavviChangeEpisode(document, number, function == u"add"_s);
        actual = toJsonBytes(result);
        if (expected.startsWith('?')) {
            // Only the episode count is checked for generated documents.
            QCOMPARE(qint64(result.at("episodes").size()), expected.mid(1).toLongLong());
            QCOMPARE(toJsonBytes(result.at("episodeNumber")), expected.mid(1));
            // The two checks above have passed by now, so this satisfies the text comparison after
            // the try block.
            actual = expected;
        }
    } catch (const FormatException &error) {
        // If a row expects a failure and nothing is thrown, actual holds the result's JSON and the
        // comparison fails.
        actual = "!" + error.message().toUtf8();
    } catch (const TavviTypeError &error) {
        actual = "!" + error.message().toUtf8();
    }
    QCOMPARE(actual, expected);
    QCOMPARE(toJsonBytes(document), before);
}

void TestTavviDocument::copyKeepsKindsAndDoesNotAlias()
{
    // The values are picked to expose lossy copying: 2.0 must not become 2, the last number is
    // 2^64 - 1 and does not fit a signed 64-bit integer, and "b" stands before "a" so that sorting
    // would show.
    const Json document = j(R"({"b":2.0,"a":[{"x":1}],"n":18446744073709551615})");
    Json copy = tavviCopy(document);
    QCOMPARE(toJsonBytes(copy), toJsonBytes(document));
    // Writes through a nested list and object, because a copy that shared its inner values would
    // change the source here.
    copy["a"][0]["x"] = 5;
    QCOMPARE(toJsonBytes(document),
             QByteArray(R"({"b":2.0,"a":[{"x":1}],"n":18446744073709551615})"));

    // A replaced value keeps its place; a key set again after erase goes last.
    Json edited = tavviCopy(document);
    edited["b"] = 3;
    QCOMPARE(toJsonBytes(edited), QByteArray(R"({"b":3,"a":[{"x":1}],"n":18446744073709551615})"));
    // A value that is not an object is copied as an empty object.
    QCOMPARE(toJsonBytes(tavviCopy(j("[1]"))), QByteArray("{}"));
}

void TestTavviDocument::same_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    // Numbers are compared by value, so 2 equals 2.0 even inside a list.
    QTest::newRow("integer and real")
        << QByteArray(R"({"a":[1,2]})") << QByteArray(R"({"a":[1,2.0]})") << true;
    // A key holding null is not the same as no key.
    QTest::newRow("null and missing") << QByteArray(R"({"a":null})") << QByteArray("{}") << false;
    QTest::newRow("key order") << QByteArray(R"({"a":1,"b":{"c":2,"d":3}})")
                               << QByteArray(R"({"b":{"d":3,"c":2},"a":1})") << true;
    QTest::newRow("list order") << QByteArray("[1,2]") << QByteArray("[2,1]") << false;
    QTest::newRow("different size")
        << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1,"b":1})") << false;
    QTest::newRow("text and number") << QByteArray(R"("1")") << QByteArray("1") << false;
    QTest::newRow("empty map and list") << QByteArray("{}") << QByteArray("[]") << false;
    QTest::newRow("null and null") << QByteArray("null") << QByteArray("null") << true;
    QTest::newRow("unsigned and signed") << QByteArray("3") << QByteArray("-3") << false;
    // Both have the same 64-bit pattern, so a plain cast to a signed type would wrongly call them
    // equal.
    QTest::newRow("largest unsigned and minus one")
        << QByteArray("18446744073709551615") << QByteArray("-1") << false;
    QTest::newRow("unsigned and real") << QByteArray("7") << QByteArray("7.0") << true;
    QTest::newRow("false and zero") << QByteArray("false") << QByteArray("0") << false;
}

void TestTavviDocument::same()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QCOMPARE(tavviSame(j(a), j(b)), same);
    // Swapping the arguments catches a comparison that walks the keys of one side only: {"a":1}
    // would then match {"a":1,"b":1} in one direction.
    QCOMPARE(tavviSame(j(b), j(a)), same);
}

void TestTavviDocument::trimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << u" \t a b \r\n"_s << u"a b"_s;
    // U+FEFF is not white space in Unicode, so QString::trimmed() alone would leave it in place.
    // Here the two characters are stripped in either order.
    QTest::newRow("next line and BOM") << u"\u0085\uFEFFname\uFEFF\u0085"_s << u"name"_s;
    QTest::newRow("ideographic and narrow") << u"\u3000\u202Fx\u205F\u2029"_s << u"x"_s;
    // U+200B is not white space either, but unlike U+FEFF it must stay.
    QTest::newRow("zero-width space kept") << u"\u200Bx\u200B"_s << u"\u200Bx\u200B"_s;
    // A null and an empty QString compare equal, so the row accepts either one.
    QTest::newRow("only spaces") << u"\u00A0\u1680\u2000\u200A"_s << QString();
}

void TestTavviDocument::trimmed()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(tavviTrimmed(text), expected);
}

void TestTavviDocument::newId_data()
{
    QTest::addColumn<int>("fill");
    QTest::addColumn<QString>("expected");
    // Shows the bits that a version 4 UUID fixes whatever the random bytes are: byte 6 goes from
    // 00 to 40 and byte 8 from 00 to 80.
    QTest::newRow("zero bytes") << 0x00 << u"00000000-0000-4000-8000-000000000000"_s;
    // The opposite case shows that bits are also cleared: byte 6 goes from ff to 4f and byte 8
    // from ff to bf.
    QTest::newRow("all bits") << 0xFF << u"ffffffff-ffff-4fff-bfff-ffffffffffff"_s;
}

void TestTavviDocument::newId()
{
    QFETCH(int, fill);
    QFETCH(QString, expected);
    setTavviRandomSource([fill]() {
        std::array<quint8, 16> bytes{};
        bytes.fill(quint8(fill));
        return bytes;
    });
    const QString id = tavviNewId();
    // Must come before the comparison, because a failing QCOMPARE returns at once and would leave
    // the fixed bytes in place for newIdFromSystem, which needs two different ids.
    setTavviRandomSource({});
    QCOMPARE(id, expected);
}

void TestTavviDocument::newIdFromSystem()
{
    const QString first = tavviNewId();
    // 32 hex digits and four hyphens. Index 14 opens the third group and holds the version; index
    // 19 opens the fourth, where the variant bits allow just 8, 9, a or b.
    QCOMPARE(first.size(), 36);
    QCOMPARE(first.at(14), u'4');
    QVERIFY(u"89ab"_s.contains(first.at(19)));
    QCOMPARE(first, first.toLower());
    QVERIFY(first != tavviNewId());
}

void TestTavviDocument::reconcile_data()
{
    QTest::addColumn<QList<qint64>>("selected");
    QTest::addColumn<QList<qint64>>("previous");
    QTest::addColumn<QList<qint64>>("current");
    QTest::addColumn<QList<qint64>>("expected");
    // Shot 3 is not in previous, so it counts as new and is selected. Shot 2 was there but
    // unselected, and stays so.
    QTest::newRow("new shot chosen")
        << QList<qint64>{1} << QList<qint64>{1, 2} << QList<qint64>{1, 2, 3} << QList<qint64>{1, 3};
    // Selected shot 1 no longer exists and drops out, and shot 2 does not take its place, so the
    // result may be empty.
    QTest::newRow("left out stays out")
        << QList<qint64>{1} << QList<qint64>{1, 2} << QList<qint64>{2} << QList<qint64>{};
    // The result follows current, with the new shot 9 between the two kept ones, not the order in
    // selected.
    QTest::newRow("order of current") << QList<qint64>{1, 4} << QList<qint64>{1, 4}
                                      << QList<qint64>{4, 9, 1} << QList<qint64>{4, 9, 1};
}

void TestTavviDocument::reconcile()
{
    QFETCH(QList<qint64>, selected);
    QFETCH(QList<qint64>, previous);
    QFETCH(QList<qint64>, current);
    QFETCH(QList<qint64>, expected);
    QCOMPARE(reconcileTavviSelection(selected, previous, current), expected);
}

void TestTavviDocument::assetId_data()
{
    QTest::addColumn<QByteArray>("asset");
    QTest::addColumn<QString>("expected");
    // Without an id, one is derived from the name: "asset-" and 16 hex digits of a hash. The same
    // name thus gives the same id, and the next row shows that a null id counts as none.
    QTest::newRow("name") << QByteArray(R"({"name":"abc"})") << u"asset-6cc43f858fbb7633"_s;
    QTest::newRow("null id") << QByteArray(R"({"id":null,"name":"abc"})")
                             << u"asset-6cc43f858fbb7633"_s;
    // An id that is text is used as it is, and the name plays no part.
    QTest::newRow("id") << QByteArray(R"({"id":"c1","name":"abc"})") << u"c1"_s;
    // SHA-256 of the four characters null.
    QTest::newRow("no name") << QByteArray("{}") << u"asset-74234e98afe7498f"_s;
    // A numeric id is refused rather than turned into "3" or replaced by a derived id.
    QTest::newRow("number id") << QByteArray(R"({"id":3})") << u"!The asset id is not text."_s;
}

void TestTavviDocument::assetId()
{
    QFETCH(QByteArray, asset);
    QFETCH(QString, expected);
    QString actual;
    try {
        actual = tavviAssetId(j(asset));
    } catch (const TavviTypeError &error) {
        actual = u"!"_s + error.message();
    }
    QCOMPARE(actual, expected);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTavviDocument)
#include "tst_tavvi_document.moc"
