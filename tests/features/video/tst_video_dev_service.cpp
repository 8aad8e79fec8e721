/*
 * Sends real HTTP requests from the video service to an in-process development service and checks
 * both the decoded answers and, for the merge, the request body. Each test gets a new fixture with
 * the JSON fixtures applied, so jobs created or deleted in one test don't reach the next. Job
 * tests create a job, hand its id to pollToEnd and read the results from the last status. The
 * sample clips are also inspected on disk with ffprobe, which has to be installed for those rows
 * to pass.
 */
#include "video_service_fixture.h"

#include "features/video/product_video_workflow.h"
#include "features/video/video_advertising_layer.h"

#include "support/client_exchange.h"
#include "support/dev_service_fixtures.h"
#include "support/json_compare.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

const QString kFixtures = TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES);

// Path of a clip on disk; the same name under /files/video/ is how the service serves it.
QString videoFile(const QString &name)
{
    return QDir(kFixtures).filePath(u"video/files/"_s + name);
}

// ffprobe's reading of a file: "codec,codec" of its streams, the video size and the length.
struct Probe
{
    QStringList codecs;
    QSize size;
    // Zero until ffprobe has answered, so a failed reading falls outside the range that
    // sampleFiles accepts.
    double seconds = 0;
};

// Runs ffprobe and reads its JSON answer. When the program is missing, times out or prints no JSON
// object, the result is an empty Probe, and the caller's codec comparison reports the failure.
Probe probe(const QString &path)
{
    QProcess process;
    process.start(u"ffprobe"_s,
                  {u"-v"_s,
                   u"error"_s,
                   u"-show_entries"_s,
                   u"stream=codec_name,width,height:format=duration"_s,
                   u"-of"_s,
                   u"json"_s,
                   path});
    process.waitForFinished(20000);
    // The last argument turns parse exceptions off: bad input, including no output, gives a
    // discarded value that the object test below rejects.
    const Json json = Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
    Probe result;
    if (!json.is_object())
        return result;
    for (const Json &stream : json.value("streams", Json::array())) {
        result.codecs.append(QString::fromStdString(stream.value("codec_name", "")));
        // Audio streams carry no width, so the size comes from the video stream whatever order the
        // streams are in.
        if (stream.contains("width"))
            result.size = QSize(stream["width"].get<int>(), stream["height"].get<int>());
    }
    // The duration arrives as JSON text rather than a number, hence the detour through QString.
    result.seconds = QString::fromStdString(json["format"].value("duration", "0")).toDouble();
    return result;
}

} // namespace

// The development service's video routes, driven through the video service as the studio
// drives them: the catalogue, the brief, keyframes and video jobs polled to their results, the
// gate and the merge, the history, the library, the templates and the sample files.
class TestVideoDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void catalogue();
    void briefInTheRequestsLanguage();
    void productVideoFromKeyframesToMerge();
    void planOfTheBriefThroughTheMerge();
    void templateJob();
    void failingJob();
    void historyPagesAndDelete();
    void libraryHoldsVideosAndImages();
    void effectTemplates();
    void sampleFiles_data();
    void sampleFiles();
    void rangedRequest();

private:
    // Polls until the job leaves "running"; the statuses seen on the way.
    QStringList pollToEnd(const QString &id, bool keyframe, VideoGenerationStatus &last);

    std::unique_ptr<VideoServiceFixture> m_fixture;
};

// Runs before each test and each data row. A fixture file that fails to load fails the test here
// with the loader's own message.
void TestVideoDevService::init()
{
    m_fixture = std::make_unique<VideoServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(kFixtures), qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

// Asks at once, up to ten times, with no pause between polls. The returned list holds each status
// in order, with the final one at the end, and last holds the full final answer. A job that never
// finishes gives ten times "running", so a caller's comparison fails instead of the test hanging.
QStringList
TestVideoDevService::pollToEnd(const QString &id, bool keyframe, VideoGenerationStatus &last)
{
    QStringList statuses;
    for (int poll = 0; poll < 10; ++poll) {
        // Keyframe and video jobs are read by different calls but give the same status type, so
        // one loop serves both.
        last = keyframe ? awaitTask(m_fixture->videos->loadKeyframeGeneration(id))
                        : awaitTask(m_fixture->videos->loadGeneration(id));
        statuses.append(last.status);
        if (last.status != u"running")
            break;
    }
    return statuses;
}

// Pins the order of the models as well as their content: other tests take videoModels[0] for the
// model with an end frame and videoModels[1] for the one with native audio.
void TestVideoDevService::catalogue()
{
    const VideoModelCatalog catalog = awaitTask(m_fixture->videos->loadCatalog());
    QCOMPARE(catalog.videoModels.size(), 2);
    const VideoModelInfo &motion = catalog.videoModels[0];
    QCOMPARE(motion.id, u"kestrin-motion"_s);
    QVERIFY(motion.isDefault);
    QVERIFY(motion.supportsEndFrame());
    QVERIFY(!motion.supportsNativeAudio);
    QCOMPARE(motion.primaryImageParameter()->name, u"first_frame"_s);
    // Compares the dumped text, so key order and number form count too: the defaults have to come
    // out in the order the catalogue declares the parameters.
    QCOMPARE(QByteArray::fromStdString(motion.defaultParameterValues().dump()),
             QByteArray(R"({"duration":5,"aspect_ratio":"9:16","resolution":"720p",)"
                        R"("camera_fixed":false})"));
    const VideoModelInfo &sound = catalog.videoModels[1];
    QVERIFY(!sound.supportsEndFrame());
    QVERIFY(sound.supportsNativeAudio);
    // This model calls its format parameter "ratio" where the other says "aspect_ratio", so the
    // names have to be taken from the catalogue and not assumed.
    QCOMPARE(QByteArray::fromStdString(sound.defaultParameterValues().dump()),
             QByteArray(R"({"duration":10,"ratio":"9:16","generate_audio":true})"));

    QCOMPARE(catalog.imageModels.size(), 2);
    QVERIFY(std::ranges::all_of(catalog.imageModels,
                                [](const ImageModelInfo &m) { return m.supportsProductReshoot; }));
    // Both image models can reshoot a product, so that ability alone does not decide which one is
    // preferred.
    QCOMPARE(catalog.preferredFrameModel()->id, u"kestrin-image-studio"_s);
}

// Analyses one uploaded image in two languages and compares the answers. The texts shown follow
// the locale, while the prompt texts and the number of suggestions stay the same.
void TestVideoDevService::briefInTheRequestsLanguage()
{
    const QByteArray bytes("png bytes");
    const QString type = u"image/png"_s;
    const QString name = u"aurora lamp.png"_s;
    const UploadedProductImage image =
        awaitTask(m_fixture->videos->uploadProductImage(bytes, type, name));
    QVERIFY(!image.key.isEmpty());
    QCOMPARE(image.name, name);

    const QString english = u"en"_s;
    const ProductVideoBriefResult en = awaitTask(m_fixture->videos->analyzeProduct(image, english));
    QCOMPARE(en.brief.locale, u"en"_s);
    QCOMPARE(en.brief.productName, u"Aurora desk lamp"_s);
    QVERIFY(!en.fallback);
    QVERIFY(!en.brief.sellingPointSuggestions.isEmpty());
    QCOMPARE(en.brief.colorPalettes.first().colors.size(), 3);
    // Walks over pointers to the four option lists to avoid copying them. Each list needs at least
    // two entries, so that there is something to choose between.
    for (const auto *options : {&en.brief.colorPalettes,
                                &en.brief.targetAudiences,
                                &en.brief.environments,
                                &en.brief.adConcepts})
        QVERIFY(options->size() >= 2);

    const QString chinese = u"zh"_s;
    const ProductVideoBriefResult zh = awaitTask(m_fixture->videos->analyzeProduct(image, chinese));
    QCOMPARE(zh.brief.locale, u"zh"_s);
    QVERIFY(zh.brief.productName != en.brief.productName);
    // Prompts stay English whatever the language shown.
    QCOMPARE(zh.brief.promptProductName, en.brief.promptProductName);
    QCOMPARE(zh.brief.sellingPointSuggestions.size(), en.brief.sellingPointSuggestions.size());
}

// Walks the whole chain, each step feeding the next: the image key goes into the frames, the last
// frame into the video job, the raw clip into the gate, and the gate's report into the merge.
void TestVideoDevService::productVideoFromKeyframesToMerge()
{
    VideoService &videos = *m_fixture->videos;
    const VideoModelCatalog catalog = awaitTask(videos.loadCatalog());
    const QByteArray bytes("png bytes");
    const QString type = u"image/png"_s;
    const QString name = u"lamp.png"_s;
    const UploadedProductImage image = awaitTask(videos.uploadProductImage(bytes, type, name));

    // Copied out of the catalogue. A catalogue without a preferred frame model would be an empty
    // value here, which the catalogue test rules out for these fixtures.
    const ImageModelInfo frameModel = *catalog.preferredFrameModel();
    const QString size = u"portrait_9_16"_s;
    QStringList frameKeys;
    for (const QString &label : {u"first"_s, u"last"_s}) {
        const QString prompt = u"Aurora desk lamp, "_s + label + u" frame"_s;
        // Each label gives its own request id, "mobile-frame-first-1" and "mobile-frame-last-1",
        // so the two creations are separate requests.
        const QString requestId = u"mobile-frame-"_s + label + u"-1"_s;
        const QString id = awaitTask(
            videos.createKeyframeGeneration(frameModel, size, prompt, image.key, requestId, label));
        VideoGenerationStatus status;
        // The fixtures finish a job on the third poll. The exact list shows that pollToEnd passes
        // through "running" twice and then stops.
        QCOMPARE(pollToEnd(id, true, status),
                 (QStringList{u"running"_s, u"running"_s, u"succeeded"_s}));
        QCOMPARE(status.results.size(), 1);
        // Returns from the test when the key is absent, before the next line dereferences it.
        QVERIFY(status.results[0].storageKey);
        frameKeys.append(*status.results[0].storageKey);
    }
    // The gate on the frames: a first and a last frame that look alike would give the video no
    // movement between them.
    QVERIFY(!awaitTask(videos.compareKeyframes(frameKeys[0], frameKeys[1])).tooSimilar);
    const QMap<QString, QString> frameUrls = awaitTask(videos.resolveStorageUrls(frameKeys));
    QCOMPARE(frameUrls.size(), 2);

    const VideoModelInfo model = catalog.videoModels[0];
    // The clip starts from the uploaded product image and ends on the second keyframe; the first
    // keyframe is only used in the comparison above. The model chosen here is the one whose
    // catalogue entry supports an end frame.
    const VideoGenerationRequest request{.model = model,
                                         .parameters = model.defaultParameterValues(),
                                         .primaryImageKey = image.key,
                                         .endImageKey = frameKeys[1],
                                         .prompt = u"Aurora desk lamp at night"_s,
                                         .requestId = u"mobile-video-1"_s,
                                         .templateId = std::nullopt,
                                         .templateTextLines = {}};
    const QString jobId = awaitTask(videos.createGeneration(request));
    VideoGenerationStatus status;
    QCOMPARE(pollToEnd(jobId, false, status),
             (QStringList{u"running"_s, u"running"_s, u"succeeded"_s}));
    QCOMPARE(status.results.size(), 1);
    const VideoGenerationResult raw = status.results[0];
    QVERIFY(raw.url.endsWith(u"/files/video/job-result.mp4"));
    // The storage key is built from the job id, so each job's clip has its own place in the
    // library.
    QCOMPARE(raw.storageKey, u"video/generated/"_s + jobId + u".mp4"_s);

    const Json plan = Json{{"productName", "Aurora desk lamp"}};
    const qint64 seconds = 5;
    // Takes the raw result together with the model, prompt and job it came from. The five seconds
    // match the model's default duration and the 5000 ms target of the advertising plan below.
    const ProductVideoQualityReport gate =
        awaitTask(videos.runQualityGate(plan, seconds, model.id, request.prompt, raw, jobId));
    QCOMPARE(gate.report.value("status", ""), std::string("passed"));

    const QStringList jobIds{jobId};
    const VideoAdvertisingPlan advertising = VideoAdvertisingPlan::fromJson(
        Json{{"subtitles", Json::array({Json{{"text", "Light the late hours"}}})},
             {"targetDurationMs", 5000}});
    const QList<VideoGenerationResult> results{raw};
    // Needs the gate's report as well as the raw results, so it can only follow the gate.
    const VideoPostProcessResult merged = awaitTask(videos.applyAdvertisingLayer(
        plan, jobIds, model.id, advertising, request.prompt, gate, results));
    QCOMPARE(merged.results.size(), 1);
    // The merge gives a clip of its own and does not hand the raw one back; the address still
    // belongs to this service.
    QVERIFY(merged.results[0].url != raw.url);
    QVERIFY(merged.results[0].url.startsWith(m_fixture->service.baseUrl().toString()));
    QVERIFY(merged.audioReport);

    // The new clip is in the library and resolves.
    const QStringList keys{*raw.storageKey};
    // Looks up the raw clip's key and not the merged one's: finishing the job is what put it in
    // the library.
    QCOMPARE(awaitTask(videos.resolveStorageUrls(keys)).value(*raw.storageKey), raw.url);
    const MediaArtifactPage library = awaitTask(videos.loadArtifactPage(std::nullopt, 6));
    // The newest item comes first. The library names the model by its display title, not by the id
    // the request used.
    QCOMPARE(library.items.first().storageKey, *raw.storageKey);
    QCOMPARE(library.items.first().model, u"Kestrin Motion"_s);
}

// Builds the director and advertising plans from a real brief, sends them with the merge and then
// reads the recorded request. The point is that the plan arrives unchanged in the body.
void TestVideoDevService::planOfTheBriefThroughTheMerge()
{
    VideoService &videos = *m_fixture->videos;
    // No upload is made: analyzeProduct only needs a key and a type, and the checks below do not
    // depend on the picture.
    const UploadedProductImage image{.key = u"uploads/lamp.png"_s, .mimeType = u"image/png"_s};
    const QString language = u"en"_s;
    const ProductVideoBrief brief = awaitTask(videos.analyzeProduct(image, language)).brief;
    const QStringList lines{brief.sellingPointSuggestions[0].text,
                            brief.sellingPointSuggestions[1].text,
                            u"Order today"_s};
    const ProductVideoDirectorInput input{.productName = brief.productName,
                                          .sellingPoints = brief.sellingPointSuggestions[0].text,
                                          .brandStyle = brief.brandStyleSuggestions[0].text,
                                          .direction = brief.videoDirectionSuggestions[0].text,
                                          .durationSeconds = 10,
                                          .modelFamily = u"kestrin-motion"_s};
    const Json director = buildProductVideoDirectorPlan(input);
    const VideoAdvertisingPlan plan =
        buildVideoAdvertisingPlan(u"auto"_s, 10, language, {}, brief.productName, lines);
    // Checked before sending, so a plan with failing overlays is reported here and not as a
    // difference in the body.
    QCOMPARE_JSON(plan.overlaySafetyReport["status"], Json("passed"));
    const QStringList jobIds{u"video-demo-01"_s};
    const QString model = u"kestrin-motion"_s;
    const QString prompt = u"Directed"_s;
    const ProductVideoQualityReport gate{.report = Json{{"status", "passed"}}};
    const QList<VideoGenerationResult> results{VideoGenerationResult{
        .url = m_fixture->service.url(u"/files/video/job-result.mp4"_s).toString(),
        .downloadUrl = std::nullopt,
        .storageKey = u"video/generated/video-demo-01.mp4"_s}};
    awaitTask(videos.applyAdvertisingLayer(director, jobIds, model, plan, prompt, gate, results));
    // Has to be read straight after the merge, since any further request would replace the last
    // one.
    const Json body = m_fixture->service.lastRequest().json();
    const Json written = plan.toJson();
    // The plan's fields lie at the top level of the body, next to the director plan, and not under
    // a key of their own.
    for (const char *key : {"subtitles",
                            "textOverlays",
                            "dubbingCues",
                            "dubbingSettings",
                            "overlaySafetyReport",
                            "targetDurationMs"})
        QCOMPARE_JSON(body[key], written[key]);
    QCOMPARE_JSON(body["creativeDirectorPlan"], director);
    // Reads the plan back from the whole body, so the other keys sent along with it must not
    // disturb the reading.
    QCOMPARE(VideoAdvertisingPlan::fromJson(body), plan);
}

void TestVideoDevService::templateJob()
{
    const VideoModelCatalog catalog = awaitTask(m_fixture->videos->loadCatalog());
    // The template stands in for a written prompt, which is left empty, and its text lines travel
    // in their own field. There is no end frame, since this model does not support one.
    const VideoGenerationRequest request{.model = catalog.videoModels[1],
                                         .parameters =
                                             catalog.videoModels[1].defaultParameterValues(),
                                         .primaryImageKey = u"uploads/1-lamp.png"_s,
                                         .endImageKey = std::nullopt,
                                         .prompt = QString(),
                                         .requestId = u"mobile-video-2"_s,
                                         .templateId = u"tpl-headline-drop"_s,
                                         .templateTextLines = {u"New"_s, u"Slim"_s}};
    const QString jobId = awaitTask(m_fixture->videos->createGeneration(request));
    VideoGenerationStatus status;
    QCOMPARE(pollToEnd(jobId, false, status).last(), u"succeeded"_s);
    const VideoHistoryPage history = awaitTask(m_fixture->videos->loadHistoryPage(std::nullopt));
    QCOMPARE(history.jobs.first().id, jobId);
    QCOMPARE(history.jobs.first().status, u"succeeded"_s);
    // The request names no length itself: the 10 comes from the model's default duration parameter
    // and has to survive into the history.
    QCOMPARE(history.jobs.first().durationSeconds, 10);
}

void TestVideoDevService::failingJob()
{
    const VideoModelCatalog catalog = awaitTask(m_fixture->videos->loadCatalog());
    const VideoGenerationRequest request{.model = catalog.videoModels[0],
                                         .primaryImageKey = u"uploads/1-lamp.png"_s,
                                         .prompt = u"Please fail"_s,
                                         .requestId = u"mobile-video-3"_s};
    // Creation succeeds even for a job that will fail. The failure arrives as a status while
    // polling, with an error and no results, and not as an exception.
    const QString jobId = awaitTask(m_fixture->videos->createGeneration(request));
    VideoGenerationStatus status;
    QCOMPARE(pollToEnd(jobId, false, status).last(), u"failed"_s);
    QVERIFY(status.error);
    QVERIFY(status.results.isEmpty());

    // The same request with a model id that is not in the catalogue. This one is refused at
    // creation with 400, so there is no job to poll.
    VideoGenerationRequest unknown = request;
    unknown.model.id = u"kestrin-clip-extend"_s;
    QCOMPARE(apiFailureOf(m_fixture->videos->createGeneration(unknown)).statusCode(), 400);
}

// Follows the cursors to the end, then finishes one job and deletes another. Order matters: the
// positions taken from the first reading are compared with a page read after the deletion.
void TestVideoDevService::historyPagesAndDelete()
{
    VideoService &videos = *m_fixture->videos;
    QList<VideoGenerationJob> jobs;
    QList<int> sizes;
    std::optional<QString> cursor;
    // Three pages are expected. The bound of five keeps a cursor that never ends from looping for
    // ever, and the size comparison below then fails.
    for (int page = 0; page < 5; ++page) {
        const VideoHistoryPage loaded = awaitTask(videos.loadHistoryPage(cursor));
        jobs.append(loaded.jobs);
        sizes.append(int(loaded.jobs.size()));
        // The flag and the cursor have to agree on each page, since the loop stops on one and
        // continues with the other.
        QCOMPARE(loaded.hasMore, loaded.nextCursor.has_value());
        if (!loaded.hasMore)
            break;
        cursor = loaded.nextCursor;
    }
    // Fourteen jobs in all: two full pages of six and a last one of two.
    QCOMPARE(sizes, (QList<int>{6, 6, 2}));
    QStringList statuses;
    for (const VideoGenerationJob &job : std::as_const(jobs)) {
        if (!statuses.contains(job.status))
            statuses.append(job.status);
    }
    // Sorted, so that the comparison depends on which statuses occur and not on the order they
    // appear in.
    statuses.sort();
    QCOMPARE(statuses, (QStringList{u"failed"_s, u"running"_s, u"succeeded"_s}));
    // The length is optional in a history job, and the fixtures hold at least one job without it.
    // The creation time is present in all of them.
    QVERIFY(std::ranges::any_of(jobs, [](const auto &job) { return !job.durationSeconds; }));
    QVERIFY(std::ranges::all_of(jobs, [](const auto &job) { return job.createdAt.has_value(); }));

    // The running demo job finishes like a new one.
    VideoGenerationStatus status;
    QCOMPARE(pollToEnd(jobs.first().id, false, status).last(), u"succeeded"_s);

    // Index 7 is the second job of the second page, so its removal shows as a gap between the
    // neighbours 6 and 8.
    const QString doomed = jobs.at(7).id;
    awaitTask(videos.deleteGeneration(doomed));
    // Cursor "6" starts after the first six jobs. With job 7 deleted the page begins 6, 8: the
    // later jobs move up by one.
    const VideoHistoryPage second = awaitTask(videos.loadHistoryPage(u"6"_s));
    QCOMPARE(second.jobs.first().id, jobs.at(6).id);
    QCOMPARE(second.jobs.at(1).id, jobs.at(8).id);
    // A second deletion of the same id is answered with 404, so deleting is not silently
    // repeatable.
    QCOMPARE(apiFailureOf(videos.deleteGeneration(doomed)).statusCode(), 404);
}

void TestVideoDevService::libraryHoldsVideosAndImages()
{
    const MediaArtifactPage page = awaitTask(m_fixture->videos->loadArtifactPage(std::nullopt, 6));
    QCOMPARE(page.items.size(), 6);
    QVERIFY(page.hasMore);
    QStringList types;
    // Joins type and source into one text such as "video/mp4 generated", so that a single contains
    // tests both for the same item.
    for (const VideoArtifact &artifact : page.items)
        types.append(artifact.mimeType + u' ' + artifact.source);
    QVERIFY2(types.contains(u"video/mp4 generated"_s), qPrintable(types.join(u", ")));
    QVERIFY(types.contains(u"video/webm uploaded"_s));
    QVERIFY(std::ranges::any_of(types, [](const QString &t) { return t.startsWith(u"image/"); }));

    // Passes no limit, so the page size is the method's default. Only the contents are checked
    // here, not the count.
    const MediaArtifactPage next = awaitTask(m_fixture->videos->loadArtifactPage(page.nextCursor));
    QVERIFY(!next.items.isEmpty());
    QVERIFY(std::ranges::any_of(
        next.items, [](const VideoArtifact &a) { return a.isImage() && a.source == u"uploaded"; }));

    // Relies on the fixture order: the HEVC clip is second, and the key check catches a fixture
    // that has been reordered.
    const VideoArtifact &hevc = page.items.at(1);
    QCOMPARE(hevc.storageKey, u"video/library/hevc-lamp.mp4"_s);
    ClientExchange file;
    QNetworkAccessManager manager;
    // Fetched with a plain network manager and without the video service, as a player would open
    // the address.
    file = exchange(manager, QNetworkRequest(QUrl(hevc.url)));
    QCOMPARE(file.status.toInt(), 200);
    QCOMPARE(file.contentType, QByteArray("video/mp4"));
}

void TestVideoDevService::effectTemplates()
{
    const QList<VideoEffectTemplate> templates =
        awaitTask(m_fixture->videos->loadEffectTemplates());
    QCOMPARE(templates.size(), 2);
    // A limit of 0 is a template that takes no text lines; the other accepts up to three.
    QCOMPARE(templates[0].textLineLimit, 0);
    QCOMPARE(templates[1].textLineLimit, 3);
    for (const VideoEffectTemplate &effect : templates) {
        QVERIFY(effect.titleZh && effect.titleEn);
        // The list leaves the prompt out. It has to be requested for each template by id, as
        // below.
        QVERIFY(!effect.prompt);
        // The preview address is absolute and points at this run's service, so it can be opened
        // without adding a base.
        QVERIFY(effect.previewUrl->startsWith(m_fixture->service.baseUrl().toString() +
                                              u"/files/video/"_s));
        const std::optional<QString> prompt =
            awaitTask(m_fixture->videos->loadEffectTemplatePrompt(effect.id));
        QVERIFY(prompt && !prompt->isEmpty());
    }
    const QString unknown = u"tpl-unknown"_s;
    // An unknown template gives an empty optional and no exception, unlike the 400 for an unknown
    // model.
    QVERIFY(!awaitTask(m_fixture->videos->loadEffectTemplatePrompt(unknown)));
}

// One row for each clip. The codec list is in stream order, video before audio, and is compared as
// a whole, so an extra or missing stream fails the row.
void TestVideoDevService::sampleFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codecs");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("job result") << u"job-result.mp4"_s << QStringList{u"h264"_s, u"aac"_s}
                                << QByteArray("video/mp4");
    QTest::newRow("merged") << u"merged.mp4"_s << QStringList{u"h264"_s, u"aac"_s}
                            << QByteArray("video/mp4");
    QTest::newRow("library HEVC") << u"library-hevc.mp4"_s << QStringList{u"hevc"_s, u"aac"_s}
                                  << QByteArray("video/mp4");
    QTest::newRow("library VP9") << u"library-vp9.webm"_s << QStringList{u"vp9"_s, u"opus"_s}
                                 << QByteArray("video/webm");
}

// Checks each clip twice: on disk for its codecs, size and length, and over HTTP for its type and
// bytes.
void TestVideoDevService::sampleFiles()
{
    QFETCH(QString, name);
    QFETCH(QStringList, codecs);
    QFETCH(QByteArray, contentType);
    const Probe read = probe(videoFile(name));
    QCOMPARE(read.codecs, codecs);
    QCOMPARE(read.size, QSize(360, 640));
    // Four seconds with a tenth either way, since containers and audio frames rarely end on a
    // whole second.
    QVERIFY2(read.seconds > 3.9 && read.seconds < 4.1, qPrintable(QString::number(read.seconds)));
    QFile file(videoFile(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Keeps the sample clips in the source tree small: the limit is 307200 bytes.
    QVERIFY(file.size() < 300 * 1024);

    QNetworkAccessManager manager;
    const ClientExchange served =
        exchange(manager, QNetworkRequest(m_fixture->service.url(u"/files/video/"_s + name)));
    QCOMPARE(served.status.toInt(), 200);
    QCOMPARE(served.contentType, contentType);
    // The file has been opened but not read, so readAll starts at the first byte and the whole
    // clip is compared.
    QCOMPARE(served.body(), file.readAll());
}

// Players seek with range requests, so the service has to answer a part of a file and not only the
// whole.
void TestVideoDevService::rangedRequest()
{
    QFile file(videoFile(u"job-result.mp4"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QNetworkAccessManager manager;
    QNetworkRequest request(m_fixture->service.url(u"/files/video/job-result.mp4"_s));
    // An open range: everything from byte 1000, counted from zero, to the end.
    request.setRawHeader("Range", "bytes=1000-");
    const ClientExchange ranged = exchange(manager, request);
    QCOMPARE(ranged.status.toInt(), 206);
    // The last position is the size less one. A file of 5000 bytes would give "bytes
    // 1000-4999/5000" and a body of 4000 bytes.
    QCOMPARE(ranged.header("Content-Range"),
             "bytes 1000-" + QByteArray::number(whole.size() - 1) + '/' +
                 QByteArray::number(whole.size()));
    QCOMPARE(ranged.body(), whole.mid(1000));
}

QTEST_MAIN(TestVideoDevService)
#include "tst_video_dev_service.moc"
