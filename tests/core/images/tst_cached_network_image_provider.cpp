/*
 * Runs CachedNetworkImageProvider and CachedSvgNetworkLoader against a local FakeService and an
 * ImageFileCache in a temporary folder. URLs that differ only in image extension, session
 * parameter or fragment share one entry, and many tests lean on this: they store a picture under
 * one URL, ask for it under another that has no route, and count requests to prove that the cache
 * answered. init gives each test a new folder and cache, so no entry or decoded image carries
 * over.
 */
#include "core/http/http_exception.h"
#include "core/images/cached_network_image_provider.h"
#include "core/images/cached_svg_network_loader.h"
#include "core/images/image_cache_exception.h"
#include "core/images/image_file_cache.h"

#include "core/images/test_images.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Returns false when the file can't be opened or fewer bytes are written than given. QFile doesn't
// create missing folders, so the folder of path must exist already.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestCachedNetworkImageProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void equalityIgnoresHeadersAndSpelling();
    void textForms();
    void loadsAndKeepsTheImageInMemory();
    void sendsItsHeaders();
    void decodesByContent_data();
    void decodesByContent();
    void brokenEntryIsRemovedAndFetchedAgain_data();
    void brokenEntryIsRemovedAndFetchedAgain();
    void failedDownloadIsPassedOn();
    void svgLoaderGivesTheBytes();

private:
    // Declared before m_cache so that it is destroyed after it: the cache's folder lies inside
    // this directory, which is deleted with its QTemporaryDir.
    std::optional<QTemporaryDir> m_root;
    std::optional<ImageFileCache> m_cache;
};

// Runs before every test function. The old cache is dropped first, because replacing m_root
// deletes the directory that cache was working in.
void TestCachedNetworkImageProvider::init()
{
    m_cache.reset();
    m_root.emplace();
    QVERIFY(m_root->isValid());
    m_cache.emplace(m_root->filePath(u"vantle-images"_s));
}

// Both a and b reduce to the address of /a without extension, session or fragment, so they must be
// equal and hash alike even though only b carries a header. A different path or a different cache
// object must break equality.
void TestCachedNetworkImageProvider::equalityIgnoresHeadersAndSpelling()
{
    ImageFileCache otherCache(m_root->filePath(u"other"_s));
    const CachedNetworkImageProvider a(*m_cache, u"https://cdn.test/a.png?session=1"_s);
    const CachedNetworkImageProvider b(
        *m_cache, u"https://cdn.test/a.webp#x"_s, {{u"X-Trace"_s, u"1"_s}});
    const CachedNetworkImageProvider otherUrl(*m_cache, u"https://cdn.test/b.png"_s);
    const CachedNetworkImageProvider otherCacheSameUrl(otherCache, u"https://cdn.test/a.png"_s);

    QVERIFY(a == b);
    QCOMPARE(qHash(a, 3), qHash(b, 3));
    // A set needs equality and hash to agree; if either told a and b apart, it would hold two
    // elements.
    QCOMPARE(QSet<CachedNetworkImageProvider>({a, b}).size(), 1);
    QVERIFY(!(a == otherUrl));
    QVERIFY(!(a == otherCacheSameUrl));
    // The header was given as X-Trace and is read back as x-trace, so the lookup must ignore case.
    QCOMPARE(b.headers().value(u"x-trace"_s), u"1"_s);
    QCOMPARE(a.scale(), 1.0);

    const CachedSvgNetworkLoader svgA(*m_cache, u"https://cdn.test/logo.svg?session=1"_s);
    const CachedSvgNetworkLoader svgB(*m_cache, u"https://cdn.test/logo"_s);
    QVERIFY(svgA == svgB);
    QVERIFY(!(svgA == CachedSvgNetworkLoader(otherCache, u"https://cdn.test/logo.svg"_s)));
}

// The text shows the normalised address rather than the one passed in: the extension and session
// are gone and b=2&a=1 has become a=1&b=2. The provider also prints its scale, with one decimal.
void TestCachedNetworkImageProvider::textForms()
{
    const QString url = u"https://cdn.test/a.png?b=2&a=1&session=9"_s;

    QCOMPARE(CachedNetworkImageProvider(*m_cache, url).toString(),
             u"CachedNetworkImageProvider(https://cdn.test/a?a=1&b=2, scale: 1.0)"_s);
    QCOMPARE(CachedSvgNetworkLoader(*m_cache, url).toString(),
             u"CachedSvgNetworkLoader(https://cdn.test/a?a=1&b=2)"_s);
}

// The image must be absent from memory before the load and present after it. Pixel (20, 10) is the
// middle of the 40 by 20 picture.
void TestCachedNetworkImageProvider::loadsAndKeepsTheImageInMemory()
{
    FakeService service;
    service.route("GET", "/img/a.png", FakeResponse::bytes(TestImages::pngBytes(), "image/png"));
    const CachedNetworkImageProvider provider(*m_cache, service.url(u"/img/a.png").toString());
    QVERIFY(!provider.cachedImage());

    const QImage image = awaitTask(provider.load());

    QCOMPARE(image.size(), QSize(40, 20));
    QVERIFY(TestImages::isColour(image.pixel(20, 10), Qt::red));
    QVERIFY(provider.cachedImage());
    // Only a.png has a route. The .jpg address names the same entry, so resolve must be served
    // from what the first load kept, and the request count stays at 1.
    const CachedNetworkImageProvider sameEntry(*m_cache, service.url(u"/img/a.jpg").toString());
    QCOMPARE(awaitTask(sameEntry.resolve()).size(), QSize(40, 20));
    QCOMPARE(service.requestCount(), 1);
}

void TestCachedNetworkImageProvider::sendsItsHeaders()
{
    FakeService service;
    service.route("GET", "/img/a.png", FakeResponse::bytes(TestImages::pngBytes(), "image/png"));
    const CachedNetworkImageProvider provider(
        *m_cache, service.url(u"/img/a.png").toString(), {{u"X-Trace"_s, u"t-1"_s}});

    awaitTask(provider.load());

    QCOMPARE(service.lastRequest().header("x-trace"), QByteArray("t-1"));
}

// In each row the two addresses differ only in extension, so they share an entry while the name
// asked for says nothing true about the format. The decoder has to go by the bytes.
void TestCachedNetworkImageProvider::decodesByContent_data()
{
    QTest::addColumn<QString>("servedAs");
    QTest::addColumn<QString>("askedAs");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("colour");

    const QByteArray svg = TestImages::svgBytes({40, 20}, Qt::blue);
    // Cuts off the XML declaration so that the data starts directly with the svg tag, the other
    // form the format detection must recognise.
    const QByteArray bareSvg = QByteArray(svg).remove(0, svg.indexOf("<svg"));
    QTest::newRow("svg under a png name")
        << u"/art/x.svg"_s << u"/art/x.png"_s << svg << QColor(Qt::blue);
    QTest::newRow("svg without declaration under no extension")
        << u"/art/x.svg"_s << u"/art/x"_s << bareSvg << QColor(Qt::blue);
    QTest::newRow("png under an svg name")
        << u"/art/x.png"_s << u"/art/x.svg"_s << TestImages::pngBytes({40, 20}, Qt::green)
        << QColor(Qt::green);
    QTest::newRow("bmp under a jpg name")
        << u"/art/x.bmp"_s << u"/art/x.jpg"_s
        << TestImages::rasterBytes({40, 20}, Qt::yellow, "BMP") << QColor(Qt::yellow);
}

void TestCachedNetworkImageProvider::decodesByContent()
{
    QFETCH(QString, servedAs);
    QFETCH(QString, askedAs);
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, colour);
    FakeService service;
    service.route("GET", servedAs, FakeResponse::bytes(bytes, "application/octet-stream"));
    // Puts the file into the cache under servedAs. No route exists for askedAs, so the load below
    // can succeed only from that entry, and the count of 1 confirms it. The neutral content type
    // gives no hint of the format either.
    awaitTask(m_cache->getFile(service.url(servedAs).toString()));

    const QImage image =
        awaitTask(CachedNetworkImageProvider(*m_cache, service.url(askedAs).toString()).load());

    QCOMPARE(image.size(), QSize(40, 20));
    QVERIFY(TestImages::isColour(image.pixel(20, 10), colour));
    QCOMPARE(service.requestCount(), 1);
}

void TestCachedNetworkImageProvider::brokenEntryIsRemovedAndFetchedAgain_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::addColumn<bool>("servedBroken");

    const QByteArray png = TestImages::pngBytes();
    QTest::newRow("text on disk") << QByteArray("not a picture") << false;
    // The first half still begins with the PNG signature, so it looks like a picture until the
    // decoder runs out of data.
    QTest::newRow("truncated png on disk") << png.first(png.size() / 2) << false;
    QTest::newRow("broken svg on disk")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"") << false;
    // Complete XML, unlike the row above, but with neither width nor height there is no size to
    // draw at.
    QTest::newRow("svg without size on disk")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>") << false;
    QTest::newRow("text from the server") << QByteArray("<html>oops</html>") << true;
}

// An entry that can't be decoded must not stay behind, or every later load would fail on it. The
// broken bytes come either from a file placed where the cache looks for this URL or, with
// servedBroken, from the server itself; both must end the same way.
void TestCachedNetworkImageProvider::brokenEntryIsRemovedAndFetchedAgain()
{
    QFETCH(QByteArray, broken);
    QFETCH(bool, servedBroken);
    FakeService service;
    const QString url = service.url(u"/img/a.png").toString();
    const CachedNetworkImageProvider provider(*m_cache, url);
    if (servedBroken)
        service.route("GET", "/img/a.png", FakeResponse::bytes(broken, "image/png"));
    else
        QVERIFY(writeFile(m_cache->fileForUrl(url), broken));
    // A stale decoded image must go with the entry.
    m_cache->memoryImages().insert(provider.key().identity(), QImage(2, 2, QImage::Format_RGB32));

    // A decoded image for this key is already in memory, yet load must still throw, so it may not
    // answer from memory here.
    QVERIFY_THROWS_EXCEPTION(ImageCacheException, awaitTask(provider.load()));

    QVERIFY(!QFileInfo::exists(m_cache->fileForUrl(url)));
    QVERIFY(!provider.cachedImage());
    service.route("GET", "/img/a.png", FakeResponse::bytes(TestImages::pngBytes(), "image/png"));
    // The count so far depends on the row, since servedBroken has already caused a request.
    // Comparing with before + 1 demands exactly one new download in both cases.
    const qsizetype before = service.requestCount();
    QCOMPARE(awaitTask(provider.load()).size(), QSize(40, 20));
    QCOMPARE(service.requestCount(), before + 1);
}

// An HTTP error must reach the caller as the HttpException itself, not wrapped in an
// ImageCacheException, and must leave nothing in memory or on disk that a later load could mistake
// for a picture.
void TestCachedNetworkImageProvider::failedDownloadIsPassedOn()
{
    FakeService service;
    service.route("GET", "/img/a.png", FakeResponse::error(404, u"not_found"_s, u"missing"_s));
    const CachedNetworkImageProvider provider(*m_cache, service.url(u"/img/a.png").toString());

    try {
        awaitTask(provider.load());
        QFAIL("the load succeeded");
    } catch (const HttpException &error) {
        // QCOMPARE leaves the function on a mismatch, so the response is only dereferenced once
        // the failure is known to be a bad response.
        QCOMPARE(error.kind(), HttpFailureKind::badResponse);
        QCOMPARE(error.response()->statusCode, 404);
    }
    QVERIFY(!provider.cachedImage());
    QVERIFY(!QFileInfo::exists(m_cache->fileForUrl(provider.url())));
}

// The loader hands out the SVG source unchanged, not a rendered image.
void TestCachedNetworkImageProvider::svgLoaderGivesTheBytes()
{
    FakeService service;
    const QByteArray svg = TestImages::svgBytes();
    service.route("GET", "/logo.svg", FakeResponse::bytes(svg, "image/svg+xml"));
    const CachedSvgNetworkLoader loader(*m_cache, service.url(u"/logo.svg?session=1").toString());

    QCOMPARE(awaitTask(loader.prepareMessage()), svg);
    // Without extension and session this address names the entry stored above. It has no route, so
    // the same bytes must come from the cache with no second request.
    QCOMPARE(
        awaitTask(
            CachedSvgNetworkLoader(*m_cache, service.url(u"/logo").toString()).prepareMessage()),
        svg);
    QCOMPARE(service.requestCount(), 1);
}

QTEST_MAIN(TestCachedNetworkImageProvider)
#include "tst_cached_network_image_provider.moc"
