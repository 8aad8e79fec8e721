/*
 * Checks the client calls for models, gallery paging, generation, upload, analysis, storage URLs
 * and icon export against routes filled from fixture data. Qt Test runs init before each test
 * function, so a test that uploads or deletes works on its own service and leaves nothing to the
 * next. The calls return tasks that awaitTask runs to their result, and jobs are checked poll by
 * poll, so the number and order of polls belong to the expected outcome. Counts and keys, such as
 * the 24 entries of the first page, must change together with the fixture data.
 */
#include "image_service_fixture.h"

#include "features/image/page/image_option_catalog.h"

#include "support/dev_service_fixtures.h"

#include "support/json_compare.h"
#include "support/test_paths.h"
#include <QBuffer>
#include <QImage>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

// The development service's media routes, driven through the image service as the studio
// drives them.
class TestImageDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void models();
    void everyCataloguePreviewIsAPicture();
    void galleryHasTwoPages();
    void generationIsPolledToItsImages();
    void failingPrompt();
    void uploadJoinsTheGallery();
    void analysis();
    void storageUrlsAndDelete();
    void iconExport();

private:
    // Polls until the job leaves "running"; the statuses seen on the way.
    QStringList pollToEnd(const QString &id, ImageGenerationStatus &last);

    std::unique_ptr<ImageServiceFixture> m_fixture;
};

void TestImageDevService::init()
{
    // The new fixture is built before the assignment destroys the one of the previous test, so for
    // a moment both are alive.
    m_fixture = std::make_unique<ImageServiceFixture>();
    DevServiceFixtures fixtures;
    // QVERIFY2 returns on failure, before applyTo, and Qt Test then skips the test function, so no
    // test meets a service that lacks its routes.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

QStringList TestImageDevService::pollToEnd(const QString &id, ImageGenerationStatus &last)
{
    QStringList statuses;
    // Any status other than running ends the loop and is the last one in the list. A job that
    // never leaves running gives ten entries instead of a hang, and the caller's comparison then
    // fails.
    for (int poll = 0; poll < 10; ++poll) {
        last = awaitTask(m_fixture->images->loadGeneration(id));
        statuses.append(last.status);
        if (last.status != u"running")
            break;
    }
    return statuses;
}

void TestImageDevService::models()
{
    const QList<ImageModelInfo> models = awaitTask(m_fixture->images->loadModels());
    QCOMPARE(models.size(), 2);
    const ImageModelInfo &studio = models[0];
    QVERIFY(studio.isDefault);
    QVERIFY(studio.supportsReferenceImage);
    QCOMPARE(studio.maxReferenceImages, qint64(5));
    QVERIFY(studio.supportsTransparentBackground);
    for (const ImageScenario scenario : allImageScenarios())
        QVERIFY(studio.supportsScenario(scenario));
    // A parameter with a list of values counts as an enum whatever its own type says, so one
    // comparison covers both kind and order.
    QStringList types;
    for (const ImageParameter &parameter : studio.editableParameters())
        types.append(parameter.enumValues.isEmpty() ? parameter.type : u"enum"_s);
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(types, (QStringList{u"enum"_s, u"boolean"_s, u"integer"_s, u"number"_s, u"string"_s}));
    QCOMPARE(studio.defaultOutputPreset()->key, u"square"_s);
    QVERIFY(studio.outputPresets().size() > 4);

    const ImageModelInfo &lite = models[1];
    QVERIFY(!lite.supportsReferenceImage);
    QVERIFY(!lite.supportsScenario(ImageScenario::virtualStyling));
    QVERIFY(lite.supportsScenario(ImageScenario::iconMaker));
    QVERIFY(std::ranges::none_of(lite.parameters,
                                 [](const ImageParameter &p) { return p.name == u"size"; }));
    // This model has no size parameter, yet the lookup by model and scenario must still give a
    // default preset and five choices.
    QCOMPARE(defaultOutputPresetFor(&lite, ImageScenario::textToImage, QString())->key,
             u"square"_s);
    QCOMPARE(outputPresetsFor(&lite, ImageScenario::textToImage, QString()).size(), 5);
}

void TestImageDevService::galleryHasTwoPages()
{
    const ImageArtifactPage first = awaitTask(m_fixture->images->loadArtifacts(std::nullopt));
    QCOMPARE(first.items.size(), 24);
    QVERIFY(first.hasMore);
    QVERIFY(first.nextCursor.has_value());
    // The cursor of the first answer is the only way to the second page; without it the request
    // would be the first one again.
    const ImageArtifactPage second = awaitTask(m_fixture->images->loadArtifacts(first.nextCursor));
    QVERIFY(!second.items.isEmpty());
    QVERIFY(!second.hasMore);
    QCOMPARE(second.nextCursor, std::nullopt);
    // With 24 entries on the first page, a total of 30 leaves 6 for the second.
    QCOMPARE(first.items.size() + second.items.size(), 30);

    const ImageArtifact &artifact = first.items.constFirst();
    QVERIFY2(artifact.url.startsWith(m_fixture->service.baseUrl().toString()),
             qPrintable(artifact.url));
    QVERIFY(std::ranges::any_of(first.items, &ImageArtifact::canApplyTemplate));
    QVERIFY(std::ranges::any_of(
        first.items, [](const ImageArtifact &a) { return a.sourceType == u"uploaded"; }));
    // fromData gives a null image for bytes it can't decode, so an empty body or an error text
    // fails the check below.
    const QImage image =
        QImage::fromData(awaitTask(m_fixture->images->loadImageBytes(artifact.url)));
    QVERIFY(!image.isNull());
}

void TestImageDevService::generationIsPolledToItsImages()
{
    const QList<ImageModelInfo> models = awaitTask(m_fixture->images->loadModels());
    ImageGenerationRequest request;
    request.model = models.constFirst();
    request.scenario = ImageScenario::productReshoot;
    request.prompt = u"Red sneaker on a marble plinth"_s;
    // The references travel as JSON here, while the stored template read further down holds them
    // as typed entries.
    request.references = Json::array({Json{{"storageKey", "gallery/demo-05.png"}}});
    request.count = 2;
    request.params = Json{{"quality", "hd"}, {"output_size", "square"}};
    request.requestId = u"image-100"_s;
    request.presetKeys = {u"all_white"_s};
    const QString id = awaitTask(m_fixture->images->createGeneration(request));
    QVERIFY(!id.isEmpty());

    ImageGenerationStatus status;
    // Two polls find the job running and the third finds it done; a change in the number of polls
    // fails this as much as a wrong end status.
    QCOMPARE(pollToEnd(id, status), (QStringList{u"running"_s, u"running"_s, u"succeeded"_s}));
    QCOMPARE(status.results.size(), 2);
    for (const ImageGenerationResult &result : status.results) {
        QVERIFY(result.storageKey.has_value());
        const QImage image =
            QImage::fromData(awaitTask(m_fixture->images->loadImageBytes(result.url)));
        // The bytes are decoded and measured, so a URL that answers with something other than a
        // full-size picture is caught. The corner at 511, 511 is the last pixel of 512 by 512.
        QCOMPARE(image.size(), QSize(512, 512));
        // A gradient: its corners differ.
        QVERIFY(image.pixel(0, 0) != image.pixel(511, 511));
    }

    const ImageArtifactPage gallery = awaitTask(m_fixture->images->loadArtifacts(std::nullopt));
    // The gallery lists the newest entry first, so the finished job must be at the front without
    // any further step.
    const ImageArtifact &newest = gallery.items.constFirst();
    QCOMPARE(newest.sourceType, u"generated"_s);
    QVERIFY(newest.canApplyTemplate());
    // The check above leaves the test on failure, so the template is dereferenced only for an
    // entry that says it can be applied.
    const ImageGenerationTemplate &stored = *newest.generationTemplate;
    QCOMPARE(stored.model, request.model.id);
    QCOMPARE(stored.scenario, ImageScenario::productReshoot);
    QCOMPARE(stored.prompt, request.prompt);
    QCOMPARE(stored.count, qint64(2));
    QCOMPARE(stored.presetKeys, request.presetKeys);
    QCOMPARE_JSON(stored.params, request.params);
    QCOMPARE(stored.references.size(), 1);
    QCOMPARE(stored.references[0].storageKey, u"gallery/demo-05.png"_s);
}

void TestImageDevService::failingPrompt()
{
    ImageGenerationRequest request;
    // The model list is a temporary, but the assignment copies its last element before the list is
    // destroyed at the end of the statement.
    request.model = awaitTask(m_fixture->images->loadModels()).constLast();
    request.prompt = u"Please fail this one"_s;
    request.requestId = u"image-101"_s;
    const QString id = awaitTask(m_fixture->images->createGeneration(request));
    ImageGenerationStatus status;
    // The failure also shows only at the third poll; creating the job succeeds and gives an id.
    QCOMPARE(pollToEnd(id, status), (QStringList{u"running"_s, u"running"_s, u"failed"_s}));
    QVERIFY(status.results.isEmpty());
    QVERIFY(status.error.has_value());
    QCOMPARE(status.errorCode, u"generation_failed"_s);
    QCOMPARE(awaitTask(m_fixture->images->loadArtifacts(std::nullopt)).items.size(), 24);
}

void TestImageDevService::uploadJoinsTheGallery()
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    {
        // The inner scope closes the buffer before png is read, so the upload gets the complete
        // picture.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The name holds a space, a hash and a question mark, which have a meaning in URLs; it must
    // come back unchanged.
    const UploadedReferenceImage uploaded =
        awaitTask(m_fixture->images->uploadReference(png, u"image/png"_s, u"red shoe #2?.png"_s));
    QVERIFY(uploaded.storageKey.startsWith(u"uploads/"_s));
    QCOMPARE(uploaded.name, u"red shoe #2?.png"_s);
    QCOMPARE(uploaded.mimeType, u"image/png"_s);
    QCOMPARE(uploaded.size, qint64(png.size()));
    QVERIFY(uploaded.url.has_value());
    // Comparing the raw bytes shows that the upload is stored as sent and not encoded anew.
    QCOMPARE(awaitTask(m_fixture->images->loadImageBytes(*uploaded.url)), png);

    const ImageArtifact newest =
        awaitTask(m_fixture->images->loadArtifacts(std::nullopt)).items.constFirst();
    QCOMPARE(newest.storageKey, uploaded.storageKey);
    QCOMPARE(newest.sourceType, u"uploaded"_s);
    // An upload was not made from a request, so there is nothing to apply again.
    QVERIFY(!newest.canApplyTemplate());
}

void TestImageDevService::analysis()
{
    const UploadedReferenceImage reference{
        u"gallery/demo-10.png"_s, u"image/png"_s, u"demo-10.png"_s, 0, std::nullopt};
    const QString id = awaitTask(m_fixture->images->createVirtualStylingAnalysis(
        u"en"_s, u"virtual_styling_model"_s, reference));
    // The first load must find the analysis in progress and the second finds it done, so these two
    // calls can't be merged or swapped.
    QCOMPARE(awaitTask(m_fixture->images->loadMaterialAnalysis(id)).status, u"processing"_s);
    const MaterialAnalysisStatus done = awaitTask(m_fixture->images->loadMaterialAnalysis(id));
    QCOMPARE(done.status, u"succeeded"_s);
    QVERIFY(done.virtualStyling.has_value());
    // A missing key falls back to null and fails the comparison, where a plain lookup of it would
    // not give a clear result.
    QCOMPARE_JSON(done.virtualStyling->value("adultAssessment", Json()), Json("supported_adult"));
    QCOMPARE_JSON(done.virtualStyling->value("category", Json()), Json("apparel"));
    QCOMPARE_JSON(done.virtualStyling->value("confidence", Json()), Json(0.8));
}

void TestImageDevService::storageUrlsAndDelete()
{
    const QMap<QString, QString> urls = awaitTask(
        m_fixture->images->loadStorageUrls({u"gallery/demo-01.png"_s, u"gallery/none.png"_s}));
    // An unknown key is left out of the map; it neither fails the request nor gets an empty URL.
    QCOMPARE(urls.keys(), QStringList{u"gallery/demo-01.png"_s});
    QVERIFY(urls.first().startsWith(m_fixture->service.baseUrl().toString()));

    awaitTask(m_fixture->images->deleteArtifact(u"gallery/demo-01.png"_s));
    QVERIFY(awaitTask(m_fixture->images->loadStorageUrls({u"gallery/demo-01.png"_s})).isEmpty());
    // The entry is already gone, so a second delete must fail with 404 and not pass quietly.
    const ApiRequestException again =
        apiFailureOf(m_fixture->images->deleteArtifact(u"gallery/demo-01.png"_s));
    QCOMPARE(again.statusCode(), 404);
}

void TestImageDevService::iconExport()
{
    // The size is passed as JSON because it is either the word original or a number of pixels. It
    // also ends the file name: demo-09.png at 64 becomes demo-09-64.png.
    const ImageExportFile original = awaitTask(
        m_fixture->images->exportIcon(u"png"_s, Json("original"), u"gallery/demo-09.png"_s));
    QCOMPARE(original.fileName, u"demo-09-original.png"_s);
    QCOMPARE(original.contentType, u"image/png"_s);
    QCOMPARE(QImage::fromData(original.bytes).size(), QSize(512, 512));

    const ImageExportFile small =
        awaitTask(m_fixture->images->exportIcon(u"png"_s, Json(64), u"gallery/demo-09.png"_s));
    QCOMPARE(small.fileName, u"demo-09-64.png"_s);
    QCOMPARE(QImage::fromData(small.bytes).size(), QSize(64, 64));

    const ImageExportFile svg =
        awaitTask(m_fixture->images->exportIcon(u"svg"_s, Json(32), u"gallery/demo-09.png"_s));
    QCOMPARE(svg.contentType, u"image/svg+xml"_s);
    QVERIFY(svg.bytes.startsWith("<svg"));
}

void TestImageDevService::everyCataloguePreviewIsAPicture()
{
    const QStringList paths = ImageOptionCatalog::allPreviewPaths();
    // The sum is kept as one term per group, 78 paths together, so a changed group is easy to find
    // and adjust.
    QCOMPARE(paths.size(), 14 + 8 + 6 + 14 + 8 + 6 + 6 + 16);
    for (const QString &path : paths) {
        const QByteArray bytes = awaitTask(m_fixture->images->loadImageBytes(path));
        // The path is the failure message, as the loop stops at the first preview that doesn't
        // decode.
        QVERIFY2(!QImage::fromData(bytes).isNull(), qPrintable(path));
    }
}

QTEST_MAIN(TestImageDevService)
#include "tst_image_dev_service.moc"
