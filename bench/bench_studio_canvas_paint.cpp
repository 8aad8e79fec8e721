// Paints canvas graphs of 200 and 2,000 nodes (edges at the same density) in a 1600 x 1000
// viewport at scale 1: 200 frames of a pan through the middle into an image by the view's own
// paint path, then the cost of one drag step (a moved node, the graph set again). Prints the
// mean and 95th-percentile frame times, the drag step, and the ratios between the sizes.

#include "features/studio/desktop/studio_desktop_canvas_viewport.h"
#include "features/studio/studio_canvas_graph_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Lays the nodes out in a near-square grid with fixed spacing. More nodes make the canvas larger
// but not denser, so a viewport in the middle shows about as many cards at either size.
StudioCanvasGraph graphOf(int count)
{
    static const char *const kTypes[] = {"text", "image", "video", "skill"};
    StudioCanvasGraph graph;
    graph.canvas.id = QStringLiteral("bench");
    // Rounded up so that the grid has no more rows than columns: 200 nodes give 15 columns and
    // 2,000 give 45.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        StudioCanvasNode node;
        node.id = QStringLiteral("n%1").arg(i);
        node.type = QString::fromLatin1(kTypes[i % 4]);
        node.x = (i % columns) * 420.0;
        node.y = (i / columns) * 300.0;
        node.data = Json{{"kind", kTypes[i % 4]},
                         {"title", "Node " + std::to_string(i)},
                         {"content", "A few words of content that wrap over two lines or so."}};
        graph.nodes.append(node);
        StudioCanvasEdge edge;
        edge.id = QStringLiteral("e%1").arg(i);
        edge.source = node.id;
        // Most edges join neighbours in a row. The one at the end of a row runs back across the
        // grid to the next row, and the last node's returns to the first.
        edge.target = QStringLiteral("n%1").arg((i + 1) % count);
        edge.role = QStringLiteral("flow");
        graph.edges.append(edge);
    }
    return graph;
}

struct Figures
{
    double meanMs = 0;
    double p95Ms = 0;
    double dragMs = 0;
    double viewMs = 0;
    int relaidOut = 0;
};

Figures run(int count)
{
    StudioDesktopCanvasViewport viewport;
    viewport.resize(1600, 1000);
    auto *view = new StudioCanvasGraphView(&viewport);
    StudioCanvasGraph graph = graphOf(count);
    view->setGraph(graph);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    // Read after setGraph(), as the size is that of the graph being shown.
    const QSizeF canvas = view->canvasSize();
    // The top left corner of a view centred on the canvas: 800 and 500 are half the image's width
    // and height.
    const QPointF middle(canvas.width() / 2 - 800, canvas.height() / 2 - 500);
    std::vector<double> frames;
    for (int frame = 0; frame < 200; ++frame) {
        // Pans from -400 to 396 units across and half as far down, passing the exact middle at
        // frame 100.
        const double offset = (frame - 100) * 4.0;
        viewport.setTransform(
            QTransform::fromTranslate(-middle.x() - offset, -middle.y() - offset / 2));
        // Starts after the transform is set, so the frame time covers painting only. The painter
        // is ended before the time is read, so that finishing the image counts as well.
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        view->paintCanvas(painter, image.rect());
        painter.end();
        frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    Figures figures;
    for (const double ms : frames)
        figures.meanMs += ms;
    figures.meanMs /= frames.size();
    // The percentile below is an index into sorted times: with 200 frames it is element 190, which
    // leaves nine slower ones.
    std::sort(frames.begin(), frames.end());
    figures.p95Ms = frames[size_t(frames.size() * 0.95)];

    // Taken after the frames, so that only layouts made by the steps below are counted.
    const int before = view->layoutsMade();
    const int steps = 50;
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step) {
        // Copies the node list, moves the middle node 3 units right and builds a new graph from
        // it. Over 50 steps the node travels 150 units. The copying grows with the number of nodes
        // and is part of dragMs.
        graph = graph.copyWith([&] {
            QList<StudioCanvasNode> nodes = graph.nodes;
            nodes[count / 2].x += 3;
            return nodes;
        }());
        view->setGraph(graph);
    }
    figures.dragMs = timer.nsecsElapsed() / 1e6 / steps;
    // The view's share alone: the same graph set again, without building a moved copy.
    QElapsedTimer viewOnly;
    viewOnly.start();
    for (int step = 0; step < steps; ++step)
        view->setGraph(graph);
    figures.viewMs = viewOnly.nsecsElapsed() / 1e6 / steps;
    // Covers both loops, the 50 moves and the 50 repeats of an unmoved graph.
    figures.relaidOut = view->layoutsMade() - before;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. The offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures small = run(200);
    const Figures large = run(2000);
    for (const auto &[count, figures] : {std::pair{200, small}, std::pair{2000, large}}) {
        std::printf("%5d nodes: frame mean %.3f ms, p95 %.3f ms; drag step %.3f ms "
                    "(the view's share %.3f ms), cards laid out again %d\n",
                    count,
                    figures.meanMs,
                    figures.p95Ms,
                    figures.dragMs,
                    figures.viewMs,
                    figures.relaidOut);
    }
    std::printf("frame ratio 2000/200: %.2f (goal <= 1.25)\n", large.meanMs / small.meanMs);
    std::printf("drag ratio 2000/200: %.2f (goal <= 12)\n", large.dragMs / small.dragMs);
    return 0;
}
