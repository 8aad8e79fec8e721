// Paints the relationship graph at one size for 10 nodes with 20 edges and 100 nodes with 200,
// and exports graphs of 3 and 40 nodes: painting stays linear in nodes plus edges, and the
// export follows the pixel count (960 and 3072 pixels a side).

#include "bench_per_entry.h"

#include "features/studio/tavvi/tavvi_graph_painter.h"
#include "features/studio/tavvi/tavvi_relationship_graph.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

TavviGraphPainter graphOf(int nodes, int edges)
{
    TavviGraphNames names;
    for (int i = 0; i < nodes; ++i)
        names.append({QStringLiteral("c%1").arg(i), QStringLiteral("Character %1").arg(i)});
    QList<TavviRelationshipEdge> links;
    // Edge i runs from node i % nodes to node (i * 7 + 1) % nodes; with 10 nodes, edge 3 joins c3
    // to c2. An edge would loop back to its own node only if nodes divided 6 * i + 1, which no
    // even number or multiple of 3 does, so the sizes used here (3, 10, 40 and 100) have no loops.
    // Edges need at least one node, or the remainder divides by zero.
    for (int i = 0; i < edges; ++i) {
        links.append({i % 2 == 0,
                      QStringLiteral("c%1").arg(i % nodes),
                      QStringLiteral("link %1").arg(i),
                      QStringLiteral("c%1").arg((i * 7 + 1) % nodes)});
    }
    return TavviGraphPainter(std::make_shared<const TavviGraphNames>(names),
                             std::make_shared<const QList<TavviRelationshipEdge>>(links),
                             VantleColorScheme::standard(VantleBrightness::Light),
                             Qt::LeftToRight,
                             std::nullopt);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin when the application object is made, so this has to come first.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    report("graph paint (per node + edge)", 30, 300, [&](int entries) {
        // One third nodes and two thirds edges: 30 entries give 10 and 20, 300 give 100 and 200.
        const TavviGraphPainter painter = graphOf(entries / 3, entries * 2 / 3);
        return nanosecondsPerRun([&] {
            QPainter target(&canvas);
            painter.paint(target, QSizeF(canvas.size()));
            return std::size_t(1);
        });
    });

    // Holds the nanoseconds of a whole export, not divided by its pixels; the division happens in
    // the last line printed.
    double perPixel[2] = {};
    const int nodes[2] = {3, 40};
    for (int i = 0; i < 2; ++i) {
        const TavviGraphPainter painter = graphOf(nodes[i], nodes[i]);
        const int side = TavviRelationshipGraph::exportSide(painter.extent());
        const double ns = nanosecondsPerRun([&] {
            const QImage image = TavviRelationshipGraph::exportImage(painter);
            // An encoding that yields no value counts as 0 bytes instead of stopping the run.
            return std::size_t(
                TavviRelationshipGraph::encodePng(image).value_or(QByteArray()).size());
        });
        perPixel[i] = ns;
        std::printf("graph export %2d nodes %4d px: %10.2f ms\n", nodes[i], side, ns / 1e6);
    }
    // The sides differ by 3.2, so the pixels differ by 10.24; an export that follows the pixel
    // count prints a first figure near that.
    std::printf("graph export 3072 / 960: %.2f (pixels %.2f)\n",
                perPixel[1] / perPixel[0],
                (3072.0 * 3072.0) / (960.0 * 960.0));
    return 0;
}
