/*
 * Tests how image widgets load, draw and report: the surface with its fallback, plain and
 * progressive forms, the preview page with its actions and zoom, and the gallery picker. A harness
 * supplies a host widget, a navigator, the page state and a fake service, so inline data is ready
 * at once while HTTP images arrive through the event loop and need QTRY checks. Pages and sheets
 * are opened detached because their tasks end when they close. Tests that read reported content
 * wait for it to load before opening a preview.
 */
#include "image_view_harness.h"

#include "features/image/data_url_image_cache.h"
#include "features/image/page/choose_gallery_image.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_preview_page.h"
#include "features/image/page/image_surface.h"
#include "features/image/page/image_zoom_view.h"

#include "core/detached_task.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/media/media_pick_model.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// The two keys turn up as object names of the thumbnail and the loading badge, which lets the
// tests find those widgets in the tree.
ImageSurface::Source source(std::optional<QString> url, std::optional<QString> placeholder = {})
{
    ImageSurface::Source out;
    out.url = std::move(url);
    out.placeholderUrl = std::move(placeholder);
    out.placeholderKey = u"thumb-key"_s;
    out.loadingKey = u"loading-key"_s;
    return out;
}

// One gallery entry as the service would send it. The address is built from the name, so a test
// can work out the expected address from the name alone.
Json artifactJson(const QString &key, const QString &name)
{
    return Json{{"storage_key", key},
                {"name", name},
                {"mime_type", "image/png"},
                {"url", "https://cdn.test/" + name.toStdString()},
                {"source_type", "generated"}};
}

} // namespace

class TestImageSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The decoded images are shared by the whole process, so an image left from an earlier test
    // would hide a missing decode.
    void init() { DataUrlImageCache::clear(); }

    void glyphsAreInTheFont();
    void forms_data();
    void forms();
    void inlineImageIsDecodedOnce();
    void malformedInlineImageDrawsTheFallback();
    void failedFullImageLeavesTheThumbnail();
    void fullImageFadesInOverItsThumbnail();
    void screenshots_data();
    void screenshots();

    void previewActions_data();
    void previewActions();
    void previewOfAHiddenImageShowsTheNotice();
    void cancelledReportKeepsThePreviewOpen();
    void reportedImageClosesThePreview();
    void previewZoomsWithinItsBounds();

    void pickerLoadsTheGalleryPagesByStorageKey();
};

void TestImageSurface::glyphsAreInTheFont()
{
    // A raw font stands for one physical font. Asking it avoids Qt's font fallback, which could
    // draw a glyph from another font and hide a gap in this one.
    const QRawFont raw = QRawFont::fromFont(LucideGlyphs::font(48));
    QVERIFY(raw.isValid());
    // The glyph's code is printed on failure, since the character itself would not show in an
    // ordinary terminal font.
    for (char32_t glyph : ImageGlyphs::all())
        QVERIFY2(raw.supportsCharacter(glyph), qPrintable(QString::number(quint32(glyph))));
}

// Each row gives an address, a thumbnail and the form they must lead to. A null string stands for
// no value, while an empty one is passed on as a value.
void TestImageSurface::forms_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<int>("form");
    const QString inline_ = ImageViewHarness::dataUrl(ImageViewHarness::png());
    // A usable thumbnail does not make up for an empty address: the surface still falls back.
    QTest::newRow("empty url with a thumbnail")
        << QString(u""_s) << inline_ << int(ImageSurface::Form::fallback);
    QTest::newRow("no url") << QString() << QString() << int(ImageSurface::Form::fallback);
    // A thumbnail with the same address would load the same picture twice, so it is ignored and
    // the form is plain.
    QTest::newRow("thumbnail equal to the url")
        << inline_ << inline_ << int(ImageSurface::Form::plain);
    // Blank text counts as no thumbnail.
    QTest::newRow("thumbnail of spaces") << inline_ << u"   "_s << int(ImageSurface::Form::plain);
    // The thumbnail's host is not served here. The form follows from the two addresses being
    // different, not from either having loaded.
    QTest::newRow("distinct thumbnail")
        << inline_ << u"https://cdn.test/t.png"_s << int(ImageSurface::Form::progressive);
}

void TestImageSurface::forms()
{
    QFETCH(QString, url);
    QFETCH(QString, placeholder);
    QFETCH(int, form);
    ImageViewHarness harness;
    // Tests isNull() and not isEmpty(), so the empty address of the first row reaches the surface
    // as a value instead of turning into none.
    const auto orNone = [](const QString &text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text);
    };
    auto *surface = new ImageSurface(source(orNone(url), orNone(placeholder)), harness.host);
    surface->resize(120, 90);
    surface->show();
    QCOMPARE(int(surface->form()), form);
    // The badge is expected exactly while a progressive surface has a full image that is not
    // ready. An inline full image may be ready straight away, so the row cannot fix the answer and
    // it is worked out from the surface.
    QCOMPARE(surface->loadingBadge() != nullptr,
             form == int(ImageSurface::Form::progressive) && surface->fullImage() &&
                 surface->fullImage()->load() != ImageSurface::Load::ready);
    if (form == int(ImageSurface::Form::plain)) {
        QVERIFY(!surface->placeholder());
        // Inline data is ready without the event loop having run, hence the plain comparison
        // instead of QTRY_COMPARE.
        QCOMPARE(surface->load(), ImageSurface::Load::ready);
    }
    if (form == int(ImageSurface::Form::fallback))
        QVERIFY(surface->drawsFallback());
}

// Redrawing, setting the same source again and opening a second surface of another size must all
// be served by a single decode.
void TestImageSurface::inlineImageIsDecodedOnce()
{
    ImageViewHarness harness;
    // The harness may already have sent requests of its own, so the count is compared with this
    // starting value and not with zero.
    const qsizetype requests = harness.session.service.requestCount();
    const QString url = ImageViewHarness::dataUrl(ImageViewHarness::png({400, 300}, Qt::red));
    const int before = DataUrlImageCache::decodeCount();
    auto *surface = new ImageSurface(source(url), harness.host);
    surface->resize(200, 150);
    surface->show();
    for (int i = 0; i < 5; ++i) {
        const QImage shot = surface->grab().toImage();
        // The widget and the image are both 4:3, so the centre pixel is image and not margin.
        QCOMPARE(shot.pixelColor(100, 75), QColor(Qt::red));
        surface->setSource(source(url));
    }
    auto *again = new ImageSurface(source(QString(url)), harness.host);
    again->resize(100, 100);
    again->grab();
    // One more than before for six surface draws and five repeated sources: the second surface
    // finds the image by its address.
    QCOMPARE(DataUrlImageCache::decodeCount(), before + 1);
    QCOMPARE(harness.session.service.requestCount(), requests);
}

void TestImageSurface::malformedInlineImageDrawsTheFallback()
{
    ImageViewHarness harness;
    auto *surface =
        new ImageSurface(source(u"data:image/png;base64,@@not-base64@@"_s), harness.host);
    surface->resize(120, 120);
    QVERIFY(surface->drawsFallback());
    const QImage shot = surface->grab().toImage();
    // The pixel lies close to the corner, away from the glyph, so it shows the fallback's
    // background colour from the theme.
    QCOMPARE(shot.pixelColor(2, 2), ThemeScope::of(harness.host).scheme.surfaceContainerHighest);
    // Text that decodes but is no image.
    surface->setSource(source(u"data:image/png;base64,aGVsbG8="_s));
    QVERIFY(surface->drawsFallback());
}

// When the full image fails, the surface drops it together with the badge and keeps the thumbnail,
// rather than replacing a good preview with the fallback.
void TestImageSurface::failedFullImageLeavesTheThumbnail()
{
    ImageViewHarness harness;
    FakeService &service = harness.session.service;
    service.route(
        "GET", "/img/thumb.png", FakeResponse::bytes(ImageViewHarness::png(), "image/png"));
    service.route("GET", "/img/full.png", FakeResponse::error(404, u"gone"_s, u"Gone"_s));
    auto *surface = new ImageSurface(
        source(harness.url(u"/img/full.png"_s), harness.url(u"/img/thumb.png"_s)), harness.host);
    surface->resize(160, 120);
    surface->show();
    QCOMPARE(surface->form(), ImageSurface::Form::progressive);
    QVERIFY(surface->loadingBadge());
    QCOMPARE(surface->loadingBadge()->objectName(), u"loading-key"_s);
    // The full image is removed once the 404 arrives, so the plain checks that follow can rely on
    // the failure having been handled.
    QTRY_VERIFY(!surface->fullImage());
    QVERIFY(!surface->loadingBadge());
    QVERIFY(surface->placeholder());
    QCOMPARE(surface->placeholder()->objectName(), u"thumb-key"_s);
    QTRY_COMPARE(surface->placeholder()->load(), ImageSurface::Load::ready);
    QVERIFY(!surface->drawsFallback());
    // Looks in the widget tree as well as at the accessors: the badge has to be gone as a child,
    // not merely forgotten by the surface.
    QVERIFY(surface->findChild<QWidget *>(u"thumb-key"_s));
    QVERIFY(!surface->findChild<QWidget *>(u"loading-key"_s));
}

void TestImageSurface::fullImageFadesInOverItsThumbnail()
{
    ImageViewHarness harness;
    FakeService &service = harness.session.service;
    service.route(
        "GET", "/img/thumb.png", FakeResponse::bytes(ImageViewHarness::png(), "image/png"));
    // The delay of 150 ms keeps the badge and the zero opacity observable; an immediate answer
    // could arrive before they are checked.
    service.route("GET",
                  "/img/big.png",
                  FakeResponse::bytes(ImageViewHarness::png({320, 240}, Qt::yellow), "image/png")
                      .withDelay(150));
    auto *surface = new ImageSurface(
        source(harness.url(u"/img/big.png"_s), harness.url(u"/img/thumb.png"_s)), harness.host);
    surface->resize(160, 120);
    surface->show();
    QVERIFY(surface->loadingBadge());
    QCOMPARE(surface->fullOpacity(), 0.0);
    QTRY_VERIFY(!surface->loadingBadge());
    QVERIFY(surface->fullImage());
    QTRY_COMPARE(surface->fullOpacity(), 1.0);
    // Yellow is the full image's colour, so the centre pixel shows that the faded-in image really
    // covers the thumbnail. The thumbnail itself stays in place below it.
    QTRY_COMPARE(surface->grab().toImage().pixelColor(80, 60), QColor(Qt::yellow));
    QVERIFY(surface->placeholder());
}

void TestImageSurface::screenshots_data()
{
    ImageStateFixture::addThemeLanguageRows();
}

// Takes pictures of three views for each theme and language and compares no pixels. The checks in
// between merely make sure that the page or sheet is there before it is shot.
void TestImageSurface::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    ImageViewHarness harness(chinese ? AppStrings::chinese() : AppStrings::english(),
                             dark ? VantleBrightness::Dark : VantleBrightness::Light);
    const QString suffix =
        u"%1-%2"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
    FakeService &service = harness.session.service;
    service.route(
        "GET", "/img/thumb.png", FakeResponse::bytes(ImageViewHarness::png(), "image/png"));
    // Far longer than the 300 ms waited below, so the picture shows the surfaces still loading.
    service.route(
        "GET", "/img/slow.png", FakeResponse::bytes(ImageViewHarness::png()).withDelay(5000));
    auto *row = new QWidget(harness.host);
    row->setGeometry(0, 0, 560, 140);
    // From left to right: no address, an inline image, an image that is still loading, and one
    // that is loading over its thumbnail.
    const QList<ImageSurface::Source> sources{
        source(std::nullopt),
        source(ImageViewHarness::dataUrl(ImageViewHarness::png({90, 60}, Qt::darkMagenta))),
        source(harness.url(u"/img/slow.png"_s)),
        source(harness.url(u"/img/slow.png"_s), harness.url(u"/img/thumb.png"_s)),
    };
    for (int i = 0; i < sources.size(); ++i) {
        auto *surface = new ImageSurface(sources.at(i), row);
        // Steps of 136 leave 16 pixels between the tiles: the fourth starts at 418 and ends at
        // 538, inside the row's width of 560.
        surface->setGeometry(10 + i * 136, 10, 120, 120);
        surface->show();
    }
    row->show();
    // Gives the thumbnail time to arrive over HTTP while the slow image is still on its way.
    QTest::qWait(300);
    harness.shoot(row, u"surface-forms-"_s + suffix);

    ImagePreviewPage::Image image{
        .url = ImageViewHarness::dataUrl(ImageViewHarness::png({320, 200}, Qt::darkCyan)),
        .storageKey = u"gen/shot"_s,
        .fileName = u"shot.png"_s,
        .placeholderUrl = std::nullopt,
        .generated = true};
    runDetached(ImagePreviewPage::open(harness.host, *harness.state, image));
    QTRY_VERIFY(harness.navigator->depth() == 2);
    QTest::qWait(50);
    harness.shoot(&harness.window, u"preview-"_s + suffix);
    // Closes the preview so that it does not appear behind the picker in the next picture.
    harness.navigator->pop();

    // Nine entries with keys of their own, k/0 to k/8; the picker goes by the storage key, so
    // equal keys would merge.
    QList<ImageArtifact> artifacts;
    for (int i = 0; i < 9; ++i)
        artifacts.append(
            ImageArtifact::fromJson(artifactJson(u"k/%1"_s.arg(i), u"%1.png"_s.arg(i))));
    runDetached(MediaPickSheet::chooseValue<ImageArtifact>(
        harness.host, galleryPickerInputs(*harness.images, artifacts, u"c"_s, true)));
    QTRY_VERIFY(harness.window.findChild<MediaPickSheet *>(u"image-gallery-picker"_s));
    QTest::qWait(100);
    harness.shoot(&harness.window, u"picker-"_s + suffix);
}

// Reporting is offered for an image that has a storage key or was generated here, so the third
// row, which has neither, lacks it. Saving depends on the address instead, and the file scheme is
// the one refused.
void TestImageSurface::previewActions_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("storageKey");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("save");
    QTest::newRow("stored https") << u"https://cdn.test/a.png"_s << u"gen/a"_s << false << true
                                  << true;
    QTest::newRow("generated inline")
        << ImageViewHarness::dataUrl(ImageViewHarness::png()) << QString() << true << true << true;
    QTest::newRow("gallery url only")
        << u"https://cdn.test/b.png"_s << QString() << false << false << true;
    QTest::newRow("file scheme") << u"file:///tmp/a.png"_s << u"gen/f"_s << false << true << false;
}

void TestImageSurface::previewActions()
{
    QFETCH(QString, url);
    QFETCH(QString, storageKey);
    QFETCH(bool, generated);
    QFETCH(bool, report);
    QFETCH(bool, save);
    ImageViewHarness harness;
    // The list of hidden images loads asynchronously, and the page decides by it between the image
    // and the notice.
    QTRY_VERIFY(harness.state->reportedContent()->isLoaded());
    ImagePreviewPage::Image image{
        .url = url,
        .storageKey = storageKey.isNull() ? std::nullopt : std::optional<QString>(storageKey),
        .fileName = u"a.png"_s,
        .placeholderUrl = std::nullopt,
        .generated = generated};
    bool closed = false;
    // The coroutine takes its data as parameters and captures nothing. Parameters are kept in the
    // coroutine's frame, whereas captures would live in this temporary lambda, which is gone by
    // the time the task resumes after the page closes.
    [](ImageViewHarness *h, ImagePreviewPage::Image image, bool *closed) -> QCoro::Task<> {
        QCoro::Task<> open = ImagePreviewPage::open(h->host, *h->state, image);
        co_await std::move(open);
        *closed = true;
    }(&harness, image, &closed);
    // A QCoro task runs at once up to its first suspension, so the page is already on the
    // navigator here without any waiting.
    QCOMPARE(harness.navigator->depth(), 2);
    auto *page = harness.window.findChild<ImagePreviewPage *>(u"image-creation-preview-dialog"_s);
    QVERIFY(page);
    QVERIFY(!page->showsHiddenNotice());
    // isVisible() also needs visible ancestors, so a row that expects true shows that the page
    // itself is on screen.
    QCOMPARE(page->findChild<QToolButton *>(u"image-creation-preview-report"_s)->isVisible(),
             report);
    QCOMPARE(page->findChild<QToolButton *>(u"image-creation-preview-save"_s)->isVisible(), save);
    QCOMPARE(page->surface()->source().placeholderKey, u"image-creation-preview-placeholder"_s);
    QCOMPARE(page->surface()->source().loadingKey, u"image-creation-preview-loading"_s);
    QCOMPARE(page->surface()->source().fit, ImageSurface::Fit::contain);
    QTest::mouseClick(page->findChild<QToolButton *>(u"image-creation-preview-close"_s),
                      Qt::LeftButton);
    // The flag is set when the task returned by open() finishes, so this proves that closing the
    // page releases whoever awaits it.
    QTRY_VERIFY(closed);
    QCOMPARE(harness.navigator->depth(), 1);
}

void TestImageSurface::previewOfAHiddenImageShowsTheNotice()
{
    ImageViewHarness harness;
    QTRY_VERIFY(harness.state->reportedContent()->isLoaded());
    // Hidden images are kept under "media:" plus the storage key, so this entry matches the image
    // with the key gen/hidden opened below. It is awaited so that the page finds it when it opens.
    awaitTask(harness.state->reportedContent()->hide({u"media:gen/hidden"_s}));
    runDetached(ImagePreviewPage::open(harness.host,
                                       *harness.state,
                                       {.url = u"https://cdn.test/h.png"_s,
                                        .storageKey = u"gen/hidden"_s,
                                        .fileName = u"h.png"_s}));
    auto *page = harness.window.findChild<ImagePreviewPage *>();
    QVERIFY(page);
    QVERIFY(page->showsHiddenNotice());
    auto *notice = page->findChild<QLabel *>(u"image-creation-preview-hidden"_s);
    QCOMPARE(notice->text(),
             u"This response has been hidden. Thank you for your report; it will be reviewed."_s);
    // A hidden image can be neither saved nor reported again, although its address and key would
    // otherwise allow both.
    QVERIFY(!page->findChild<QToolButton *>(u"image-creation-preview-save"_s)->isVisible());
    QVERIFY(!page->findChild<QToolButton *>(u"image-creation-preview-report"_s)->isVisible());
}

void TestImageSurface::cancelledReportKeepsThePreviewOpen()
{
    ImageViewHarness harness;
    QTRY_VERIFY(harness.state->reportedContent()->isLoaded());
    int dialogs = 0;
    // Stands in for the report dialog: it counts its calls and answers with no value, which means
    // that the user cancelled.
    harness.state->setImageReportDialogs(
        [&dialogs](QString) -> QCoro::Task<std::optional<bool>> {
            ++dialogs;
            co_return std::nullopt;
        },
        {});
    runDetached(ImagePreviewPage::open(
        harness.host,
        *harness.state,
        {.url = u"https://cdn.test/c.png"_s, .storageKey = u"gen/c"_s, .fileName = u"c.png"_s}));
    auto *page = harness.window.findChild<ImagePreviewPage *>();
    QTest::mouseClick(page->findChild<QToolButton *>(u"image-creation-preview-report"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(dialogs, 1);
    // Leaves a little time for an unwanted close to happen; checked at once, the depth would be 2
    // either way.
    QTest::qWait(20);
    QCOMPARE(harness.navigator->depth(), 2);
    QVERIFY(!page->showsHiddenNotice());
}

void TestImageSurface::reportedImageClosesThePreview()
{
    ImageViewHarness harness;
    QTRY_VERIFY(harness.state->reportedContent()->isLoaded());
    // The dialog confirms immediately, so the press alone carries the report through to the end.
    harness.state->setImageReportDialogs(
        [](QString) -> QCoro::Task<std::optional<bool>> { co_return true; }, {});
    runDetached(ImagePreviewPage::open(
        harness.host,
        *harness.state,
        {.url = u"https://cdn.test/r.png"_s, .storageKey = u"gen/r"_s, .fileName = u"r.png"_s}));
    auto *page = harness.window.findChild<ImagePreviewPage *>();
    auto *report = page->findChild<QToolButton *>(u"image-creation-preview-report"_s);
    // Through its accessible press, as a screen reader would.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(report);
    // Guards the call below, which would otherwise go through a null pointer if the button had no
    // accessible actions.
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(harness.navigator->depth(), 1);
    // Closing is not enough: the image's key must also be among the hidden ones, so that opening
    // it again would show the notice.
    QVERIFY(harness.state->reportedContent()->hiddenKeys().contains(u"media:gen/r"_s));
}

void TestImageSurface::previewZoomsWithinItsBounds()
{
    ImageViewHarness harness;
    // The image has neither a storage key nor a thumbnail, as zooming needs just the picture.
    runDetached(ImagePreviewPage::open(
        harness.host,
        *harness.state,
        {.url = ImageViewHarness::dataUrl(ImageViewHarness::png()), .fileName = u"z.png"_s}));
    auto *page = harness.window.findChild<ImagePreviewPage *>();
    ImageZoomView *zoom = page->zoomView();
    // Waits for the layout, because the centre taken below would be meaningless for a view without
    // a size.
    QTRY_VERIFY(zoom->width() > 0);
    const QPointF centre = QRectF(zoom->rect()).center();
    // Forty steps of 1.5 would multiply the scale by about eleven million, so the exact maximum
    // can be reached only by clamping. The forty halvings below do the same for the minimum.
    for (int i = 0; i < 40; ++i)
        zoom->zoomBy(1.5, centre);
    QCOMPARE(zoom->scale(), ImageZoomView::kMaxScale);
    for (int i = 0; i < 40; ++i)
        zoom->zoomBy(0.5, centre);
    QCOMPARE(zoom->scale(), ImageZoomView::kMinScale);
    zoom->reset();
    // One ordinary wheel notch, an angle delta of 120, placed at the centre so that the zoom does
    // not shift the picture.
    QWheelEvent wheel(centre,
                      zoom->mapToGlobal(centre),
                      {},
                      {0, 120},
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(zoom, &wheel);
    QVERIFY(zoom->scale() > 1.0);
    const QPoint start = zoom->rect().center();
    QTest::mousePress(zoom, Qt::LeftButton, {}, start);
    QTest::mouseMove(zoom, start + QPoint(30, 10));
    QTest::mouseRelease(zoom, Qt::LeftButton, {}, start + QPoint(30, 10));
    // The drag moves the picture pixel for pixel. The exact value also relies on the offset being
    // zero before it, which the reset and the zoom about the centre provide.
    QCOMPARE(zoom->offset(), QPointF(30, 10));
}

// Loads a second page into a picker that starts with two entries, where one entry of the new page
// has a key that is already present.
void TestImageSurface::pickerLoadsTheGalleryPagesByStorageKey()
{
    ImageViewHarness harness;
    // The key k/b comes back under a new name and k/c is new. The answer claims that there is more
    // but gives a null cursor.
    harness.session.service.route(
        "GET",
        "/api/media/artifacts",
        FakeResponse::json({{"data",
                             Json::array({artifactJson(u"k/b"_s, u"b-new.png"_s),
                                          artifactJson(u"k/c"_s, u"c.png"_s)})},
                            {"hasMore", true},
                            {"nextCursor", nullptr}}));
    QList<ImageArtifact> artifacts{ImageArtifact::fromJson(artifactJson(u"k/a"_s, u"a.png"_s)),
                                   ImageArtifact::fromJson(artifactJson(u"k/b"_s, u"b.png"_s))};
    artifacts[0].thumbnailUrl = u"https://cdn.test/thumb/a.png"_s;
    MediaPickSheet sheet(galleryPickerInputs(*harness.images, artifacts, u"c2"_s, true));
    QCOMPARE(sheet.objectName(), u"image-gallery-picker"_s);
    auto *more = sheet.findChild<QPushButton *>(u"image-gallery-picker-load-more"_s);
    // The sheet is not shown in this test, so isVisible() would be false regardless. isHidden()
    // tells whether the button itself was hidden.
    QVERIFY(!more->isHidden());
    QTest::mouseClick(more, Qt::LeftButton);
    // The click must mark the sheet as loading before the answer arrives, so this is checked
    // without waiting.
    QVERIFY(sheet.loading());
    QTRY_VERIFY(!sheet.loading());
    const QList<RecordedRequest> loads =
        harness.session.service.requests("GET", "/api/media/artifacts");
    // The first load from the sheet continues from the cursor it was given, not from the start.
    // The last request is taken, as the harness's state may have read the gallery earlier.
    QCOMPARE(loads.last().queryValue(u"cursor"), u"c2"_s);
    QStringList names;
    for (const MediaPickItem &item : sheet.model()->items())
        names.append(item.value.value<ImageArtifact>().name);
    // The repeated key updates its entry in place: b-new.png takes over the second position, a.png
    // stays untouched and c.png is appended.
    QCOMPARE(names, (QStringList{u"a.png"_s, u"b-new.png"_s, u"c.png"_s}));
    // The tile shows the thumbnail where there is one, else the image.
    const QModelIndex first = sheet.model()->index(0, 0);
    QCOMPARE(first.data(MediaPickModel::ThumbnailUrlRole).toString(),
             u"https://cdn.test/thumb/a.png"_s);
    QCOMPARE(sheet.model()->index(2, 0).data(MediaPickModel::ThumbnailUrlRole).toString(),
             u"https://cdn.test/c.png"_s);
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), u"a.png"_s);
    // More said, but no cursor given: nothing more to load.
    QVERIFY(!sheet.hasMore());
    QVERIFY(more->isHidden());
}

// QTEST_MAIN also sets up the application object that the widgets and the event loop depend on.
QTEST_MAIN(TestImageSurface)
#include "tst_image_surface.moc"
