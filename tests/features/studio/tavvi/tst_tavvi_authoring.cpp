/*
 * Checks the Tavvi authoring service against a fake HTTP service: how a chat answer turns into
 * JSON events or an error, and which requests and refusals the history, import, text and image
 * calls give. The chat tests go through chatOver, which routes one scripted answer and drains the
 * chat with collect into a Delivery. framedAt does the same framing and decoding in memory, so
 * streams can hold both paths to one table of expected results. A test that talks to the fake
 * makes its own fixture, so routes and recorded requests do not carry over.
 */
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"

#include "core/http/sse_frame_reader.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Both halves are kept together because a chat can deliver events and then fail; the rows check
// that the failure does not swallow what came before it.
struct Delivery
{
    // A serialised array, so it is "[]" and not empty when no event came; the comparison also
    // covers key order.
    QByteArray events;
    // Stays empty when the chat ends normally.
    QString error;
};

// The events of a chat as one JSON list, and the error that ended it; limit stops early.
QCoro::Task<Delivery> collect(QCoro::AsyncGenerator<Json> events, int limit = -1)
{
    Delivery delivery;
    Json list = Json::array();
    try {
        // The generator throws while it is being advanced, so the try has to enclose the whole
        // loop and not only its body.
        QCORO_FOREACH(const Json &event, events)
        {
            list.push_back(event);
            // Tested after the push, so the event that reaches the limit is kept: limit 1 gives
            // one event. The default -1 never matches, as the size is at least 1 here. The
            // generator is a by-value parameter and goes away with this coroutine, which is how an
            // early break abandons the chat.
            if (int(list.size()) == limit)
                break;
        }
    } catch (const AppException &failure) {
        delivery.error = failure.message();
    }
    // Outside the try, so the events gathered before a failure are still reported.
    delivery.events = text(list);
    co_return delivery;
}

// The harshest chunking a stream can get: n bytes become n chunks, so each separator and
// multi-byte character arrives in pieces. An empty stream gives no chunk at all.
QList<QByteArray> bytewise(const QByteArray &stream)
{
    QList<QByteArray> chunks;
    for (const char byte : stream)
        chunks.append(QByteArray(1, byte));
    return chunks;
}

// The chat's framing and decoding over the stream cut in two at split, without the network.
Delivery framedAt(const QByteArray &stream, qsizetype split)
{
    Delivery delivery;
    Json list = Json::array();
    SseFrameReader reader;
    try {
        // Takes every frame that is complete so far. A frame may give no event, as [DONE] does; it
        // is skipped and the loop goes on, since only an empty takeFrame means that more input is
        // needed.
        const auto drain = [&reader, &list] {
            while (std::optional<SseFrame> frame = reader.takeFrame()) {
                if (std::optional<Json> event = TavviAuthoringService::chatEvent(*frame))
                    list.push_back(std::move(*event));
            }
        };
        // A split of 0 or of the full size leaves one piece empty. The other then carries the
        // whole stream, so events must come out even when an invalid byte arrived in the same
        // piece behind them.
        reader.feed(QByteArrayView(stream).first(split));
        drain();
        reader.feed(QByteArrayView(stream).sliced(split));
        drain();
        // Without this call a block that lacks its closing blank line would stay in the reader:
        // `data: {"x":1}` gives its event only in the drain that follows.
        reader.finish(SseFrameReader::LastBlock::asItStands);
        drain();
    } catch (const AppException &failure) {
        delivery.error = failure.message();
    }
    delivery.events = text(list);
    return delivery;
}

// Runs one whole chat on the given fixture and returns once it has ended, failed or reached the
// limit. It may be called again on the same fixture, which then records a further request.
Delivery chatOver(TavviServiceFixture &f, const FakeResponse &answer, int limit = -1)
{
    f.service.route("POST", "/api/assistant/chat", answer);
    TavviAuthoringService authoring = f.tavvi->authoring();
    // Only three fields are set here; requestHeadersAndBody relies on that to see which ones the
    // service adds.
    const Json body = j(R"({"session_id":"s1","content":"hi","model":"m"})");
    return awaitTask(collect(authoring.chat(u"org-1"_s, body, {}), limit));
}

} // namespace

// Qt Test does not count the slots ending in _data as tests: it runs each one first to fill a
// table and then calls its namesake once per row.
class TestTavviAuthoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streams_data();
    void streams();
    void plainAndEmptyAnswers_data();
    void plainAndEmptyAnswers();
    void requestHeadersAndBody();
    void leavingAfterTheFirstEventClosesTheConnection();
    void droppedConnectionIsTheStreamsError();
    void lastBlockModes_data();
    void lastBlockModes();
    void chatHistory();
    void parseImportPathsAndTimeouts_data();
    void parseImportPathsAndTimeouts();
    void extractText();
    void extractTextLimits_data();
    void extractTextLimits();
    void uploadImage_data();
    void uploadImage();
    void imageUrls();
};

// An expected result belongs to the stream and not to its chunks: each row is replayed at every
// cut and over the network, and must give the same events and error each time.
void TestTavviAuthoring::streams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QString>("error");

    // The event name is added behind the data's own keys, so content comes first in the expected
    // text.
    QTest::newRow("a delta event")
        << QByteArray("event: delta\ndata: {\"content\":\"hi\"}\n\n")
        << QByteArray(R"([{"content":"hi","event":"delta"}])") << QString();
    // One space after the colon is dropped and the pieces are joined by line feeds, which gives
    // {"a":, then [1, and then 2]}, valid JSON only as a whole. With no event line the name
    // defaults to message.
    QTest::newRow("data on two lines joined by LF")
        << QByteArray("data: {\"a\":\ndata: [1,\ndata:  2]}\n\n")
        << QByteArray(R"([{"a":[1,2],"event":"message"}])") << QString();
    // [DONE] is not the end of the reading here: the done frame behind it must still be delivered.
    QTest::newRow("comment and [DONE] give nothing, later frames still come")
        << QByteArray(": ping\n\ndata: [DONE]\n\nevent: done\ndata: {\"ok\":true}\n\n")
        << QByteArray(R"([{"ok":true,"event":"done"}])") << QString();
    // Each of the two characters takes three bytes, so some cuts leave one or two bytes of a
    // character waiting for the next piece.
    QTest::newRow("CRLF separators and Chinese cut at chunk edges")
        << QByteArray(
               "event: delta\r\ndata: {\"content\":\"\xe4\xb8\xad\xe6\x96\x87\"}\r\n\r\nevent: "
               "done\r\ndata: {}\r\n\r\n")
        << QByteArray("[{\"content\":\"\xe4\xb8\xad\xe6\x96\x87\",\"event\":\"delta\"},{\"event\":"
                      "\"done\"}]")
        << QString();
    QTest::newRow("a last frame without a blank line")
        << QByteArray("data: {\"x\":1}") << QByteArray(R"([{"x":1,"event":"message"}])")
        << QString();
    // The leftover block holds no data line, so it must give neither a second event nor an error.
    QTest::newRow("white space after the last frame")
        << QByteArray("data: {\"x\":1}\n\n \t\n") << QByteArray(R"([{"x":1,"event":"message"}])")
        << QString();
    // The name is trimmed to delta and replaces the value x where the key already stands, so event
    // stays in front of content.
    QTest::newRow("the event name over the data's own, in place")
        << QByteArray("event:  delta \ndata: {\"event\":\"x\",\"content\":\"c\"}\n\n")
        << QByteArray(R"([{"event":"delta","content":"c"}])") << QString();
    QTest::newRow("id and retry lines ignored, the last event line wins")
        << QByteArray("id: 1\nretry: 5\nevent: a\nevent: progress\ndata: {\"p\":1}\n\n")
        << QByteArray(R"([{"p":1,"event":"progress"}])") << QString();
    // Valid JSON that is no object is not an error; its value is dropped and only the event name
    // remains.
    QTest::newRow("data that is no object")
        << QByteArray("data: [1,2]\n\n") << QByteArray(R"([{"event":"message"}])") << QString();
    // The byte 0xff cannot occur in UTF-8. Both events before it must be delivered first, then the
    // error ends the chat.
    QTest::newRow("an invalid byte after two events")
        << QByteArray("data: {\"a\":1}\n\ndata: {\"b\":2}\n\n\xff\n\n")
        << QByteArray(R"([{"a":1,"event":"message"},{"b":2,"event":"message"}])")
        << u"The event stream is not valid UTF-8"_s;
    // These are the first two bytes of a three-byte character. That is only an error once the
    // stream has ended, as the next piece could have completed it.
    QTest::newRow("a character still open at the end")
        << QByteArray("data: {\"a\":1}\n\ndata: \xe4\xb8")
        << QByteArray(R"([{"a":1,"event":"message"}])") << u"The event stream is not valid UTF-8"_s;
    // The failure ends the stream, so the valid third frame gives no event and the list holds just
    // one.
    QTest::newRow("malformed JSON in the second frame")
        << QByteArray("data: {}\n\ndata: {bad\n\ndata: {}\n\n")
        << QByteArray(R"([{"event":"message"}])") << u"The chat stream holds malformed JSON."_s;
}

void TestTavviAuthoring::streams()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, events);
    QFETCH(QString, error);
    // Cut at every byte: inside a Chinese character, between the CR and LF of a separator.
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        // A stream of n bytes is cut n + 1 times, both ends included: the 37 bytes of the delta
        // row are framed 38 times.
        const Delivery delivery = framedAt(stream, split);
        QCOMPARE(delivery.events, events);
        QCOMPARE(delivery.error, error);
    }
    // The same row over the fake service, first as one chunk and then byte by byte, each with a
    // new fixture.
    for (const bool split : {false, true}) {
        TavviServiceFixture f;
        const QList<QByteArray> chunks =
            split ? bytewise(stream) : (stream.isEmpty() ? QList<QByteArray>{} : QList{stream});
        const Delivery delivery = chatOver(f, FakeResponse::eventStream(chunks));
        QCOMPARE(delivery.events, events);
        QCOMPARE(delivery.error, error);
    }
}

void TestTavviAuthoring::plainAndEmptyAnswers_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QString>("error");
    const QByteArray json = "application/json";
    // An answer that is no stream becomes a single event with the event key in front, unlike
    // streamed events, where it is added last.
    QTest::newRow("a JSON answer is one done event")
        << json << QByteArray(R"({"content":"all","n":1})")
        << QByteArray(R"([{"event":"done","content":"all","n":1}])") << QString();
    // The done name is only a default: the answer's own event replaces its value, while the key
    // keeps the first place.
    QTest::newRow("the answer's own event wins")
        << json << QByteArray(R"({"text":"t","event":"error"})")
        << QByteArray(R"([{"event":"error","text":"t"}])") << QString();
    // An answer without bytes must be an error, or the caller would take it for a chat that ended
    // normally. The next row asks the same of an event stream.
    QTest::newRow("no bytes") << json << QByteArray() << QByteArray("[]")
                              << u"Empty chat response."_s;
    QTest::newRow("an event stream of no bytes") << QByteArray("text/event-stream") << QByteArray()
                                                 << QByteArray("[]") << u"Empty chat response."_s;
}

void TestTavviAuthoring::plainAndEmptyAnswers()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, events);
    QFETCH(QString, error);
    TavviServiceFixture f;
    const Delivery delivery = chatOver(f, FakeResponse::bytes(body, contentType));
    QCOMPARE(delivery.events, events);
    QCOMPARE(delivery.error, error);
}

void TestTavviAuthoring::requestHeadersAndBody()
{
    // Made before the first request, so that the request ids are the predictable fixedId(1),
    // fixedId(2) and so on.
    FixedSources sources;
    TavviServiceFixture f;
    chatOver(f, FakeResponse::eventStream({"data: {}\n\n"}));
    const RecordedRequest request = f.service.lastRequest();
    // Compared as text: the caller's fields come first and in their order, followed by the two
    // that the service adds.
    QCOMPARE(
        request.body,
        QByteArray(
            R"({"session_id":"s1","content":"hi","model":"m","execution_mode":"fast","supports_rich_content":false})"));
    QCOMPARE(request.header("accept"), QByteArray("text/event-stream"));
    QCOMPARE(request.header("x-client-request-id"), fixedId(1));
    QCOMPARE(request.header("x-org-id"), QByteArray("org-1"));
    QCOMPARE(request.header("origin"), f.client->origin().toUtf8());
    // A second chat must carry an id of its own and not repeat the first one.
    chatOver(f, FakeResponse::eventStream({"data: {}\n\n"}));
    QCOMPARE(f.service.lastRequest().header("x-client-request-id"), fixedId(2));
}

void TestTavviAuthoring::leavingAfterTheFirstEventClosesTheConnection()
{
    QElapsedTimer elapsed;
    {
        TavviServiceFixture f;
        QList<QByteArray> chunks{"data: {\"n\":1}\n\n"};
        // 40 chunks at 100 ms apart make the four seconds that the fake would go on writing if
        // nobody hung up.
        for (int i = 0; i < 40; ++i)
            chunks.append("data: {\"n\":2}\n\n");
        const Delivery delivery = chatOver(f, FakeResponse::eventStream(chunks, 100), 1);
        QCOMPARE(delivery.events, QByteArray(R"([{"n":1,"event":"message"}])"));
        // Started as the last step of the block, so it times only the teardown of the fixture,
        // which has to wait for the fake.
        elapsed.start();
        // The fake stops when its writes fail; it would write for four more seconds otherwise.
    }
    // The bound lies well between a prompt stop and the four seconds of a connection left open.
    QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestTavviAuthoring::droppedConnectionIsTheStreamsError()
{
    TavviServiceFixture f;
    // The second chunk breaks off inside a frame. That half must neither become an event nor hide
    // the one before it.
    const Delivery delivery =
        chatOver(f, FakeResponse::droppedAfter({"data: {\"a\":1}\n\n", "data: {\"b\""}, 200));
    QCOMPARE(delivery.events, QByteArray(R"([{"a":1,"event":"message"}])"));
    // Only the presence of an error is checked, not its wording.
    QVERIFY(!delivery.error.isEmpty());
}

void TestTavviAuthoring::lastBlockModes_data()
{
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<int>("trimmedFrames");
    QTest::addColumn<int>("standingFrames");
    // Trimming takes the blanks off the front and uncovers a data line. Left as it stands, the
    // line starts with a blank, so its field is not data and no frame comes.
    QTest::newRow("blanks before the data line") << QByteArray(" \tdata: {}") << 1 << 0;
    // Blanks behind the data do not harm the field name, so both modes give one frame.
    QTest::newRow("blanks after the data") << QByteArray("data: {}  \n ") << 1 << 1;
    QTest::newRow("white space only") << QByteArray(" \r\n\t") << 0 << 0;
}

void TestTavviAuthoring::lastBlockModes()
{
    QFETCH(QByteArray, rest);
    QFETCH(int, trimmedFrames);
    QFETCH(int, standingFrames);
    for (const auto mode :
         {SseFrameReader::LastBlock::trimmed, SseFrameReader::LastBlock::asItStands}) {
        SseFrameReader reader;
        reader.feed(rest);
        reader.finish(mode);
        int frames = 0;
        while (reader.takeFrame())
            ++frames;
        QCOMPARE(frames,
                 mode == SseFrameReader::LastBlock::trimmed ? trimmedFrames : standingFrames);
    }
    TavviServiceFixture f;
    const Delivery delivery = chatOver(f, FakeResponse::eventStream({rest}));
    // Follows standingFrames, which pins the chat to the asItStands mode: the row with leading
    // blanks would give an event if the chat trimmed.
    QCOMPARE(delivery.events,
             standingFrames ? QByteArray(R"([{"event":"message"}])") : QByteArray("[]"));
}

void TestTavviAuthoring::chatHistory()
{
    TavviServiceFixture f;
    // The 3 is no message object and must be left out; the caller gets the bare list without the
    // messages wrapper.
    f.service.route("GET",
                    "/api/assistant/chat",
                    FakeResponse::json(j(R"({"messages":[{"role":"user","content":"a"},3]})")));
    // The blank in the session id shows that the value survives being written into the query and
    // read back.
    const Json messages = awaitTask(f.tavvi->authoring().chatHistory(u"org-1"_s, u"s 1"_s));
    QCOMPARE(text(messages), QByteArray(R"([{"role":"user","content":"a"}])"));
    QCOMPARE(f.service.lastRequest().queryValue(u"session_id"), u"s 1"_s);
    QCOMPARE(f.service.lastRequest().header("x-org-id"), QByteArray("org-1"));
}

void TestTavviAuthoring::parseImportPathsAndTimeouts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("answered");
    // A 35 s limit is not waited out here: an answer 1 s late arrives under both limits,
    // and the paths tell the two calls apart.
    QTest::newRow("no action") << QByteArray(R"({"text":"t"})")
                               << u"/api/studio/tavvi-web/import-parse"_s << 0 << true;
    // A null action must count as no action and take the plain path.
    QTest::newRow("null action") << QByteArray(R"({"action":null})")
                                 << u"/api/studio/tavvi-web/import-parse"_s << 0 << true;
    // Naming an action sends the call to the jobs path instead.
    QTest::newRow("status") << QByteArray(R"({"action":"status","jobId":"j"})")
                            << u"/api/studio/tavvi-web/import-parse/jobs"_s << 0 << true;
}

void TestTavviAuthoring::parseImportPathsAndTimeouts()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, path);
    QFETCH(int, delayMs);
    QFETCH(bool, answered);
    TavviServiceFixture f;
    // Only the expected path gets this answer, and the recorded path is checked below as well.
    f.service.route("POST", path, FakeResponse::json(j(R"({"status":"done"})")).withDelay(delayMs));
    const Json answer = awaitTask(f.tavvi->authoring().parseImport(u"org-1"_s, j(body)));
    QCOMPARE(text(answer), answered ? QByteArray(R"({"status":"done"})") : QByteArray("{}"));
    QCOMPARE(f.service.lastRequest().path, path);
    // The body goes out as the caller gave it, with nothing added, so the rows are written in the
    // serialiser's compact form.
    QCOMPARE(f.service.lastRequest().body, body);
}

void TestTavviAuthoring::extractText()
{
    TavviServiceFixture f;
    f.service.route(
        "POST",
        "/api/studio/tavvi-web/script-text",
        FakeResponse::json(
            j(R"({"text":"  Scene 1 \n","kind":"docx","sections":{"a":"x","b":2,"c":"y"}})")));
    const TavviExtractedText extracted =
        awaitTask(f.tavvi->authoring().extractText(u"org-1"_s, u"Script.DOCX"_s, "bytes", {}));
    // The text is handed on with its outer white space; only the check for readable text below
    // looks past it.
    QCOMPARE(extracted.text, u"  Scene 1 \n"_s);
    QCOMPARE(extracted.kind, std::optional<QString>(u"docx"_s));
    // The section b holds a number and is dropped, while its neighbours stay.
    QCOMPARE(text(extracted.sections), QByteArray(R"({"a":"x","c":"y"})"));
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.formParts.size(), 2);
    QCOMPARE(request.formParts[0].name, u"detectKind"_s);
    QCOMPARE(request.formParts[0].content, QByteArray("1"));
    QCOMPARE(request.formParts[1].name, u"file"_s);
    QCOMPARE(request.formParts[1].fileName, u"Script.DOCX"_s);
    QCOMPARE(request.formParts[1].contentType, QByteArray("application/octet-stream"));
    QCOMPARE(request.formParts[1].content, QByteArray("bytes"));

    // Routes the same path again to replace the first answer. Text made only of white space must
    // be refused, though it is not empty.
    f.service.route(
        "POST", "/api/studio/tavvi-web/script-text", FakeResponse::json(j(R"({"text":" \n "})")));
    QCOMPARE(TavviServiceFixture::failureOf(
                 f.tavvi->authoring().extractText(u"org-1"_s, u"a.txt"_s, "b", {})),
             u"No readable text."_s);
}

void TestTavviAuthoring::extractTextLimits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sent");
    QTest::newRow("empty") << 0LL << false;
    // The limit itself is still allowed; the next row is the first size refused.
    QTest::newRow("10 MiB") << TavviAuthoringService::kExtractLimit << true;
    QTest::newRow("one byte more") << TavviAuthoringService::kExtractLimit + 1 << false;
}

void TestTavviAuthoring::extractTextLimits()
{
    QFETCH(qint64, size);
    QFETCH(bool, sent);
    TavviServiceFixture f;
    // Routed for the refused rows too, so a request count of 0 there means that the size was
    // checked before sending.
    f.service.route(
        "POST", "/api/studio/tavvi-web/script-text", FakeResponse::json(j(R"({"text":"ok"})")));
    const QString failure = TavviServiceFixture::failureOf(
        f.tavvi->authoring().extractText(u"org-1"_s, u"a.txt"_s, QByteArray(size, 'a'), {}));
    QCOMPARE(failure, sent ? QString() : u"Use a non-empty file up to 10 MB."_s);
    QCOMPARE(f.service.requestCount(), sent ? 1 : 0);
}

// The outcome column folds three endings into one text: content type and answer on success, "!"
// and the message when refused before sending, "sent !" and the message when the answer was bad.
void TestTavviAuthoring::uploadImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("outcome");
    // The type comes from the suffix whatever its case, and the name given by the answer beats the
    // local one.
    QTest::newRow("JPG in capitals")
        << u"PHOTO.JPG"_s << 10LL << QByteArray(R"({"key":"k1","name":"stored.jpg"})")
        << u"image/jpeg {\"key\":\"k1\",\"name\":\"stored.jpg\"}"_s;
    // With no name in the answer the local file name is filled in.
    QTest::newRow("without a name") << u"a.webp"_s << 10LL << QByteArray(R"({"key":"k2"})")
                                    << u"image/webp {\"key\":\"k2\",\"name\":\"a.webp\"}"_s;
    QTest::newRow("png at the limit")
        << u"a.Png"_s << TavviAuthoringService::kImageLimit << QByteArray(R"({"key":"k3"})")
        << u"image/png {\"key\":\"k3\",\"name\":\"a.Png\"}"_s;
    QTest::newRow("gif refused") << u"a.gif"_s << 10LL << QByteArray(R"({"key":"k"})")
                                 << u"!Use PNG, JPEG or WebP up to 20 MB."_s;
    QTest::newRow("over the limit")
        << u"a.png"_s << TavviAuthoringService::kImageLimit + 1 << QByteArray(R"({"key":"k"})")
        << u"!Use PNG, JPEG or WebP up to 20 MB."_s;
    QTest::newRow("empty") << u"a.png"_s << 0LL << QByteArray(R"({"key":"k"})")
                           << u"!Use PNG, JPEG or WebP up to 20 MB."_s;
    // An empty key is as bad as none, and this can only be known after the upload, hence "sent".
    QTest::newRow("no key") << u"a.png"_s << 10LL << QByteArray(R"({"key":""})")
                            << u"sent !Invalid upload response."_s;
}

void TestTavviAuthoring::uploadImage()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QByteArray, answer);
    QFETCH(QString, outcome);
    TavviServiceFixture f;
    f.service.route("POST", "/api/media/uploads", FakeResponse::json(j(answer)));
    QString result;
    try {
        const Json uploaded =
            awaitTask(f.tavvi->authoring().uploadImage(u"org-1"_s, name, QByteArray(size, 'i')));
        const RecordedRequest request = f.service.lastRequest();
        QCOMPARE(request.formParts.size(), 1);
        QCOMPARE(request.formParts[0].fileName, name);
        result = QString::fromUtf8(request.formParts[0].contentType) + u' ' +
                 QString::fromUtf8(text(uploaded));
    } catch (const AppException &failure) {
        // The request count tells a refusal made locally from a failure after the upload.
        result = (f.service.requestCount() ? u"sent !"_s : u"!"_s) + failure.message();
    }
    QCOMPARE(result, outcome);
}

void TestTavviAuthoring::imageUrls()
{
    TavviServiceFixture f;
    f.service.route(
        "POST", "/api/media/storage-urls", FakeResponse::json(j(R"({"urls":{"k1":"u1"}})")));
    // k2 has no URL in the answer. It is simply absent from the result and does not make the call
    // fail.
    const Json urls = awaitTask(f.tavvi->authoring().imageUrls(u"org-1"_s, {u"k1"_s, u"k2"_s}));
    QCOMPARE(text(urls), QByteArray(R"({"k1":"u1"})"));
    QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"keys":["k1","k2"]})"));
    QCOMPARE(f.service.lastRequest().header("x-org-id"), QByteArray("org-1"));
}

// This main creates a QCoreApplication, so the tasks have an event loop without a display. The
// .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTavviAuthoring)
#include "tst_tavvi_authoring.moc"
