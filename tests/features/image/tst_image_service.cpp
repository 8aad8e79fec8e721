/*
 * Checks, against scripted HTTP answers, which targets, headers and bodies the image calls send
 * and which values or failures they make of the answers. A typical test registers a route, runs
 * one call to its end with awaitTask, or with apiFailureOf where a failure is expected, and then
 * inspects the last recorded request. A route has to be registered before the call that needs it,
 * and registering the same method and path again switches to the next answer. Tests whose point is
 * that nothing goes out compare the request count instead, which relies on the fixture being new
 * for that run.
 */
#include "image_service_fixture.h"

#include "support/json_compare.h"
#include <QFile>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// Lets an absent body go through QCOMPARE_JSON: it turns into a plain string that cannot equal the
// JSON objects expected here, so the test fails with a readable mismatch instead of dereferencing
// an empty optional.
Json orNone(const std::optional<Json> &value)
{
    return value ? *value : Json("<none>");
}

// The id is enough for these tests, since the generation body carries the model as a bare id and
// none of its other fields.
ImageModelInfo modelWithId(const QString &id)
{
    ImageModelInfo model;
    model.id = id;
    return model;
}

} // namespace

// The image service against the fake service: what it sends and how it reads the answers.
class TestImageService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void modelsKeepTheImageListWithIds();
    void modelsOfAMalformedCatalogue();
    void galleryQuery();
    void generationBody_data();
    void generationBody();
    void generationWithoutAnId();
    void pollAndAnalysisIdsAreOnePathSegment();
    void deleteFormEncodesTheKey();
    void uploadSendsOneFilePart();
    void uploadWithoutAKeyFails();
    void analysisBody();
    void storageUrls();
    void iconExportName_data();
    void iconExportName();
    void emptyIconExportFails();
    void reportSubmitsTheImage();
    void dataUris_data();
    void dataUris();
    void malformedDataUris_data();
    void malformedDataUris();
    void httpImagesComeFromTheCache();
    void servicePathsCarryTheSession();
    void otherHostGetsNoSession();
    void unusableAddresses_data();
    void unusableAddresses();
    void emptyBodyFails();
    void httpFailurePropagates();

private:
    // Owned here and replaced by init(), so a reference into the fixture must not be kept from one
    // test to the next.
    std::unique_ptr<ImageServiceFixture> m_fixture;
};

// Qt Test runs this before each test function and again for each data row, so routes, recorded
// requests and cached files do not leak between rows.
void TestImageService::init()
{
    // The new fixture is built before the assignment destroys the previous one, so two of them
    // exist for a moment between tests.
    m_fixture = std::make_unique<ImageServiceFixture>();
}

// Of the five image entries, two survive. The empty id, the bare string and the object without an
// id are dropped one by one without spoiling the rest, and the video list is left out.
void TestImageService::modelsKeepTheImageListWithIds()
{
    m_fixture->service.route("GET", "/api/media/models", FakeResponse::json(parsed(R"({"models": {
        "video": [{"id": "v"}],
        "image": [{"id": "a", "label": "A"}, {"id": ""}, "b", {"label": "no id"}, {"id": "c"}]}})")));
    const QList<ImageModelInfo> models = awaitTask(m_fixture->images->loadModels());
    QCOMPARE(models.size(), 2);
    // The label and the id are read from different entries on purpose: together they show that the
    // order is kept and that "c" follows "a" directly once the entries between them are gone.
    QCOMPARE(models[0].label, u"A"_s);
    QCOMPARE(models[1].id, u"c"_s);
    const RecordedRequest request = m_fixture->service.lastRequest();
    // The catalogue request has to carry both the session token and the organisation.
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(request.header("x-org-id"), QByteArray("org-current"));
}

// Three wrong shapes in turn: a list where the object of kinds belongs, an object where the image
// list belongs, and no body. Each has to read as an empty catalogue rather than raise a failure.
void TestImageService::modelsOfAMalformedCatalogue()
{
    m_fixture->service.route(
        "GET", "/api/media/models", FakeResponse::json(parsed(R"({"models": [{"id": "a"}]})")));
    QVERIFY(awaitTask(m_fixture->images->loadModels()).isEmpty());
    m_fixture->service.route("GET",
                             "/api/media/models",
                             FakeResponse::json(parsed(R"({"models": {"image": {"id": "a"}}})")));
    QVERIFY(awaitTask(m_fixture->images->loadModels()).isEmpty());
    m_fixture->service.route("GET", "/api/media/models", FakeResponse::noContent());
    QVERIFY(awaitTask(m_fixture->images->loadModels()).isEmpty());
}

// Follows paging over three calls: no cursor, an empty cursor, and the cursor from the first
// answer.
void TestImageService::galleryQuery()
{
    m_fixture->service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(parsed(R"({"data": [{"storage_key": "k",
        "url": "https://x/k.png", "mime_type": "image/png"}], "hasMore": true,
        "nextCursor": "next page"})")));
    const ImageArtifactPage first = awaitTask(m_fixture->images->loadArtifacts(std::nullopt));
    QCOMPARE(first.items.size(), 1);
    QCOMPARE(first.nextCursor, u"next page"_s);
    // Comparing the whole target pins the fixed parameters, their values and their order, and
    // shows that a missing cursor adds nothing.
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/artifacts?limit=24&source=all&kind=image"));

    // An empty cursor counts as no cursor. Sent as it is, it would leave an empty cursor parameter
    // in the query.
    awaitTask(m_fixture->images->loadArtifacts(u""_s));
    QVERIFY(!m_fixture->service.lastRequest().hasQueryItem(u"cursor"));
    // The cursor goes back as it was received, with its space written as %20. The form encoding
    // used for deletion would write a plus sign instead.
    awaitTask(m_fixture->images->loadArtifacts(first.nextCursor));
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/artifacts?limit=24&source=all&kind=image&cursor=next%20page"));
}

// The bodies are spelled out as bytes, split over adjacent raw strings, because the key order is
// part of what is checked.
void TestImageService::generationBody_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QByteArray>("body");
    // Shows which keys stay when nothing was set: prompt, references, count and params go out as
    // an empty string, an empty list, 1 and an empty object, while promptMaterials, locale,
    // presetKeys and scenarioConfig are left out.
    QTest::newRow("without the optional keys")
        << false
        << QByteArray(R"({"requestId":"image-1","model":"m1","scenario":"product_reshoot",)"
                      R"("prompt":"","references":[],"count":1,"params":{}})");
    // The optional keys have fixed places: promptMaterials and locale come before the model,
    // presetKeys and scenarioConfig between the prompt and the references.
    QTest::newRow("with every key")
        << true
        << QByteArray(R"({"requestId":"image-2","promptMaterials":[{"storageKey":"u/1.png",)"
                      R"("mimeType":"image/png","name":"1.png"},{"storageKey":"u/2.jpg",)"
                      R"("mimeType":"image/jpeg","name":"2.jpg"}],"locale":"zh","model":"m1",)"
                      R"("scenario":"icon_maker","prompt":"A fox","presetKeys":["studio","soft"],)"
                      R"("scenarioConfig":{"version":1,"assetType":"app_icon"},)"
                      R"("references":[{"storageKey":"r/1","role":"product_primary"}],"count":3,)"
                      R"("params":{"quality":"hd","output_size":"square","seed":7}})");
}

// Builds the request that belongs to the row and compares the bytes received. A new request field
// needs a value here and a place in the expected body of the row.
void TestImageService::generationBody()
{
    QFETCH(bool, full);
    QFETCH(QByteArray, body);
    m_fixture->service.route(
        "POST", "/api/media/generations", FakeResponse::json(parsed(R"({"id": "gen-1"})")));
    ImageGenerationRequest request;
    request.model = modelWithId(u"m1"_s);
    if (full) {
        request.requestId = u"image-2"_s;
        request.scenario = ImageScenario::iconMaker;
        request.prompt = u"A fox"_s;
        request.references = parsed(R"([{"storageKey": "r/1", "role": "product_primary"}])");
        request.count = 3;
        request.params = parsed(R"({"quality": "hd", "output_size": "square", "seed": 7})");
        request.scenarioConfig = parsed(R"({"version": 1, "assetType": "app_icon"})");
        request.locale = u"zh"_s;
        request.presetKeys = {u"studio"_s, u"soft"_s};
        // The last two values of each entry differ between the two materials, 10 and nothing
        // against 0 and an address, yet neither appears in the expected body: materials are sent
        // as key, type and name.
        request.promptReferences = {{u"u/1.png"_s, u"image/png"_s, u"1.png"_s, 10, std::nullopt},
                                    {u"u/2.jpg"_s, u"image/jpeg"_s, u"2.jpg"_s, 0, u"https://x"_s}};
    } else {
        request.requestId = u"image-1"_s;
        request.scenario = ImageScenario::productReshoot;
    }
    QCOMPARE(awaitTask(m_fixture->images->createGeneration(request)), u"gen-1"_s);
    const RecordedRequest received = m_fixture->service.lastRequest();
    QCOMPARE(received.method, u"POST"_s);
    // Compared as bytes, not as parsed JSON, so a changed key order or a number sent as text also
    // fails the test.
    QCOMPARE(received.body, body);
}

// An answer can arrive in good order and still be useless: without a usable id there is nothing to
// poll.
void TestImageService::generationWithoutAnId()
{
    ImageGenerationRequest request;
    request.model = modelWithId(u"m1"_s);
    // An empty string and a number are both refused as ids, so 12 is not turned into the text
    // "12". The queued status beside it does not rescue the answer.
    for (const char *answer : {R"({"id": ""})", R"({"id": 12, "status": "queued"})"}) {
        m_fixture->service.route(
            "POST", "/api/media/generations", FakeResponse::json(parsed(answer)));
        const ApiRequestException failure =
            apiFailureOf(m_fixture->images->createGeneration(request));
        QCOMPARE(failure.message(), u"Image generation failed to start"_s);
        // The exchange itself succeeded and the failure comes from reading the answer, so there is
        // no status code to report. The answer is kept as the failure's body instead.
        QCOMPARE(failure.statusCode(), std::nullopt);
        QCOMPARE_JSON(orNone(failure.body()), parsed(answer));
    }
}

// Ids go into the path, so characters with a meaning in an address must be escaped. In "job/1
// a?b#c" a raw slash would add a segment, the question mark would start a query and the hash would
// cut off the rest.
void TestImageService::pollAndAnalysisIdsAreOnePathSegment()
{
    m_fixture->service.route("GET",
                             "/api/media/generations/*",
                             FakeResponse::json(parsed(R"({"status": "reconciling"})")));
    m_fixture->service.route(
        "GET", "/api/media/analyze/*", FakeResponse::json(parsed(R"({"status": "processing"})")));
    const ImageGenerationStatus status =
        awaitTask(m_fixture->images->loadGeneration(u"job/1 a?b#c"_s));
    // The answered status "reconciling" is read as failed, whereas "processing" in the analysis
    // answer below comes through unchanged.
    QCOMPARE(status.status, u"failed"_s);
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/generations/job%2F1%20a%3Fb%23c"));
    const MaterialAnalysisStatus analysis =
        awaitTask(m_fixture->images->loadMaterialAnalysis(u"an/1"_s));
    QCOMPARE(analysis.status, u"processing"_s);
    QCOMPARE(m_fixture->service.lastRequest().target, QByteArray("/api/media/analyze/an%2F1"));
}

// The key is form-encoded: the space becomes a plus sign, so a real plus must become %2B. Left
// raw, "a b+c" would be read back as "a b c" and name another artifact. The slash and the
// ampersand are escaped too, the latter because it would end the parameter.
void TestImageService::deleteFormEncodesTheKey()
{
    m_fixture->service.route("DELETE", "/api/media/artifacts", FakeResponse::noContent());
    awaitTask(m_fixture->images->deleteArtifact(u"gallery/a b+c&d.png"_s));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, u"DELETE"_s);
    QCOMPARE(request.target,
             QByteArray("/api/media/artifacts?storage_key=gallery%2Fa+b%2Bc%26d.png"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));
}

// Sends four bytes as one multipart file and checks both directions: the fields read from the
// answer, and the part as it was received.
void TestImageService::uploadSendsOneFilePart()
{
    m_fixture->service.route(
        "POST", "/api/media/uploads", FakeResponse::json(parsed(R"({"key": "uploads/1", "mimeType":
        "image/webp", "name": "shoe.webp", "size": 4, "url": "https://x/u1"})")));
    const UploadedReferenceImage uploaded =
        awaitTask(m_fixture->images->uploadReference("RIFF", u"image/webp"_s, u"shoe.webp"_s));
    QCOMPARE(uploaded,
             (UploadedReferenceImage{
                 u"uploads/1"_s, u"image/webp"_s, u"shoe.webp"_s, 4, u"https://x/u1"_s}));
    const RecordedRequest request = m_fixture->service.lastRequest();
    // QCOMPARE leaves the function when it fails, so this line also guards the indexed reads
    // below.
    QCOMPARE(request.formParts.size(), 1);
    QCOMPARE(request.formParts[0].name, u"file"_s);
    QCOMPARE(request.formParts[0].fileName, u"shoe.webp"_s);
    QCOMPARE(request.formParts[0].contentType, QByteArray("image/webp"));
    QCOMPARE(request.formParts[0].content, QByteArray("RIFF"));

    // Text that is no media type must not reach the part's header, so the part falls back to the
    // generic binary type. The upload itself still goes through.
    awaitTask(m_fixture->images->uploadReference("data", u"not a type"_s, u"x.bin"_s));
    // value(0) gives an empty part if none was sent, so a missing part shows as a mismatch rather
    // than an out-of-range read.
    QCOMPARE(m_fixture->service.lastRequest().formParts.value(0).contentType,
             QByteArray("application/octet-stream"));
}

// The upload is known by "key" alone. The answer also holds a filled storage_key, which must not
// be taken as a substitute for the empty one.
void TestImageService::uploadWithoutAKeyFails()
{
    m_fixture->service.route("POST",
                             "/api/media/uploads",
                             FakeResponse::json(parsed(R"({"key": "", "storage_key": "s"})")));
    const ApiRequestException failure =
        apiFailureOf(m_fixture->images->uploadReference("x", u"image/png"_s, u"a.png"_s));
    QCOMPARE(failure.message(), u"Image upload failed"_s);
    QCOMPARE_JSON(orNone(failure.body()), parsed(R"({"key": "", "storage_key": "s"})"));
}

// Runs the same call against an answer with an id and one without. The second must fail with the
// analysis message and keep the answer as its body.
void TestImageService::analysisBody()
{
    m_fixture->service.route(
        "POST", "/api/media/analyze", FakeResponse::json(parsed(R"({"id": "an-1"})")));
    const UploadedReferenceImage reference{
        u"uploads/model.png"_s, u"image/png"_s, u"model.png"_s, 10, u"https://x"_s};
    // The locale comes first in the call but the purpose comes first in the body. Both are
    // strings, so swapping the arguments would still compile, and this comparison is what would
    // show it.
    QCOMPARE(awaitTask(m_fixture->images->createVirtualStylingAnalysis(
                 u"en"_s, u"virtual_styling_model"_s, reference)),
             u"an-1"_s);
    // The reference's size and address are left out; the material is sent as its storage key, type
    // and name, with a fixed type of "image".
    QCOMPARE(m_fixture->service.lastRequest().body,
             QByteArray(R"({"purpose":"virtual_styling_model","locale":"en","materials":)"
                        R"([{"type":"image","storageKey":"uploads/model.png",)"
                        R"("mimeType":"image/png","name":"model.png"}]})"));

    m_fixture->service.route(
        "POST", "/api/media/analyze", FakeResponse::json(parsed(R"({"status": "queued"})")));
    const ApiRequestException failure =
        apiFailureOf(m_fixture->images->createVirtualStylingAnalysis(
            u"en"_s, u"virtual_styling_product"_s, reference));
    QCOMPARE(failure.message(), u"Image analysis failed to start"_s);
    QCOMPARE_JSON(orNone(failure.body()), parsed(R"({"status": "queued"})"));
}

void TestImageService::storageUrls()
{
    // No keys, no request: the empty result has to come without asking the service.
    QVERIFY(awaitTask(m_fixture->images->loadStorageUrls({})).isEmpty());
    QCOMPARE(m_fixture->service.requestCount(), 0);

    // Mixes one good address with a number, a null and an empty string to show how each value is
    // read.
    m_fixture->service.route("POST",
                             "/api/media/storage-urls",
                             FakeResponse::json(parsed(
                                 R"({"urls": {"a": "https://x/a", "b": 5, "c": null, "d": ""}})")));
    const QMap<QString, QString> urls =
        awaitTask(m_fixture->images->loadStorageUrls({u"a"_s, u"b"_s}));
    // The number and the null are dropped, while the empty string stays. "d" was not asked for and
    // is still returned, so the result follows the answer and not the requested keys.
    QCOMPARE(urls, (QMap<QString, QString>{{u"a"_s, u"https://x/a"_s}, {u"d"_s, QString()}}));
    QCOMPARE(m_fixture->service.lastRequest().body, QByteArray(R"({"keys":["a","b"]})"));

    // A list in place of the map gives an empty result, not a failure.
    m_fixture->service.route(
        "POST", "/api/media/storage-urls", FakeResponse::json(parsed(R"({"urls": ["a"]})")));
    QVERIFY(awaitTask(m_fixture->images->loadStorageUrls({u"a"_s})).isEmpty());
}

// The rows go through the sources of the file name in order of preference: the export header, then
// the content disposition, then "icon-maker" with the format as its extension.
void TestImageService::iconExportName_data()
{
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("contentType");
    // Both headers name a file here, and the export header wins.
    QTest::newRow("export header") << Headers{{"x-export-filename", "app-icon-512.png"},
                                              {"content-disposition", "attachment; filename=x.png"}}
                                   << u"png"_s << u"app-icon-512.png"_s << u"image/png"_s;
    // An empty export header counts as absent. The extended disposition form holds percent-encoded
    // UTF-8, so its six escaped bytes must come out as two characters.
    QTest::newRow("empty export header, UTF-8 disposition")
        << Headers{{"x-export-filename", ""},
                   {"content-disposition", "attachment; filename*=UTF-8''%E5%9B%BE%E6%A0%87.svg"}}
        << u"svg"_s << u"图标.svg"_s << u"image/svg+xml"_s;
    // Header words are matched regardless of case, the quotes are removed and the space inside
    // them is kept.
    QTest::newRow("quoted disposition")
        << Headers{{"content-disposition", "ATTACHMENT; FILENAME=\"icon 64.webp\""}} << u"webp"_s
        << u"icon 64.webp"_s << u"image/webp"_s;
    // A disposition that names no file is treated like a missing one, so the name is built from
    // the format: png gives icon-maker.png.
    QTest::newRow("disposition without a name")
        << Headers{{"content-disposition", "attachment"}} << u"png"_s << u"icon-maker.png"_s
        << u"image/png"_s;
    QTest::newRow("neither header")
        << Headers{} << u"webp"_s << u"icon-maker.webp"_s << u"image/webp"_s;
}

void TestImageService::iconExportName()
{
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // The alias is needed because the comma inside the pair type would otherwise split the macro's
    // arguments.
    QFETCH(Headers, headers);
    QFETCH(QString, format);
    QFETCH(QString, fileName);
    QFETCH(QString, contentType);
    // The answer is made with an empty content type, so the image/png and image/webp expected by
    // the rows have to be derived from the requested format.
    FakeResponse answer = FakeResponse::bytes("ICON", "");
    answer.headers = headers;
    // The svg row gets its type from the answer itself.
    if (format == u"svg")
        answer.contentType = "image/svg+xml";
    m_fixture->service.route("POST", "/api/media/icon-exports", answer);
    const ImageExportFile file =
        awaitTask(m_fixture->images->exportIcon(format, Json("original"), u"gallery/i.png"_s));
    QCOMPARE(file.bytes, QByteArray("ICON"));
    QCOMPARE(file.fileName, fileName);
    QCOMPARE(file.contentType, contentType);
    // The requested format is spliced into the expected bytes, which keeps one comparison valid
    // for all rows.
    QCOMPARE(m_fixture->service.lastRequest().body,
             QByteArray(R"({"storageKey":"gallery/i.png","format":")") + format.toUtf8() +
                 QByteArray(R"(","size":"original"})"));

    // The size is passed on in the JSON type it was given: "original" above stays a string, and 64
    // must stay a number rather than become the text "64".
    awaitTask(m_fixture->images->exportIcon(format, Json(64), u"k"_s));
    QCOMPARE_JSON(m_fixture->service.lastRequest().json().value("size", Json()), Json(64));
}

// An answer without bytes is a failure even though its content type is right; otherwise an empty
// file would be handed on for saving.
void TestImageService::emptyIconExportFails()
{
    m_fixture->service.route(
        "POST", "/api/media/icon-exports", FakeResponse::bytes({}, "image/png"));
    const ApiRequestException failure =
        apiFailureOf(m_fixture->images->exportIcon(u"png"_s, Json("original"), u"k"_s));
    QCOMPARE(failure.message(), u"Icon export failed"_s);
}

// Reports one image and reads the body key by key, so the order of the keys is left open here.
void TestImageService::reportSubmitsTheImage()
{
    m_fixture->service.route(
        "POST", "/api/content-reports", FakeResponse::json(parsed(R"({"reported": true})")));
    awaitTask(m_fixture->images->reportImage(
        u"report-1"_s, u"violence_or_dangerous"_s, u"details"_s, u"gallery/a.png"_s));
    const Json body = m_fixture->service.lastRequest().json();
    QCOMPARE_JSON(body.value("id", Json()), Json("report-1"));
    QCOMPARE_JSON(body.value("surface", Json()), Json("image_result"));
    QCOMPARE_JSON(body.value("reference", Json()), Json("image_generation"));
    // The content is a string that itself holds JSON text, not a nested object. It is therefore
    // compared with a Json string, whereas the key lists below are parsed.
    QCOMPARE_JSON(body.value("content", Json()), Json(R"({"storage_key":"gallery/a.png"})"));
    QCOMPARE_JSON(body.value("storage_keys", Json()), parsed(R"(["gallery/a.png"])"));
    // The visibility key is the storage key with "media:" in front, so gallery/a.png becomes
    // media:gallery/a.png.
    QCOMPARE_JSON(body.value("visibility_keys", Json()), parsed(R"(["media:gallery/a.png"])"));
    QCOMPARE_JSON(body.value("reason", Json()), Json("violence_or_dangerous"));

    // The service can answer properly and still decline the report, which must reach the caller as
    // a failure.
    m_fixture->service.route(
        "POST", "/api/content-reports", FakeResponse::json(parsed(R"({"reported": false})")));
    QCOMPARE(
        apiFailureOf(m_fixture->images->reportImage(u"r"_s, u"other"_s, u""_s, u"k"_s)).message(),
        u"Content report was not accepted"_s);
}

void TestImageService::dataUris_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QByteArray>("bytes");
    // The payload is just the eight-byte PNG signature. That is no complete image, so loading
    // hands out the decoded bytes without trying to read them as a picture.
    QTest::newRow("base64") << u"data:image/png;base64,iVBORw0KGgo="_s
                            << QByteArray("\x89PNG\r\n\x1a\n");
    // The percent escapes are undone before the base64 is decoded: QU%2BC becomes QU+C and then
    // three bytes. In the other order the percent sign would not be valid base64.
    QTest::newRow("base64 with percent escapes")
        << u"data:image/png;base64,QU%2BC"_s << QByteArray::fromBase64("QU+C");
    // Without the base64 marker the payload is percent-encoded text, so %3C, %20, %2F and %3E turn
    // into the characters of the short tag.
    QTest::newRow("percent-encoded")
        << u"data:image/svg+xml,%3Csvg%20%2F%3E"_s << QByteArray("<svg />");
    // Parameters before the comma do not get in the way, and text without escapes comes out
    // unchanged.
    QTest::newRow("plain text payload with parameters")
        << u"data:image/svg+xml;charset=utf-8,<svg/>"_s << QByteArray("<svg/>");
}

void TestImageService::dataUris()
{
    QFETCH(QString, uri);
    QFETCH(QByteArray, bytes);
    QCOMPARE(awaitTask(m_fixture->images->loadImageBytes(uri)), bytes);
    // The bytes are in the address itself, so the service must not be asked.
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

// causeText is a piece of text that the cause's message has to contain. A null string means that
// the failure must have no cause.
void TestImageService::malformedDataUris_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("causeText");
    // The text looked for is a comma in double quotes, as the message names the character that is
    // missing.
    QTest::newRow("no comma") << u"data:image/png;base64"_s << u"\",\""_s;
    QTest::newRow("not base64") << u"data:image/png;base64,@@@@"_s << u"base64"_s;
    // The payload ends in the middle of an escape: %2 lacks its second digit.
    QTest::newRow("bad percent escape") << u"data:image/svg+xml,%3Csvg%2"_s << u"percent"_s;
    // This payload is well formed but decodes to nothing, so no parsing error lies beneath the
    // failure.
    QTest::newRow("empty payload") << u"data:image/png;base64,"_s << QString();
}

void TestImageService::malformedDataUris()
{
    QFETCH(QString, uri);
    QFETCH(QString, causeText);
    const ApiRequestException failure = apiFailureOf(m_fixture->images->loadImageBytes(uri));
    QCOMPARE(failure.message(), u"Image download failed"_s);
    QCOMPARE(failure.statusCode(), std::nullopt);
    if (causeText.isEmpty()) {
        QVERIFY(!failure.cause().has_value());
        return;
    }
    QVERIFY(failure.cause().has_value());
    // Prints the actual message on failure, since a bare contains() check would not show it.
    QVERIFY2(failure.cause()->message().contains(causeText),
             qPrintable(failure.cause()->message()));
    // The chain is two deep: the download failure wraps an error that says what is wrong, and that
    // one wraps a FormatException.
    QCOMPARE(failure.cause()->cause()->typeName, u"FormatException"_s);
}

// Absolute addresses go through the file cache, even when they point at the service itself; paths
// that start with a slash are covered by the tests below.
void TestImageService::httpImagesComeFromTheCache()
{
    m_fixture->service.route("GET", "/files/a.png", FakeResponse::bytes("PNGBYTES", "image/png"));
    const QString url = m_fixture->service.url(u"/files/a.png").toString();
    QCOMPARE(awaitTask(m_fixture->images->loadImageBytes(url)), QByteArray("PNGBYTES"));
    QCOMPARE(m_fixture->service.requestCount(), 1);
    // The cache stores the file under the same address text that was loaded, which is how the
    // second load finds it.
    QVERIFY(QFile::exists(m_fixture->cache->fileForUrl(url)));
    // The cached file answers: nothing is sent.
    m_fixture->service.route("GET", "/files/a.png", FakeResponse::bytes("CHANGED", "image/png"));
    QCOMPARE(awaitTask(m_fixture->images->loadImageBytes(url)), QByteArray("PNGBYTES"));
    QCOMPARE(m_fixture->service.requestCount(), 1);

    m_fixture->service.route(
        "GET", "/files/missing.png", FakeResponse::error(404, u"nf"_s, u"x"_s));
    const ApiRequestException failure = apiFailureOf(m_fixture->images->loadImageBytes(
        m_fixture->service.url(u"/files/missing.png").toString()));
    // The cache's failure is replaced by the service's own message but keeps the status code. The
    // same kind of error on a service path is passed on unchanged, as httpFailurePropagates()
    // shows.
    QCOMPARE(failure.message(), u"Image download failed"_s);
    QCOMPARE(failure.statusCode(), 404);
}

// A reference that starts with a slash is resolved against the service and sent with the session's
// token, organisation and client header.
void TestImageService::servicePathsCarryTheSession()
{
    m_fixture->service.route(
        "GET", "/api/media/files/a.png", FakeResponse::bytes("FROMAPI", "image/png"));
    QCOMPARE(awaitTask(m_fixture->images->loadImageBytes(u"/api/media/files/a.png"_s)),
             QByteArray("FROMAPI"));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(request.header("x-org-id"), QByteArray("org-current"));
    QCOMPARE(request.header("x-vantle-client"), QByteArray("app"));
}

// An address that starts with two slashes names its own host and takes just the scheme from the
// base. It must not be mistaken for a service path, or the session's token would go to another
// server.
void TestImageService::otherHostGetsNoSession()
{
    FakeService other;
    other.route("GET", "/x.png", FakeResponse::bytes("ELSEWHERE", "image/png"));
    const QString reference = u"//127.0.0.1:%1/x.png"_s.arg(other.port());
    QCOMPARE(awaitTask(m_fixture->images->loadImageBytes(reference)), QByteArray("ELSEWHERE"));
    // The two counts together show that the request went straight to the other server and not by
    // way of the service.
    QCOMPARE(m_fixture->service.requestCount(), 0);
    QCOMPARE(other.requestCount(), 1);
    const RecordedRequest request = other.lastRequest();
    QVERIFY(!request.hasHeader("authorization"));
    QVERIFY(!request.hasHeader("x-org-id"));
}

// Addresses that must be refused before anything is sent: foreign schemes, a path without its
// leading slash, an empty address and inline data that is no image.
void TestImageService::unusableAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("ftp") << u"ftp://127.0.0.1/a.png"_s;
    QTest::newRow("relative path") << u"files/a.png"_s;
    QTest::newRow("empty") << QString();
    // The payload would decode without trouble; it is the media type that rules it out.
    QTest::newRow("data URI of another type") << u"data:text/plain,hello"_s;
    QTest::newRow("file") << u"file:///etc/hosts"_s;
}

void TestImageService::unusableAddresses()
{
    QFETCH(QString, url);
    const ApiRequestException failure = apiFailureOf(m_fixture->images->loadImageBytes(url));
    QCOMPARE(failure.message(), u"Image download failed"_s);
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

// Unlike the refused addresses, this one is requested, hence the count of 1. The empty answer then
// has to become a failure instead of empty image data.
void TestImageService::emptyBodyFails()
{
    m_fixture->service.route("GET", "/files/empty.png", FakeResponse::noContent());
    const ApiRequestException failure =
        apiFailureOf(m_fixture->images->loadImageBytes(u"/files/empty.png"_s));
    QCOMPARE(failure.message(), u"Image download failed"_s);
    QCOMPARE(m_fixture->service.requestCount(), 1);
}

void TestImageService::httpFailurePropagates()
{
    m_fixture->service.route(
        "GET", "/files/gone.png", FakeResponse::error(410, u"gone"_s, u"The image expired"_s));
    const ApiRequestException failure =
        apiFailureOf(m_fixture->images->loadImageBytes(u"/files/gone.png"_s));
    // The client's own failure, not one of the service's: a byte answer keeps its raw body.
    QCOMPARE(failure.statusCode(), 410);
    QVERIFY(failure.message() != u"Image download failed"_s);
    // The server's text is found in the raw body, where a caller can still get at it.
    QVERIFY(failure.rawBody().contains("The image expired"));

    m_fixture->service.route("POST",
                             "/api/media/generations",
                             FakeResponse::error(402, u"insufficient_credits"_s, u"No"_s));
    ImageGenerationRequest request;
    request.model = modelWithId(u"m"_s);
    // The specific exception type has to pass through createGeneration() unwrapped, so that
    // callers can tell a lack of credits from other failures.
    QVERIFY_THROWS_EXCEPTION(ApiInsufficientCreditsException,
                             awaitTask(m_fixture->images->createGeneration(request)));
}

// The class is declared in a source file rather than a header, so its moc output has to be
// included below for the test to link.
QTEST_MAIN(TestImageService)
#include "tst_image_service.moc"
