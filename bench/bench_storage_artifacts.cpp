// The storage page's artifact area over 1,000 and 100,000 synthetic artifacts: the real model,
// the proxy that leaves out reported artifacts and the view in each layout, inside a scroll
// area as on the page; the placement of every card and the proxy's filter over 10,000 and
// 100,000. Prints each figure and the ratio of the larger size to the smaller.
#include "core/images/image_file_cache.h"
#include "features/storage/storage_artifact_delegate.h"
#include "features/storage/storage_artifact_geometry.h"
#include "features/storage/storage_artifact_model.h"
#include "features/storage/storage_artifact_view.h"
#include "features/storage/storage_visible_artifacts_proxy.h"
#include "platform/delegate_image_loader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Builds the same list for the same count on each run: kinds take turns, and ids end in the
// running number, which measureProxy relies on. Thumbnail URLs point at the local machine.
QList<StorageArtifact> synthetic(int count)
{
    QList<StorageArtifact> artifacts;
    artifacts.reserve(count);
    for (int i = 0; i < count; ++i) {
        StorageArtifact artifact;
        artifact.id = u"a%1"_s.arg(i);
        artifact.kind = i % 3 == 0 ? u"image"_s : i % 3 == 1 ? u"video"_s : u"document"_s;
        artifact.title = u"Artifact %1"_s.arg(i);
        artifact.tags = {u"bench"_s};
        // Widths run from 300 to 799 at a fixed height of 400, so aspect ratios vary from 0.75 to
        // just under 2. For i = 14, 518 % 500 is 18 and the width is 318.
        artifact.previewWidth = 300 + (i * 37) % 500;
        artifact.previewHeight = 400;
        artifact.cardPreviewUrl = u"http://127.0.0.1:9/thumb/%1.png"_s.arg(i);
        artifact.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
        artifacts.append(artifact);
    }
    return artifacts;
}

struct Figures
{
    double resetAndPaint = 0;
    double scroll = 0;
    int painted = 0;
    // Requests still waiting or running right after the first paint; those already finished are
    // not in it.
    int thumbnailsAsked = 0;
};

double msSince(const QElapsedTimer &timer)
{
    // Taken from nanoseconds because elapsed() gives whole milliseconds only, too coarse for the
    // short steps here.
    return timer.nsecsElapsed() / 1e6;
}

// Sets up a fresh chain of model, proxy, view and scroll area for each call, so no layout or
// scroll position carries over from the size measured before. Only the image cache is shared
// between calls.
Figures
measure(StorageLayout layout, const QList<StorageArtifact> &artifacts, ImageFileCache &cache)
{
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(1100, 800);
    // The scroll area takes ownership of content, and the layout makes the view a child of
    // content, so nothing here is deleted by hand.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *view = new StorageArtifactView;
    column->addWidget(view);
    scroll.setWidget(content);
    StorageArtifactModel model;
    StorageVisibleArtifactsProxy proxy;
    proxy.setArtifactModel(&model);
    proxy.setIsReported([](const StorageArtifact &) { return false; });
    view->setModel(&proxy);
    view->setArtifactLayout(layout);
    DelegateImageLoader loader(cache);
    view->artifactDelegate()->setImageLoader(&loader);
    scroll.show();
    // Shows the still empty view and handles its first events before the timer starts, which keeps
    // the cost of opening the window out of the figures.
    QCoreApplication::processEvents();

    QImage frame(scroll.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    model.setArtifacts(artifacts, {});
    // The layout settles in a few passes (the scroll bar appears and narrows the width).
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    // render() paints at once into the image, so the time includes the painting without waiting
    // for the window system to ask for it.
    scroll.viewport()->render(&frame);
    figures.resetAndPaint = msSince(timer);
    figures.painted = view->lastPaintedCount();
    // Read before the event loop turns again, so the count belongs to the paint just made.
    figures.thumbnailsAsked = loader.waitingCount() + loader.runningCount();

    timer.restart();
    // Moves by one viewport height, so that the next paint shows rows that were not visible
    // before. The scroll bar limits the value to its maximum.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->value() +
                                         scroll.viewport()->height());
    QCoreApplication::processEvents();
    scroll.viewport()->render(&frame);
    figures.scroll = msSince(timer);
    return figures;
}

// Collects the aspect ratios before the timer starts, so only the placement itself is timed. An
// empty result is reported as -1.
double measureMasonry(const QList<StorageArtifact> &artifacts)
{
    QList<qreal> ratios;
    ratios.reserve(artifacts.size());
    for (const StorageArtifact &artifact : artifacts)
        ratios.append(artifact.previewAspectRatio());
    QElapsedTimer timer;
    timer.start();
    const QList<QRectF> rects = StorageArtifactGeometry::masonry(ratios, 1068);
    const double ms = msSince(timer);
    return rects.isEmpty() ? -1 : ms;
}

// Times a change of the filter on a proxy that already has its model. Ids ending in 7 count as
// reported, one in ten: of 10,000 artifacts, 1,000.
double measureProxy(const QList<StorageArtifact> &artifacts)
{
    StorageArtifactModel model;
    model.setArtifacts(artifacts, {});
    StorageVisibleArtifactsProxy proxy;
    proxy.setArtifactModel(&model);
    QElapsedTimer timer;
    timer.start();
    proxy.setIsReported([](const StorageArtifact &artifact) { return artifact.id.endsWith(u'7'); });
    // Asking for the rows inside the timed span also catches filtering that a proxy may put off
    // until its rows are needed.
    const int rows = proxy.rowCount();
    const double ms = msSince(timer);
    return rows > 0 ? ms : -1;
}

void printRow(const char *what, double small, double large, double goal)
{
    // A small figure of zero or less gives the ratio 0 instead of a division. With 2 ms and 30 ms
    // the ratio is 15, which a goal of 12 marks as OVER.
    const double ratio = small > 0 ? large / small : 0;
    std::printf("%-32s %10.2f ms %10.2f ms   x%.1f (goal <= %.0f)%s\n",
                what,
                small,
                large,
                ratio,
                goal,
                ratio <= goal ? "" : "  OVER");
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the application object, which reads it. Unlike a default, this replaces any
    // value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // The cache lives in the temporary folder, which is declared first and so is removed only
    // after the cache is gone.
    ImageFileCache cache(folder.filePath(u"images"_s));
    const QList<StorageArtifact> small = synthetic(1'000);
    const QList<StorageArtifact> medium = synthetic(10'000);
    const QList<StorageArtifact> large = synthetic(100'000);
    std::printf("%-32s %13s %13s\n", "", "1,000", "100,000");
    for (StorageLayout layout : {StorageLayout::list, StorageLayout::grid, StorageLayout::block}) {
        const char *name = layout == StorageLayout::list   ? "list"
                           : layout == StorageLayout::grid ? "grid"
                                                           : "block";
        const Figures a = measure(layout, small, cache);
        const Figures b = measure(layout, large, cache);
        const QByteArray reset = QByteArray(name) + " reset + first paint";
        const QByteArray scroll = QByteArray(name) + " one screen of scrolling";
        // The artifacts grow a hundredfold but the goal is 2: reset, paint and scrolling should
        // depend on what is visible, not on the length of the list.
        printRow(reset.constData(), a.resetAndPaint, b.resetAndPaint, 2);
        printRow(scroll.constData(), a.scroll, b.scroll, 2);
        std::printf("%-32s %10d    %10d      (items painted / thumbnails asked: %d / %d)\n",
                    (QByteArray(name) + " painted").constData(),
                    a.painted,
                    b.painted,
                    b.painted,
                    b.thumbnailsAsked);
    }
    std::printf("%-32s %13s %13s\n", "", "10,000", "100,000");
    // Here each artifact has to be handled, so ten times as many may take ten times as long; 12
    // leaves some room for noise.
    printRow("masonry placement", measureMasonry(medium), measureMasonry(large), 12);
    printRow("proxy filter", measureProxy(medium), measureProxy(large), 12);
    return 0;
}
