/*
 * Runs the video service against a fake HTTP service and checks both directions: the request that
 * arrives and the value or exception that comes back. A test first registers an answer for a
 * method and path, then runs an operation to its end with awaitTask, or with apiFailureOf when it
 * must fail, and last inspects the recorded request. Fixture, service and client are new for each
 * test and each data row, so request counts start at zero. Request bodies are compared with stored
 * snapshots; the other expectations are written in place.
 */
#include "video_service_fixture.h"

#include "core/format_exception.h"

#include "support/json_snapshot.h"

#include "support/json_compare.h"
#include "support/test_paths.h"

#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace VideoStudio;

namespace {

// Set during static initialisation, before main has created the application object, so the path
// helper must work without one.
const QString kSnapshots = TestPaths::source(KESTRIN_VIDEO_SNAPSHOTS);

Json parsed(const QByteArray &text)
{
    return Json::parse(text.toStdString());
}

// What a snapshot holds of a request: the method, the raw target and the JSON body.
Json snapshotOf(const RecordedRequest &request)
{
    // The target stays percent-encoded, so a change in escaping shows up in a snapshot. Headers
    // are left out, which keeps the authorization token out of the stored text.
    return Json{{"method", request.method},
                {"target", QString::fromLatin1(request.target)},
                {"body", request.json()}};
}

// A model with a required first frame and an optional last frame, as the catalogue gives it.
VideoModelInfo motionModel()
{
    // Offers the durations 5, 10 and 15. The job bodies below use 10 and pass both a primary and
    // an end image, which match the two frames declared here.
    return VideoModelInfo::fromJson(parsed(R"({"id": "kestrin-motion", "studio_schema":
        {"mediaParams": [{"name": "first_frame", "media": "image", "required": true},
        {"name": "last_frame", "media": "image"}]}, "parameters": [{"name": "duration",
        "enum": [5, 10, 15]}]})"));
}

// An empty key gives an absent storageKey and not an empty text. A test that needs the present but
// empty form has to build the result by hand, as qualityGateWithoutAStorageKey does.
VideoGenerationResult storedResult(const QString &key)
{
    return VideoGenerationResult{.url = u"https://cdn.test/"_s + key,
                                 .downloadUrl = std::nullopt,
                                 .storageKey =
                                     key.isEmpty() ? std::nullopt : std::optional<QString>(key)};
}

} // namespace

// The video service against the fake service: what each operation sends and how it reads
// and refuses the answers.
class TestVideoService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void catalogue();
    void historyQuery_data();
    void historyQuery();
    void artifactQuery_data();
    void artifactQuery();
    void templates();
    void templatePrompt();
    void onlyTemplateRequestsWaitLonger();
    void upload();
    void uploadRefusesABadMediaType_data();
    void uploadRefusesABadMediaType();
    void idsStayOneSegment();
    void bodies_data();
    void bodies();
    void failures_data();
    void failures();
    void qualityGateWithoutAStorageKey();
    void mergeReadsItsResults();
    void storageUrls();
    void refusedConsentSendsNothing();
    void clientFailuresPassThrough();

private:
    // Hides the member call to the fake service's route. A test may call it again for the same
    // method and path, and the later answer is the one served.
    void answer(const QByteArray &method, const QString &path, const QByteArray &json);

    // Owns the fake service, the client, the video service and the list of options sent, so
    // references taken from it hold only until the next init().
    std::unique_ptr<VideoServiceFixture> m_fixture;
};

// Qt Test calls this before each test function and again before each data row, so routes, counters
// and the consent handler of one row cannot reach the next.
void TestVideoService::init()
{
    m_fixture = std::make_unique<VideoServiceFixture>();
}

void TestVideoService::answer(const QByteArray &method, const QString &path, const QByteArray &json)
{
    m_fixture->service.route(method, path, FakeResponse::json(parsed(json)));
}

// Checks how the catalogue is sorted out: the video model "plain", which has neither a schema nor
// parameters, is left out, and one usable model remains.
void TestVideoService::catalogue()
{
    answer("GET", u"/api/media/models"_s, R"({"models": {"video": [{"id": "plain"},
        {"id": "kestrin-motion", "studio_schema": {"mediaParams": [{"name": "image",
        "media": "image"}]}, "parameters": [{"name": "duration", "enum": [5, 10, 15]}]}],
        "image": [{"id": "a"}, {"id": "b", "is_default": true}]}})");
    const VideoModelCatalog catalog = awaitTask(m_fixture->videos->loadCatalog());
    QCOMPARE(catalog.videoModels.size(), 1);
    QCOMPARE(catalog.videoModels[0].id, u"kestrin-motion"_s);
    // The image model marked as default wins, although "a" comes first in the list.
    QCOMPARE(catalog.preferredFrameModel()->id, u"b"_s);
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.target, QByteArray("/api/media/models"));
    // The token comes from the fixture, so this shows that catalogue requests go out signed in.
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));
}

void TestVideoService::historyQuery_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QByteArray>("target");
    // A null QString stands for "no cursor" in this column, and the next row's u""_s is empty but
    // not null. The test turns only the null one into an absent optional. Both must leave the
    // cursor out of the query.
    QTest::newRow("no cursor") << QString() << QByteArray("/api/media/video-generations?limit=6");
    QTest::newRow("empty cursor") << u""_s << QByteArray("/api/media/video-generations?limit=6");
    // The cursor is encoded as a query value: the space becomes %20 and the slash %2F.
    QTest::newRow("a cursor") << u"page 2/b"_s
                              << QByteArray(
                                     "/api/media/video-generations?limit=6&cursor=page%202%2Fb");
}

void TestVideoService::historyQuery()
{
    QFETCH(QString, cursor);
    QFETCH(QByteArray, target);
    answer("GET",
           u"/api/media/video-generations"_s,
           R"({"jobs": [{"id": "j1"}], "hasMore": true, "nextCursor": "c2"})");
    // Tests isNull and not isEmpty, or the empty cursor row would never reach the service as an
    // empty text.
    const std::optional<QString> given = cursor.isNull() ? std::nullopt : std::optional(cursor);
    const VideoHistoryPage page = awaitTask(m_fixture->videos->loadHistoryPage(given));
    QCOMPARE(page.jobs.size(), 1);
    QCOMPARE(page.nextCursor, u"c2"_s);
    QCOMPARE(m_fixture->service.lastRequest().target, target);
}

// A limit of 0 is a mark for "pass no limit" and is never sent; that row expects the default page
// size of 24. The parameter source=all is part of each request, with the cursor after it.
void TestVideoService::artifactQuery_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("default size") << 0 << QString()
                                  << QByteArray("/api/media/artifacts?limit=24&source=all");
    QTest::newRow("six, empty cursor")
        << 6 << u""_s << QByteArray("/api/media/artifacts?limit=6&source=all");
    QTest::newRow("six, a cursor")
        << 6 << u"12"_s << QByteArray("/api/media/artifacts?limit=6&source=all&cursor=12");
}

void TestVideoService::artifactQuery()
{
    QFETCH(int, limit);
    QFETCH(QString, cursor);
    QFETCH(QByteArray, target);
    answer("GET", u"/api/media/artifacts"_s, R"({"data": [{"url": "https://x/1.mp4"}]})");
    const std::optional<QString> given = cursor.isNull() ? std::nullopt : std::optional(cursor);
    // The first branch leaves the argument out, because that is the way to exercise the default
    // value itself.
    const MediaArtifactPage page =
        limit == 0 ? awaitTask(m_fixture->videos->loadArtifactPage(given))
                   : awaitTask(m_fixture->videos->loadArtifactPage(given, limit));
    QCOMPARE(page.items.size(), 1);
    QCOMPARE(m_fixture->service.lastRequest().target, target);
}

// A template needs both an id and a name. Of the five entries, the one with an empty id, the one
// with an empty name and the bare text are dropped, leaving "t1" and "t4".
void TestVideoService::templates()
{
    answer("GET", u"/api/media/video-effect-templates"_s, R"({"templates": [
        {"id": "t1", "name": "Glow", "text_line_limit": 3}, {"id": "", "name": "No id"},
        {"id": "t2", "name": ""}, "t3", {"id": "t4", "name": "Drop"}]})");
    const QList<VideoEffectTemplate> templates =
        awaitTask(m_fixture->videos->loadEffectTemplates());
    QCOMPARE(templates.size(), 2);
    QCOMPARE(templates[0].textLineLimit, 3);
    QCOMPARE(templates[1].id, u"t4"_s);
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/video-effect-templates"));
    // A map where the list should be gives no templates, and the call does not fail.
    answer("GET", u"/api/media/video-effect-templates"_s, R"({"templates": {"id": "t1"}})");
    QVERIFY(awaitTask(m_fixture->videos->loadEffectTemplates()).isEmpty());
}

void TestVideoService::templatePrompt()
{
    // The answer holds more than was asked for, with another template first, so the prompt must be
    // picked by id and not by position.
    answer("GET", u"/api/media/video-effect-templates"_s, R"({"templates": [
        {"id": "other", "name": "Other", "prompt": "Not this"},
        {"id": "t/1", "name": "Glow", "prompt": "Sweep of light"}]})");
    const QString id = u"t/1"_s;
    QCOMPARE(awaitTask(m_fixture->videos->loadEffectTemplatePrompt(id)), u"Sweep of light"_s);
    // The slash in the id is encoded in the query, so "t/1" is sent as t%2F1.
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/video-effect-templates?templateId=t%2F1&includePrompt=true"));
    const QString missing = u"t2"_s;
    // The service still gives the answer from above, which has no "t2", and this results in an
    // absent prompt instead of an error.
    QVERIFY(!awaitTask(m_fixture->videos->loadEffectTemplatePrompt(missing)));
    // Now the template is found but its prompt is empty, which also counts as absent.
    answer("GET",
           u"/api/media/video-effect-templates"_s,
           R"({"templates": [{"id": "t2", "name": "Two", "prompt": ""}]})");
    QVERIFY(!awaitTask(m_fixture->videos->loadEffectTemplatePrompt(missing)));
}

// Template requests get a receive timeout of 15 seconds and other requests must not. The fixture
// records the options of each request in "sent", which makes the timeout visible without any
// waiting.
void TestVideoService::onlyTemplateRequestsWaitLonger()
{
    // An empty map is answer enough for the operations used here. Operations that start a job are
    // not among them, since they refuse an answer without an id.
    answer("GET", u"/api/media/video-effect-templates"_s, R"({"templates": []})");
    answer("GET", u"/api/media/models"_s, "{}");
    answer("GET", u"/api/media/video-generations"_s, "{}");
    answer("GET", u"/api/media/artifacts"_s, "{}");
    answer("GET", u"/api/media/video-generations/j"_s, "{}");
    answer("DELETE", u"/api/media/video-generations/j"_s, "{}");
    answer("POST", u"/api/media/keyframes/compare"_s, "{}");
    awaitTask(m_fixture->videos->loadEffectTemplates());
    const QString id = u"t1"_s;
    awaitTask(m_fixture->videos->loadEffectTemplatePrompt(id));
    QCOMPARE(m_fixture->sent.size(), 2);
    for (const HttpRequestOptions &options : std::as_const(m_fixture->sent))
        QCOMPARE(options.receiveTimeout, std::optional(std::chrono::milliseconds(15s)));

    // Empties the record so that the second half can be counted by itself.
    m_fixture->sent.clear();
    awaitTask(m_fixture->videos->loadCatalog());
    awaitTask(m_fixture->videos->loadHistoryPage(std::nullopt));
    awaitTask(m_fixture->videos->loadArtifactPage(std::nullopt));
    const QString job = u"j"_s;
    awaitTask(m_fixture->videos->loadGeneration(job));
    awaitTask(m_fixture->videos->deleteGeneration(job));
    const QString first = u"a"_s;
    const QString end = u"b"_s;
    awaitTask(m_fixture->videos->compareKeyframes(first, end));
    // Six calls gave six requests, so the loop below sees one entry for each of them. It only
    // excludes the value of 15 seconds and does not fix what the others use.
    QCOMPARE(m_fixture->sent.size(), 6);
    for (const HttpRequestOptions &options : std::as_const(m_fixture->sent))
        QVERIFY(options.receiveTimeout != std::optional(std::chrono::milliseconds(15s)));
}

// Checks the form part that goes out as well as the record that comes back, whose size is read
// from the text "5".
void TestVideoService::upload()
{
    answer("POST",
           u"/api/media/uploads"_s,
           R"({"key": "uploads/lamp.png", "mimeType": "image/png", "name": "lamp.png",
           "size": "5"})");
    // The length is given explicitly as five bytes: 0x89, P, N, G and the exclamation mark. The
    // first byte is not valid UTF-8 on its own, so a detour through text would change the content.
    const QByteArray bytes("\x89PNG!", 5);
    const QString type = u"Image/PNG"_s;
    const QString name = u"lamp.png"_s;
    const UploadedProductImage image =
        awaitTask(m_fixture->videos->uploadProductImage(bytes, type, name));
    QCOMPARE(image,
             (UploadedProductImage{.key = u"uploads/lamp.png"_s,
                                   .mimeType = u"image/png"_s,
                                   .name = u"lamp.png"_s,
                                   .size = 5}));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.formParts.size(), 1);
    QCOMPARE(request.formParts[0].name, u"file"_s);
    QCOMPARE(request.formParts[0].fileName, u"lamp.png"_s);
    // "Image/PNG" was passed in and the part says "image/png", so the type is put into lower case
    // before it is sent.
    QCOMPARE(request.formParts[0].contentType, QByteArray("image/png"));
    QCOMPARE(request.formParts[0].content, bytes);

    // A complete parameter is allowed and stays in the content type, in contrast to the bare
    // "charset" in the next table.
    const QString withParameter = u"image/jpeg; q=1"_s;
    awaitTask(m_fixture->videos->uploadProductImage(bytes, withParameter, name));
    QCOMPARE(m_fixture->service.lastRequest().formParts[0].contentType,
             QByteArray("image/jpeg; q=1"));
}

// A media type must be one type and one subtype, both filled, with no space inside, and a
// parameter needs a value.
void TestVideoService::uploadRefusesABadMediaType_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("empty") << QString();
    QTest::newRow("no subtype") << u"image"_s;
    QTest::newRow("empty subtype") << u"image/"_s;
    QTest::newRow("two slashes") << u"image/png/x"_s;
    QTest::newRow("a space") << u"image /png"_s;
    QTest::newRow("a bare parameter") << u"image/png; charset"_s;
}

void TestVideoService::uploadRefusesABadMediaType()
{
    QFETCH(QString, mimeType);
    // The route is set although no request is expected. If the check were lost, the upload would
    // succeed, and the test would fail for that reason and not for lack of an answer.
    answer("POST", u"/api/media/uploads"_s, R"({"key": "k"})");
    const QByteArray bytes("png");
    const QString name = u"lamp.png"_s;
    QVERIFY_THROWS_EXCEPTION(
        FormatException, awaitTask(m_fixture->videos->uploadProductImage(bytes, mimeType, name)));
    // The refusal comes before anything is sent, so the service has seen no request.
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

void TestVideoService::idsStayOneSegment()
{
    // The wildcard lets an id that was split wrongly still reach an answer. The test then fails on
    // the target comparison, which shows the address that was actually built.
    m_fixture->service.route("GET", "/api/media/*", FakeResponse::json(parsed(R"({"status":
        "running"})")));
    m_fixture->service.route("DELETE", "/api/media/*", FakeResponse::noContent());
    // Each special character would change the address if sent raw: "/" starts a new segment, "?"
    // the query and "#" the fragment. Encoded, they become %2F, %3F and %23, and the space becomes
    // %20.
    const QString id = u"a/b c?#"_s;
    QCOMPARE(awaitTask(m_fixture->videos->loadGeneration(id)).status, u"running"_s);
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/video-generations/a%2Fb%20c%3F%23"));
    // Keyframe jobs are polled under "generations", while video jobs live under
    // "video-generations", so the two lookups are not interchangeable.
    awaitTask(m_fixture->videos->loadKeyframeGeneration(id));
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/generations/a%2Fb%20c%3F%23"));
    // The delete route answers without content, and the operation must accept that as success.
    awaitTask(m_fixture->videos->deleteGeneration(id));
    QCOMPARE(m_fixture->service.lastRequest().method, u"DELETE"_s);
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/media/video-generations/a%2Fb%20c%3F%23"));
}

// The text is both the name of the snapshot and the switch that bodies() uses to pick the
// operation. A new row needs its own branch there, because an unknown name ends in the last branch
// and sends a storage address request.
void TestVideoService::bodies_data()
{
    QTest::addColumn<QString>("snapshot");
    QTest::newRow("analysis") << u"analyze_product"_s;
    QTest::newRow("keyframe") << u"keyframe_generation"_s;
    QTest::newRow("comparison") << u"compare_keyframes"_s;
    QTest::newRow("directed video job") << u"video_generation"_s;
    QTest::newRow("template job with prompt and lines") << u"video_generation_template"_s;
    QTest::newRow("template job, empty prompt, no lines") << u"video_generation_template_bare"_s;
    QTest::newRow("quality gate") << u"quality_gate"_s;
    QTest::newRow("merge") << u"video_merge"_s;
    QTest::newRow("storage urls") << u"storage_urls"_s;
}

// Performs one operation for each row with fixed input and compares the recorded request with its
// snapshot. Request ids are constants, because a generated one would change the body on each run.
void TestVideoService::bodies()
{
    QFETCH(QString, snapshot);
    // One answer satisfies all the operations: "id" for the jobs, "brief" for the analysis, "data"
    // for the merge and "urls" for the storage lookup. Without its part an operation could throw
    // before the body is compared.
    m_fixture->service.route("POST", "/api/media/*", FakeResponse::json(parsed(R"({"id": "job-1",
        "brief": {}, "data": [{"url": "https://cdn.test/merged.mp4"}], "urls": {}})")));
    VideoService &videos = *m_fixture->videos;
    // The name contains characters outside ASCII, so the snapshot also covers how such text is
    // encoded.
    const UploadedProductImage image{.key = u"uploads/lamp.png"_s,
                                     .mimeType = u"image/png"_s,
                                     .name = u"Lampe «Aurora».png"_s,
                                     .size = 2048};
    // The base for the three video jobs. The two template branches change it before sending. The
    // prompt contains quotes and a line break to exercise JSON escaping.
    VideoGenerationRequest request{.model = motionModel(),
                                   .parameters = Json{{"duration", 10}, {"aspect_ratio", "9:16"}},
                                   .primaryImageKey = u"uploads/lamp.png"_s,
                                   .endImageKey = u"generated/last.png"_s,
                                   .prompt = u"A \"lamp\"\nat night"_s,
                                   .requestId = u"mobile-video-1766800000000000"_s,
                                   .templateId = std::nullopt,
                                   .templateTextLines = {}};
    const Json plan = parsed(R"({"productName": "Aurora", "scene": {"kind": "studio"}})");
    if (snapshot == u"analyze_product") {
        const QString locale = u"zh"_s;
        awaitTask(videos.analyzeProduct(image, locale));
    } else if (snapshot == u"keyframe_generation") {
        const ImageModelInfo model{.id = u"kestrin-image-studio"_s,
                                   .label = u"Studio"_s,
                                   .supportsProductReshoot = true,
                                   .isDefault = true};
        const QString size = u"portrait_9_16"_s;
        const QString prompt = u"Keep the product exact."_s;
        const QString key = u"uploads/lamp.png"_s;
        const QString requestId = u"mobile-frame-last-2-1766800000000000"_s;
        const QString label = u"last"_s;
        awaitTask(videos.createKeyframeGeneration(model, size, prompt, key, requestId, label));
    } else if (snapshot == u"compare_keyframes") {
        const QString first = u"generated/first.png"_s;
        const QString end = u"generated/last.png"_s;
        awaitTask(videos.compareKeyframes(first, end));
    } else if (snapshot == u"video_generation") {
        awaitTask(videos.createGeneration(request));
    } else if (snapshot == u"video_generation_template") {
        // A template job carries a template id and its text lines. The end image is removed, while
        // prompt and parameters stay as they are in the base request.
        request.templateId = u"tpl-headline-drop"_s;
        request.endImageKey = std::nullopt;
        request.templateTextLines = {u"New"_s, u"Slim"_s};
        awaitTask(videos.createGeneration(request));
    } else if (snapshot == u"video_generation_template_bare") {
        // The smallest template job: empty prompt, empty parameters, no end image and no lines.
        // Its snapshot records how these empty values are written or left out.
        request.templateId = u"tpl-glow-reveal"_s;
        request.endImageKey = std::nullopt;
        request.prompt.clear();
        request.parameters = Json::object();
        awaitTask(videos.createGeneration(request));
    } else if (snapshot == u"quality_gate") {
        const qint64 seconds = 10;
        const QString model = u"kestrin-motion"_s;
        const QString prompt = u"Directed prompt"_s;
        // The result must have a storage key, or the quality gate refuses it before sending
        // anything.
        const VideoGenerationResult result = storedResult(u"video/generated/job-1.mp4"_s);
        const QString jobId = u"job-1"_s;
        awaitTask(videos.runQualityGate(plan, seconds, model, prompt, result, jobId));
    } else if (snapshot == u"video_merge") {
        const QStringList jobIds{u"job-1"_s};
        const QString model = u"kestrin-motion"_s;
        // The plan goes through its reader like any plan, so the body holds the cleaned form, with
        // keys in the order that toJson writes.
        const VideoAdvertisingPlan advertising = VideoAdvertisingPlan::fromJson(parsed(R"({
            "subtitles": [{"text": "Light the late hours", "startMs": 0, "endMs": 2500}],
            "textOverlays": [{"text": "Aurora", "position": "top"}],
            "dubbingCues": [{"text": "Light the late hours", "startMs": 0}],
            "dubbingSettings": {"voice": "warm_female"},
            "overlaySafetyReport": {"score": 100}, "targetDurationMs": 10000})"));
        const QString prompt = u"Directed prompt"_s;
        const ProductVideoQualityReport quality{.report = Json{{"status", "passed"}}};
        const QList<VideoGenerationResult> results{storedResult(u"video/generated/job-1.mp4"_s)};
        awaitTask(videos.applyAdvertisingLayer(
            plan, jobIds, model, advertising, prompt, quality, results));
    } else {
        const QStringList keys{u"generated/first.png"_s, u"generated/last.png"_s};
        awaitTask(videos.resolveStorageUrls(keys));
    }
    const RecordedRequest sent = m_fixture->service.lastRequest();
    // Compact JSON in the snapshot's key order, byte for byte.
    QCOMPARE(sent.body, QByteArray::fromStdString(sent.json().dump()));
    KESTRIN_VERIFY_SNAPSHOT(kSnapshots, snapshot, snapshotOf(sent));
}

// These answers arrive as successful replies but lack what the operation needs. The message tells
// the user which step failed, and each row gives its exact wording.
void TestVideoService::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("upload without a key")
        << u"upload"_s << QByteArray(R"({"key": ""})") << u"Image upload failed"_s;
    QTest::newRow("analysis without a brief")
        << u"analyze"_s << QByteArray(R"({"brief": [], "fallback": true})")
        << u"Product analysis failed"_s;
    // The id must be a text that is not empty: the number 4 here and the empty text in the next
    // row are both refused. The frame label passed by the caller begins the message.
    QTest::newRow("first frame without an id") << u"keyframe first"_s << QByteArray(R"({"id": 4})")
                                               << u"first frame generation failed to start"_s;
    QTest::newRow("last frame without an id") << u"keyframe last"_s << QByteArray(R"({"id": ""})")
                                              << u"last frame generation failed to start"_s;
    QTest::newRow("video job without an id") << u"video"_s << QByteArray(R"({"status": "queued"})")
                                             << u"Video generation failed to start"_s;
    QTest::newRow("merge without usable results")
        << u"merge"_s << QByteArray(R"({"data": [{"url": ""}, 3]})")
        << u"Video post-production returned no result"_s;
    QTest::newRow("merge with empty data") << u"merge"_s << QByteArray(R"({"data": []})")
                                           << u"Video post-production returned no result"_s;
    // With "data" present but without a usable entry, the step "returned no result". With no
    // "data" at all it "failed", even though both replies are otherwise accepted.
    QTest::newRow("merge without data")
        << u"merge"_s << QByteArray(R"({"status": "failed"})") << u"Video post-production failed"_s;
}

void TestVideoService::failures()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    // The fetched column is also called "answer" and hides the helper of that name inside this
    // function, so the route is set directly.
    m_fixture->service.route("POST", "/api/media/*", FakeResponse::json(parsed(answer)));
    VideoService &videos = *m_fixture->videos;
    const QString text = u"x"_s;
    // The lambda is called on the spot, so that the failure can be a constant whichever operation
    // produced it. Each branch returns, and an operation name that matches none of them ends in
    // the merge at the bottom.
    const auto failure = [&]() -> ApiRequestException {
        if (operation == u"upload") {
            const QByteArray bytes("png");
            const QString type = u"image/png"_s;
            return apiFailureOf(videos.uploadProductImage(bytes, type, text));
        }
        if (operation == u"analyze") {
            const UploadedProductImage image{.key = u"k"_s};
            return apiFailureOf(videos.analyzeProduct(image, text));
        }
        if (operation.startsWith(u"keyframe")) {
            const ImageModelInfo model{.id = u"m"_s};
            // Takes what follows the first space, so "keyframe last" gives the label "last".
            const QString label = operation.section(u' ', 1);
            return apiFailureOf(
                videos.createKeyframeGeneration(model, text, text, text, text, label));
        }
        if (operation == u"video") {
            const VideoGenerationRequest request{.model = motionModel(), .primaryImageKey = u"k"_s};
            return apiFailureOf(videos.createGeneration(request));
        }
        const Json plan = Json::object();
        const QStringList jobs{u"j"_s};
        const VideoAdvertisingPlan advertising;
        const ProductVideoQualityReport quality;
        const QList<VideoGenerationResult> results{storedResult(u"k"_s)};
        return apiFailureOf(
            videos.applyAdvertisingLayer(plan, jobs, text, advertising, text, quality, results));
    }();
    QCOMPARE(failure.message(), message);
    // The refusal comes from reading the reply and not from an HTTP error, so there is no status
    // code. The reply itself is attached, which keeps the cause traceable.
    QVERIFY(!failure.statusCode());
    QVERIFY(failure.body());
    QCOMPARE_JSON(*failure.body(), parsed(answer));
}

// The quality gate needs the stored video, so a result without a key is refused locally. Both
// forms are tried: an absent key and an empty one.
void TestVideoService::qualityGateWithoutAStorageKey()
{
    answer("POST", u"/api/media/product-video-quality"_s, R"({"status": "passed"})");
    const Json plan = Json::object();
    const qint64 seconds = 5;
    const QString text = u"x"_s;
    for (const VideoGenerationResult &result :
         {storedResult(QString()),
          VideoGenerationResult{.url = u"u"_s, .downloadUrl = {}, .storageKey = u""_s}}) {
        const ApiRequestException failure = apiFailureOf(
            m_fixture->videos->runQualityGate(plan, seconds, text, text, result, text));
        QCOMPARE(failure.message(), u"Generated video has no storage key"_s);
        // No body and no status, because no request was made that could have brought either.
        QVERIFY(!failure.body());
        QVERIFY(!failure.statusCode());
    }
    // Must stand before the accepted call below, which sends a request of its own. That call shows
    // that the key alone made the difference.
    QCOMPARE(m_fixture->service.requestCount(), 0);
    const VideoGenerationResult stored = storedResult(u"k"_s);
    const ProductVideoQualityReport report =
        awaitTask(m_fixture->videos->runQualityGate(plan, seconds, text, text, stored, text));
    QCOMPARE_JSON(report.report, parsed(R"({"status": "passed"})"));
}

// The merge drops an entry without an address, like the job status does, and reads the stored key
// from its snake case spelling.
void TestVideoService::mergeReadsItsResults()
{
    answer("POST", u"/api/media/video-merge"_s, R"({"data": [{"url": ""},
        {"url": "https://cdn.test/m.mp4", "storage_key": "video/merged/m.mp4"}],
        "audioReport": {"status": "mixed"}})");
    const Json plan = Json::object();
    const QStringList jobs{u"j"_s};
    const QString text = u"x"_s;
    const VideoAdvertisingPlan advertising;
    const ProductVideoQualityReport quality;
    const QList<VideoGenerationResult> results{storedResult(u"k"_s)};
    const VideoPostProcessResult merged = awaitTask(m_fixture->videos->applyAdvertisingLayer(
        plan, jobs, text, advertising, text, quality, results));
    QCOMPARE(merged.results.size(), 1);
    QCOMPARE(merged.results[0].storageKey, u"video/merged/m.mp4"_s);
    QVERIFY(merged.audioReport);
    QCOMPARE_JSON(*merged.audioReport, parsed(R"({"status": "mixed"})"));
    // Replaces the first answer. An audio report that is a text and not a map is treated as
    // absent, and the merge still succeeds.
    answer("POST",
           u"/api/media/video-merge"_s,
           R"({"data": [{"url": "https://cdn.test/m.mp4"}], "audioReport": "mixed"})");
    QVERIFY(!awaitTask(m_fixture->videos->applyAdvertisingLayer(
                           plan, jobs, text, advertising, text, quality, results))
                 .audioReport);
}

// An empty list of keys is answered at once with an empty map, and the service is not asked.
void TestVideoService::storageUrls()
{
    QVERIFY(awaitTask(m_fixture->videos->resolveStorageUrls({})).isEmpty());
    QCOMPARE(m_fixture->service.requestCount(), 0);
    answer("POST",
           u"/api/media/storage-urls"_s,
           R"({"urls": {"a": "https://x/a", "b": 7, "c": null}})");
    const QStringList keys{u"a"_s, u"b"_s, u"c"_s};
    const QMap<QString, QString> urls = awaitTask(m_fixture->videos->resolveStorageUrls(keys));
    // The number 7 is turned into the text "7", and the null entry is left out, so a caller must
    // expect fewer addresses than the keys it asked for.
    QCOMPARE(urls, (QMap<QString, QString>{{u"a"_s, u"https://x/a"_s}, {u"b"_s, u"7"_s}}));
    // A list under "urls" cannot be matched to keys and gives an empty map instead of an error.
    answer("POST", u"/api/media/storage-urls"_s, R"({"urls": ["https://x/a"]})");
    QVERIFY(awaitTask(m_fixture->videos->resolveStorageUrls(keys)).isEmpty());
}

// Consent to share data is asked for when a video job is created, and a refusal stops that
// request. Loading the history and deleting a job go through without the question.
void TestVideoService::refusedConsentSendsNothing()
{
    int asked = 0;
    m_fixture->client->setAiSharingAuthorizer([&asked]() -> QCoro::Task<> {
        ++asked;
        throw ApiRequestException(u"AI data sharing was not allowed."_s);
        // Never reached, but needed: it is the co_return that makes the lambda a coroutine, so the
        // exception is carried by the task and not thrown straight at the caller.
        co_return;
    });
    // Creation has a valid answer ready, so its failure can only come from the refused consent.
    answer("POST", u"/api/media/video-generations"_s, R"({"id": "j"})");
    answer("GET", u"/api/media/video-generations"_s, R"({"jobs": []})");
    answer("DELETE", u"/api/media/video-generations/j"_s, "{}");
    const VideoGenerationRequest request{.model = motionModel(), .primaryImageKey = u"k"_s};
    QCOMPARE(apiFailureOf(m_fixture->videos->createGeneration(request)).message(),
             u"AI data sharing was not allowed."_s);
    QCOMPARE(asked, 1);
    QCOMPARE(m_fixture->service.requestCount(), 0);
    awaitTask(m_fixture->videos->loadHistoryPage(std::nullopt));
    const QString id = u"j"_s;
    awaitTask(m_fixture->videos->deleteGeneration(id));
    // Still 1 after two more operations, while the service has now counted two requests: neither
    // the history nor the deletion asked.
    QCOMPARE(asked, 1);
    QCOMPARE(m_fixture->service.requestCount(), 2);
}

// An HTTP error keeps the service's own message and its status. It is not replaced by the general
// "Video generation failed to start", which is meant for replies that succeed but carry no id.
void TestVideoService::clientFailuresPassThrough()
{
    m_fixture->service.route(
        "POST",
        "/api/media/video-generations",
        FakeResponse::error(422, u"invalid_params"_s, u"Duration is not supported"_s));
    const VideoGenerationRequest request{.model = motionModel(), .primaryImageKey = u"k"_s};
    const ApiRequestException failure = apiFailureOf(m_fixture->videos->createGeneration(request));
    QCOMPARE(failure.message(), u"Duration is not supported"_s);
    QCOMPARE(failure.statusCode(), 422);
}

// The service and its fake run without a window system, so a core application with its event loop
// is enough.
QTEST_GUILESS_MAIN(TestVideoService)
#include "tst_video_service.moc"
