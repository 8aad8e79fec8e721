/*
 * Checks readers that take a pointer to a JSON value, with nullptr for a missing member, and never
 * guess when the type does not fit. numberValue returns JSON, so an integer stays distinct from a
 * real; numberOrZero flattens the same kinds of input to a double; truncatedInteger accepts only
 * real JSON numbers. Member lookup, text, flag, map and list readers are covered by tables and by
 * one case over a mixed object. In the tables an empty cell stands for "missing" on the input side
 * and for "none" on the result side.
 */
#include "core/json_value_read.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// Wraps the reader's QList in one JSON array, so that it can be compared as a whole with a parsed
// array.
Json listOf(const QList<Json> &values)
{
    return Json(std::vector<Json>(values.cbegin(), values.cend()));
}

// The value of "v" in {"v": valueText}, kept alive by holder; nullptr for an empty text.
const Json *valueOf(Json &holder, const QString &valueText)
{
    if (valueText.isEmpty())
        return nullptr;
    // The returned pointer leads into holder, so it is valid only until holder is assigned again
    // or destroyed.
    holder = Json::parse(u"{\"v\": %1}"_s.arg(valueText).toStdString());
    return &holder["v"];
}

// The value a case reads: nullptr stands for a member that is missing.
const Json *memberValueOf(const Json &json)
{
    // Passes on the address of the caller's value, which has to outlive the pointer.
    return json.is_discarded() ? nullptr : &json;
}

Json parsedOrMissing(const QString &text)
{
    // Discarded is used for "missing" because a JSON null is a present value with its own row.
    return text.isEmpty() ? Json(Json::value_t::discarded) : Json::parse(text.toStdString());
}

} // namespace

class TestJsonValueRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberValue_data();
    void numberValue();
    void truncatedInteger_data();
    void truncatedInteger();
    void textsMapsAndFlags();
    void member_data();
    void member();
    void readers_data();
    void readers();
    void numberInText_data();
    void numberInText();
};

void TestJsonValueRead::numberValue_data()
{
    QTest::addColumn<QString>("value");
    // The JSON the reader gives, or empty for none.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("integer");
    QTest::newRow("integer") << u"3"_s << u"3"_s << true;
    QTest::newRow("real") << u"2.5"_s << u"2.5"_s << false;
    // 2.0 must not turn into 2: the kind of number is part of the result, not only its size.
    QTest::newRow("real with no fraction stays real") << u"2.0"_s << u"2.0"_s << false;
    QTest::newRow("integer text") << u"\"12\""_s << u"12"_s << true;
    QTest::newRow("decimal text") << u"\"0.8\""_s << u"0.8"_s << false;
    // Spaces around the number in a text are ignored.
    QTest::newRow("padded decimal text") << u"\" 12.5 \""_s << u"12.5"_s << false;
    // An exponent makes the number real even where its value is whole, hence 1000.0 and not 1000.
    QTest::newRow("exponent text is real") << u"\"1e3\""_s << u"1000.0"_s << false;
    // The twenty nines exceed the largest unsigned 64-bit integer, about 1.8e19, so the number
    // falls back to a real and is rounded to 1e+20.
    QTest::newRow("integer text too large") << u"\"99999999999999999999\""_s << u"1e+20"_s << false;
    QTest::newRow("word") << u"\"high\""_s << QString() << false;
    // The whole text has to be a number; a leading 7 is not picked out of "7 sec".
    QTest::newRow("number and unit") << u"\"7 sec\""_s << QString() << false;
    // Infinity and NaN cannot be written as JSON numbers, so their spellings give no number.
    QTest::newRow("infinity text") << u"\"-Infinity\""_s << QString() << false;
    QTest::newRow("short infinity text") << u"\"inf\""_s << QString() << false;
    QTest::newRow("NaN text") << u"\"NaN\""_s << QString() << false;
    QTest::newRow("hexadecimal text") << u"\"0x10\""_s << QString() << false;
    QTest::newRow("lone point") << u"\".\""_s << QString() << false;
    QTest::newRow("empty text") << u"\"\""_s << QString() << false;
    QTest::newRow("boolean") << u"false"_s << QString() << false;
    // A list is not unwrapped, even when it holds a single number.
    QTest::newRow("one-element list") << u"[3]"_s << QString() << false;
    QTest::newRow("null") << u"null"_s << QString() << false;
    QTest::newRow("missing") << QString() << QString() << false;
}

void TestJsonValueRead::numberValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, integer);
    Json holder;
    const std::optional<Json> number = JsonValueRead::numberValue(valueOf(holder, value));
    if (expected.isEmpty()) {
        QVERIFY(!number.has_value());
        return;
    }
    QVERIFY(number.has_value());
    // The written form shows the kind as well as the value: "2.0" and "2" differ here though the
    // numbers are equal.
    QCOMPARE(QString::fromStdString(number->dump()), expected);
    // True for signed and unsigned integers alike, so 3 passes although the parser stores it as
    // unsigned.
    QCOMPARE(number->is_number_integer(), integer);
}

void TestJsonValueRead::truncatedInteger_data()
{
    QTest::addColumn<QString>("value");
    // The integer, or empty for none.
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << u"7"_s << u"7"_s;
    // The fraction is cut off, giving -7; rounding down would give -8.
    QTest::newRow("real toward zero") << u"-7.9"_s << u"-7"_s;
    // 2^63 - 1 must come back exactly. Passing it through a double would round it to 2^63, which
    // no longer fits.
    QTest::newRow("largest integer") << u"9223372036854775807"_s << u"9223372036854775807"_s;
    // 2^64 - 1 does not fit a signed 64-bit integer, so there is no result instead of a wrapped
    // -1.
    QTest::newRow("unsigned past the largest") << u"18446744073709551615"_s << QString();
    // Converting an out-of-range real to an integer is undefined in C++, so the range has to be
    // checked before the cast.
    QTest::newRow("real out of range") << u"1e300"_s << QString();
    // Differs from numberValue, which does read a number out of a text.
    QTest::newRow("numeric text") << u"\"7\""_s << QString();
    QTest::newRow("boolean") << u"true"_s << QString();
}

void TestJsonValueRead::truncatedInteger()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Json holder;
    // Dereferenced without a check, so each row needs a non-empty value: valueOf gives nullptr for
    // an empty one.
    const std::optional<qint64> whole = JsonValueRead::truncatedInteger(*valueOf(holder, value));
    QCOMPARE(whole ? QString::number(*whole) : QString(), expected);
}

void TestJsonValueRead::textsMapsAndFlags()
{
    using namespace JsonValueRead;
    // "list" mixes objects with other kinds and "map" nests a list, so one object serves both the
    // fitting and the mistyped reads.
    const Json object = parsed(R"({"empty": "", "text": "a", "number": 1, "flag": true,
        "nothing": null, "list": [1, {"a": 1}, "x", {"b": 2}, null], "map": {"k": [1]}})");
    // Hands out pointers into object, in the form the readers take.
    const auto at = [&object](const char *key) {
        return JsonRead::find(object, key);
    };
    QCOMPARE(text(at("text")), u"a"_s);
    QCOMPARE(text(at("number")), QString());
    QCOMPARE(text(nullptr), QString());
    // An empty text counts as no text for optionalText, just like a wrong type.
    QCOMPARE(optionalText(at("empty")), std::nullopt);
    QCOMPARE(optionalText(at("text")), u"a"_s);
    QCOMPARE(optionalText(at("number")), std::nullopt);
    // textForm gives a text as it is, without quotes, and anything else as compact JSON.
    QCOMPARE(textForm(at("text")), u"a"_s);
    QCOMPARE(textForm(at("number")), u"1"_s);
    // A null that is present reads as "null", while a missing member below gives an empty text.
    QCOMPARE(textForm(at("nothing")), u"null"_s);
    QCOMPARE(textForm(at("map")), u"{\"k\":[1]}"_s);
    QCOMPARE(textForm(nullptr), QString());
    QVERIFY(isTrue(at("flag")));
    QVERIFY(!isTrue(at("number")));
    QVERIFY(!isTrue(nullptr));
    // Keeps the two objects in their order and drops the 1, "x" and null between them.
    QCOMPARE_JSON(listOf(mapList(at("list"))), parsed(R"([{"a": 1}, {"b": 2}])"));
    // A single object is not treated as a list of one.
    QVERIFY(mapList(at("map")).isEmpty());
    QCOMPARE_JSON(mapValue(at("map")), parsed(R"({"k": [1]})"));
    QCOMPARE_JSON(mapValue(at("list")), Json::object());
    QCOMPARE_JSON(mapValue(nullptr), Json::object());
}

void TestJsonValueRead::member_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("fallback");
    // Empty when nothing is found.
    QTest::addColumn<QString>("expected");
    QTest::newRow("first key") << uR"({"a": 1, "b": 2})"_s << u"b"_s << u"1"_s;
    QTest::newRow("fallback when missing") << uR"({"b": 2})"_s << u"b"_s << u"2"_s;
    QTest::newRow("fallback when null") << uR"({"a": null, "b": 2})"_s << u"b"_s << u"2"_s;
    // The lookup moves on only past missing and null, so the text wins although "b" holds a
    // number.
    QTest::newRow("a mistyped first is taken")
        << uR"({"a": "x", "b": 2})"_s << u"b"_s << u"\"x\""_s;
    QTest::newRow("both null") << uR"({"a": null, "b": null})"_s << u"b"_s << QString();
    QTest::newRow("no fallback") << uR"({"b": 2})"_s << QString() << QString();
    QTest::newRow("null, no fallback") << uR"({"a": null})"_s << QString() << QString();
    QTest::newRow("not an object") << u"[1]"_s << u"b"_s << QString();
}

void TestJsonValueRead::member()
{
    QFETCH(QString, json);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    const Json object = Json::parse(json.toStdString());
    const std::string key = fallback.toStdString();
    const Json *found = JsonValueRead::member(object, "a", key);
    // dump() puts quotes around a text, which is why the mistyped row expects "x" with them.
    QCOMPARE(found ? QString::fromStdString(found->dump()) : QString(), expected);
}

void TestJsonValueRead::readers_data()
{
    // An empty value is a missing member.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isTrue");
    QTest::addColumn<int>("mapSize");
    QTest::addColumn<int>("listSize");
    QTest::addColumn<double>("number");
    QTest::newRow("missing") << QString() << QString() << false << 0 << 0 << 0.0;
    QTest::newRow("text") << u"\"hi\""_s << u"hi"_s << false << 0 << 0 << 0.0;
    QTest::newRow("empty text") << u"\"\""_s << QString() << false << 0 << 0 << 0.0;
    QTest::newRow("integer") << u"12"_s << QString() << false << 0 << 0 << 12.0;
    QTest::newRow("real") << u"12.5"_s << QString() << false << 0 << 0 << 12.5;
    // The text reader and the number reader both accept this value, each in its own form.
    QTest::newRow("numeric text") << u"\"12.5\""_s << u"12.5"_s << false << 0 << 0 << 12.5;
    QTest::newRow("integer text") << u"\"-7\""_s << u"-7"_s << false << 0 << 0 << -7.0;
    // Two spaces are a non-empty text, so optionalText returns them, yet they hold no number.
    QTest::newRow("blank text") << u"\"  \""_s << u"  "_s << false << 0 << 0 << 0.0;
    QTest::newRow("word") << u"\"twelve\""_s << u"twelve"_s << false << 0 << 0 << 0.0;
    QTest::newRow("hexadecimal") << u"\"0x10\""_s << u"0x10"_s << false << 0 << 0 << 0.0;
    QTest::newRow("infinity text") << u"\"inf\""_s << u"inf"_s << false << 0 << 0 << 0.0;
    QTest::newRow("true") << u"true"_s << QString() << true << 0 << 0 << 0.0;
    QTest::newRow("false") << u"false"_s << QString() << false << 0 << 0 << 0.0;
    QTest::newRow("text true") << u"\"true\""_s << u"true"_s << false << 0 << 0 << 0.0;
    QTest::newRow("null") << u"null"_s << QString() << false << 0 << 0 << 0.0;
    QTest::newRow("empty object") << u"{}"_s << QString() << false << 0 << 0 << 0.0;
    QTest::newRow("object") << uR"({"a": 1, "b": 2})"_s << QString() << false << 2 << 0 << 0.0;
    // The empty object counts, so two of the five entries are kept.
    QTest::newRow("list keeps only objects")
        << uR"([{"a": 1}, 2, "x", null, {}])"_s << QString() << false << 0 << 2 << 0.0;
}

void TestJsonValueRead::readers()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(bool, isTrue);
    QFETCH(int, mapSize);
    QFETCH(int, listSize);
    QFETCH(double, number);
    const Json json = parsedOrMissing(value);
    const Json *read = memberValueOf(json);
    QCOMPARE(JsonValueRead::text(read), text);
    // Only a non-empty text is one.
    QCOMPARE(JsonValueRead::optionalText(read),
             text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    QCOMPARE(JsonValueRead::isTrue(read), isTrue);
    // A null has size 0 as well, so the type is checked separately from the size.
    QVERIFY(JsonValueRead::mapValue(read).is_object());
    QCOMPARE(int(JsonValueRead::mapValue(read).size()), mapSize);
    QCOMPARE(JsonValueRead::mapList(read).size(), listSize);
    // Zero stands for "no number" here, so a row expecting 0.0 cannot tell a refusal from a real
    // zero; the numberInText rows do that.
    QCOMPARE(JsonValueRead::numberOrZero(read), number);
}

void TestJsonValueRead::numberInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("expected");
    QTest::newRow("integer") << u"12"_s << true << 12.0;
    QTest::newRow("signed decimal") << u"-7.25"_s << true << -7.25;
    QTest::newRow("leading point") << u".5"_s << true << 0.5;
    QTest::newRow("trailing point") << u"5."_s << true << 5.0;
    QTest::newRow("exponent") << u"1.5e3"_s << true << 1500.0;
    QTest::newRow("spaces around") << u"  42 "_s << true << 42.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blank") << u"  "_s << false << 0.0;
    QTest::newRow("word") << u"twelve"_s << false << 0.0;
    QTest::newRow("hexadecimal") << u"0x10"_s << false << 0.0;
    QTest::newRow("infinity") << u"inf"_s << false << 0.0;
    // Beyond the range of a double, about 1.8e308: refused instead of becoming infinity.
    QTest::newRow("too large to hold") << u"1e400"_s << false << 0.0;
    // The comma is not skipped, and the 1 before it is not taken on its own.
    QTest::newRow("thousands separator") << u"1,000"_s << false << 0.0;
}

void TestJsonValueRead::numberInText()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(double, expected);
    const std::optional<double> number = JsonValueRead::numberInText(text);
    QCOMPARE(number.has_value(), read);
    // The optional may only be dereferenced when a number was read; the 0.0 in the refused rows is
    // just a filler.
    if (read)
        QCOMPARE(*number, expected);
}

QTEST_GUILESS_MAIN(TestJsonValueRead)
#include "tst_json_value_read.moc"
