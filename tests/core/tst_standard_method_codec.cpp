/*
 * Pins down the wire format of method calls and their replies, and what the decoder rejects. A
 * call is a method name followed by one arguments value. A reply starts with a marker byte: 0 is
 * followed by a result, 1 by a code, a message and details, with an optional stack trace string at
 * the end. Qt Test runs a slot once for each row that its `_data` partner adds. The encoding tests
 * compare bytes where a row gives them and then decode again; the malformed tests feed
 * hand-written bytes straight to the decoder and expect a FormatException.
 */
#include "core/format_exception.h"
#include "core/platform_channel_exception.h"
#include "core/standard_method_codec.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const StandardMethodCodec &codec()
{
    return StandardMethodCodec::instance();
}

// The hex literals are split into pieces only to show the fields; the compiler joins adjacent
// literals before this runs.
QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

// Values compare by their encoding: exact about types and map order, and readable on failure.
QByteArray encoded(const EncodableValue &value)
{
    // The space separator prints one group per byte, so a failed comparison can be read byte by
    // byte.
    return StandardMessageCodec::instance().encodeMessage(value).toHex(' ');
}

} // namespace

class TestStandardMethodCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void methodCallRoundTrip_data();
    void methodCallRoundTrip();
    void malformedMethodCall_data();
    void malformedMethodCall();
    void successEnvelope_data();
    void successEnvelope();
    void errorEnvelope_data();
    void errorEnvelope();
    void errorEnvelopeWithStackTrace();
    void malformedEnvelope_data();
    void malformedEnvelope();
    void everyTruncatedEnvelopeIsMalformed();
};

void TestStandardMethodCodec::methodCallRoundTrip_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<EncodableValue>("arguments");
    QTest::addColumn<QByteArray>("bytes");

    // 07 tags a string, 04 is its byte length and 70696e67 is "ping". The final 00 is a null
    // value: a call without arguments still carries an arguments value.
    QTest::newRow("no arguments") << u"ping"_s << EncodableValue() << fromHex("070470696e6700");
    // The int32 is little-endian and gets no padding: its tag 03 is at offset 4 and its four bytes
    // follow directly at offset 5.
    QTest::newRow("int32 argument") << u"hi"_s << EncodableValue(std::int32_t(1))
                                    << fromHex("07026869"
                                               "0301000000");
    // The float64 is aligned from the start of the call, after the 3-byte name.
    QTest::newRow("float64 after the name") << u"a"_s << EncodableValue(2.0)
                                            << fromHex("070161"
                                                       "06"
                                                       "00000000"
                                                       "0000000000000040");
    // An empty bytes column means that the row checks the round trip only.
    QTest::newRow("map arguments")
        << u"window.open"_s
        << EncodableValue(EncodableMap{{u"url"_s, u"https://example.org/"_s},
                                       {u"size"_s, std::vector<std::int32_t>{800, 600}}})
        << QByteArray();
    // The two characters take six bytes in UTF-8, so mixing up the two counts would cut the text
    // or leave bytes over. The name is empty, which is allowed, unlike the null name among the
    // malformed calls.
    QTest::newRow("empty name, chinese arguments")
        << QString() << EncodableValue(EncodableList{u"你好"_s, std::int64_t(7)}) << QByteArray();
}

void TestStandardMethodCodec::methodCallRoundTrip()
{
    QFETCH(QString, method);
    QFETCH(EncodableValue, arguments);
    QFETCH(QByteArray, bytes);

    const QByteArray message = codec().encodeMethodCall({method, arguments});
    if (!bytes.isEmpty())
        QCOMPARE(message.toHex(' '), bytes.toHex(' '));

    const MethodCall call = codec().decodeMethodCall(message);
    // QString equality treats null and empty as the same, so the row with a null QString as its
    // name passes even if an empty, non-null one comes back.
    QCOMPARE(call.method, method);
    QCOMPARE(encoded(call.arguments), encoded(arguments));
}

void TestStandardMethodCodec::malformedMethodCall_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    // Both values are well formed here; the call fails only because its first value is not a
    // string.
    QTest::newRow("name is an int32") << fromHex("0301000000"
                                                 "00");
    QTest::newRow("name is null") << fromHex("0000");
    QTest::newRow("arguments missing") << fromHex("070161");
    // The length byte promises five bytes but only one follows.
    QTest::newRow("name truncated") << fromHex("070561");
    // The first 00 completes the arguments, so the second belongs to nothing. The decoder must
    // consume the whole message, not just stop once it has enough.
    QTest::newRow("bytes left over") << fromHex("070161"
                                                "00"
                                                "00");
    QTest::newRow("unknown argument type") << fromHex("070161"
                                                      "05");
}

void TestStandardMethodCodec::malformedMethodCall()
{
    QFETCH(QByteArray, bytes);

    QVERIFY_THROWS_EXCEPTION(FormatException, codec().decodeMethodCall(bytes));
}

void TestStandardMethodCodec::successEnvelope_data()
{
    QTest::addColumn<EncodableValue>("result");
    QTest::addColumn<QByteArray>("bytes");

    // The first 00 is the success marker and the second is the null result, so a reply without a
    // value is still two bytes long.
    QTest::newRow("null") << EncodableValue() << fromHex("0000");
    QTest::newRow("string") << EncodableValue(u"ok"_s)
                            << fromHex("00"
                                       "07026f6b");
    // Offsets count from the envelope's first byte, the success marker.
    QTest::newRow("float64") << EncodableValue(1.0)
                             << fromHex("0006"
                                        "000000000000"
                                        "000000000000f03f");
    // Marker, tag and element count fill offsets 0 to 2, so five zero bytes bring the first
    // element to offset 8. The eight ff bytes are -1 in two's complement.
    QTest::newRow("int64 list") << EncodableValue(std::vector<std::int64_t>{-1})
                                << fromHex("000a01"
                                           "0000000000"
                                           "ffffffffffffffff");
    // 0d01 opens a map with one entry, 0301000000 is its int32 key 1, and 0c0101 is a list of one
    // element, where the last 01 is the tag for true and has no payload.
    QTest::newRow("map") << EncodableValue(EncodableMap{{std::int32_t(1), EncodableList{true}}})
                         << fromHex("00"
                                    "0d01"
                                    "0301000000"
                                    "0c0101");
}

void TestStandardMethodCodec::successEnvelope()
{
    QFETCH(EncodableValue, result);
    QFETCH(QByteArray, bytes);

    const QByteArray envelope = codec().encodeSuccessEnvelope(result);
    QCOMPARE(envelope.toHex(' '), bytes.toHex(' '));
    QCOMPARE(encoded(codec().decodeEnvelope(envelope)), encoded(result));
}

void TestStandardMethodCodec::errorEnvelope_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<EncodableValue>("details");
    QTest::addColumn<QByteArray>("bytes");

    // A null message is written as the null tag 00, and so are null details; neither field is left
    // out.
    QTest::newRow("code only") << u"E"_s << QString() << EncodableValue()
                               << fromHex("01"
                                          "070145"
                                          "00"
                                          "00");
    QTest::newRow("message and details") << u"E"_s << u"m"_s << EncodableValue(std::int32_t(2))
                                         << fromHex("01"
                                                    "070145"
                                                    "07016d"
                                                    "0302000000");
    // An empty string is 0700, a string tag with length zero, whereas a null one is the single
    // byte 00. The two must stay distinct on the wire and after decoding.
    QTest::newRow("empty message is not null") << u"E"_s << QString(u""_s) << EncodableValue()
                                               << fromHex("01"
                                                          "070145"
                                                          "0700"
                                                          "00");
    // The float64 tag sits at offset 6, so a single zero byte at offset 7 is enough to put the
    // value at offset 8.
    QTest::newRow("aligned details") << u"ba"_s << QString() << EncodableValue(0.5)
                                     << fromHex("01"
                                                "07026261"
                                                "00"
                                                "06"
                                                "00"
                                                "000000000000e03f");
    QTest::newRow("chinese message, map details")
        << u"quota_exceeded"_s << u"额度已用完"_s
        << EncodableValue(EncodableMap{{u"limit"_s, std::int32_t(100)}}) << QByteArray();
}

void TestStandardMethodCodec::errorEnvelope()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(EncodableValue, details);
    QFETCH(QByteArray, bytes);

    const QByteArray envelope = codec().encodeErrorEnvelope(code, message, details);
    if (!bytes.isEmpty())
        QCOMPARE(envelope.toHex(' '), bytes.toHex(' '));

    try {
        codec().decodeEnvelope(envelope);
        // Reached only if decodeEnvelope returns, because an error envelope has to surface as an
        // exception and not as a value.
        QFAIL("an error envelope decoded as a result");
    } catch (const PlatformChannelException &error) {
        QCOMPARE(error.code(), code);
        QCOMPARE(error.errorMessage(), message);
        // The comparison above cannot tell a null QString from an empty one, so nullness is
        // checked on its own.
        QCOMPARE(error.errorMessage().isNull(), message.isNull());
        QCOMPARE(encoded(error.details()), encoded(details));
    }
}

void TestStandardMethodCodec::errorEnvelopeWithStackTrace()
{
    // The encoder takes no stack trace, so the test appends one by hand: a string tag, length 5
    // and five bytes. The decoder has to accept it and still deliver code, message and details
    // unchanged.
    const QByteArray envelope =
        codec().encodeErrorEnvelope(u"E"_s, u"m"_s, true) + fromHex("0705"
                                                                    "7374616b65");
    try {
        codec().decodeEnvelope(envelope);
        QFAIL("an error envelope decoded as a result");
    } catch (const PlatformChannelException &error) {
        QCOMPARE(error.code(), u"E"_s);
        QCOMPARE(error.errorMessage(), u"m"_s);
        QCOMPARE(encoded(error.details()), encoded(true));
    }
}

void TestStandardMethodCodec::malformedEnvelope_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    // Only 0 and 1 are valid markers; the null value after the 2 does not make the envelope
    // acceptable.
    QTest::newRow("unknown kind 2") << fromHex("0200");
    QTest::newRow("unknown kind 255") << fromHex("ff");
    // Even a null result has to be written out, so the marker alone is incomplete.
    QTest::newRow("success without result") << fromHex("00");
    QTest::newRow("success with bytes left over") << fromHex("000000");
    QTest::newRow("success with unknown type") << fromHex("0005");
    QTest::newRow("error code is an int32") << fromHex("01"
                                                       "0301000000"
                                                       "00"
                                                       "00");
    // The code is mandatory, while the null message in the next field would be fine by itself.
    QTest::newRow("error code is null") << fromHex("01"
                                                   "00"
                                                   "00"
                                                   "00");
    QTest::newRow("error message is a bool") << fromHex("01"
                                                        "070145"
                                                        "01"
                                                        "00");
    QTest::newRow("error without details") << fromHex("01"
                                                      "070145"
                                                      "00");
    // After the details only a string may follow; a well-formed int32 in that place is rejected.
    QTest::newRow("stack trace is not a string") << fromHex("01"
                                                            "070145"
                                                            "00"
                                                            "00"
                                                            "0301000000");
    // 0700 is a valid empty stack trace, so it is the last 00 that makes this envelope malformed.
    QTest::newRow("bytes after the stack trace") << fromHex("01"
                                                            "070145"
                                                            "00"
                                                            "00"
                                                            "0700"
                                                            "00");
}

void TestStandardMethodCodec::malformedEnvelope()
{
    QFETCH(QByteArray, bytes);

    QVERIFY_THROWS_EXCEPTION(FormatException, codec().decodeEnvelope(bytes));
}

// Cuts one envelope at each possible length, so the end falls inside markers, lengths, padding and
// payloads in turn. The envelope must not carry a stack trace: the prefix that ends after the
// details would then be complete, and the loop would fail on it.
void TestStandardMethodCodec::everyTruncatedEnvelopeIsMalformed()
{
    const QByteArray envelope = codec().encodeErrorEnvelope(
        u"E"_s, u"message"_s, EncodableList{1.5, std::vector<std::int32_t>{1, 2}, u"x"_s});
    for (qsizetype length = 0; length < envelope.size(); ++length)
        QVERIFY_THROWS_EXCEPTION(FormatException, codec().decodeEnvelope(envelope.left(length)));
    // The uncut envelope decodes to the error it carries, which shows that the loop failed because
    // of the cuts and not because of the content.
    QVERIFY_THROWS_EXCEPTION(PlatformChannelException, codec().decodeEnvelope(envelope));
}

QTEST_GUILESS_MAIN(TestStandardMethodCodec)

#include "tst_standard_method_codec.moc"
