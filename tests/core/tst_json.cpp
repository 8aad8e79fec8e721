/*
 * Checks the JSON layer: parsing text, reading members leniently, building records and writing
 * bytes. The readers give an empty value of their type for a missing or mistyped member instead of
 * throwing, and most cases feed them one sample object with a member of each kind. Where several
 * key names are passed, typed readers and firstPresent choose differently: the former skip a value
 * of the wrong type, the latter skips only missing and null. Parsing gives nullopt for malformed
 * text, which includes nesting beyond kJsonMaxDepth.
 */
#include "core/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A minimal record type: the record readers need only its static fromJson, and recordsWithId also
// looks at its id.
struct Entry
{
    QString id;
    QString title;

    // Never fails: a member that is missing or not a text leaves its field empty, and the record
    // readers then judge the entry by that.
    static Entry fromJson(const Json &json)
    {
        return {JsonRead::string(json, {"id", "entry_id"}), JsonRead::string(json, "title")};
    }
};

// "real", "huge", "nothing" and the mixed "list" are there for the edge cases. "orgId" and
// "org_id" deliberately differ in type, so the result shows which spelling a reader chose.
Json sample()
{
    return Json::parse(R"({
        "text": "héllo 你好",
        "number": 42,
        "negative": -7,
        "real": 2.75,
        "huge": 18446744073709551615,
        "flag": true,
        "nothing": null,
        "list": ["a", 1, "b", null],
        "object": {"inner": 1},
        "user_id": "snake",
        "orgId": 9,
        "org_id": "mistyped first"
    })");
}

// depth arrays, one inside the other, around a number.
QByteArray nestedArrays(int depth)
{
    // For depth 2 this gives [[1]].
    return QByteArray(depth, '[') + '1' + QByteArray(depth, ']');
}

// depth objects, each the value of "a" in the one around it.
QByteArray nestedObjects(int depth)
{
    // For depth 2 this gives {"a":{"a":1}}.
    return QByteArray("{\"a\":").repeated(depth) + '1' + QByteArray(depth, '}');
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWellTypedValues();
    void mistypedOrMissingGivesEmpty_data();
    void mistypedOrMissingGivesEmpty();
    void keyFormsTakeFirstWellTyped();
    void firstPresentSkipsMissingAndNull_data();
    void firstPresentSkipsMissingAndNull();
    void recordListsDropEntriesWithoutId();
    void parseAndDump();
    void textsKeepALeadingByteOrderMark_data();
    void textsKeepALeadingByteOrderMark();
    void nestingDeeperThanTheLimitIsMalformed_data();
    void nestingDeeperThanTheLimitIsMalformed();
};

void TestJson::readsWellTypedValues()
{
    const Json json = sample();
    QCOMPARE(JsonRead::string(json, "text"), QStringLiteral("héllo 你好"));
    QCOMPARE(JsonRead::integer(json, "number"), 42);
    QCOMPARE(JsonRead::integer(json, "negative"), -7);
    // An integer reader given 2.75 drops the fraction and does not treat the value as mistyped.
    QCOMPARE(JsonRead::integer(json, "real"), 2);
    QCOMPARE(JsonRead::number(json, "real"), 2.75);
    QCOMPARE(JsonRead::number(json, "number"), 42.0);
    QCOMPARE(JsonRead::boolean(json, "flag"), true);
    // Entries that are not texts are left out, so the 1 and the null vanish; array() below still
    // returns all four.
    QCOMPARE(JsonRead::stringList(json, "list"),
             QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(JsonRead::integer(JsonRead::object(json, "object"), "inner"), 1);
    QCOMPARE(JsonRead::array(json, "list").size(), 4u);
    QCOMPARE(JsonRead::optionalString(json, "text"), std::optional(QStringLiteral("héllo 你好")));
    QCOMPARE(JsonRead::optionalInteger(json, "number"), std::optional<qint64>(42));
}

void TestJson::mistypedOrMissingGivesEmpty_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("missing") << "absent";
    QTest::newRow("null") << "nothing";
    QTest::newRow("number") << "number";
    QTest::newRow("text") << "text";
    QTest::newRow("list") << "list";
    QTest::newRow("object") << "object";
}

void TestJson::mistypedOrMissingGivesEmpty()
{
    QFETCH(QString, key);
    const Json json = sample();
    const std::string name = key.toStdString();
    // The raw value decides which readers must come back empty, so every row can run the same
    // checks and skip only those for its own type.
    const Json *raw = JsonRead::find(json, name);

    if (!raw || !raw->is_string()) {
        QCOMPARE(JsonRead::string(json, name), QString());
        QCOMPARE(JsonRead::optionalString(json, name), std::nullopt);
    }
    if (!raw || !raw->is_number()) {
        QCOMPARE(JsonRead::integer(json, name), 0);
        QCOMPARE(JsonRead::number(json, name), 0.0);
        QCOMPARE(JsonRead::optionalInteger(json, name), std::nullopt);
    }
    // No guard is needed here, since none of the rows names a boolean member.
    QCOMPARE(JsonRead::boolean(json, name), false);
    // empty() is true for a JSON null as well, so the type check is what proves that an object
    // came back.
    if (!raw || !raw->is_object())
        QVERIFY(JsonRead::object(json, name).empty() && JsonRead::object(json, name).is_object());
    if (!raw || !raw->is_array()) {
        QVERIFY(JsonRead::array(json, name).empty() && JsonRead::array(json, name).is_array());
        QVERIFY(JsonRead::stringList(json, name).isEmpty());
    }
    // Reading into a non-object never throws either.
    QCOMPARE(JsonRead::string(Json::array({1, 2}), name), QString());
    QCOMPARE(JsonRead::integer(Json("text"), name), 0);
}

void TestJson::keyFormsTakeFirstWellTyped()
{
    const Json json = sample();
    // "userId" is absent, so the second spelling supplies the value.
    QCOMPARE(JsonRead::string(json, {"userId", "user_id"}), QStringLiteral("snake"));
    // "org_id" holds a text, which is no integer: the camel-case number is taken.
    QCOMPARE(JsonRead::integer(json, {"org_id", "orgId"}), 9);
    // The same keys in the same order as above, now read as text: the first one fits and wins.
    QCOMPARE(JsonRead::string(json, {"org_id", "orgId"}), QStringLiteral("mistyped first"));
    QCOMPARE(JsonRead::string(json, {"none", "nope"}), QString());
    // An unsigned value past the signed range is mistyped, not wrapped.
    QCOMPARE(JsonRead::integer(json, "huge"), 0);
}

void TestJson::firstPresentSkipsMissingAndNull_data()
{
    QTest::addColumn<QByteArray>("json");
    // The key whose value is taken; empty for none.
    QTest::addColumn<QString>("taken");

    QTest::newRow("first key present")
        << QByteArray(R"({"cover_url": "a", "coverUrl": "b"})") << u"cover_url"_s;
    QTest::newRow("first null, second present")
        << QByteArray(R"({"cover_url": null, "coverUrl": "b"})") << u"coverUrl"_s;
    QTest::newRow("first missing, second present")
        << QByteArray(R"({"coverUrl": "b"})") << u"coverUrl"_s;
    // Unlike the typed readers, firstPresent does not look at the type, so the 5 hides the usable
    // text behind it.
    QTest::newRow("first mistyped is still taken")
        << QByteArray(R"({"cover_url": 5, "coverUrl": "b"})") << u"cover_url"_s;
    QTest::newRow("first empty text is present")
        << QByteArray(R"({"cover_url": "", "coverUrl": "b"})") << u"cover_url"_s;
    QTest::newRow("both null") << QByteArray(R"({"cover_url": null, "coverUrl": null})")
                               << QString();
    QTest::newRow("none present") << QByteArray(R"({"cover": "a"})") << QString();
    QTest::newRow("array") << QByteArray(R"(["cover_url", "coverUrl"])") << QString();
    QTest::newRow("text") << QByteArray(R"("cover_url")") << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
}

void TestJson::firstPresentSkipsMissingAndNull()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, taken);
    const Json value = Json::parse(json.toStdString());

    const Json *found = JsonRead::firstPresent(value, {"cover_url", "coverUrl"});

    if (taken.isEmpty()) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        // Compares addresses, not contents: the result must point at the member inside the parsed
        // value. It is therefore valid only as long as that value lives unchanged.
        QCOMPARE(found, JsonRead::find(value, taken.toStdString()));
    }
}

void TestJson::recordListsDropEntriesWithoutId()
{
    const Json list = Json::parse(R"([
        {"id": "a", "title": "first"},
        {"title": "no id"},
        "not an object",
        {"entry_id": "b", "title": "snake id"},
        {"id": "", "title": "empty id"},
        {"id": 3, "title": "numeric id"}
    ])");
    // Five of the six entries are objects and become records; only the bare text is dropped at
    // this stage.
    const QList<Entry> all = JsonRead::records<Entry>(list);
    QCOMPARE(all.size(), 5);
    // Of those five, "a" and "b" remain. A missing id, an empty one and the numeric 3 all read as
    // an empty text.
    const QList<Entry> withId = JsonRead::recordsWithId<Entry>(list);
    QCOMPARE(withId.size(), 2);
    QCOMPARE(withId.at(0).title, QStringLiteral("first"));
    QCOMPARE(withId.at(1).id, QStringLiteral("b"));
    // An object where a list is expected yields no records.
    QVERIFY(JsonRead::records<Entry>(Json::object()).isEmpty());
}

void TestJson::parseAndDump()
{
    QCOMPARE(parseJson("{\"a\":"), std::nullopt);
    // Empty input is malformed too, not a null value.
    QCOMPARE(parseJson(""), std::nullopt);
    const std::optional<Json> parsed = parseJson(R"({"z": 1, "a": 2.0, "t": "你"})");
    // "z" stays ahead of "a", and 2.0 is not shortened to 2.
    QVERIFY(parsed);
    // Key order and the integer/real distinction survive a round trip.
    QCOMPARE(toJsonBytes(*parsed), QByteArray(R"({"z":1,"a":2.0,"t":"你"})"));

    Json built;
    built["name"] = QStringLiteral("Késtrin");
    QCOMPARE(built["name"].get<QString>(), QStringLiteral("Késtrin"));
}

void TestJson::textsKeepALeadingByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");

    QTest::newRow("escaped mark") << QByteArray(R"({"t":"\uFEFFabc"})") << u"\uFEFFabc"_s;
    // The literal is split after \xBF because a hexadecimal escape takes every hex digit that
    // follows, and "abc" consists of them.
    QTest::newRow("raw mark") << QByteArray("{\"t\":\"\xEF\xBB\xBF"
                                            "abc\"}")
                              << u"\uFEFFabc"_s;
    QTest::newRow("only a mark") << QByteArray(R"({"t":"\uFEFF"})") << u"\uFEFF"_s;
    QTest::newRow("two marks") << QByteArray(R"({"t":"\uFEFF\uFEFF"})") << u"\uFEFF\uFEFF"_s;
}

// A string of an answer that starts with U+FEFF keeps it through every reader.
void TestJson::textsKeepALeadingByteOrderMark()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);

    // The mark matters only at the start of a text, where a decoder that takes it for an encoding
    // signature would strip it.
    const std::optional<Json> parsed = parseJson(document);
    QVERIFY(parsed);
    QCOMPARE(JsonRead::string(*parsed, "t"), text);
    QCOMPARE(JsonRead::optionalString(*parsed, "t"), std::optional<QString>(text));
    QCOMPARE(JsonRead::toString(parsed->at("t")), text);
    QCOMPARE(parsed->at("t").get<QString>(), text);
    // The braces hold a key and value pair, so this builds {"l": [text]}, an object.
    const Json list = {{"l", Json::array({parsed->at("t")})}};
    QCOMPARE(JsonRead::stringList(list, "l"), QStringList{text});
    // And back: the mark is written as it came.
    Json written;
    written["t"] = text;
    QCOMPARE(parseJson(toJsonBytes(written))->at("t").get<QString>(), text);
}

void TestJson::nestingDeeperThanTheLimitIsMalformed_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("readable");

    QTest::newRow("200000 arrays") << nestedArrays(200000) << false;
    QTest::newRow("200000 objects") << nestedObjects(200000) << false;
    // Depth has to be noticed while the brackets open, as there is no closing one to wait for.
    QTest::newRow("200000 arrays, never closed") << QByteArray(200000, '[') << false;
    // Each repeat opens an array and an object, so 100000 repeats nest 200000 levels.
    QTest::newRow("arrays and objects mixed")
        << QByteArray("[{\"a\":").repeated(100000) + "1" + QByteArray("}]").repeated(100000)
        << false;
    // Together with the row at the limit this pins the boundary: kJsonMaxDepth levels are read,
    // one more is refused.
    QTest::newRow("one past the limit") << nestedArrays(kJsonMaxDepth + 1) << false;
    QTest::newRow("100 arrays") << nestedArrays(100) << true;
    QTest::newRow("100 objects") << nestedObjects(100) << true;
    QTest::newRow("at the limit") << nestedObjects(kJsonMaxDepth) << true;
    // Brackets within a text are plain characters and must not count as nesting.
    QTest::newRow("brackets inside a string")
        << "{\"t\":\"" + QByteArray(200000, '[') + "\"}" << true;
    // The text begins with an escaped quote. Taking that quote for the end of the text would make
    // the braces after it count as levels.
    QTest::newRow("escaped quote inside a string")
        << "[\"\\\"" + QByteArray(200000, '{') + "\"]" << true;
    // 100001 empty arrays side by side are only two levels deep, so the limit has to follow the
    // current depth and not the number of brackets.
    QTest::newRow("many siblings, shallow")
        << "[" + QByteArray("[],").repeated(100000) + "[]]" << true;
}

// Refused before anything walks the value, so copying, comparing and writing it back never
// recurse deeper than the limit.
void TestJson::nestingDeeperThanTheLimitIsMalformed()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, readable);

    const std::optional<Json> parsed = parseJson(document);
    QCOMPARE(parsed.has_value(), readable);
    if (parsed) {
        const Json copy = *parsed;
        QVERIFY(copy == *parsed);
        // What was accepted once must be accepted again after being written out.
        QCOMPARE(parseJson(toJsonBytes(copy)).has_value(), true);
    }
}

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
