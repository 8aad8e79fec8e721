/*
 * Checks readers that take a pointer to a JSON value, where nullptr means the member is missing,
 * and answer with an empty value when the type does not fit. A lookup with a main and a fallback
 * key produces such a pointer; the readers then turn it into a text, flag, map, list or number.
 * The tables write values as JSON text, and the helpers above the class turn an empty cell into a
 * discarded value and that into nullptr.
 */
#include "core/json_member_read.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The value a case reads: nullptr stands for a member that is missing.
const Json *valueOf(const Json &json)
{
    return json.is_discarded() ? nullptr : &json;
}

Json parsed(const QString &text)
{
    // A discarded value marks the missing member because null will not do: a member that is
    // present but null has a row of its own.
    return text.isEmpty() ? Json(Json::value_t::discarded) : Json::parse(text.toStdString());
}

} // namespace

class TestJsonMemberRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void member_data();
    void member();
    void readers_data();
    void readers();
    void numberInText_data();
    void numberInText();
};

// Only a missing or null "a" sends the lookup to the fallback key. A value of an unexpected type
// is still returned, and judging it is left to the readers.
void TestJsonMemberRead::member_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("fallback");
    // Empty when nothing is found.
    QTest::addColumn<QString>("expected");
    QTest::newRow("first key") << uR"({"a": 1, "b": 2})"_s << u"b"_s << u"1"_s;
    QTest::newRow("fallback when missing") << uR"({"b": 2})"_s << u"b"_s << u"2"_s;
    QTest::newRow("fallback when null") << uR"({"a": null, "b": 2})"_s << u"b"_s << u"2"_s;
    QTest::newRow("a mistyped first is taken")
        << uR"({"a": "x", "b": 2})"_s << u"b"_s << u"\"x\""_s;
    QTest::newRow("both null") << uR"({"a": null, "b": null})"_s << u"b"_s << QString();
    QTest::newRow("no fallback") << uR"({"b": 2})"_s << QString() << QString();
    QTest::newRow("null, no fallback") << uR"({"a": null})"_s << QString() << QString();
    // Looking up a member in an array finds nothing and does not throw.
    QTest::newRow("not an object") << u"[1]"_s << u"b"_s << QString();
}

void TestJsonMemberRead::member()
{
    QFETCH(QString, json);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    const Json object = Json::parse(json.toStdString());
    const std::string key = fallback.toStdString();
    const Json *found = JsonMemberRead::member(object, "a", key);
    // Compares the JSON form, which keeps the type visible: the text x is expected with its
    // quotes, as "x", while a number has none.
    QCOMPARE(found ? QString::fromStdString(found->dump()) : QString(), expected);
}

// Each row runs one value through all the readers, so it states both what the fitting reader gives
// and what the others fall back to.
void TestJsonMemberRead::readers_data()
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
    // A text holding a number serves both readers: it stays "12.5" as text and reads as 12.5.
    QTest::newRow("numeric text") << u"\"12.5\""_s << u"12.5"_s << false << 0 << 0 << 12.5;
    QTest::newRow("integer text") << u"\"-7\""_s << u"-7"_s << false << 0 << 0 << -7.0;
    // Blank is not empty: the text reader keeps the two spaces, while the number reader finds
    // nothing and gives 0.
    QTest::newRow("blank text") << u"\"  \""_s << u"  "_s << false << 0 << 0 << 0.0;
    QTest::newRow("word") << u"\"twelve\""_s << u"twelve"_s << false << 0 << 0 << 0.0;
    QTest::newRow("hexadecimal") << u"\"0x10\""_s << u"0x10"_s << false << 0 << 0 << 0.0;
    QTest::newRow("infinity text") << u"\"inf\""_s << u"inf"_s << false << 0 << 0 << 0.0;
    // A boolean does not count as 1 for the number reader.
    QTest::newRow("true") << u"true"_s << QString() << true << 0 << 0 << 0.0;
    QTest::newRow("false") << u"false"_s << QString() << false << 0 << 0 << 0.0;
    // Only the JSON boolean is true, not a text that spells it.
    QTest::newRow("text true") << u"\"true\""_s << u"true"_s << false << 0 << 0 << 0.0;
    QTest::newRow("null") << u"null"_s << QString() << false << 0 << 0 << 0.0;
    // Has the same expected columns as a missing member, since an empty map and the fallback map
    // look alike.
    QTest::newRow("empty object") << u"{}"_s << QString() << false << 0 << 0 << 0.0;
    QTest::newRow("object") << uR"({"a": 1, "b": 2})"_s << QString() << false << 2 << 0 << 0.0;
    // Two of the five entries are objects, {"a": 1} and {}; an empty object counts as one.
    QTest::newRow("list keeps only objects")
        << uR"([{"a": 1}, 2, "x", null, {}])"_s << QString() << false << 0 << 2 << 0.0;
}

void TestJsonMemberRead::readers()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(bool, isTrue);
    QFETCH(int, mapSize);
    QFETCH(int, listSize);
    QFETCH(double, number);
    const Json json = parsed(value);
    // The pointer refers to json, which therefore has to stay alive until the last reader below
    // has run.
    const Json *read = valueOf(json);
    QCOMPARE(JsonMemberRead::text(read), text);
    // Only a non-empty text is one.
    QCOMPARE(JsonMemberRead::optionalText(read),
             text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    QCOMPARE(JsonMemberRead::isTrue(read), isTrue);
    // The size alone cannot show that the fallback is an object, because a JSON null has size 0
    // too.
    QVERIFY(JsonMemberRead::mapValue(read).is_object());
    QCOMPARE(int(JsonMemberRead::mapValue(read).size()), mapSize);
    QCOMPARE(JsonMemberRead::listValue(read).size(), listSize);
    QCOMPARE(JsonMemberRead::numberValue(read), number);
}

void TestJsonMemberRead::numberInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("expected");
    QTest::newRow("integer") << u"12"_s << true << 12.0;
    QTest::newRow("signed decimal") << u"-7.25"_s << true << -7.25;
    QTest::newRow("leading point") << u".5"_s << true << 0.5;
    // A point needs digits on one side only: ".5" and "5." are both numbers.
    QTest::newRow("trailing point") << u"5."_s << true << 5.0;
    QTest::newRow("exponent") << u"1.5e3"_s << true << 1500.0;
    QTest::newRow("spaces around") << u"  42 "_s << true << 42.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blank") << u"  "_s << false << 0.0;
    QTest::newRow("word") << u"twelve"_s << false << 0.0;
    QTest::newRow("hexadecimal") << u"0x10"_s << false << 0.0;
    QTest::newRow("infinity") << u"inf"_s << false << 0.0;
    // The largest double is about 1.8e308, so this would overflow to infinity and is refused.
    QTest::newRow("too large to hold") << u"1e400"_s << false << 0.0;
    QTest::newRow("thousands separator") << u"1,000"_s << false << 0.0;
}

void TestJsonMemberRead::numberInText()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(double, expected);
    const std::optional<double> number = JsonMemberRead::numberInText(text);
    // numberInText tells "no number" apart from zero, which numberValue in the readers case
    // cannot, as it gives 0.0 for both.
    QCOMPARE(number.has_value(), read);
    if (read)
        QCOMPARE(*number, expected);
}

QTEST_MAIN(TestJsonMemberRead)
#include "tst_json_member_read.moc"
