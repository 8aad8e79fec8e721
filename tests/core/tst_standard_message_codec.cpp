/*
 * Checks the binary message codec from two sides: values must survive encoding and decoding, and
 * chosen values must give exact bytes. Data slots supply the rows, and identical() compares the
 * results more strictly than operator==. The layout is a type byte followed by the content, with
 * sizes of variable length and zero padding that aligns numbers to the start of the whole buffer.
 * Damaged input must end in a FormatException, which the truncation, corruption and nesting tests
 * drive with many generated messages.
 */
#include "core/format_exception.h"
#include "core/standard_message_codec.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const StandardMessageCodec &codec()
{
    return StandardMessageCodec::instance();
}

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

// Bytes are compared as spaced hex text, so a failed comparison prints something that can be read
// against the expected layout.
QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

// Comparing bit patterns tells -0.0 from 0.0, which operator== calls equal because only the sign
// bit differs.
std::uint64_t bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

std::uint32_t bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Two NaNs match whatever their bits are; other numbers must match bit for bit. The form of
// std::equal with four iterators also returns false when the lengths differ.
template <typename T> bool sameFloats(const std::vector<T> &a, const std::vector<T> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](T x, T y) {
        return std::isnan(x) ? std::isnan(y) : bits(x) == bits(y);
    });
}

// Equality that also holds for NaN and tells -0.0 from 0.0, and checks that map entries
// come back in the order they were written.
bool identical(const EncodableValue &a, const EncodableValue &b)
{
    // Different types are never identical, so an int32 5 is not an int64 5. This check also makes
    // the unchecked dereferences of b below valid, since b then holds the same type as a.
    if (a.index() != b.index())
        return false;
    // A single number is wrapped in a vector of one to reuse the same rule as for lists.
    if (const auto *x = a.as<double>())
        return sameFloats(std::vector<double>{*x}, std::vector<double>{*b.as<double>()});
    if (const auto *x = a.as<std::vector<double>>())
        return sameFloats(*x, *b.as<std::vector<double>>());
    if (const auto *x = a.as<std::vector<float>>())
        return sameFloats(*x, *b.as<std::vector<float>>());
    if (const auto *x = a.as<EncodableList>()) {
        const EncodableList &y = *b.as<EncodableList>();
        // The function passes itself as the predicate, so nested lists and maps are compared by
        // the same strict rule all the way down.
        return std::equal(x->begin(), x->end(), y.begin(), y.end(), identical);
    }
    if (const auto *x = a.as<EncodableMap>()) {
        const EncodableMap &y = *b.as<EncodableMap>();
        // Entries are paired by position, so two maps with the same entries in another order are
        // not identical.
        return std::equal(
            x->begin(), x->end(), y.begin(), y.end(), [](const auto &e, const auto &f) {
                return identical(e.first, f.first) && identical(e.second, f.second);
            });
    }
    // Only types without floating-point numbers arrive here, and for those operator== is exact.
    return a == b;
}

QByteArray repeated(qsizetype count)
{
    return QByteArray(count, 'x');
}

// A message that exercises every type, alignment after odd offsets and 3-byte sizes.
EncodableValue complexValue()
{
    EncodableList inner{true, std::int32_t(7), 2.5, u"日本"_s};
    // Keys of several types are mixed on purpose. The byte array needs its explicit length because
    // it starts with a zero byte. The 300 letters of "long" take two bytes each in UTF-8, so the
    // size is 600 and is written as fe 58 02.
    return EncodableMap{
        {u"name"_s, u"Kestrin 🐦"_s},
        {std::int32_t(1), std::vector<std::int32_t>{1, -2, 3}},
        {std::int64_t(2), std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min()}},
        {false, std::vector<float>{0.5f, -1.0f}},
        {3.25, std::vector<double>{1e300, -0.0}},
        {u"bytes"_s, QByteArray("\x00\x01\xff", 3)},
        {u"nested"_s, EncodableList{EncodableValue(), inner, EncodableMap{{u"k"_s, inner}}}},
        {u"long"_s, QString(300, u'é')},
    };
}

EncodableValue nestedLists(int depth)
{
    // Starts from null and wraps it once per step: depth 0 gives null, depth 2 gives [[null]].
    EncodableValue value;
    for (int i = 0; i < depth; ++i)
        value = EncodableList{std::move(value)};
    return value;
}

} // namespace

class TestStandardMessageCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void byteOrderMarkIsACharacter_data();
    void byteOrderMarkIsACharacter();
    void fixedLayout_data();
    void fixedLayout();
    void sizeBoundaries_data();
    void sizeBoundaries();
    void alignment_data();
    void alignment();
    void alignmentIsRelativeToBufferStart();
    void emptyMessageIsNull();
    void malformed_data();
    void malformed();
    void everyTruncationThrows_data();
    void everyTruncationThrows();
    void corruptedBytesNeverCrash();
    void nestingBelowTheCapDecodes();
    void readValueRejectsOffsetOutsideData();
};

void TestStandardMessageCodec::roundTrip_data()
{
    QTest::addColumn<EncodableValue>("value");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("null") << EncodableValue();
    QTest::newRow("true") << EncodableValue(true);
    QTest::newRow("false") << EncodableValue(false);
    QTest::newRow("int32 min") << EncodableValue(std::numeric_limits<std::int32_t>::min());
    QTest::newRow("int32 -1") << EncodableValue(std::int32_t(-1));
    QTest::newRow("int32 0") << EncodableValue(std::int32_t(0));
    QTest::newRow("int32 max") << EncodableValue(std::numeric_limits<std::int32_t>::max());
    QTest::newRow("int64 min") << EncodableValue(std::numeric_limits<std::int64_t>::min());
    QTest::newRow("int64 max") << EncodableValue(std::numeric_limits<std::int64_t>::max());
    // The value would fit into 32 bits but must come back as int64; identical() compares the type
    // as well.
    QTest::newRow("small int64") << EncodableValue(std::int64_t(5));
    QTest::newRow("float64 0") << EncodableValue(0.0);
    QTest::newRow("float64 -0") << EncodableValue(-0.0);
    QTest::newRow("float64 1.5") << EncodableValue(1.5);
    QTest::newRow("float64 +inf") << EncodableValue(inf);
    QTest::newRow("float64 -inf") << EncodableValue(-inf);
    QTest::newRow("float64 NaN") << EncodableValue(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("float64 denormal") << EncodableValue(std::numeric_limits<double>::denorm_min());
    QTest::newRow("empty string") << EncodableValue(QString(u""_s));
    QTest::newRow("ascii") << EncodableValue(u"hello, world"_s);
    QTest::newRow("chinese") << EncodableValue(u"你好，世界"_s);
    QTest::newRow("emoji") << EncodableValue(u"🐦‍⬛ 𝄞"_s);
    QTest::newRow("empty bytes") << EncodableValue(QByteArray());
    QTest::newRow("bytes") << EncodableValue(QByteArray("\x00\x7f\x80\xff", 4));
    QTest::newRow("empty int32 list") << EncodableValue(std::vector<std::int32_t>{});
    QTest::newRow("int32 list") << EncodableValue(std::vector<std::int32_t>{
        std::numeric_limits<std::int32_t>::min(), 0, 1, std::numeric_limits<std::int32_t>::max()});
    QTest::newRow("empty int64 list") << EncodableValue(std::vector<std::int64_t>{});
    QTest::newRow("int64 list") << EncodableValue(
        std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 3});
    QTest::newRow("empty float32 list") << EncodableValue(std::vector<float>{});
    // Holds -0.0 and a NaN, the two cases for which operator== would give the wrong verdict.
    QTest::newRow("float32 list") << EncodableValue(
        std::vector<float>{1.25f, -0.0f, std::numeric_limits<float>::infinity(), std::nanf("")});
    QTest::newRow("empty float64 list") << EncodableValue(std::vector<double>{});
    QTest::newRow("float64 list") << EncodableValue(
        std::vector<double>{-1.5, std::numeric_limits<double>::max(), std::nan("")});
    QTest::newRow("empty list") << EncodableValue(EncodableList{});
    QTest::newRow("mixed list") << EncodableValue(
        EncodableList{EncodableValue(), true, std::int32_t(1), u"a"_s, 2.0});
    QTest::newRow("empty map") << EncodableValue(EncodableMap{});
    // Keys need not be strings: here they are an integer, null, a list and a byte array.
    QTest::newRow("map with non-string keys") << EncodableValue(EncodableMap{
        {std::int32_t(1), u"one"_s},
        {EncodableValue(), false},
        {EncodableList{std::int64_t(2)}, 2.5},
        {QByteArray("k"), EncodableMap{}},
    });
    QTest::newRow("list in map in list") << EncodableValue(EncodableList{
        EncodableMap{{u"items"_s, EncodableList{u"x"_s, std::vector<double>{1.0}}}}, true});
    QTest::newRow("every type") << complexValue();
}

void TestStandardMessageCodec::roundTrip()
{
    QFETCH(EncodableValue, value);

    const QByteArray encoded = codec().encodeMessage(value);
    const EncodableValue decoded = codec().decodeMessage(encoded);
    QVERIFY2(identical(decoded, value), hex(codec().encodeMessage(decoded)).constData());
    // Encoding the decoded value once more must give the same bytes. This can show differences
    // that identical() lets pass, such as the bits of a NaN.
    QCOMPARE(hex(codec().encodeMessage(decoded)), hex(encoded));
}

void TestStandardMessageCodec::byteOrderMarkIsACharacter_data()
{
    QTest::addColumn<QString>("text");

    // QString::fromUtf8 drops a leading U+FEFF as a byte order mark, so a decoder that relied on
    // it alone would turn this text into an empty one.
    QTest::newRow("only a mark") << u"\uFEFF"_s;
    QTest::newRow("mark then text") << u"\uFEFFabc"_s;
    QTest::newRow("two marks") << u"\uFEFF\uFEFF"_s;
    QTest::newRow("mark then chinese") << u"\uFEFF你好"_s;
    QTest::newRow("mark inside") << u"a\uFEFFb"_s;
    QTest::newRow("mark at the end") << u"abc\uFEFF"_s;
}

// A text that starts with U+FEFF arrives with it: the codec decodes exactly what was sent,
// alone, as a list entry and as a map key and value.
void TestStandardMessageCodec::byteOrderMarkIsACharacter()
{
    QFETCH(QString, text);

    const EncodableValue decoded = codec().decodeMessage(codec().encodeMessage(text));
    QVERIFY(std::holds_alternative<QString>(decoded));
    QCOMPARE(std::get<QString>(decoded), text);
    QCOMPARE(std::get<QString>(decoded).size(), text.size());

    // The same text serves as a key and as a list entry inside the value, so both paths are
    // covered by one message.
    const EncodableValue nested(EncodableList{EncodableMap{{text, EncodableList{text}}}});
    const EncodableValue nestedDecoded = codec().decodeMessage(codec().encodeMessage(nested));
    QVERIFY(identical(nestedDecoded, nested));
}

void TestStandardMessageCodec::fixedLayout_data()
{
    QTest::addColumn<EncodableValue>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("null") << EncodableValue() << fromHex("00");
    QTest::newRow("true") << EncodableValue(true) << fromHex("01");
    QTest::newRow("false") << EncodableValue(false) << fromHex("02");
    // The type byte 03 is followed by four bytes with the lowest first, so 1 becomes 01 00 00 00.
    QTest::newRow("int32 1") << EncodableValue(std::int32_t(1)) << fromHex("0301000000");
    QTest::newRow("int32 -2") << EncodableValue(std::int32_t(-2)) << fromHex("03feffffff");
    // The C++ type decides, not the magnitude.
    QTest::newRow("int64 1") << EncodableValue(std::int64_t(1)) << fromHex("040100000000000000");
    QTest::newRow("int64 0x0102030405060708")
        << EncodableValue(std::int64_t(0x0102030405060708)) << fromHex("040807060504030201");
    // The type byte takes offset 0 and the number must start at a multiple of 8, so seven zero
    // bytes fill offsets 1 to 7.
    QTest::newRow("float64 1.0 at start") << EncodableValue(1.0)
                                          << fromHex("06"
                                                     "00000000000000"
                                                     "000000000000f03f");
    // A null QString is written as a text of size 0, not as the null value 00. Decoding gives an
    // empty text, which QString treats as equal to a null one.
    QTest::newRow("empty string") << EncodableValue(QString()) << fromHex("0700");
    QTest::newRow("hello") << EncodableValue(u"hello"_s) << fromHex("070568656c6c6f");
    // The size counts UTF-8 bytes, not characters: one character here has size 03.
    QTest::newRow("chinese as utf-8") << EncodableValue(u"中"_s) << fromHex("0703e4b8ad");
    QTest::newRow("emoji as utf-8") << EncodableValue(u"😀"_s) << fromHex("0704f09f9880");
    QTest::newRow("bytes") << EncodableValue(QByteArray("\x01\x02\x03")) << fromHex("0803010203");
    // For a typed list the size counts elements, not bytes. The header ends at offset 2, and two
    // zero bytes bring the first element to offset 4.
    QTest::newRow("int32 list") << EncodableValue(std::vector<std::int32_t>{1})
                                << fromHex("0901000001000000");
    QTest::newRow("float32 list") << EncodableValue(std::vector<float>{1.0f})
                                  << fromHex("0e010000"
                                             "0000803f");
    QTest::newRow("empty list") << EncodableValue(EncodableList{}) << fromHex("0c00");
    // The size of a map counts entries; each one is a full key followed by a full value, here 07
    // 01 61 and 01.
    QTest::newRow("map a:true") << EncodableValue(EncodableMap{{u"a"_s, true}})
                                << fromHex("0d0107016101");
    // "b" stays before "a": entries are written in the order they were inserted, not sorted.
    QTest::newRow("map keeps entry order")
        << EncodableValue(EncodableMap{{u"b"_s, std::int32_t(2)}, {u"a"_s, EncodableValue()}})
        << fromHex("0d02"
                   "070162"
                   "0302000000"
                   "070161"
                   "00");
}

void TestStandardMessageCodec::fixedLayout()
{
    QFETCH(EncodableValue, value);
    QFETCH(QByteArray, bytes);

    QCOMPARE(hex(codec().encodeMessage(value)), hex(bytes));
    QVERIFY(identical(codec().decodeMessage(bytes), value));
}

void TestStandardMessageCodec::sizeBoundaries_data()
{
    QTest::addColumn<EncodableValue>("value");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<qsizetype>("encodedSize");

    // Sizes up to 253 take one byte. From 254 to 65535 the marker fe and two bytes are used, and
    // from 65536 the marker ff and four bytes. The counts sit on both sides of each change, where
    // a wrong comparison would show.
    const struct
    {
        qsizetype count;
        const char *size;
    } boundaries[] = {
        {0, "00"},
        {253, "fd"},
        {254, "fefe00"},
        {65535, "feffff"},
        {65536, "ff00000100"},
    };
    for (const auto &boundary : boundaries) {
        const qsizetype count = boundary.count;
        const QByteArray size = fromHex(boundary.size);
        // The type byte plus one, three or five size bytes gives a header of 2, 4 or 6 bytes.
        const qsizetype header = 1 + size.size();
        QTest::addRow("string %lld", qlonglong(count))
            << EncodableValue(QString::fromLatin1(repeated(count))) << fromHex("07") + size
            << header + count;
        QTest::addRow("bytes %lld", qlonglong(count))
            << EncodableValue(repeated(count)) << fromHex("08") + size << header + count;
        // Parentheses make a list of count entries; braces would make a list of two. Each true
        // takes one byte, so the content is count bytes long.
        QTest::addRow("list %lld", qlonglong(count))
            << EncodableValue(EncodableList(count, true)) << fromHex("0c") + size << header + count;
        // Bytes up to the next multiple of 4: a header of 2 or 6 needs 2, a header of 4 needs
        // none, and the outer remainder turns that 4 into 0. The padding is there even for an
        // empty list, which therefore takes 4 bytes.
        const qsizetype padding = (4 - header % 4) % 4;
        QTest::addRow("int32 list %lld", qlonglong(count))
            << EncodableValue(std::vector<std::int32_t>(count, 9)) << fromHex("09") + size
            << header + padding + 4 * count;
    }
    EncodableMap map;
    for (std::int32_t i = 0; i < 254; ++i)
        map.insert(i, EncodableValue());
    // The header has 4 bytes. Each entry takes 6, five for the int32 key and one for the null
    // value, which makes 1528 bytes in all.
    QTest::newRow("map 254") << EncodableValue(map) << fromHex("0dfefe00")
                             << qsizetype(4 + 254 * 6);
}

void TestStandardMessageCodec::sizeBoundaries()
{
    QFETCH(EncodableValue, value);
    QFETCH(QByteArray, prefix);
    QFETCH(qsizetype, encodedSize);

    const QByteArray encoded = codec().encodeMessage(value);
    QCOMPARE(hex(encoded.left(prefix.size())), hex(prefix));
    QCOMPARE(encoded.size(), encodedSize);
    QVERIFY(identical(codec().decodeMessage(encoded), value));
}

void TestStandardMessageCodec::alignment_data()
{
    QTest::addColumn<EncodableValue>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("padding");

    // Offsets of the padding bytes are those of the whole message, not of the value.
    QTest::newRow("float64 after bool") << EncodableValue(EncodableList{true, 1.5})
                                        << fromHex("0c020106"
                                                   "00000000"
                                                   "000000000000f83f")
                                        << QList<int>{4, 5, 6, 7};
    // The bytes up to the list size fill offsets 0 to 6, so a single padding byte at 7 brings the
    // elements to 8. Counted from the list itself, which starts at 5, the padding would come out
    // differently.
    QTest::newRow("int32 list after string")
        << EncodableValue(EncodableList{u"a"_s, std::vector<std::int32_t>{1, 2}})
        << fromHex("0c0207016109"
                   "02"
                   "00"
                   "0100000002000000")
        << QList<int>{7};
    // List header and typed-list header together take exactly 4 bytes, so no padding may be added.
    QTest::newRow("int32 list already aligned")
        << EncodableValue(EncodableList{std::vector<std::int32_t>{5}})
        << fromHex("0c010901"
                   "05000000")
        << QList<int>{};
    QTest::newRow("int64 list after list header")
        << EncodableValue(EncodableList{std::vector<std::int64_t>{1}})
        << fromHex("0c010a01"
                   "00000000"
                   "0100000000000000")
        << QList<int>{4, 5, 6, 7};
    QTest::newRow("float32 list after string")
        << EncodableValue(EncodableList{u"a"_s, std::vector<float>{1.0f}})
        << fromHex("0c020701610e01"
                   "00"
                   "0000803f")
        << QList<int>{7};
    QTest::newRow("float64 list at start") << EncodableValue(std::vector<double>{2.0})
                                           << fromHex("0b01"
                                                      "000000000000"
                                                      "0000000000000040")
                                           << QList<int>{2, 3, 4, 5, 6, 7};
    QTest::newRow("float64 in map") << EncodableValue(EncodableMap{{u"k"_s, 2.0}})
                                    << fromHex("0d0107016b06"
                                               "0000"
                                               "0000000000000040")
                                    << QList<int>{6, 7};
    // The first number ends at offset 15 and the second type byte sits at 16, so the second number
    // needs seven bytes of padding where the first needed five.
    QTest::newRow("two float64 in a row") << EncodableValue(EncodableList{1.0, 1.0})
                                          << fromHex("0c0206"
                                                     "0000000000"
                                                     "000000000000f03f"
                                                     "06"
                                                     "00000000000000"
                                                     "000000000000f03f")
                                          << QList<int>{3, 4, 5, 6, 7, 17, 18, 19, 20, 21, 22, 23};
}

void TestStandardMessageCodec::alignment()
{
    QFETCH(EncodableValue, value);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, padding);

    QCOMPARE(hex(codec().encodeMessage(value)), hex(bytes));
    QVERIFY(identical(codec().decodeMessage(bytes), value));

    // Padding is skipped on reading, whatever it holds.
    QByteArray dirty = bytes;
    for (int position : padding) {
        // Makes sure that the listed offset holds a zero before it is overwritten, which catches
        // most slips in the table.
        QCOMPARE(dirty.at(position), '\0');
        dirty[position] = '\xaa';
    }
    QVERIFY(identical(codec().decodeMessage(dirty), value));
}

void TestStandardMessageCodec::alignmentIsRelativeToBufferStart()
{
    QByteArray buffer;
    // Values are appended to one buffer, and padding follows from the buffer's length so far. The
    // text fills offsets 0 to 4 and the type byte 5, so the number needs two zero bytes and starts
    // at 8.
    codec().writeValue(buffer, u"abc"_s);
    codec().writeValue(buffer, 1.0);
    codec().writeValue(buffer, std::vector<std::int32_t>{3});
    QCOMPARE(hex(buffer),
             hex(fromHex("0703616263"
                         "06"
                         "0000"
                         "000000000000f03f"
                         "0901"
                         "0000"
                         "03000000")));

    // readValue() moves the offset past the value it read, to 5, 16 and then 24. The whole buffer
    // has to be passed each time: cut off at offset 5, the number would seem to need seven padding
    // bytes instead of two.
    qsizetype offset = 0;
    QCOMPARE(codec().readValue(buffer, offset), EncodableValue(u"abc"_s));
    QCOMPARE(offset, 5);
    QCOMPARE(codec().readValue(buffer, offset), EncodableValue(1.0));
    QCOMPARE(offset, 16);
    QCOMPARE(codec().readValue(buffer, offset), EncodableValue(std::vector<std::int32_t>{3}));
    QCOMPARE(offset, buffer.size());
}

void TestStandardMessageCodec::emptyMessageIsNull()
{
    // A message of no bytes counts as null, although encoding null gives the single byte 00.
    QVERIFY(codec().decodeMessage(QByteArrayView()).isNull());
    QVERIFY(codec().decodeMessage(QByteArray("")).isNull());
}

void TestStandardMessageCodec::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("unknown type 15") << fromHex("0f");
    QTest::newRow("unknown type 255") << fromHex("ff");
    // Type 5 is refused even though a plausible size and two characters follow it.
    QTest::newRow("legacy type 5") << fromHex("05023132");
    QTest::newRow("unknown type in list") << fromHex("0c0201"
                                                     "20");
    QTest::newRow("truncated int32") << fromHex("030100");
    QTest::newRow("truncated int64") << fromHex("04010000000000");
    // The data ends inside the padding, so skipping padding needs a bounds check as much as
    // reading does.
    QTest::newRow("float64 padding missing") << fromHex("060000");
    // The marker fe promises two size bytes and only one follows; in the next row ff promises four
    // and three follow.
    QTest::newRow("truncated size") << fromHex("07fe01");
    QTest::newRow("truncated 32-bit size") << fromHex("08ff010000");
    QTest::newRow("string past end") << fromHex("070561");
    // The size claims 4294967295 bytes and one remains. A decoder that reserved memory before
    // comparing the two would ask for 4 GiB here.
    QTest::newRow("bytes claim 4 GiB") << fromHex("08ffffffffff00");
    // The count times 8 bytes is about 34 billion and does not fit into 32 bits, so a bounds check
    // done in 32 bits could wrap round and let it pass.
    QTest::newRow("int64 list claims 4 GiB") << fromHex("0affffffffff000000"
                                                        "0100000000000000");
    QTest::newRow("float32 list past end") << fromHex("0e02"
                                                      "0000"
                                                      "0000803f");
    QTest::newRow("list claims more than remains") << fromHex("0c0301");
    QTest::newRow("list claims 4 G elements") << fromHex("0cffffffffff0000");
    QTest::newRow("map claims 4 G entries") << fromHex("0dffffffffff0000");
    QTest::newRow("map key without value") << fromHex("0d01"
                                                      "070161");
    // The first byte is a complete null. decodeMessage() must use up the whole input, unlike
    // readValue(), which stops after one value.
    QTest::newRow("leftover null") << fromHex("0000");
    QTest::newRow("leftover after int32") << fromHex("030100000000");
    QTest::newRow("leftover after list") << fromHex("0c0001");
    // Apart from its depth this message is well formed: 100000 lists of one entry around a null.
    // Without a cap, a recursive decoder could run out of stack.
    QTest::newRow("nesting past the cap") << fromHex("0c01").repeated(100000) + fromHex("00");
}

void TestStandardMessageCodec::malformed()
{
    QFETCH(QByteArray, bytes);

    QVERIFY_THROWS_EXCEPTION(FormatException, codec().decodeMessage(bytes));
}

void TestStandardMessageCodec::everyTruncationThrows_data()
{
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("every type") << codec().encodeMessage(complexValue());
    QTest::newRow("typed lists") << codec().encodeMessage(EncodableList{
        u"a"_s, std::vector<double>{1, 2}, std::vector<std::int64_t>{3}, std::vector<float>{4}});
    // Covers cuts inside longer sizes: 300 is written as fe 2c 01. The 70 characters take 210
    // bytes and so still have a size of one byte.
    QTest::newRow("large sizes") << codec().encodeMessage(
        EncodableList{repeated(300), QString(70, u'中'), EncodableList(300, std::int32_t(1))});
}

void TestStandardMessageCodec::everyTruncationThrows()
{
    QFETCH(QByteArray, message);

    // Starts at 1 because an empty message is valid and means null.
    for (qsizetype length = 1; length < message.size(); ++length) {
        // A copy, so a read past the prefix would also be past the allocation.
        const QByteArray prefix = message.left(length);
        QVERIFY_THROWS_EXCEPTION(FormatException, codec().decodeMessage(prefix));
    }
    // The uncut message must still decode, which shows that the exceptions above came from the
    // cuts and not from the message.
    QVERIFY(codec().decodeMessage(message).is<EncodableList>() ||
            codec().decodeMessage(message).is<EncodableMap>());
}

void TestStandardMessageCodec::corruptedBytesNeverCrash()
{
    const QByteArray message = codec().encodeMessage(complexValue());
    // These bytes do harm in more than one role: as types they mean null, the refused type 5, a
    // list and a map, and fe and ff are also the markers for longer sizes.
    const char replacements[] = {'\x00', '\x05', '\x0c', '\x0d', '\xfe', '\xff'};
    int decoded = 0;
    for (qsizetype position = 0; position < message.size(); ++position) {
        for (char replacement : replacements) {
            QByteArray corrupted = message;
            corrupted[position] = replacement;
            // A changed byte may give another valid message or a FormatException, and both are
            // accepted. An exception of another type is not caught and fails the test.
            try {
                const EncodableValue value = codec().decodeMessage(corrupted);
                // Whatever was read must be a well-formed value of its own.
                QVERIFY(identical(codec().decodeMessage(codec().encodeMessage(value)), value));
                ++decoded;
            } catch (const FormatException &) {
            }
        }
    }
    // Changing a character of a string still decodes; the loop reached the success path.
    QVERIFY(decoded > 0);
}

void TestStandardMessageCodec::nestingBelowTheCapDecodes()
{
    // 500 levels must decode and 600 must not, so the cap may move within that range without
    // breaking this test.
    const EncodableValue deep = nestedLists(500);
    QVERIFY(identical(codec().decodeMessage(codec().encodeMessage(deep)), deep));
    QVERIFY_THROWS_EXCEPTION(FormatException,
                             codec().decodeMessage(codec().encodeMessage(nestedLists(600))));
}

void TestStandardMessageCodec::readValueRejectsOffsetOutsideData()
{
    // The data is a complete int32, so the exceptions below are due to the offset alone.
    const QByteArray data = fromHex("0301000000");
    // An offset at the very end leaves nothing to read. That is an error here, although
    // decodeMessage() takes an empty message as null.
    qsizetype offset = data.size();
    QVERIFY_THROWS_EXCEPTION(FormatException, codec().readValue(data, offset));
    // The offset is a signed type, so a check against the upper end alone would let -1 through.
    offset = -1;
    QVERIFY_THROWS_EXCEPTION(FormatException, codec().readValue(data, offset));
    offset = data.size() + 1;
    QVERIFY_THROWS_EXCEPTION(FormatException, codec().readValue(data, offset));
}

QTEST_GUILESS_MAIN(TestStandardMessageCodec)

#include "tst_standard_message_codec.moc"
