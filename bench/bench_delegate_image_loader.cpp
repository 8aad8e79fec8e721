// An icon-mode list of thumbnails scrolled end to end offscreen, one screen a frame, with the
// delegate image loader fetching from a loopback fake: memory and time per frame for 10,000
// and 100,000 items. Each size runs in a process of its own, so neither sees the other's heap.
#include "core/images/image_file_cache.h"
#include "platform/delegate_image_loader.h"

#include "core/images/test_images.h"
#include "support/fake_service.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A thumbnail sits in its cell with 8 pixels on each side: 8 + 96 + 8 = 112. The offset in paint()
// relies on this.
constexpr QSize kThumb(96, 96);
constexpr QSize kCell(112, 112);
// Rows 0 and 64 get the same picture bytes but under different URLs, so the server needs few
// pictures while every row still asks for its own address.
constexpr int kDistinctPictures = 64;

// The figure of /proc/self/status named field ("VmRSS", "VmHWM"), in KiB.
qint64 statusKiB(const QByteArray &field)
{
    // The result is -1 if the file can't be opened or has no such field. A line such as "VmRSS:
    // 12345 kB" is cut after the colon, trimmed and split at the space, which leaves 12345.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// N rows whose URLs are made when asked, so the model itself holds nothing per row.
class ThumbnailModel : public QAbstractListModel
{
public:
    ThumbnailModel(int count, QString base) : m_count(count), m_base(std::move(base)) {}

    int rowCount(const QModelIndex &parent) const override
    {
        // A flat list: rows exist only under the invalid root index, and an item has no children.
        return parent.isValid() ? 0 : m_count;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::UserRole)
            return m_base + u"/thumb/"_s + QString::number(index.row()) + u".png"_s;
        if (role == Qt::DisplayRole)
            return QString::number(index.row());
        return {};
    }

private:
    int m_count;
    QString m_base;
};

class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    ThumbnailDelegate(DelegateImageLoader &loader, QObject *parent)
        : QStyledItemDelegate(parent), m_loader(loader)
    {}

    // Paints what the loader has at that moment. A null image gives a plain box, and when
    // imageReady later names this index, the view updates the item and paint() asks again. That is
    // why the index goes along with the URL.
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect box(option.rect.topLeft() + QPoint(8, 8), kThumb);
        const QImage image = m_loader.image(index.data(Qt::UserRole).toString(), kThumb, index);
        if (image.isNull())
            painter->fillRect(box, option.palette.midlight());
        else
            painter->drawImage(box, image);
    }

    // The same for every item, as setUniformItemSizes(true) in runOne() requires.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return kCell;
    }

private:
    // Not owned. In runOne() the loader is declared before the view, so it outlives the view and
    // this delegate, its child.
    DelegateImageLoader &m_loader;
};

int runOne(int count)
{
    // Read before the pictures, the server and the view exist, so the later figures can be
    // compared with a bare process.
    const qint64 startKiB = statusKiB("VmRSS");
    QList<QByteArray> pictures;
    // Spreads the hues over the circle: picture 1 gets 5, picture 63 gets 354, which stays below
    // the 360 that fromHsv() does not accept.
    for (int i = 0; i < kDistinctPictures; ++i)
        pictures << TestImages::pngBytes(kThumb,
                                         QColor::fromHsv(i * 360 / kDistinctPictures, 200, 220));
    FakeService service;
    service.setRecording(false);
    std::atomic<int> served = 0;
    service.route("GET", "/thumb/*", [pictures, &served](const RecordedRequest &request) {
        ++served;
        // "/thumb/70.png" gives "70.png", then "70", and row 70 is served picture 70 % 64 = 6.
        const int row = request.path.section(u'/', -1).section(u'.', 0, 0).toInt();
        return FakeResponse::bytes(pictures.at(row % kDistinctPictures), "image/png");
    });

    QTemporaryDir root;
    ImageFileCache cache(root.filePath(u"vantle-images"_s));
    DelegateImageLoader loader(cache);
    ThumbnailModel model(count, service.baseUrl().toString());
    QListView view;
    view.setViewMode(QListView::IconMode);
    // Free movement keeps a record per item; a gallery grid does not move its items.
    view.setMovement(QListView::Static);
    view.setResizeMode(QListView::Adjust);
    view.setUniformItemSizes(true);
    view.setGridSize(kCell);
    // A view does not take ownership of its delegate, so the parent is what frees it.
    view.setItemDelegate(new ThumbnailDelegate(loader, &view));
    view.setModel(&model);
    QObject::connect(&loader,
                     &DelegateImageLoader::imageReady,
                     &view,
                     [&view](const QPersistentModelIndex &index) { view.update(index); });
    view.resize(1024, 768);
    view.show();
    QApplication::processEvents();
    const qint64 shownKiB = statusKiB("VmRSS");

    // The bar's range is usable here because the view has been shown and its events have run.
    QScrollBar *bar = view.verticalScrollBar();
    QList<qint64> frames;
    QElapsedTimer total;
    total.start();
    // Steps one page at a time and ends exactly on the maximum: with a maximum of 1000 and a page
    // of 300 it draws 0, 300, 600, 900 and 1000. The test stands after the drawing so that the
    // last position is drawn too, and so that at least one frame exists even if nothing scrolls.
    for (int value = 0;; value = std::min(bar->maximum(), value + bar->pageStep())) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(value);
        // repaint() paints at once instead of posting a request, so each position gets its own
        // paint. The events that follow, finished pictures among them, count in the same frame's
        // time.
        view.viewport()->repaint();
        QApplication::processEvents();
        frames << frame.nsecsElapsed();
        if (value == bar->maximum())
            break;
    }
    const double scrollSeconds = total.nsecsElapsed() / 1e9;
    // The last screen's pictures land.
    QElapsedTimer settle;
    settle.start();
    // Waits for running and queued loads, but for 10 seconds at most. The scroll time was taken
    // before, so this wait is not in it.
    while ((loader.runningCount() > 0 || loader.waitingCount() > 0) && settle.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    const qint64 endKiB = statusKiB("VmRSS");

    // Ascending order makes the figures below plain index reads: of 200 frames, the median is at
    // 100, the 95th percentile at 190 and the maximum is last.
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (const qint64 nanos : std::as_const(frames))
        sum += nanos;
    const auto ms = [](double nanos) {
        return nanos / 1e6;
    };
    std::printf("%7d items: %5lld frames in %6.2f s; per frame mean %.2f ms, median %.2f ms, "
                "p95 %.2f ms, max %.2f ms\n",
                count,
                qlonglong(frames.size()),
                scrollSeconds,
                ms(sum / frames.size()),
                ms(frames.at(frames.size() / 2)),
                ms(frames.at(frames.size() * 95 / 100)),
                ms(frames.last()));
    std::printf("%7s        RSS at start %lld KiB, shown %lld KiB, after the scroll %lld KiB, "
                "peak %lld KiB; %d thumbnails in memory (%lld KiB), %d downloads\n",
                "",
                qlonglong(startKiB),
                qlonglong(shownKiB),
                qlonglong(endKiB),
                qlonglong(statusKiB("VmHWM")),
                loader.cachedCount(),
                qlonglong(loader.cachedBytes() / 1024),
                served.load());
    std::fflush(stdout);
    return 0;
}

} // namespace

// The program plays two parts. Without an argument it starts itself once for each size and waits
// for each to end; with a count as argument it is such a child and measures. The platform is set
// before any QApplication, which reads it when constructed, and the children inherit it.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        QApplication app(argc, argv);
        return runOne(QString::fromLocal8Bit(argv[1]).toInt());
    }
    int status = 0;
    for (const int count : {10'000, 100'000}) {
        const int code =
            QProcess::execute(QString::fromLocal8Bit(argv[0]), {QString::number(count)});
        status = std::max(status, code);
    }
    return status;
}
