/*
 * Drives a DelegateImageLoader the way an item view does: ask for a picture by URL, size and
 * index, get a null image while it loads, then ask again after imageReady or imageFailed has named
 * the index. A fake HTTP service counts the requests, so the tests can tell whether a picture came
 * from memory, from the file cache or from the network. init() gives each test an empty cache
 * folder, a fresh service and a fresh model, and cleanup() takes them down in reverse. The loaders
 * are locals that borrow the cache, so they are gone before cleanup() runs.
 */
#include "platform/delegate_image_loader.h"

#include "core/images/image_disk_cache_key.h"
#include "core/images/image_file_cache.h"

#include "core/images/test_images.h"
#include "support/fake_service.h"

#include <QFileInfo>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Square on purpose: the 40x20 test pictures have another shape, so the way a picture is fitted
// shows in the result.
constexpr QSize kThumb(20, 20);
// Long enough for a test to act while the reply for slow.png is still held back.
constexpr int kSlowMs = 300;

// Paints each row's picture through the loader, as a gallery's delegate does.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    ThumbnailDelegate(DelegateImageLoader &loader, QObject *parent)
        : QStyledItemDelegate(parent), m_loader(loader)
    {}

    // Counts paint() calls, so a test can notice a view that keeps repainting itself.
    int paints = 0;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // paint() is const in the base class, so the count needs the cast. The delegate itself is
        // created non-const, which makes the write legal.
        ++const_cast<ThumbnailDelegate *>(this)->paints;
        // Painting is what asks for the picture. While it loads or after it failed the image is
        // null and the row stays blank until something repaints it.
        const QImage image = m_loader.image(index.data(Qt::UserRole).toString(), kThumb, index);
        if (!image.isNull())
            painter->drawImage(QRect(option.rect.topLeft(), kThumb), image);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return kThumb;
    }

private:
    // Borrowed: the loader must outlive the delegate, and so the view that owns the delegate.
    DelegateImageLoader &m_loader;
};

} // namespace

class TestDelegateImageLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRequestSignalsItsIndex();
    void secondRequestIsServedFromMemory();
    void boundDropsTheLeastRecentlyUsed();
    void oneRequestPerPicture_data();
    void oneRequestPerPicture();
    void failureIsReportedOnce_data();
    void failureIsReportedOnce();
    void failureInAViewIsNotRetried();
    void newestWaitingLoadsGoFirst();
    void loadsOfRemovedRowsAreDropped();
    void pictureDecodedForAnotherViewNeedsNoDownload();
    void destroyedWhileLoading();

private:
    QString url(const QString &path) const { return m_service->url(path).toString(); }
    // The index is persistent, as in the loader's signals: it follows its row when others move and
    // turns invalid when its row is removed.
    QPersistentModelIndex row(int row) const
    {
        return QPersistentModelIndex(m_model->index(row, 0));
    }

    std::optional<QTemporaryDir> m_root;
    std::optional<ImageFileCache> m_cache;
    std::optional<FakeService> m_service;
    std::optional<QStandardItemModel> m_model;
};

// The cache comes after the folder because it works inside it. When the folder can't be made,
// QVERIFY leaves here and the later members stay empty, which cleanup() copes with since resetting
// an empty optional does nothing.
void TestDelegateImageLoader::init()
{
    m_root.emplace();
    QVERIFY(m_root->isValid());
    m_cache.emplace(m_root->filePath(u"vantle-images"_s));
    m_service.emplace();
    for (const char *path : {"/img/a.png", "/img/b.png", "/img/c.png", "/img/d.png"}) {
        m_service->route(
            "GET", path, FakeResponse::bytes(TestImages::pngBytes({40, 20}), "image/png"));
    }
    // The same picture as the others, but late, for tests that need a load to be still running.
    m_service->route(
        "GET",
        "/img/slow.png",
        FakeResponse::bytes(TestImages::pngBytes({40, 20}), "image/png").withDelay(kSlowMs));
    // Twenty rows in one column, so the row numbers used below all give valid indexes.
    m_model.emplace(20, 1);
}

// Last made, first gone: the cache is destroyed before the temporary folder its files are in.
void TestDelegateImageLoader::cleanup()
{
    m_model.reset();
    m_service.reset();
    m_cache.reset();
    m_root.reset();
}

void TestDelegateImageLoader::firstRequestSignalsItsIndex()
{
    DelegateImageLoader loader(*m_cache);
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);
    const QString picture = url(u"/img/a.png"_s);

    QVERIFY(loader.image(picture, kThumb, row(3)).isNull());
    // The event loop has not run since the call, so image() has returned without waiting for the
    // network.
    QCOMPARE(m_service->requestCount(), 0);

    // QTRY_COMPARE runs the event loop until the value matches or its time is up. The loader and
    // the service need that loop to make progress.
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).value<QPersistentModelIndex>(), row(3));
    QCOMPARE(m_service->requestCount(), 1);
    const QImage image = loader.image(picture, kThumb, row(3));
    QCOMPARE(image.size(), kThumb);
    // Both corners are red, so the picture covers the whole square. Fitted whole, 40x20 would
    // become 20x10 and leave part of the square bare.
    QVERIFY(TestImages::isColour(image.pixel(0, 0), Qt::red));
    QVERIFY(TestImages::isColour(image.pixel(19, 19), Qt::red));
    QCOMPARE(loader.cachedCount(), 1);
    QCOMPARE(loader.runningCount(), 0);
}

void TestDelegateImageLoader::secondRequestIsServedFromMemory()
{
    DelegateImageLoader loader(*m_cache);
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);
    const QString picture = url(u"/img/a.png"_s);
    loader.image(picture, kThumb, row(0));
    QTRY_COMPARE(ready.count(), 1);

    // Another row with the same picture, and the URL with a rotating parameter: both at once.
    QVERIFY(!loader.image(picture, kThumb, row(1)).isNull());
    QVERIFY(!loader.image(picture + u"?session=later"_s, kThumb, row(2)).isNull());
    // A wait before checking that nothing happened: a stray signal or request would need the event
    // loop to show up.
    QTest::qWait(50);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(m_service->requestCount(), 1);

    // Another size is another image, scaled from the file already on disk.
    const QSize wide(30, 10);
    // This null result also starts the scaling, which is reported by a signal like a download.
    QVERIFY(loader.image(picture, wide, row(4)).isNull());
    QTRY_COMPARE(ready.count(), 2);
    QCOMPARE(loader.image(picture, wide, row(4)).size(), wide);
    // The fit counts as part of what is asked for, so the image just made for the same size is not
    // reused. Contain keeps the shape: 40x20 into 30x10 is scaled by the smaller of 30/40 and
    // 10/20, which gives 20x10.
    QVERIFY(loader.image(picture, wide, row(4), DelegateImageLoader::Fit::contain).isNull());
    QTRY_COMPARE(ready.count(), 3);
    QCOMPARE(loader.image(picture, wide, row(4), DelegateImageLoader::Fit::contain).size(),
             QSize(20, 10));
    QCOMPARE(m_service->requestCount(), 1);
}

// Each thumbnail takes 20 * 20 * 4 = 1600 bytes, so the limit is 3200. The third would bring the
// total to 4800, and one has to go.
void TestDelegateImageLoader::boundDropsTheLeastRecentlyUsed()
{
    // Room for two thumbnails of four bytes a pixel.
    const qsizetype thumbBytes = qsizetype(kThumb.width()) * kThumb.height() * 4;
    DelegateImageLoader loader(*m_cache, {.maximumBytes = 2 * thumbBytes});
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);
    const QString a = url(u"/img/a.png"_s);
    const QString b = url(u"/img/b.png"_s);
    const QString c = url(u"/img/c.png"_s);

    // Loaded one after the other, each awaited, so that the order of use is certain.
    loader.image(a, kThumb, row(0));
    QTRY_COMPARE(ready.count(), 1);
    loader.image(b, kThumb, row(1));
    QTRY_COMPARE(ready.count(), 2);
    // a is used again, so b is now the least recently used.
    QVERIFY(!loader.image(a, kThumb, row(0)).isNull());
    loader.image(c, kThumb, row(2));
    QTRY_COMPARE(ready.count(), 3);

    QCOMPARE(loader.cachedCount(), 2);
    QVERIFY(loader.cachedBytes() <= 2 * thumbBytes);
    QVERIFY(!loader.image(a, kThumb, row(0)).isNull());
    QVERIFY(!loader.image(c, kThumb, row(2)).isNull());
    // Asked last, because this call brings b back in and could push out one of the two images
    // checked above.
    QVERIFY(loader.image(b, kThumb, row(1)).isNull());
    // Back from the file cache, without the network.
    QTRY_COMPARE(ready.count(), 4);
    // One request each for a, b and c; the second load of b added none.
    QCOMPARE(m_service->requestCount(), 3);
}

void TestDelegateImageLoader::oneRequestPerPicture_data()
{
    QTest::addColumn<QString>("secondPath");
    QTest::addColumn<QSize>("secondSize");
    QTest::addColumn<int>("rowsTold");

    QTest::newRow("same URL and size") << u"/img/slow.png"_s << kThumb << 2;
    QTest::newRow("URL with another session") << u"/img/slow.png?session=b"_s << kThumb << 2;
    // One download serves two sizes: the file is shared and each row gets its own scaled image.
    QTest::newRow("same URL, another size") << u"/img/slow.png"_s << QSize(10, 10) << 2;
}

void TestDelegateImageLoader::oneRequestPerPicture()
{
    QFETCH(QString, secondPath);
    QFETCH(QSize, secondSize);
    QFETCH(int, rowsTold);
    DelegateImageLoader loader(*m_cache);
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);

    loader.image(url(u"/img/slow.png"_s), kThumb, row(0));
    // The same row asking again while its picture loads is told once.
    loader.image(url(u"/img/slow.png"_s), kThumb, row(0));
    // Once the service has seen the request its reply is still held back, so the second row asks
    // in the middle of the download.
    QVERIFY(m_service->waitForRequests(1));
    loader.image(url(secondPath), secondSize, row(1));

    QTRY_COMPARE(ready.count(), rowsTold);
    // Time for a surplus signal or a second request to appear before the counts are checked again.
    QTest::qWait(kSlowMs / 2);
    QCOMPARE(ready.count(), rowsTold);
    QCOMPARE(m_service->requestCount(), 1);
    // Which of the two rows is told first is left open, so the indexes are sorted before they are
    // compared.
    QList<QPersistentModelIndex> told{ready.at(0).at(0).value<QPersistentModelIndex>(),
                                      ready.at(1).at(0).value<QPersistentModelIndex>()};
    std::sort(told.begin(), told.end());
    QCOMPARE(told, (QList<QPersistentModelIndex>{row(0), row(1)}));
}

// Failures at different stages: an error status, a connection that breaks, and two replies that
// arrive but can't be decoded although they claim to be PNG.
void TestDelegateImageLoader::failureIsReportedOnce_data()
{
    QTest::addColumn<FakeResponse>("response");

    QTest::newRow("404") << FakeResponse::error(404, u"not_found"_s, u"missing"_s);
    QTest::newRow("dropped") << FakeResponse::dropped();
    QTest::newRow("not a picture") << FakeResponse::bytes("<html></html>", "image/png");
    QTest::newRow("empty body") << FakeResponse::bytes({}, "image/png");
}

void TestDelegateImageLoader::failureIsReportedOnce()
{
    QFETCH(FakeResponse, response);
    m_service->route("GET", "/img/broken.png", response);
    const QString broken = url(u"/img/broken.png"_s);
    DelegateImageLoader loader(*m_cache);
    QSignalSpy failed(&loader, &DelegateImageLoader::imageFailed);
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);

    QVERIFY(loader.image(broken, kThumb, row(0)).isNull());
    QTRY_COMPARE(failed.count(), 1);
    // The signal carries the index first and the message second.
    QCOMPARE(failed.at(0).at(0).value<QPersistentModelIndex>(), row(0));
    const QString message = failed.at(0).at(1).toString();
    QVERIFY(!message.isEmpty());
    QCOMPARE(loader.failure(broken, kThumb), std::optional<QString>(message));
    // The HTTP client may have tried a dropped connection twice; the loader adds none.
    const qsizetype asked = m_service->requestCount();
    QVERIFY(asked >= 1);

    // Painted again and again: nothing more is asked or reported.
    for (int paint = 0; paint < 5; ++paint) {
        // The rows differ on purpose: the failure is remembered for the picture, so rows 1 to 4,
        // which never asked before, start no load either.
        QVERIFY(loader.image(broken, kThumb, row(paint)).isNull());
        QTest::qWait(20);
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(m_service->requestCount(), asked);
    // A file that holds no picture is not kept either, so the retry below fetches it again.
    QVERIFY(!QFileInfo::exists(m_cache->fileForUrl(broken)));

    // Until the failures are cleared, say by a refresh of the list.
    loader.clearFailures();
    QVERIFY(!loader.failure(broken, kThumb));
    // With the failure forgotten, the same call counts as a first request again and leads to a
    // second report.
    QVERIFY(loader.image(broken, kThumb, row(0)).isNull());
    QTRY_COMPARE(failed.count(), 2);
    QVERIFY(m_service->requestCount() > asked);
}

// A view that repaints a row whenever its picture fails must not bring a new request each time.
void TestDelegateImageLoader::failureInAViewIsNotRetried()
{
    m_service->route("GET", "/img/broken.png", FakeResponse::error(500, u"x"_s, u"y"_s));
    DelegateImageLoader loader(*m_cache);
    QListView view;
    auto *delegate = new ThumbnailDelegate(loader, &view);
    // The view does not take ownership of a delegate, so the view was passed as its parent above.
    // Declared after the loader, the view is destroyed first and takes the delegate with it.
    view.setItemDelegate(delegate);
    view.setModel(&*m_model);
    for (int row = 0; row < 3; ++row)
        m_model->setData(m_model->index(row, 0), url(u"/img/broken.png"_s), Qt::UserRole);
    // With the view as context object the connection ends when the view is destroyed, before its
    // captured reference could dangle.
    connect(&loader,
            &DelegateImageLoader::imageFailed,
            &view,
            [&view](const QPersistentModelIndex &index) { view.update(index); });
    QSignalSpy failed(&loader, &DelegateImageLoader::imageFailed);
    view.resize(100, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Three rows share one URL: each row is told of the failure, but one request was enough to
    // find out.
    QTRY_COMPARE(failed.count(), 3);
    const int paintsAfterFailure = delegate->paints;
    QTest::qWait(200);
    QCOMPARE(m_service->requestCount(), 1);
    QCOMPARE(failed.count(), 3);
    // Each row needs a repaint after its failure. The limit leaves some room for repaints the
    // window system asks for, but a loop would pass it within the 200 ms.
    QVERIFY(delegate->paints - paintsAfterFailure < 10);
}

// With one load at a time, what was asked for last goes first, and the oldest waiting load is
// dropped once the queue is full: it was scrolled past.
void TestDelegateImageLoader::newestWaitingLoadsGoFirst()
{
    DelegateImageLoader loader(*m_cache, {.maximumLoads = 1, .maximumWaiting = 2});
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);

    loader.image(url(u"/img/slow.png"_s), kThumb, row(0));
    // Makes sure slow is running and not waiting, or it would take part in the ordering itself.
    QVERIFY(m_service->waitForRequests(1));
    loader.image(url(u"/img/b.png"_s), kThumb, row(1));
    loader.image(url(u"/img/c.png"_s), kThumb, row(2));
    loader.image(url(u"/img/d.png"_s), kThumb, row(3));
    QCOMPARE(loader.waitingCount(), 2);
    QCOMPARE(loader.runningCount(), 1);

    QTRY_COMPARE(ready.count(), 3);
    // Would b still be loaded after all, its request would arrive now and show in the list of
    // paths.
    QTest::qWait(50);
    QStringList paths;
    for (const RecordedRequest &request : m_service->requests())
        paths << request.path;
    QCOMPARE(paths, (QStringList{u"/img/slow.png"_s, u"/img/d.png"_s, u"/img/c.png"_s}));
    QCOMPARE(ready.at(1).at(0).value<QPersistentModelIndex>(), row(3));
    QCOMPARE(ready.at(2).at(0).value<QPersistentModelIndex>(), row(2));

    // Painted again, the dropped one loads then.
    QVERIFY(loader.image(url(u"/img/b.png"_s), kThumb, row(1)).isNull());
    QTRY_COMPARE(ready.count(), 4);
    QCOMPARE(ready.at(3).at(0).value<QPersistentModelIndex>(), row(1));
}

// Removing the row makes its persistent index invalid. No event loop runs between asking and
// removing, so the load is given up before a request goes out.
void TestDelegateImageLoader::loadsOfRemovedRowsAreDropped()
{
    DelegateImageLoader loader(*m_cache);
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);

    loader.image(url(u"/img/a.png"_s), kThumb, row(5));
    m_model->removeRow(5);
    QTest::qWait(100);

    QCOMPARE(m_service->requestCount(), 0);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(loader.waitingCount(), 0);
}

void TestDelegateImageLoader::pictureDecodedForAnotherViewNeedsNoDownload()
{
    // The service has no route for this path, so a download could not deliver the blue picture
    // expected below.
    const QString picture = url(u"/img/nowhere.png"_s);
    QImage whole(80, 40, QImage::Format_ARGB32);
    whole.fill(Qt::blue);
    // The shared memory cache is keyed by the identity made from the URL, not by the URL text. An
    // entry stored under another key would not be found.
    m_cache->memoryImages().insert(ImageDiskCacheKey::fromUrl(picture).identity(), whole);
    DelegateImageLoader loader(*m_cache);
    QSignalSpy ready(&loader, &DelegateImageLoader::imageReady);

    // Even with the decoded picture at hand the first call gives null: the 80x40 image has to be
    // scaled to the thumbnail first, and the signal tells when that is done.
    QVERIFY(loader.image(picture, kThumb, row(0)).isNull());
    QTRY_COMPARE(ready.count(), 1);
    const QImage image = loader.image(picture, kThumb, row(0));
    QCOMPARE(image.size(), kThumb);
    QVERIFY(TestImages::isColour(image.pixel(10, 10), Qt::blue));
    QCOMPARE(m_service->requestCount(), 0);
}

// The download belongs to the file cache and not to the loader, so destroying the loader neither
// stops it nor leaves it with a dangling receiver.
void TestDelegateImageLoader::destroyedWhileLoading()
{
    const QString picture = url(u"/img/slow.png"_s);
    auto loader = std::make_unique<DelegateImageLoader>(*m_cache);
    loader->image(picture, kThumb, row(0));
    QVERIFY(m_service->waitForRequests(1));
    QVERIFY(m_cache->isDownloading(picture));

    loader.reset();

    // The download still lands in the file cache; its result finds no loader.
    QTRY_VERIFY(!m_cache->isDownloading(picture));
    // Lets anything still queued for the destroyed loader be delivered, so that a crash would
    // happen inside this test.
    QTest::qWait(50);
    QVERIFY(QFileInfo(m_cache->fileForUrl(picture)).size() > 0);
}

QTEST_MAIN(TestDelegateImageLoader)
#include "tst_delegate_image_loader.moc"
