/*
 * Checks a widget that loads a picture by its URL through an image cache, against a fake service
 * and a cache in a temporary directory. Setting a URL takes a view from empty to loading and then
 * to loaded or failed, or straight to loaded if the picture is in memory; builders supply the
 * widgets shown meanwhile or after a failure. The tests compare states, geometry and grabbed
 * pixels, and count requests to show what is shared. Qt Test calls init() and cleanup() around
 * every test and data row, so no cached picture carries over.
 */
#include "platform/cached_network_image.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_disk_cache_key.h"
#include "core/images/image_file_cache.h"

#include "core/images/test_images.h"
#include "support/fake_service.h"

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A prefix and not a directory: shot() appends a dash, the name and ".png".
const QString kShots = u"/tmp/kestrin-cached-network-image"_s;

QImage shot(QWidget &widget, const QString &name)
{
    // The checks use the returned image; the saved copy is for looking at, and a failed save goes
    // unnoticed. The grab has the device pixel ratio of the widget, so the pixel positions in the
    // tests hold for a ratio of 1: at 2, an 80x80 view would give 160x160 pixels.
    const QImage image = widget.grab().toImage();
    image.save(kShots + u'-' + name + u".png"_s);
    return image;
}

QLabel *labelMaker(QWidget *parent, const QString &name, const QString &text)
{
    // The parent owns the label, and the object name lets findChild() tell whether the view still
    // has it. The grey is the colour the placeholder test looks for.
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(u"background: #dddddd; color: black;"_s);
    return label;
}

// Whether every pixel of the image has one colour.
bool isUniform(const QImage &image)
{
    // Every pixel is compared with the top left one, so the image must have at least one pixel.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace

class TestCachedNetworkImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void placeholderThenImage();
    void failures_data();
    void failures();
    void failureWithoutBuilderDrawsNothing();
    void fits_data();
    void fits();
    void twoViewsOneRequest();
    void memoryHitShowsAtOnce();
    void viewWithoutACacheUsesItsScope();
    void laterUrlWins();
    void destroyedWhileLoading();
    void decorativeImageIsHiddenFromScreenReaders();

private:
    CachedNetworkImage *makeView(QSize size = {80, 80});

    // Optionals, so that init() can build all three anew for each test and cleanup() can choose
    // the order in which they go.
    std::optional<QTemporaryDir> m_root;
    std::optional<ImageFileCache> m_cache;
    std::optional<FakeService> m_service;
};

void TestCachedNetworkImage::init()
{
    m_root.emplace();
    QVERIFY(m_root->isValid());
    // The cache lies inside the temporary directory, so the directory has to exist first.
    m_cache.emplace(m_root->filePath(u"vantle-images"_s));
    m_service.emplace();
    m_service->route(
        "GET", "/img/red.png", FakeResponse::bytes(TestImages::pngBytes({40, 20}), "image/png"));
    // The delay keeps a view in the loading state long enough to be inspected, replaced or
    // deleted.
    m_service->route(
        "GET",
        "/img/slow.png",
        FakeResponse::bytes(TestImages::pngBytes({40, 20}), "image/png").withDelay(400));
    m_service->route(
        "GET", "/img/blue.svg", FakeResponse::bytes(TestImages::svgBytes(), "image/svg+xml"));
}

void TestCachedNetworkImage::cleanup()
{
    // Taken down in reverse order of creation, so the directory goes only after the cache that
    // keeps its files there.
    m_service.reset();
    m_cache.reset();
    m_root.reset();
}

CachedNetworkImage *TestCachedNetworkImage::makeView(QSize size)
{
    // Has no parent, so the caller owns the view and must delete it.
    auto *view = new CachedNetworkImage(*m_cache);
    view->resize(size);
    return view;
}

void TestCachedNetworkImage::placeholderThenImage()
{
    std::unique_ptr<CachedNetworkImage> view(makeView());
    view->setLoadingBuilder(
        [](QWidget *parent) { return labelMaker(parent, u"image-loading"_s, u"\u2026"_s); });
    view->setFit(CachedNetworkImage::Fit::cover);
    view->show();

    view->setUrl(m_service->url(u"/img/slow.png").toString());

    // Compared without a wait: the view has to be loading, with its placeholder in place, as soon
    // as setUrl() returns.
    QCOMPARE(view->state(), CachedNetworkImage::State::loading);
    auto *loading = view->findChild<QLabel *>(u"image-loading"_s);
    QVERIFY(loading);
    QVERIFY(loading->isVisible());
    QCOMPARE(loading->geometry(), view->rect());
    const QImage placeholder = shot(*view, u"loading"_s);
    // A point near the corner is clear of the centred text and shows the bare background of the
    // label.
    QCOMPARE(QColor(placeholder.pixel(5, 5)), QColor(0xdd, 0xdd, 0xdd));

    QTRY_COMPARE(view->state(), CachedNetworkImage::State::loaded);
    QVERIFY(!view->findChild<QLabel *>(u"image-loading"_s));
    const QImage loaded = shot(*view, u"loaded"_s);
    // With cover the 40x20 picture is scaled by 80 / 20 = 4 to 160x80 and fills the view, so it is
    // red even near the corner. With contain the top 20 rows would stay bare.
    QVERIFY(TestImages::isColour(loaded.pixel(5, 5), Qt::red));
    QVERIFY(TestImages::isColour(loaded.pixel(40, 40), Qt::red));
    // The hint is the picture's own size, not the scaled one.
    QCOMPARE(view->sizeHint(), QSize(40, 20));
}

void TestCachedNetworkImage::failures_data()
{
    QTest::addColumn<FakeResponse>("response");
    // An empty message means that some text is required but its wording is left open. Where it is
    // given, %1 stands for the cache identity of the URL, which the test fills in.
    QTest::addColumn<QString>("message");

    QTest::newRow("404") << FakeResponse::error(404, u"not_found"_s, u"missing"_s) << QString();
    QTest::newRow("dropped") << FakeResponse::dropped() << QString();
    QTest::newRow("not a picture")
        << FakeResponse::bytes("<html></html>", "image/png") << QString();
    QTest::newRow("empty body") << FakeResponse::bytes({}, "image/png")
                                << u"The image response for %1 was empty."_s;
}

void TestCachedNetworkImage::failures()
{
    QFETCH(FakeResponse, response);
    QFETCH(QString, message);
    m_service->route("GET", "/img/broken.png", response);
    const QString url = m_service->url(u"/img/broken.png").toString();
    std::unique_ptr<CachedNetworkImage> view(makeView());
    QString shownMessage;
    view->setErrorBuilder([&shownMessage](QWidget *parent, const QString &text) {
        shownMessage = text;
        return labelMaker(parent, u"image-failed"_s, u"!"_s);
    });
    view->show();
    // Created before setUrl(), so that it counts both changes, to loading and to failed.
    QSignalSpy states(view.get(), &CachedNetworkImage::stateChanged);

    view->setUrl(url);

    QTRY_COMPARE(view->state(), CachedNetworkImage::State::failed);
    QCOMPARE(states.count(), 2);
    auto *failed = view->findChild<QLabel *>(u"image-failed"_s);
    QVERIFY(failed);
    QVERIFY(failed->isVisible());
    QVERIFY(!shownMessage.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(shownMessage, message.arg(ImageDiskCacheKey::fromUrl(url).identity()));
    QCOMPARE(view->errorMessage(), shownMessage);
    // A failed load must leave no file behind, or a later view could be given the bad bytes from
    // disk instead of asking again.
    QVERIFY(!QFileInfo::exists(m_cache->fileForUrl(url)));
    // Spaces in the row name become dashes, so "not a picture" is saved under
    // failed-not-a-picture.
    shot(*view, u"failed-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
}

void TestCachedNetworkImage::failureWithoutBuilderDrawsNothing()
{
    m_service->route("GET", "/img/missing.png", FakeResponse::error(404, u"x"_s, u"y"_s));
    std::unique_ptr<CachedNetworkImage> view(makeView());
    view->show();

    view->setUrl(m_service->url(u"/img/missing.png").toString());

    QTRY_COMPARE(view->state(), CachedNetworkImage::State::failed);
    // Without an error builder a failed view has no child widget at all, and one colour over the
    // whole grab shows that it paints no sign of its own.
    QVERIFY(view->findChildren<QWidget *>().isEmpty());
    QVERIFY(isUniform(shot(*view, u"failed-silently"_s)));
}

void TestCachedNetworkImage::fits_data()
{
    QTest::addColumn<CachedNetworkImage::Fit>("fit");
    QTest::addColumn<QRect>("imageRect");

    // A 40x20 picture in an 80x80 box.
    using Fit = CachedNetworkImage::Fit;
    // The possible scales are 80 / 40 = 2 by width and 80 / 20 = 4 by height. contain takes the
    // smaller: 80x40, with (80 - 40) / 2 = 20 above. cover takes the larger: 160x80, starting at
    // (80 - 160) / 2 = -40. fitWidth and fitHeight are tied to one side, so here they match these
    // two. none keeps 40x20, centred at (20, 30).
    QTest::newRow("fill") << Fit::fill << QRect(0, 0, 80, 80);
    QTest::newRow("contain") << Fit::contain << QRect(0, 20, 80, 40);
    QTest::newRow("cover") << Fit::cover << QRect(-40, 0, 160, 80);
    QTest::newRow("fitWidth") << Fit::fitWidth << QRect(0, 20, 80, 40);
    QTest::newRow("fitHeight") << Fit::fitHeight << QRect(-40, 0, 160, 80);
    QTest::newRow("none") << Fit::none << QRect(20, 30, 40, 20);
    // scaleDown does not enlarge, so a picture smaller than the box comes out as with none.
    QTest::newRow("scaleDown of a small picture") << Fit::scaleDown << QRect(20, 30, 40, 20);
}

void TestCachedNetworkImage::fits()
{
    QFETCH(CachedNetworkImage::Fit, fit);
    QFETCH(QRect, imageRect);
    std::unique_ptr<CachedNetworkImage> view(makeView());
    view->setFit(fit);
    view->show();

    view->setUrl(m_service->url(u"/img/red.png").toString());
    QTRY_COMPARE(view->state(), CachedNetworkImage::State::loaded);

    QCOMPARE(view->imageRect(), imageRect);
    const QImage image = shot(*view, u"fit-"_s + QString::fromLatin1(QTest::currentDataTag()));
    // cover and fitHeight reach 40 pixels beyond the view on either side, so the rectangle is cut
    // to what can be seen before its centre is sampled.
    const QRect drawn = imageRect.intersected(view->rect());
    QVERIFY(TestImages::isColour(image.pixel(drawn.center()), Qt::red));
    // When the picture leaves a margin, (1, 1) lies in it: those rectangles start at y 20 or at
    // (20, 30). When it fills the view there is no bare spot to test.
    if (drawn != view->rect())
        QVERIFY(!TestImages::isColour(image.pixel(1, 1), Qt::red));
}

void TestCachedNetworkImage::twoViewsOneRequest()
{
    std::unique_ptr<CachedNetworkImage> first(makeView());
    std::unique_ptr<CachedNetworkImage> second(makeView());

    // The URLs differ in extension and query, yet both views have to end up with one download.
    // Only the png path has a route here, so the second view can load only by sharing the request
    // of the first.
    first->setUrl(m_service->url(u"/img/slow.png?session=a").toString());
    second->setUrl(m_service->url(u"/img/slow.webp?session=b").toString());

    QTRY_COMPARE(first->state(), CachedNetworkImage::State::loaded);
    QTRY_COMPARE(second->state(), CachedNetworkImage::State::loaded);
    QCOMPARE(m_service->requestCount(), 1);
}

// A view made without a cache takes the one of the scope it ends up in, even when its URL was
// set before it was placed there; outside any scope it stays empty and asks for nothing.
void TestCachedNetworkImage::viewWithoutACacheUsesItsScope()
{
    const QString url = m_service->url(u"/img/red.png").toString();
    QWidget alone;
    auto *orphan = new CachedNetworkImage(&alone);
    orphan->setUrl(url);
    alone.show();
    QCOMPARE(orphan->state(), CachedNetworkImage::State::empty);

    // The scope takes a pointer, hence the &* on the optional. The cache lives until cleanup(), so
    // it outlasts the scope.
    ImageCacheScope scope(&*m_cache);
    auto *view = new CachedNetworkImage;
    view->setUrl(url);
    QCOMPARE(view->state(), CachedNetworkImage::State::empty);
    scope.setChild(view);
    scope.show();
    QTRY_COMPARE(view->state(), CachedNetworkImage::State::loaded);
    QCOMPARE(m_service->requestCount(), 1);
}

void TestCachedNetworkImage::memoryHitShowsAtOnce()
{
    const QString url = m_service->url(u"/img/blue.svg").toString();
    std::unique_ptr<CachedNetworkImage> first(makeView());
    first->setUrl(url);
    // The first view has to finish loading, as only then can the second find the picture in
    // memory.
    QTRY_COMPARE(first->state(), CachedNetworkImage::State::loaded);

    std::unique_ptr<CachedNetworkImage> second(makeView());
    std::optional<bool> synchronous;
    // The optional tells "not called" from "called with false"; value_or(false) below lets the
    // test fail in both cases.
    second->setFramePainter([&synchronous](QPainter &painter, const QRect &rect, bool fromMemory) {
        synchronous = fromMemory;
        painter.setPen(Qt::black);
        // A pen one pixel wide draws a rectangle one pixel wider and higher than its size, so
        // taking 1 off keeps the right and bottom edges inside rect.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    });
    second->setFit(CachedNetworkImage::Fit::contain);
    second->show();
    second->setUrl(url);

    // Compared without a wait: a picture from memory has to be loaded before setUrl() returns.
    QCOMPARE(second->state(), CachedNetworkImage::State::loaded);
    const QImage image = shot(*second, u"svg-from-memory"_s);
    QVERIFY(synchronous.value_or(false));
    QVERIFY(TestImages::isColour(image.pixel(40, 40), Qt::blue));
    // Black on the top edge and blue in the centre show that the frame is drawn and does not cover
    // the picture.
    QVERIFY(TestImages::isColour(image.pixel(40, 20), Qt::black));
    QCOMPARE(m_service->requestCount(), 1);
}

void TestCachedNetworkImage::laterUrlWins()
{
    std::unique_ptr<CachedNetworkImage> view(makeView());
    view->setFit(CachedNetworkImage::Fit::fill);

    view->setUrl(m_service->url(u"/img/slow.png").toString());
    view->setUrl(m_service->url(u"/img/blue.svg").toString());
    QTRY_COMPARE(view->state(), CachedNetworkImage::State::loaded);
    QVERIFY(m_service->waitForRequests(2));
    // The newer picture is already shown, but the slow one is still on its way. Only after its
    // download has ended, with 50 ms more for the result to be delivered, do the checks prove that
    // it did not replace the newer one.
    QTRY_VERIFY(!m_cache->isDownloading(m_service->url(u"/img/slow.png").toString()));
    QTest::qWait(50);

    QCOMPARE(view->url(), m_service->url(u"/img/blue.svg").toString());
    QVERIFY(TestImages::isColour(view->image().pixel(20, 10), Qt::blue));
}

void TestCachedNetworkImage::destroyedWhileLoading()
{
    const QString url = m_service->url(u"/img/slow.png").toString();
    // Held by a QPointer and not by an owner, because the test itself deletes the view in the
    // middle of the download.
    QPointer<CachedNetworkImage> view = makeView();
    view->setLoadingBuilder(
        [](QWidget *parent) { return labelMaker(parent, u"image-loading"_s, u"\u2026"_s); });
    view->setUrl(url);
    QVERIFY(m_cache->isDownloading(url));

    delete view.data();

    // The download still lands; its result finds no view and touches none.
    QTRY_VERIFY(!m_cache->isDownloading(url));
    // Leaves time for the result to be delivered after the download has ended, which is when a
    // leftover pointer to the deleted view would be used.
    QTest::qWait(50);
    QVERIFY(QFileInfo(m_cache->fileForUrl(url)).size() > 0);
}

void TestCachedNetworkImage::decorativeImageIsHiddenFromScreenReaders()
{
    std::unique_ptr<CachedNetworkImage> view(makeView());
    view->setAccessibleName(u"Model logo"_s);
    view->show();

    // Queried once and kept, so the checks after the change show that the interface follows the
    // view and does not keep the answers it gave at first.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Graphic);
    QCOMPARE(accessible->text(QAccessible::Name), u"Model logo"_s);
    QVERIFY(!accessible->state().invisible);

    view->setExcludeFromSemantics(true);

    QVERIFY(accessible->state().invisible);
    QCOMPARE(accessible->role(), QAccessible::NoRole);
}

// Widgets need the full application object that QTEST_MAIN sets up; QTEST_GUILESS_MAIN would
// create only a QCoreApplication, under which no widget can be made.
QTEST_MAIN(TestCachedNetworkImage)
#include "tst_cached_network_image.moc"
