/*
 * Checks how the bytes of an event stream become frames, first in memory and then over HTTP. In
 * memory, a test feeds SseFrameReader chunk by chunk, takes the finished frames after each chunk
 * and calls finish() to release what is left unterminated; a FormatException marks malformed
 * UTF-8. Over HTTP, a fake service sends chunks with pauses, openStream() gets the body and
 * consume() walks the generator of readSseFrames(), noting frames, arrival times and the failure.
 * The framing and malformed-input tables are replayed in all the ways splittings() gives, so a
 * result must not depend on where chunks break.
 */
#include "core/http/sse_frame_reader.h"

#include "core/format_exception.h"
#include "core/http/http_client.h"
#include "core/http/http_exception.h"
#include "core/http/http_stream.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SseFrame)

char *toString(const SseFrame &frame)
{
    // Carriage returns and line feeds are written out as \r and \n, since several rows differ in
    // nothing else and raw ones would garble the failure message.
    QString data = QString::fromUtf8(frame.data);
    data.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s);
    // Passing both values in one arg() call replaces the markers in a single pass, so a "%1"
    // inside the event name is not expanded again. QTest::toString allocates the result, which the
    // caller has to release with delete[].
    return QTest::toString(u"%1: \"%2\""_s.arg(frame.event, data));
}

namespace {

// "message" is the name a frame gets when its event has no event line, so expected frames without
// a name of their own are built here.
SseFrame message(const QString &data)
{
    return {u"message"_s, data};
}

// The frames read before the end or the failure, and whether a failure came. Both are needed
// because malformed input must still yield the events in front of it.
struct Outcome
{
    QList<SseFrame> frames;
    bool malformed = false;
};

// Drains after each chunk, as a live consumer would, and once more after finish(), which can
// complete an unterminated last event. The outcome lives outside the try block, so frames taken
// before an exception stay in it.
Outcome readChunks(const QList<QByteArray> &chunks)
{
    Outcome outcome;
    SseFrameReader reader;
    const auto drain = [&] {
        while (std::optional<SseFrame> frame = reader.takeFrame())
            outcome.frames.append(*frame);
    };
    try {
        for (const QByteArray &chunk : chunks) {
            reader.feed(chunk);
            drain();
        }
        reader.finish();
        drain();
    } catch (const FormatException &) {
        outcome.malformed = true;
    }
    return outcome;
}

// The input in one piece, in two pieces at every byte position, and byte by byte.
QList<std::pair<QString, QList<QByteArray>>> splittings(const QByteArray &input)
{
    QList<std::pair<QString, QList<QByteArray>>> result{{u"whole"_s, {input}}};
    // Starts at 1 and stops before the size, so neither piece is empty. An input of n bytes gives
    // n - 1 such pairs and n + 1 entries in all: the 12 bytes of "data:hello\n\n" are read 13
    // times.
    for (qsizetype at = 1; at < input.size(); ++at)
        result.append({u"split at %1"_s.arg(at), {input.first(at), input.sliced(at)}});
    QList<QByteArray> bytes;
    for (const char byte : input)
        bytes.append(QByteArray(1, byte));
    result.append({u"byte by byte"_s, bytes});
    return result;
}

// Returns once the request task has completed; the body is then read through the returned stream
// while the service may still be sending. Tests that keep this pointer can look at the body after
// the generator reading it is gone.
std::shared_ptr<HttpStream> openStream(HttpClient &client, const FakeService &service)
{
    HttpRequestOptions options;
    options.path = service.url(u"/events").toString();
    options.responseType = HttpResponseType::stream;
    return awaitTask(client.request(options)).stream();
}

// What consume() saw. arrivals runs parallel to frames and holds milliseconds since consume()
// started; error stays null when the generator ended normally or was left early.
struct Delivery
{
    QList<SseFrame> frames;
    QList<qint64> arrivals;
    std::exception_ptr error;
};

// Takes at most limit frames, then drops the generator.
QCoro::Task<Delivery> consume(QCoro::AsyncGenerator<SseFrame> frames, int limit = -1)
{
    Delivery delivery;
    QElapsedTimer clock;
    clock.start();
    try {
        // A limit of 0 has to skip the loop, because entering it would start the generator and
        // wait for a frame before the limit is compared. The default of -1 never equals a list
        // size, so it means no limit.
        if (limit != 0) {
            QCORO_FOREACH(const SseFrame &frame, frames)
            {
                delivery.frames.append(frame);
                delivery.arrivals.append(clock.elapsed());
                // Leaving right after the last wanted frame means no further frame is awaited.
                if (delivery.frames.size() == limit)
                    break;
            }
        }
    } catch (...) {
        // Kept as a pointer rather than thrown on, so the caller gets the frames delivered before
        // the failure together with the failure itself.
        delivery.error = std::current_exception();
    }
    co_return delivery;
}

// Whether the rest of the body, after the bytes that had already arrived, is a cancellation.
bool restIsCancelled(HttpStream &stream)
{
    try {
        // Chunks that are still buffered are thrown away; what counts is how the body ends. A
        // normal end leaves the loop and gives false, as do a timeout and a failure of another
        // kind.
        while (awaitTask(stream.next(), 5000)) {
        }
    } catch (const HttpException &error) {
        return error.kind() == HttpFailureKind::cancel;
    } catch (const std::exception &) {
        // the wait timed out
    }
    return false;
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// fill the table of the test it is named after. The slots up to longEventInSmallChunks work on
// bytes in memory, the ones after it on a fake HTTP service.
class TestSseFrameReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framing_data();
    void framing();
    void malformedUtf8_data();
    void malformedUtf8();
    void parseBlock_data();
    void parseBlock();
    void longEventInSmallChunks();
    void framesArriveAsTheyAreSent();
    void stoppingEarlyCancelsTheBody_data();
    void stoppingEarlyCancelsTheBody();
    void droppingWhileWaitingCancelsTheBody();
    void droppedConnectionFailsAfterDeliveredFrames();
    void malformedUtf8FailsAndCancelsTheBody();
};

void TestSseFrameReader::framing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<SseFrame>>("expected");

    const QList<SseFrame> hello{message(u"hello"_s)};
    QTest::newRow("data right after the colon") << "data:hello\n\n"_ba << hello;
    QTest::newRow("data after a space") << "data: hello\n\n"_ba << hello;
    QTest::newRow("crlf line ends") << "data: hello\r\n\r\n"_ba << hello;
    // The two line ends of a separator need not match: a blank line counts whether it is closed by
    // \n or by \r\n.
    QTest::newRow("crlf then lf") << "data: hello\r\n\n"_ba << hello;
    QTest::newRow("lf then crlf") << "data: hello\n\r\n"_ba << hello;
    QTest::newRow("event name with json data")
        << "event: delta\ndata: {\"text\": \"hi there\"}\n\n"_ba
        << QList<SseFrame>{{u"delta"_s, uR"({"text": "hi there"})"_s}};
    // All whitespace after the colon goes, not just one space, while whitespace at the end of a
    // terminated line belongs to the value. The line feed in the expected text is the joint
    // between the two data lines.
    QTest::newRow("data lines joined, leading whitespace dropped")
        << "data:   one  \ndata:\ttwo \n\n"_ba << QList<SseFrame>{message(u"one  \ntwo "_s)};
    // Two empty values joined by one line feed give "\n". An event counts as having data when a
    // data line is present, even if its value is empty.
    QTest::newRow("empty data values")
        << "data:\ndata:\n\n"_ba << QList<SseFrame>{message(u"\n"_s)};
    QTest::newRow("event without data") << "event: ping\n\n"_ba << QList<SseFrame>{};
    QTest::newRow("comments only") << ": keep-alive\n:\n\n"_ba << QList<SseFrame>{};
    // The id line after the data neither ends the event nor changes it.
    QTest::newRow("id and retry ignored")
        << "id: 42\nretry: 3000\ndata: x\nid: 43\n\n"_ba << QList<SseFrame>{message(u"x"_s)};
    // Seven lines that miss the exact prefixes by a colon, by case, by a space or by name are
    // skipped without harming the valid line in the same event.
    QTest::newRow("prefixes are exact and case-sensitive")
        << "data\nDATA: no\nData: no\n data: no\nevent : no\n event: no\nfoo: bar\ndata: yes\n\n"_ba
        << QList<SseFrame>{message(u"yes"_s)};
    QTest::newRow("a later event line wins")
        << "event: first\nevent: second\ndata: x\n\n"_ba << QList<SseFrame>{{u"second"_s, u"x"_s}};
    // An event line with nothing after the colon sets an empty name; it does not fall back to
    // "message".
    QTest::newRow("empty event name")
        << "event:\ndata: x\n\n"_ba << QList<SseFrame>{{QString(), u"x"_s}};
    QTest::newRow("event name trimmed of unicode whitespace")
        << "event:\xE2\x80\x83\xC2\x85 delta\xEF\xBB\xBF\xE3\x80\x80\t\ndata: x\n\n"_ba
        << QList<SseFrame>{{u"delta"_s, u"x"_s}};
    QTest::newRow("unicode whitespace before data dropped, after it kept")
        << "data: \t\xC2\xA0\xE2\x80\x8Avalue \xC2\xA0\n\n"_ba
        << QList<SseFrame>{message(u"value \u00A0"_s)};
    // A carriage return ends no line by itself here; it is dropped just where a line feed follows
    // it.
    QTest::newRow("lone carriage returns stay in the value")
        << "data: one\r\rtwo\r\n\r\n"_ba << QList<SseFrame>{message(u"one\r\rtwo"_s)};
    // Of the two carriage returns, the second belongs to the \r\n line end and the first is data,
    // hence "a\r".
    QTest::newRow("only the carriage return before the separator goes")
        << "data: a\r\r\n\n"_ba << QList<SseFrame>{message(u"a\r"_s)};
    // The third line feed adds no empty event between the two.
    QTest::newRow("three line feeds")
        << "data: a\n\n\ndata: b\n\n"_ba << QList<SseFrame>{message(u"a"_s), message(u"b"_s)};
    QTest::newRow("blank lines before the first event")
        << "\n\n\r\n\r\ndata: a\n\n"_ba << QList<SseFrame>{message(u"a"_s)};
    QTest::newRow("several events")
        << "event: a\ndata: 1\n\nevent: b\ndata: 2\r\n\r\ndata: 3\n\n"_ba
        << QList<SseFrame>{{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, message(u"3"_s)};
    // No separator follows "last", so this frame can come out no earlier than finish().
    QTest::newRow("unterminated last event")
        << "data: a\n\ndata: last"_ba << QList<SseFrame>{message(u"a"_s), message(u"last"_s)};
    // Unlike a terminated event, whose trailing blanks are kept, the rest handed out at the end
    // loses the whitespace behind it.
    QTest::newRow("unterminated last event is trimmed")
        << "data: last \t\r\n"_ba << QList<SseFrame>{message(u"last"_s)};
    QTest::newRow("whitespace after the last separator")
        << "data: a\n\n \r\n\t"_ba << QList<SseFrame>{message(u"a"_s)};
    QTest::newRow("done marker passes through")
        << "data: [DONE]\n\n"_ba << QList<SseFrame>{message(u"[DONE]"_s)};
    // The mark stands in front of "data:", so the first line no longer starts with the prefix and
    // that event has no data. The second event is read normally.
    QTest::newRow("byte order mark is not skipped") << "\xEF\xBB\xBF"
                                                       "data: a\n\ndata: b\n\n"_ba
                                                    << QList<SseFrame>{message(u"b"_s)};
    QTest::newRow("multi-byte characters")
        << "event: \xE6\xB6\x88\xE6\x81\xAF\ndata: h\xC3\xA9llo \xE4\xBD\xA0\xE5\xA5\xBD "
           "\xF0\x9F\x98\x80\n\n"_ba
        << QList<SseFrame>{{u"消息"_s, u"héllo 你好 😀"_s}};
    // First and last values of the encoded lengths, and the neighbours of the surrogate range.
    // 0xFFFD is a legal character as well as what decoders write for bad bytes, so finding it in
    // the text must not count as malformed input.
    const char32_t boundaries[] = {
        0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
    QTest::newRow("code points at the encoding boundaries")
        << "data: \x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBF"
           "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\n\n"_ba
        << QList<SseFrame>{message(QString::fromUcs4(boundaries, std::size(boundaries)))};
}

void TestSseFrameReader::framing()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<SseFrame>, expected);

    for (const auto &[name, chunks] : splittings(input)) {
        const Outcome outcome = readChunks(chunks);
        QVERIFY2(!outcome.malformed, qPrintable(name));
        // QCOMPARE takes no message of its own, so the name of the splitting is logged first, and
        // just for a splitting that fails.
        if (outcome.frames != expected) {
            qInfo("%s", qPrintable(name));
            QCOMPARE(outcome.frames, expected);
        }
    }
}

void TestSseFrameReader::malformedUtf8_data()
{
    QTest::addColumn<QByteArray>("input");

    // Two complete events and the start of a third, which the bad bytes then break. after would
    // finish the third event and add a fourth, and neither may be delivered.
    const QByteArray before = "data: one\n\ndata: two\r\n\r\ndata: par"_ba;
    const QByteArray after = "tial\n\ndata: after\n\n"_ba;
    QTest::newRow("byte FF") << before + "\xFF" + after;
    QTest::newRow("lead byte above F4") << before + "\xF5\x80\x80\x80" + after;
    QTest::newRow("stray continuation byte") << before + "\x80" + after;
    QTest::newRow("overlong two bytes") << before + "\xC0\xAF" + after;
    QTest::newRow("overlong three bytes") << before + "\xE0\x80\xAF" + after;
    QTest::newRow("overlong four bytes") << before + "\xF0\x80\x80\xAF" + after;
    QTest::newRow("surrogate") << before + "\xED\xA0\x80" + after;
    QTest::newRow("above U+10FFFF") << before + "\xF4\x90\x80\x80" + after;
    QTest::newRow("sequence cut short") << before + "\xE2\x82" + after;
    // Nothing follows the incomplete character, so the error can show no earlier than finish(),
    // when no more bytes can complete it.
    QTest::newRow("character cut off by the end") << before + "\xF0\x9F\x98";
}

void TestSseFrameReader::malformedUtf8()
{
    QFETCH(QByteArray, input);
    // Both events must come out even when the bad bytes arrive in the same chunk, as with the
    // whole input. That works because feed() returns without throwing there and the failure
    // surfaces later, after the two frames were taken.
    const QList<SseFrame> delivered{message(u"one"_s), message(u"two"_s)};

    for (const auto &[name, chunks] : splittings(input)) {
        const Outcome outcome = readChunks(chunks);
        QVERIFY2(outcome.malformed, qPrintable(name));
        if (outcome.frames != delivered) {
            qInfo("%s", qPrintable(name));
            QCOMPARE(outcome.frames, delivered);
        }
    }
}

// Calls the parser on decoded text directly, past the reader that cuts the stream into events. It
// shows what the parser does with blocks the reader would have split or trimmed first.
void TestSseFrameReader::parseBlock_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QList<SseFrame>>("expected");

    QTest::newRow("blank lines inside a block are skipped")
        << u"data: a\n\r\n\ndata: b"_s << QList<SseFrame>{message(u"a\nb"_s)};
    QTest::newRow("a carriage return ending the block stays")
        << u"data: a\r"_s << QList<SseFrame>{message(u"a\r"_s)};
    QTest::newRow("no data line") << u"event: x\n: comment"_s << QList<SseFrame>{};
    QTest::newRow("empty block") << QString() << QList<SseFrame>{};
}

void TestSseFrameReader::parseBlock()
{
    QFETCH(QString, block);
    QFETCH(QList<SseFrame>, expected);

    const std::optional<SseFrame> frame = parseSseFrame(block);
    // An empty optional becomes an empty list, so one comparison covers both cases and a mismatch
    // is printed through toString().
    QCOMPARE(frame ? QList<SseFrame>{*frame} : QList<SseFrame>{}, expected);
}

void TestSseFrameReader::longEventInSmallChunks()
{
    // 8 MB in 32-byte chunks: searching the whole event again for each chunk would scan
    // about a terabyte; reading each byte once takes a fraction of a second.
    const QByteArray value = QByteArray("0123456789 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ")
                                 .repeated(8 * 1024 * 1024 / 22);
    // The repeated unit is 21 bytes long and the chunks are 32, which share no factor. Chunk
    // borders therefore drift through all positions of the unit and also cut its multi-byte
    // characters.
    const QByteArray input = "event: long\ndata: " + value + "\r\n\r\n";
    SseFrameReader reader;
    QList<SseFrame> frames;
    QElapsedTimer clock;
    clock.start();

    for (qsizetype at = 0; at < input.size(); at += 32) {
        // The last chunk is shorter, and sliced() must not run past the end: 8,007,322 bytes make
        // 250,228 full chunks and one of 26 bytes. finish() is not called, so the separator alone
        // has to release the frame.
        reader.feed(QByteArrayView(input).sliced(at, std::min<qsizetype>(32, input.size() - at)));
        while (std::optional<SseFrame> frame = reader.takeFrame())
            frames.append(*frame);
    }

    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().event, u"long"_s);
    QVERIFY(frames.first().data == value);
}

void TestSseFrameReader::framesArriveAsTheyAreSent()
{
    FakeService service;
    service.route(
        "GET",
        "/events",
        FakeResponse::eventStream({"event: delta\ndata: 1\n\n", "data: 2\n", "\ndata: 3"}, 300));
    HttpClient client;

    const Delivery delivery = awaitTask(consume(readSseFrames(openStream(client, service))));

    QVERIFY(!delivery.error);
    QCOMPARE(delivery.frames,
             (QList<SseFrame>{{u"delta"_s, u"1"_s}, message(u"2"_s), message(u"3"_s)}));
    // The first frame came with the first chunk, not with the end of the body.
    QVERIFY2(delivery.arrivals.last() - delivery.arrivals.first() >= 400,
             qPrintable(QString::number(delivery.arrivals.last() - delivery.arrivals.first())));
}

void TestSseFrameReader::stoppingEarlyCancelsTheBody_data()
{
    QTest::addColumn<int>("taken");

    QTest::newRow("before listening") << 0;
    QTest::newRow("after the first frame") << 1;
    QTest::newRow("after two frames") << 2;
}

void TestSseFrameReader::stoppingEarlyCancelsTheBody()
{
    QFETCH(int, taken);
    FakeService service;
    service.route("GET",
                  "/events",
                  FakeResponse::eventStream(
                      {"data: 1\n\n", "data: 2\n\n", "data: 3\n\n", "data: 4\n\n"}, 1000));
    HttpClient client;
    // The test holds the stream as well, so dropping the generator does not release it. The
    // generator has to cancel the body itself for the check below to pass.
    const std::shared_ptr<HttpStream> stream = openStream(client, service);

    const Delivery delivery = awaitTask(consume(readSseFrames(stream), taken), 10000);
    QCOMPARE(delivery.frames.size(), taken);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(restIsCancelled(*stream));
    // Half the pause between chunks: a cancellation noticed when the next chunk arrives would be
    // too late.
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
}

void TestSseFrameReader::droppingWhileWaitingCancelsTheBody()
{
    FakeService service;
    service.route("GET",
                  "/events",
                  FakeResponse::eventStream({": open\n\n", "data: 1\n\n", "data: 2\n\n"}, 3000));
    HttpClient client;
    const std::shared_ptr<HttpStream> stream = openStream(client, service);
    // Held in an optional so that reset() can destroy the generator at a chosen moment, while it
    // is suspended on the stream.
    auto frames = std::make_optional(readSseFrames(stream));

    // Driven by hand rather than from a coroutine, which would stay suspended for good once
    // the generator it waits on is gone.
    auto begin = frames->begin();
    QVERIFY(!begin.await_ready());
    // Starts the generator without a real consumer: the no-op coroutine takes the place of the one
    // that would be resumed with a frame. The first chunk is a comment and yields none, so the
    // generator stays waiting for the next chunk.
    begin.await_suspend(std::noop_coroutine()).resume();
    QTest::qWait(200); // the comment is read; the next chunk is seconds away
    // Rules out that the body was already over, which would let the last check pass for the wrong
    // reason.
    QVERIFY(!stream->isDone());

    frames.reset();
    QTRY_VERIFY_WITH_TIMEOUT(stream->isDone(), 1000);
}

void TestSseFrameReader::droppedConnectionFailsAfterDeliveredFrames()
{
    FakeService service;
    service.route(
        "GET", "/events", FakeResponse::droppedAfter({"data: one\n\n", "data: partial"}, 100));
    // The second chunk is an unterminated event. At a normal end it would be delivered, but after
    // a dropped connection it may be incomplete and must not appear.
    HttpClient client;

    const Delivery delivery = awaitTask(consume(readSseFrames(openStream(client, service))));

    QCOMPARE(delivery.frames, QList<SseFrame>{message(u"one"_s)});
    QVERIFY(delivery.error);
    try {
        std::rethrow_exception(delivery.error);
    } catch (const HttpException &error) {
        // A cancellation here would hide the lost connection behind a failure that looks wanted.
        QVERIFY(error.kind() != HttpFailureKind::cancel);
    } catch (...) {
        QFAIL("the failure of the connection must come through as it is");
    }
}

void TestSseFrameReader::malformedUtf8FailsAndCancelsTheBody()
{
    FakeService service;
    service.route(
        "GET",
        "/events",
        FakeResponse::eventStream({"data: one\n\ndata: t\xC0\xAFwo\n\n", "data: late\n\n"}, 3000));
    HttpClient client;
    const std::shared_ptr<HttpStream> stream = openStream(client, service);

    QElapsedTimer clock;
    clock.start();
    const Delivery delivery = awaitTask(consume(readSseFrames(stream)));

    QCOMPARE(delivery.frames, QList<SseFrame>{message(u"one"_s)});
    QVERIFY(delivery.error);
    QVERIFY_THROWS_EXCEPTION(FormatException, std::rethrow_exception(delivery.error));
    QVERIFY(restIsCancelled(*stream));
    // The second chunk is 3000 ms away, so both the failure and the cancellation must come without
    // waiting for it.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

// The reader and the HTTP client need an event loop but no windows, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestSseFrameReader)
#include "tst_sse_frame_reader.moc"
