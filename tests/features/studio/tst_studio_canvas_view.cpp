/*
 * Checks the canvas graph view, the viewport around it, the side panel layout and the save
 * shortcut as plain widgets, with no service behind them. The tests work in two spaces: canvas
 * coordinates, where node positions are laid out, and view coordinates, reached through the
 * viewport's transform. Graphs are built by small helpers, placed in a viewport, driven with
 * synthetic mouse, wheel and key events, and then compared with exact numbers. Those numbers fix
 * layout constants, so a change to a margin, card size or zoom step shows up here.
 */
#include "features/studio/desktop/studio_desktop_canvas_layout.h"
#include "features/studio/desktop/studio_desktop_canvas_viewport.h"
#include "features/studio/desktop/studio_desktop_save_shortcut.h"
#include "features/studio/studio_canvas_graph_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPointingDevice>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Leaves width and height unset, so the card gets its default size, which the tests below expect
// to be 300 by 200. The title travels inside the data object, where the view reads it for the
// accessible name.
StudioCanvasNode node(const QString &id, double x, double y, const QString &title = u"Card"_s)
{
    StudioCanvasNode result{.id = id, .type = u"text"_s, .x = x, .y = y};
    result.data = Json{{"kind", "text"}, {"title", title.toStdString()}};
    return result;
}

// The id is the two node ids joined, as in "ab" for a to b, so two edges with the same ends would
// share an id.
StudioCanvasEdge edge(const QString &source, const QString &target)
{
    return StudioCanvasEdge{.id = source + target, .source = source, .target = target};
}

StudioCanvasGraph graphOf(QList<StudioCanvasNode> nodes, QList<StudioCanvasEdge> edges = {})
{
    StudioCanvasGraph graph;
    graph.canvas.id = u"c1"_s;
    graph.nodes = std::move(nodes);
    graph.edges = std::move(edges);
    return graph;
}

// A viewport of a size with a graph view in it.
struct ViewFixture
{
    // The viewport gets its size before the graph is set. No transform is applied, so a test
    // starts at the identity, where view and canvas coordinates agree.
    explicit ViewFixture(const StudioCanvasGraph &graph, QSize size = QSize(800, 600))
    {
        viewport.resize(size);
        view = new StudioCanvasGraphView(&viewport);
        view->setGraph(graph);
    }

    StudioDesktopCanvasViewport viewport;
    // Set by the constructor and not deleted by the fixture itself; it is built on the viewport
    // member, so it must not be used after the fixture is gone.
    StudioCanvasGraphView *view = nullptr;
};

// Sends an old-style mouse wheel event: the pixel delta is empty, so only the angle, where 120 is
// one notch, says how far to scroll. Delivery is synchronous, so a caller can check the transform
// on the next line.
void sendWheel(QWidget *widget, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(at,
                      widget->mapToGlobal(at),
                      QPoint(),
                      angle,
                      Qt::NoButton,
                      modifiers,
                      Qt::NoScrollPhase,
                      false,
                      Qt::MouseEventNotSynthesized,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestStudioCanvasView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singleNodeGeometry();
    void canvasSize_data();
    void canvasSize();
    void edgeToMissingNodeIsSkipped();
    void nearCardsCurveKeepsMinimumControl();
    void fitScale_data();
    void fitScale();
    void zoomLimits();
    void wheelZoomAboutPointer();
    void scrollZoomFactor();
    void wheelPansAgainstScroll();
    void dragLeftmostKeepsOthersStill();
    void clickEditsAndPressActionEdits();
    void panelWidth_data();
    void panelWidth();
    void saveShortcut_data();
    void saveShortcut();
    void saveTooltip();
};

// Node coordinates are shifted by a margin of 240 on both axes, so a node at 0,0 lands on 240,240
// and its 300 by 200 card ends at 540,440. The content needs less than 1400 by 1000, which is the
// smallest canvas.
void TestStudioCanvasView::singleNodeGeometry()
{
    ViewFixture fixture(graphOf({node(u"a"_s, 0, 0)}));
    QCOMPARE(fixture.view->canvasSize(), QSizeF(1400, 1000));
    QCOMPARE(fixture.view->positions().value(u"a"_s), QPointF(240, 240));
    QCOMPARE(fixture.view->contentBounds(), QRectF(QPointF(240, 240), QPointF(540, 440)));
    // At the identity the card sits where the canvas puts it.
    QCOMPARE(fixture.view->cardRectByKey(u"studio-canvas-node-a"_s).topLeft(), QPointF(240, 240));
}

void TestStudioCanvasView::canvasSize_data()
{
    QTest::addColumn<QPointF>("second");
    QTest::addColumn<QSizeF>("size");
    // Across: 240 margin + 2000 + 300 card width + 180 on the far side = 2720. The height stays at
    // its minimum of 1000.
    QTest::newRow("wide") << QPointF(2000, 0) << QSizeF(2720, 1000);
    // Down: 240 + 1500 + 200 card height + 180 = 2120, while the width stays at its minimum of
    // 1400.
    QTest::newRow("tall") << QPointF(0, 1500) << QSizeF(1400, 2120);
}

void TestStudioCanvasView::canvasSize()
{
    QFETCH(QPointF, second);
    QFETCH(QSizeF, size);
    ViewFixture fixture(graphOf({node(u"a"_s, 0, 0), node(u"b"_s, second.x(), second.y())}));
    QCOMPARE(fixture.view->canvasSize(), size);
}

void TestStudioCanvasView::edgeToMissingNodeIsSkipped()
{
    ViewFixture fixture(graphOf({node(u"a"_s, 0, 0), node(u"b"_s, 500, 0)},
                                {edge(u"a"_s, u"gone"_s), edge(u"a"_s, u"b"_s)}));
    // The result holds indexes into the graph's edge list, not a count: index 0 points at a
    // missing node and is left out, and index 1 is kept.
    QCOMPARE(fixture.view->drawnEdges(), QList<int>{1});
}

void TestStudioCanvasView::nearCardsCurveKeepsMinimumControl()
{
    // The arguments are the cards' top left corners. The curve leaves the right side at 240 + 300
    // = 540, 72 below the top, and enters the left side of the other card at 640. The gap is only
    // 100, yet each control point lies 80 away from its end, so the two cross over: 620 for the
    // start and 560 for the end.
    const StudioCanvasGraphView::Curve curve =
        StudioCanvasGraphView::curveBetween(QPointF(240, 240), QPointF(640, 240));
    QCOMPARE(curve.start, QPointF(540, 312));
    QCOMPARE(curve.end, QPointF(640, 312));
    QCOMPARE(curve.control1, QPointF(620, 312));
    QCOMPARE(curve.control2, QPointF(560, 312));
}

void TestStudioCanvasView::fitScale_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QSizeF>("content");
    QTest::addColumn<double>("fit");
    QTest::addColumn<double>("minimum");
    // The content would fit at more than twice its size, but fitting does not enlarge beyond 1.
    QTest::newRow("one node") << QSize(800, 600) << QSizeF(300, 200) << 1.0 << 0.25;
    // The content is padded by 64 in all: 800 / 3064 is about 0.261 and 600 / 2064 about 0.291,
    // and the smaller one wins so that both sides fit.
    QTest::newRow("large") << QSize(800, 600) << QSizeF(3000, 2000) << 800.0 / 3064 << 0.25;
    // A viewport without a size gives no usable ratio, so the scale falls back to 1 instead of 0.
    QTest::newRow("zero sized") << QSize(0, 0) << QSizeF(3000, 2000) << 1.0 << 0.25;
}

void TestStudioCanvasView::fitScale()
{
    QFETCH(QSize, viewport);
    QFETCH(QSizeF, content);
    QFETCH(double, fit);
    QFETCH(double, minimum);
    StudioDesktopCanvasViewport view;
    view.resize(viewport);
    view.setCanvas(QPointF(), QRectF(QPointF(240, 240), content));
    QCOMPARE(view.fitScale(), fit);
    QCOMPARE(view.minimumScale(), minimum);
}

void TestStudioCanvasView::zoomLimits()
{
    StudioDesktopCanvasViewport view;
    view.resize(800, 600);
    view.setCanvas(QPointF(), QRectF(240, 240, 300, 200));
    // Starts close to the upper limit, so that one step in would pass 2.5 and has to be cut to it.
    view.setTransform(QTransform::fromScale(2.2, 2.2));
    view.zoomInButton()->click();
    QCOMPARE(view.scale(), 2.5);
    // Twenty steps are far more than needed to get from 2.5 down to 0.25, so the later clicks show
    // that the scale stays at the limit.
    for (int i = 0; i < 20; ++i)
        view.zoomOutButton()->click();
    QCOMPARE(view.scale(), 0.25);
    view.fitButton()->click();
    QCOMPARE(view.scale(), 1.0);
    // Fitting also centres: the middle of the content, 240 + 150 and 240 + 100, lands in the
    // middle of the 800 by 600 viewport.
    QCOMPARE(view.transform().map(QPointF(390, 340)), QPointF(400, 300));
}

void TestStudioCanvasView::wheelZoomAboutPointer()
{
    ViewFixture fixture(graphOf({node(u"a"_s, 0, 0)}));
    const QPoint pointer(300, 200);
    // The canvas point under the pointer has to be taken before the zoom; afterwards the new
    // transform must still map it to the pointer.
    const QPointF under = fixture.viewport.transform().inverted().map(QPointF(pointer));
    sendWheel(fixture.view, pointer, QPoint(0, 120), Qt::MetaModifier);
    // One notch counts as 53 pixels of scrolling, and the zoom factor is e raised to pixels / 200,
    // here about 1.30.
    QVERIFY(qFuzzyCompare(fixture.viewport.scale(), std::exp(53.0 / 200)));
    const QPointF after = fixture.viewport.transform().map(under);
    QVERIFY(qFuzzyCompare(after.x(), 300.0) && qFuzzyCompare(after.y(), 200.0));
}

// The same zoom rule without a wheel event: a delta of -100 gives e to the power 100 / 200, so a
// negative vertical delta zooms in. The focal point 100,100 maps to itself before and after.
void TestStudioCanvasView::scrollZoomFactor()
{
    StudioDesktopCanvasViewport view;
    view.resize(800, 600);
    view.scroll(QPointF(0, -100), Qt::MetaModifier, QPointF(100, 100), view.minimumScale());
    QVERIFY(qFuzzyCompare(view.scale(), std::exp(0.5)));
    QCOMPARE(view.transform().map(QPointF(100, 100)), QPointF(100, 100));
}

void TestStudioCanvasView::wheelPansAgainstScroll()
{
    ViewFixture fixture(graphOf({node(u"a"_s, 0, 0)}));
    // Half a notch down moves the content up by half of 53.
    sendWheel(fixture.view, QPoint(10, 10), QPoint(0, -60), Qt::NoModifier);
    QCOMPARE(fixture.viewport.transform().map(QPointF(0, 0)), QPointF(0, -26.5));
    QCOMPARE(fixture.viewport.scale(), 1.0);
}

// Dragging the leftmost card left changes the extent from which the canvas is laid out. The
// rectangles compared are in view coordinates, so a layout shift that the viewport's transform did
// not make up for would show as a jump of b and c.
void TestStudioCanvasView::dragLeftmostKeepsOthersStill()
{
    ViewFixture fixture(
        graphOf({node(u"a"_s, 0, 0), node(u"b"_s, 400, 100), node(u"c"_s, 800, 0)}));
    // Half scale plus an offset, so that mixing up view and canvas units gives a wrong result.
    fixture.viewport.setTransform(QTransform(0.5, 0, 0, 0.5, 30, 20));
    StudioCanvasGraph graph = fixture.view->graph();
    // Plays the part of the page: it adds the delta to its own copy of the graph and hands the
    // whole graph back. Deltas are summed, so they must be increments in canvas units, not totals
    // since the press.
    fixture.view->setOnMove([&](const QString &id, QPointF delta) {
        for (StudioCanvasNode &item : graph.nodes) {
            if (item.id == id) {
                item.x += delta.x();
                item.y += delta.y();
            }
        }
        fixture.view->setGraph(graph);
    });
    // Taken before the press, because the drag changes the layout these are read from.
    const QRectF b = fixture.view->cardRectByKey(u"studio-canvas-node-b"_s);
    const QRectF c = fixture.view->cardRectByKey(u"studio-canvas-node-c"_s);
    const QRectF a = fixture.view->cardRectByKey(u"studio-canvas-node-a"_s);
    const QPoint grip =
        fixture.viewport.transform().mapRect(fixture.view->gripCanvasRect(0)).center().toPoint();
    QTest::mousePress(fixture.view, Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(fixture.view, grip - QPoint(20 * step, 0));
    QTest::mouseRelease(fixture.view, Qt::LeftButton, {}, grip - QPoint(100, 0));
    // The pointer went 100 view pixels to the left, which at scale 0.5 is 200 canvas units.
    QCOMPARE(graph.nodes[0].x, -200.0);
    QCOMPARE(fixture.view->cardRectByKey(u"studio-canvas-node-b"_s), b);
    QCOMPARE(fixture.view->cardRectByKey(u"studio-canvas-node-c"_s), c);
    QCOMPARE(fixture.view->cardRectByKey(u"studio-canvas-node-a"_s), a.translated(-100, 0));
}

void TestStudioCanvasView::clickEditsAndPressActionEdits()
{
    // Card a covers 240,240 to 540,440 and card b 340,290 to 640,490, so the click at 360,320 is
    // inside both.
    ViewFixture fixture(graphOf({node(u"a"_s, 0, 0, u"First"_s), node(u"b"_s, 100, 50, u"Top"_s)}));
    QStringList edited;
    fixture.view->setOnEdit([&](const StudioCanvasNode &item) { edited.append(item.id); });
    // Where the cards overlap, the later one is hit.
    QTest::mouseClick(fixture.view, Qt::LeftButton, {}, QPoint(360, 320));
    QCOMPARE(edited, QStringList{u"b"_s});
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(fixture.view);
    // Accessible children follow the order of the graph's nodes, so child 0 is a, even though b
    // lies on top of it.
    QCOMPARE(view->childCount(), 2);
    QAccessibleInterface *card = view->child(0);
    QCOMPARE(card->role(), QAccessible::Button);
    QCOMPARE(card->text(QAccessible::Name), u"First"_s);
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(edited, (QStringList{u"b"_s, u"a"_s}));
}

void TestStudioCanvasView::panelWidth_data()
{
    QTest::addColumn<double>("available");
    QTest::addColumn<double>("panel");
    // No panel below 680; -1 stands for the empty optional.
    QTest::newRow("679") << 679.0 << -1.0;
    // The panel takes 26 percent of the width: 680 * 0.26 = 176.8.
    QTest::newRow("680") << 680.0 << 176.8;
    // 26 percent would be 260, so this row meets the cap of 232.
    QTest::newRow("1000") << 1000.0 << 232.0;
}

void TestStudioCanvasView::panelWidth()
{
    QFETCH(double, available);
    QFETCH(double, panel);
    const std::optional<double> width = StudioDesktopCanvasLayout::panelWidth(available);
    QCOMPARE(width.value_or(-1.0), panel);
    StudioDesktopCanvasLayout layout;
    layout.setNodeTitles({u"A"_s});
    layout.resize(int(available), 500);
    layout.show();
    // Exactly one of the panel and the bar with the list button is shown. isHidden reads the
    // widget's own flag, so the answer does not depend on its ancestors being on screen.
    QCOMPARE(!layout.panel()->isHidden(), panel > 0);
    QCOMPARE(!layout.listButton()->parentWidget()->isHidden(), panel < 0);
}

void TestStudioCanvasView::saveShortcut_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("saves");
    QTest::newRow("control") << int(Qt::ControlModifier) << false << 1;
    QTest::newRow("meta") << int(Qt::MetaModifier) << false << 1;
    // An automatic repeat of a held key counts as a further save, so this row ends at two calls.
    QTest::newRow("control repeated") << int(Qt::ControlModifier) << true << 1;
    // The modifiers must match exactly; an extra Shift or Alt makes it another key combination.
    QTest::newRow("control shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false << 0;
    QTest::newRow("meta alt") << int(Qt::MetaModifier | Qt::AltModifier) << false << 0;
}

void TestStudioCanvasView::saveShortcut()
{
    QFETCH(int, modifiers);
    QFETCH(bool, repeat);
    QFETCH(int, saves);
    int count = 0;
    QWidget window;
    auto *content = new QWidget;
    auto *shortcut = new StudioDesktopSaveShortcut([&] { ++count; }, content, &window);
    window.resize(300, 200);
    shortcut->resize(300, 200);
    window.show();
    // Focus is only reported within the active window, so the window has to be active before
    // hasFocus and focusWidget mean anything.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // No click: the holder took the focus when it was shown.
    QVERIFY(shortcut->hasFocus());
    // Qt's entry for keys that may be shortcuts, as QTest uses it, with the repeat flag.
    const auto mods = Qt::KeyboardModifiers(modifiers);
    qt_sendShortcutOverrideEvent(QApplication::focusWidget(), 0, Qt::Key_S, mods, u"s"_s, false);
    if (repeat)
        qt_sendShortcutOverrideEvent(QApplication::focusWidget(), 0, Qt::Key_S, mods, u"s"_s, true);
    QCOMPARE(count, repeat ? 2 : saves);
}

void TestStudioCanvasView::saveTooltip()
{
    QCOMPARE(studioDesktopSaveTooltip(u"Save canvas"_s), u"Save canvas (⌘S)"_s);
}

// Creates a QApplication, which widgets need, and runs the slots. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestStudioCanvasView)
#include "tst_studio_canvas_view.moc"
