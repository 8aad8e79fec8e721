/*
 * Exercises how the video creation page takes in a product image and turns it into a brief that
 * fills its text fields. A picked file is checked for type and size, uploaded and then analysed,
 * while a library image joins at the analysis step without an upload. Page tests build a harness,
 * wait for it to load, set the next pick or reroute a reply, and only then trigger the choice.
 * Results are read from the page state and from the requests the fake service recorded. The last
 * tests drive the library sheet, alone and through the page.
 */
#include "video_page_harness.h"

#include "features/video/page/choose_library_image.h"
#include "features/video/page/pick_product_image.h"
#include "features/video/page/video_bound_text_field.h"
#include "features/video/page/video_brief_card.h"
#include "features/video/page/video_brief_option_picker.h"
#include "features/video/page/video_text_model.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_service.h"
#include "core/reporting/reported_content_controller.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/media/media_pick_model.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Builds a pick in memory, with filler bytes because the checks here depend only on name, type and
// length. A type of nullopt stands for a picker that reported none, which leaves the name to
// decide.
PickedProductImage
picked(const QString &name, std::optional<QString> type = std::nullopt, qsizetype size = 64)
{
    return PickedProductImage{.bytes = QByteArray(size, 'x'), .name = name, .mimeType = type};
}

// Counts every upload recorded since the harness was built, so a second successful pick gives 2,
// not 1.
int uploads(const VideoPageHarness &harness)
{
    return int(harness.session.service.requests("POST", "/api/media/uploads").size());
}

// Goes through the JSON parser, so the artifact is built as from a service reply. Key i/7 gives
// the name i/7.png and a URL ending in i/7. No size is given, which is why a size of 0 is expected
// once such an image is chosen.
VideoArtifact libraryImage(const QString &key)
{
    return VideoArtifact::fromJson(Json{{"storage_key", key.toStdString()},
                                        {"mime_type", "image/png"},
                                        {"name", (key + u".png"_s).toStdString()},
                                        {"url", (u"https://cdn.test/"_s + key).toStdString()}});
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. No harness is kept as a member, so nothing carries over between tests
// or rows.
class TestVideoProductImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mimeType_data();
    void mimeType();
    void pickedTypeDecides_data();
    void pickedTypeDecides();
    void sizeBoundary_data();
    void sizeBoundary();
    void pickerReadsOneByteOverTheLimit();
    void uploadFailureKeepsThePickedImage();
    void secondImageWhileAnalysingDropsTheFirstBrief();
    void emptySellingPointsGiveOneSubtitleLine();
    void optionPickers();
    void imageControlsRefusedWhileKeyframesAreMade();
    void libraryImageSkipsTheUpload();
    void gallerySheetMergesTheNextPagesImages();
    void gallerySheetLeavesReportedImagesOut();
    void gallerySheetThroughThePage();
};

// An empty reported column means that the picker gave no type. The rows fix the order of
// precedence: a reported image type wins, otherwise the name decides, ignoring case.
void TestVideoProductImage::mimeType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("type");
    QTest::newRow("upper-case jpg") << u"PHOTO.JPG"_s << QString() << u"image/jpeg"_s;
    QTest::newRow("jpeg") << u"a.jpeg"_s << QString() << u"image/jpeg"_s;
    QTest::newRow("png") << u"a.png"_s << QString() << u"image/png"_s;
    QTest::newRow("webp") << u"a.webp"_s << QString() << u"image/webp"_s;
    QTest::newRow("heic") << u"a.HEIC"_s << QString() << u"image/heic"_s;
    // An unlisted extension yields the generic binary type, and the page test below expects the
    // same name to be refused.
    QTest::newRow("tiff") << u"scan.tiff"_s << QString() << u"application/octet-stream"_s;
    // Without a dot the whole name is matched as if it were the extension.
    QTest::newRow("no dot") << u"png"_s << QString() << u"image/png"_s;
    QTest::newRow("reported gif") << u"clip.bin"_s << u"image/gif"_s << u"image/gif"_s;
    // A reported type that is not an image is ignored, so the result falls back to the .png in the
    // name.
    QTest::newRow("reported non-image") << u"a.png"_s << u"text/plain"_s << u"image/png"_s;
}

void TestVideoProductImage::mimeType()
{
    QFETCH(QString, name);
    QFETCH(QString, reported);
    QFETCH(QString, type);
    // The table cannot hold a missing value in a QString column, so an empty string is turned into
    // nullopt here.
    const std::optional<QString> given =
        reported.isEmpty() ? std::nullopt : std::optional(reported);
    QCOMPARE(VideoCreationPageState::imageMimeType(name, given), type);
}

// An empty uploadedType marks a row whose image must be refused before any upload.
void TestVideoProductImage::pickedTypeDecides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("uploadedType");
    QTest::newRow("PHOTO.JPG uploads as jpeg") << u"PHOTO.JPG"_s << QString() << u"image/jpeg"_s;
    QTest::newRow("scan.tiff is refused") << u"scan.tiff"_s << QString() << QString();
    QTest::newRow("a reported gif is kept") << u"anim"_s << u"image/gif"_s << u"image/gif"_s;
}

void TestVideoProductImage::pickedTypeDecides()
{
    QFETCH(QString, name);
    QFETCH(QString, reported);
    QFETCH(QString, uploadedType);
    VideoPageHarness harness;
    harness.waitLoaded();
    // The click makes the page ask for an image, so the pick has to be in place first.
    harness.nextPick =
        picked(name, reported.isEmpty() ? std::nullopt : std::optional<QString>(reported));
    QTest::mouseClick(harness.find<QPushButton>(u"video-creation-choose-image"_s), Qt::LeftButton);
    VideoCreationPageState &state = harness.page->state();
    // The click returns before the choice has been handled, so the error is waited for. Only then
    // do the missing pick and the zero uploads prove a refusal rather than work not yet done.
    if (uploadedType.isEmpty()) {
        QTRY_COMPARE(state.error(), std::optional(u"Choose an image file."_s));
        QVERIFY(!state.pickedImage());
        QCOMPARE(uploads(harness), 0);
        return;
    }
    // The product image is set only after a successful upload, so waiting for it ensures that
    // first() below has a request to return.
    QTRY_VERIFY(state.productImage().has_value());
    const RecordedRequest upload =
        harness.session.service.requests("POST", "/api/media/uploads").first();
    QCOMPARE(QString::fromLatin1(upload.formParts.first().contentType), uploadedType);
    QCOMPARE(upload.formParts.first().fileName, name);
}

void TestVideoProductImage::sizeBoundary_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");
    // The limit is inclusive: 15 * 1024 * 1024 = 15728640 bytes pass and 15728641 do not. The
    // casts keep the values at the column's exact type, which Qt Test requires.
    QTest::newRow("exactly 15 MiB") << qsizetype(15 * 1024 * 1024) << true;
    QTest::newRow("one byte more") << qsizetype(15 * 1024 * 1024 + 1) << false;
}

void TestVideoProductImage::sizeBoundary()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);
    VideoPageHarness harness;
    harness.waitLoaded();
    VideoCreationPageState &state = harness.page->state();
    // A previous choice stays when the new one is refused.
    harness.nextPick = picked(u"first.png"_s);
    // Awaiting the task covers both upload and analysis, so the brief can be checked at once. This
    // small pick sets the baseline of one upload that the counts below build on.
    awaitTask(state.chooseImage());
    QVERIFY(state.briefResult().has_value());
    harness.nextPick = picked(u"big.png"_s, std::nullopt, size);
    awaitTask(state.chooseImage());
    if (accepted) {
        QCOMPARE(uploads(harness), 2);
        QCOMPARE(state.pickedImage()->name, u"big.png"_s);
        QVERIFY(!state.error());
    } else {
        QCOMPARE(uploads(harness), 1);
        QCOMPARE(state.error(), std::optional(u"Images cannot exceed 15 MiB."_s));
        QCOMPARE(state.pickedImage()->name, u"first.png"_s);
        QVERIFY(state.briefResult().has_value());
    }
}

// Checks that an oversized file is cut off at limit + 1 bytes. That single extra byte is enough
// for the page's size check to refuse it, without loading the rest into memory.
void TestVideoProductImage::pickerReadsOneByteOverTheLimit()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"huge.PNG"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 limit = VideoCreationPageState::kMaxProductImageBytes;
    // Resizing gives the file its length without a buffer of that size having to be written.
    QVERIFY(file.resize(limit + 4096));
    file.close();
    // Only the gallery source yields a path, so getting an image back also shows which source was
    // asked for.
    ImageSelector selector = [path](ImageSource source) -> QCoro::Task<std::optional<QString>> {
        if (source != ImageSource::gallery)
            co_return std::nullopt;
        co_return path;
    };
    const std::optional<PickedProductImage> image = awaitTask(pickProductImage(nullptr, selector));
    QVERIFY(image);
    QCOMPARE(image->bytes.size(), limit + 1);
    QCOMPARE(image->name, u"huge.PNG"_s);
    QCOMPARE(image->mimeType, std::optional(u"image/png"_s));
    ImageSelector cancelled = [](ImageSource) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    QVERIFY(!awaitTask(pickProductImage(nullptr, cancelled)));
}

// The route is replaced before the pick so that the upload itself fails. The pick stays for
// display, but with no stored product image generation remains blocked, and the uploading flag
// must be cleared again.
void TestVideoProductImage::uploadFailureKeepsThePickedImage()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    harness.session.service.route(
        "POST", "/api/media/uploads", FakeResponse::error(500, u"boom"_s, u"Storage is full"_s));
    VideoCreationPageState &state = harness.page->state();
    harness.nextPick = picked(u"lamp.png"_s);
    awaitTask(state.chooseImage());
    // The user sees the reply's message text, not its code "boom".
    QCOMPARE(state.error(), std::optional(u"Storage is full"_s));
    QCOMPARE(state.pickedImage()->name, u"lamp.png"_s);
    QVERIFY(!state.productImage());
    QVERIFY(!state.uploadingImage());
    QVERIFY(!state.canGenerate());
}

// Two analyses overlap and the older one answers last. Its result must not overwrite the brief or
// the fields filled by the newer image.
void TestVideoProductImage::secondImageWhileAnalysingDropsTheFirstBrief()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    harness.session.service.route(
        "POST", "/api/media/product-video-brief", [](const RecordedRequest &request) {
            Json answer = VideoPageHarness::brief();
            // The storage key in the request body tells the two analyses apart. The first is held
            // back 400 ms and the second answers at once, which forces the reversed order.
            const bool first = request.body.contains("u/first.png");
            answer["brief"]["productName"] = first ? "First" : "Second";
            return FakeResponse::json(answer).withDelay(first ? 400 : 0);
        });
    VideoCreationPageState &state = harness.page->state();
    harness.nextPick = picked(u"first.png"_s);
    // Runs detached because awaiting it would finish the first analysis before the second pick
    // could start.
    runDetached(state.chooseImage(), u"first"_s);
    // Waits until the upload is over and the analysis is running, so the second pick interrupts
    // that stage.
    QTRY_VERIFY(state.analyzingImage());
    harness.nextPick = picked(u"second.png"_s);
    QVERIFY(state.imageChoiceEnabled());
    awaitTask(state.chooseImage());
    QCOMPARE(state.briefResult()->brief.productName, u"Second"_s);
    // Outlasts the 400 ms delay, so the late first answer has had time to arrive. The comparisons
    // after this wait are the ones that would catch an overwrite.
    QTest::qWait(600);
    QCOMPARE(state.briefResult()->brief.productName, u"Second"_s);
    QCOMPARE(state.productName().text(), u"Second"_s);
    QVERIFY(!state.analyzingImage());
}

// With no selling points to turn into subtitles, the product name becomes the only line. Text
// already typed into the motion field survives, and lines filled in by a brief do not count as
// edited by the user.
void TestVideoProductImage::emptySellingPointsGiveOneSubtitleLine()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    VideoCreationPageState &state = harness.page->state();
    state.motion().setText(u"slow pan"_s);
    ProductVideoBriefResult result = ProductVideoBriefResult::fromJson(VideoPageHarness::brief());
    result.brief.sellingPointSuggestions = {};
    state.applyBrief(result);
    QCOMPARE(state.productName().text(), u"Aurora lamp"_s);
    QCOMPARE(state.sellingPoints().text(), QString());
    QCOMPARE(state.brandStyle().text(), u"Calm and modern"_s);
    QCOMPARE(state.motion().text(), u"slow pan"_s);
    QCOMPARE(state.subtitleLineCount(), 1);
    QCOMPARE(state.subtitleLine(0).text(), u"Aurora lamp"_s);
    QVERIFY(!state.subtitlesEdited());
}

void TestVideoProductImage::optionPickers()
{
    // With three options, -1 is kept because it means the custom entry, while any other index
    // outside 0 to 2 falls back to 0, as 7 and -2 do here.
    QCOMPARE(VideoBriefOptionPicker::shownIndex(7, 3), 0);
    QCOMPARE(VideoBriefOptionPicker::shownIndex(-1, 3), -1);
    QCOMPARE(VideoBriefOptionPicker::shownIndex(-2, 3), 0);
    QCOMPARE(VideoBriefOptionPicker::shownIndex(2, 3), 2);
    // A description of blanks only counts as absent, so no dangling dash is shown.
    QCOMPARE(VideoBriefOptionPicker::optionText({.title = u"Slate"_s, .description = u"  "_s}),
             u"Slate"_s);
    QCOMPARE(VideoBriefOptionPicker::optionText({.title = u"Amber"_s, .description = u"warm"_s}),
             u"Amber — warm"_s);

    VideoPageHarness harness;
    harness.waitLoaded();
    VideoCreationPageState &state = harness.page->state();
    harness.nextPick = picked(u"lamp.png"_s);
    awaitTask(state.chooseImage());
    auto *card = harness.find<VideoBriefCard>(u"video-creation-brief-card"_s);
    QVERIFY(card->isVisible());
    // No ad concepts: no picker for them.
    QVERIFY(!card->picker(3)->isVisible());
    // Index 7 is beyond the three palettes, so the field shows 0. Its object name carries the
    // shown index and the palette count, and its option list has 3 + 1 entries because Custom is
    // appended last.
    state.setBriefOptionIndex(VideoCreationPageState::BriefOption::colorPalette, 7);
    ModalSelectField *palette = card->picker(0)->field();
    QCOMPARE(palette->objectName(), u"Color palette:0:3"_s);
    QCOMPARE(palette->value().toInt(), 0);
    QCOMPARE(palette->options().size(), 4);
    QCOMPARE(palette->options().last().label, u"Custom"_s);
    QCOMPARE(palette->options().at(1).label, u"Slate"_s);
    QVERIFY(!card->picker(0)->customField()->isVisible());
    // Choosing -1 is what reveals the custom text field. Typing there must reach the page state,
    // as checked below.
    state.setBriefOptionIndex(VideoCreationPageState::BriefOption::colorPalette, -1);
    QCOMPARE(palette->objectName(), u"Color palette:-1:3"_s);
    QVERIFY(card->picker(0)->customField()->isVisible());
    QCOMPARE(card->picker(0)->customField()->field()->placeholderText(),
             u"Enter a custom direction"_s);
    QTest::keyClicks(card->picker(0)->customField()->field(), u"neon"_s);
    QCOMPARE(state.colorPaletteCustom().text(), u"neon"_s);
}

// Disabled buttons alone would not stop a direct call, so both entry points are also called on the
// state. The counts stay at 1 from the first pick, which shows that the picker was not even
// opened.
void TestVideoProductImage::imageControlsRefusedWhileKeyframesAreMade()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    VideoCreationPageState &state = harness.page->state();
    harness.nextPick = picked(u"lamp.png"_s);
    awaitTask(state.chooseImage());
    state.setBusyForTesting(false, false, false, u"generating"_s);
    QVERIFY(!harness.find<QPushButton>(u"video-creation-choose-image"_s)->isEnabled());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-choose-gallery-image"_s)->isEnabled());
    harness.nextPick = picked(u"other.png"_s);
    awaitTask(state.chooseImage());
    awaitTask(state.useGalleryImage(libraryImage(u"i/9"_s)));
    QCOMPARE(harness.picks, 1);
    QCOMPARE(state.pickedImage()->name, u"lamp.png"_s);
    QCOMPARE(uploads(harness), 1);
}

// The image is already stored, so its key goes straight to the analysis and its URL serves as the
// preview. The picked image therefore holds no bytes.
void TestVideoProductImage::libraryImageSkipsTheUpload()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    VideoCreationPageState &state = harness.page->state();
    awaitTask(state.useGalleryImage(libraryImage(u"i/7"_s)));
    QCOMPARE(uploads(harness), 0);
    QCOMPARE(state.productImage()->key, u"i/7"_s);
    QCOMPARE(state.productImage()->size, 0);
    QCOMPARE(state.previewUrl(), std::optional(u"https://cdn.test/i/7"_s));
    QVERIFY(state.pickedImage()->bytes.isEmpty());
    QVERIFY(state.briefResult().has_value());
    const RecordedRequest analysis =
        harness.session.service.requests("POST", "/api/media/product-video-brief").first();
    QCOMPARE(Json::parse(analysis.body.toStdString()).value("storageKey", std::string()),
             std::string("i/7"));
}

void TestVideoProductImage::gallerySheetMergesTheNextPagesImages()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    // The next page repeats i/a with a new URL, adds a video and brings i/c. Merged with the
    // initial i/a and i/b this gives a, b, c: the repeat is updated in place, the video is dropped
    // and the new image goes last.
    harness.session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(Json::parse(R"({"data": [
            {"storage_key": "i/a", "mime_type": "image/png", "url": "https://cdn.test/a2"},
            {"storage_key": "v/1", "mime_type": "video/mp4", "url": "https://cdn.test/v"},
            {"storage_key": "i/c", "mime_type": "image/png", "url": "https://cdn.test/c"}],
            "hasMore": true})")));
    MediaPickSheet sheet(libraryImageInputs(
        *harness.videos, nullptr, {libraryImage(u"i/a"_s), libraryImage(u"i/b"_s)}, u"2"_s, true));
    harness.navigator->push(AppRoute::page(&sheet, u"sheet"_s));
    QVERIFY(sheet.loadMoreButton()->isVisible());
    awaitTask(sheet.loadMore());
    QList<VideoArtifact> images;
    for (const MediaPickItem &item : sheet.model()->items())
        images.append(item.value.value<VideoArtifact>());
    QCOMPARE(images.size(), 3);
    QCOMPARE(images.at(0).storageKey, u"i/a"_s);
    QCOMPARE(images.at(0).url, u"https://cdn.test/a2"_s);
    QCOMPARE(images.at(1).storageKey, u"i/b"_s);
    QCOMPARE(images.at(2).storageKey, u"i/c"_s);
    const RecordedRequest more =
        harness.session.service.requests("GET", "/api/media/artifacts").last();
    QVERIFY(more.target.contains("cursor=2"));
    // More claimed without a cursor: the button goes.
    QVERIFY(!sheet.hasMore());
    QVERIFY(!sheet.loadMoreButton()->isVisible());
    // The sheet is a local object, so its route is popped before it goes out of scope.
    harness.navigator->pop();
}

void TestVideoProductImage::gallerySheetLeavesReportedImagesOut()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    // A hidden key is the storage key with "media:" in front, so this one hides i/b and leaves
    // i/a.
    harness.session.service.route("GET",
                                  "/api/content-reports",
                                  FakeResponse::json(Json::parse(R"({"keys": ["media:i/b"]})")));
    ContentReportService reports(*harness.session.client);
    // The loader captures the service by reference, so the service is declared first and outlives
    // the controller.
    ReportedContentController controller(*harness.session.controller,
                                         harness.session.service.baseUrl(),
                                         *harness.session.preferences,
                                         [&reports] { return reports.loadHiddenKeys(); });
    auto *scope = harness.window.findChild<ContentReportScope *>();
    scope->setController(&controller);
    // The hidden keys are loaded before the sheet is built, so it can filter from the start.
    awaitTask(controller.refresh());
    QTRY_VERIFY(controller.isLoaded());
    MediaPickSheet sheet(libraryImageInputs(*harness.videos,
                                            nullptr,
                                            {libraryImage(u"i/a"_s), libraryImage(u"i/b"_s)},
                                            std::nullopt,
                                            false));
    harness.navigator->push(AppRoute::page(&sheet, u"sheet"_s));
    // shown() is the filtered view, so one row remains of the two images passed in.
    QTRY_COMPARE(sheet.shown()->rowCount(), 1);
    QCOMPARE(sheet.shown()->index(0, 0).data(MediaPickModel::KeyRole).toString(), u"i/a"_s);
    QVERIFY(!sheet.loadMoreButton()->isVisible());
    harness.navigator->pop();
    // The scope belongs to the harness window and outlives the local controller, so the pointer is
    // cleared before the controller is destroyed.
    scope->setController(nullptr);
}

void TestVideoProductImage::gallerySheetThroughThePage()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    auto *gallery = harness.find<QPushButton>(u"video-creation-choose-gallery-image"_s);
    QTRY_VERIFY(gallery->isVisible());
    QTest::mouseClick(gallery, Qt::LeftButton);
    MediaPickSheet *sheet = nullptr;
    // The assignment inside the macro repeats the search on each retry until the click has
    // produced the sheet. The extra parentheses mark it as intended.
    QTRY_VERIFY((sheet = harness.window.findChild<MediaPickSheet *>(u"video-image-gallery"_s)));
    QTRY_VERIFY(sheet->isVisible());
    // The sheet may take up to 72% of the window height, with one pixel of slack for rounding. A
    // height of 905 gives 651.6, cut to 651, so 652 still passes.
    QVERIFY(sheet->height() <= int(harness.window.height() * 0.72) + 1);
    QTRY_COMPARE(sheet->shown()->rowCount(), 1);
    QTest::qWait(400);
    harness.shoot(u"gallery-sheet"_s);
    QListView *grid = sheet->grid();
    // visualRect gives viewport coordinates, so the click below is sent to the viewport and not to
    // the list view itself.
    const QRect tile = grid->visualRect(sheet->shown()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    VideoCreationPageState &state = harness.page->state();
    QTRY_COMPARE(state.productImage()->key, u"i/2.png"_s);
    QTRY_VERIFY(state.briefResult().has_value());
    QCOMPARE(uploads(harness), 0);
}

// Supplies main() for this test class. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file rather than a header.
QTEST_MAIN(TestVideoProductImage)
#include "tst_video_product_image.moc"
