/*
 * Checks the relationship graph at three levels: the geometry a painter works out from names and
 * edges, the pan and zoom transform on its own, and the whole widget with its toolbar and PNG
 * export. Geometry tests build a painter through painterOf and compare coordinates without a
 * window. Widget tests go through Harness, which puts the graph under the strings and theme scopes
 * and collects its error messages. Export tests set a save dialog of their own before the export
 * starts, so the file choice is made in code.
 */
#include "features/studio/tavvi/tavvi_graph_area.h"
#include "features/studio/tavvi/tavvi_graph_painter.h"
#include "features/studio/tavvi/tavvi_graph_transform.h"
#include "features/studio/tavvi/tavvi_relationship_graph.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "support/await_task.h"

#include <QAccessible>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Names = std::shared_ptr<const TavviGraphNames>;
using Edges = std::shared_ptr<const QList<TavviRelationshipEdge>>;

// Makes the ids c0, c1 and so on, with the same text for each. Two calls with equal arguments
// return equal lists in separate shared objects, which shouldRepaint uses to tell identity from
// equality.
Names namesOf(int count, const QString &name = u"Name"_s)
{
    TavviGraphNames names;
    for (int i = 0; i < count; ++i)
        names.append({u"c%1"_s.arg(i), name.isNull() ? QString() : name});
    return std::make_shared<const TavviGraphNames>(names);
}

// Taken by value and moved into the shared list, so a braced list at the call is not copied again.
Edges edgesOf(QList<TavviRelationshipEdge> edges)
{
    return std::make_shared<const QList<TavviRelationshipEdge>>(std::move(edges));
}

// count directed edges from c0 to c1.
Edges repeatedEdges(int count)
{
    // The copies agree in ends, label and direction, so they compete for one path, and a dense
    // graph can fold them into a single curve.
    QList<TavviRelationshipEdge> edges;
    for (int i = 0; i < count; ++i)
        edges.append({true, u"c0"_s, u"knows"_s, u"c1"_s});
    return edgesOf(edges);
}

VantleColorScheme lightScheme()
{
    return VantleColorScheme::standard(VantleBrightness::Light);
}

// Fixes the light scheme and left-to-right direction, so geometry tests vary just names, edges and
// focus. No focus is nullopt; data rows that hold an empty string for it are converted before they
// get here.
TavviGraphPainter painterOf(Names names, Edges edges, std::optional<QString> focus = std::nullopt)
{
    return TavviGraphPainter(
        std::move(names), std::move(edges), lightScheme(), Qt::LeftToRight, std::move(focus));
}

// The tolerance is absolute, 1e-6 units: the expected points are exact, while the painter's come
// out of floating-point arithmetic.
bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// Adds up the differences of red, green and blue and leaves out alpha, so the result runs from 0
// to 765. Colours one step apart in each channel have distance 3, the largest that the export
// tests accept as equal.
int colourDistance(QRgb a, const QColor &b)
{
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) +
           std::abs(qBlue(a) - b.blue());
}

struct Harness
{
    explicit Harness(VantleBrightness brightness = VantleBrightness::Light)
        : theme(VantleAppTheme::standard(brightness))
    {
        strings.setChild(&theme);
        window = new QWidget;
        window->resize(640, 600);
        theme.setChild(window);
        graph = new TavviRelationshipGraph(window);
        graph->resize(640, 600);
        // The sink captures this, so a harness has to stay where it was built.
        graph->setErrorSink(
            [this](const QWidget *, const QString &message) { errors.append(message); });
        strings.resize(640, 600);
        strings.show();
        graph->show();
    }

    AppStringsScope strings{AppStrings::english()};
    // Declared after strings, and so destroyed before it, because strings is given it as a child
    // and a Qt parent deletes the children it still has.
    ThemeScope theme;
    QWidget *window = nullptr;
    // Guarded because one test deletes the graph in the middle of an export; the pointer then
    // reads as null.
    QPointer<TavviRelationshipGraph> graph;
    QStringList errors;
};

} // namespace

class TestTavviRelationshipGraph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void oppositeEdgesFanOut();
    void denseEdges_data();
    void denseEdges();
    void edgeWithoutNodeIsSkipped();
    void labelsOverNodesOrLabelsAreLeftOut_data();
    void labelsOverNodesOrLabelsAreLeftOut();
    void shouldRepaint_data();
    void shouldRepaint();

    void zoomInSteps();
    void zoomOutFromPanReturnsToIdentity();
    void zoomKeepsTheCentre();
    void focusChangeResetsTheTransform();
    void hint_data();
    void hint();

    void exportSizes_data();
    void exportSizes();
    void exportColours();
    void denseExportHasNoArrowheads();
    void exportButtonDisabledUntilTheEnd();
    void viewGoneWhileDialogOpen();
    void failingWriteShowsOneToast();
    void toolbarThroughAccessibility();
};

// The centres may be fewer than count: the row with ten checks just the top node. In these rows
// the extent is twice the radius plus 160, so 112 gives 384 and 240 gives 640. The radii 120 for
// five names and 240 for ten are 24 a name, while one and four names get 112.
void TestTavviRelationshipGraph::layout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("extent");
    QTest::addColumn<QList<QPointF>>("centres");

    QTest::newRow("one character in the centre")
        << 1 << QString() << 112.0 << 384.0 << QList<QPointF>{{192, 192}};
    // The centre is at 192 and the radius is 112, so the top lies at 192 - 112 = 80 and the right
    // at 192 + 112 = 304.
    QTest::newRow("four around the centre")
        << 4 << QString() << 112.0 << 384.0
        << QList<QPointF>{{192, 80}, {304, 192}, {192, 304}, {80, 192}};
    QTest::newRow("ten") << 10 << QString() << 240.0 << 640.0 << QList<QPointF>{{320, 80}};
    // The focus comes first, then the others from the top, clockwise.
    QTest::newRow("focus in the centre")
        << 5 << u"c2"_s << 120.0 << 400.0
        << QList<QPointF>{{200, 200}, {200, 80}, {320, 200}, {200, 320}, {80, 200}};
}

void TestTavviRelationshipGraph::layout()
{
    QFETCH(int, count);
    QFETCH(QString, focus);
    QFETCH(qreal, radius);
    QFETCH(qreal, extent);
    QFETCH(QList<QPointF>, centres);
    const std::optional<QString> focused = focus.isEmpty() ? std::nullopt : std::optional(focus);
    const TavviGraphPainter painter = painterOf(namesOf(count), edgesOf({}), focused);
    QCOMPARE(painter.radius(), radius);
    QCOMPARE(painter.extent(), extent);
    const TavviGraphPainter::Geometry shape = painter.geometry();
    // Checked first, because the loop below indexes the nodes.
    QCOMPARE(shape.nodes.size(), count);
    for (qsizetype i = 0; i < centres.size(); ++i) {
        QVERIFY2(near(shape.nodes[i].centre, centres[i]), qPrintable(QString::number(i)));
        QCOMPARE(shape.nodes[i].box.size(), QSizeF(120, 36));
        // With a focus, node 0 carries the mark: c2 is third in the input but comes first here.
        // Without one, the nodes checked must be unmarked.
        QCOMPARE(shape.nodes[i].focus, focused && i == 0);
    }
    if (focused)
        QCOMPARE(shape.nodes.first().id, focus);
}

// Two edges on one pair must not cover each other: the first stays straight, with its control
// point in the middle, and the second bows out by 24 units. Just the length of the bow is checked,
// so it may go to either side.
void TestTavviRelationshipGraph::oppositeEdgesFanOut()
{
    const TavviGraphPainter painter = painterOf(
        namesOf(2), edgesOf({{true, u"c0"_s, u"a"_s, u"c1"_s}, {true, u"c1"_s, u"b"_s, u"c0"_s}}));
    const TavviGraphPainter::Geometry shape = painter.geometry();
    QCOMPARE(shape.curves.size(), 2);
    const QPointF middle(192, 192);
    QVERIFY(near(shape.curves[0].control, middle));
    const QPointF bow = shape.curves[1].control - middle;
    QCOMPARE(std::hypot(bow.x(), bow.y()), 24.0);
    // From the top node down: the ends sit 2 units outside the boxes.
    QVERIFY(near(shape.curves[0].start, {192, 100}));
    // Half the box height of 36 is 18, so the start is 80 + 18 + 2 = 100 and the end is 304 - 18 -
    // 2 = 284.
    QVERIFY(near(shape.curves[0].end, {192, 284}));
    // The first arrow point is the tip and lies on the curve's end. denseExportHasNoArrowheads
    // relies on this order when it takes points 1 and 2 as the base.
    for (const TavviGraphPainter::Curve &curve : shape.curves) {
        QCOMPARE(curve.arrow.size(), 3);
        QVERIFY(near(curve.arrow.first(), curve.end));
    }
    QCOMPARE(shape.edgeAlpha, 1.0);
}

// 16 edges are still drawn in full, and at 17 the graph is dense. As the edges share one pair, 17
// of them fold into one curve, without an arrowhead and at alpha 0.35. A focus brings the alpha
// back to 1.0, but not the arrowheads or the separate curves.
void TestTavviRelationshipGraph::denseEdges_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("curves");
    QTest::addColumn<qreal>("alpha");
    QTest::addColumn<bool>("arrows");

    QTest::newRow("16 edges") << 16 << QString() << 16 << 1.0 << true;
    QTest::newRow("17 edges") << 17 << QString() << 1 << 0.35 << false;
    QTest::newRow("17 edges with a focus") << 17 << u"c2"_s << 1 << 1.0 << false;
}

void TestTavviRelationshipGraph::denseEdges()
{
    QFETCH(int, count);
    QFETCH(QString, focus);
    QFETCH(int, curves);
    QFETCH(qreal, alpha);
    QFETCH(bool, arrows);
    const std::optional<QString> focused = focus.isEmpty() ? std::nullopt : std::optional(focus);
    const TavviGraphPainter::Geometry shape =
        painterOf(namesOf(4), repeatedEdges(count), focused).geometry();
    QCOMPARE(shape.curves.size(), curves);
    QCOMPARE(shape.edgeAlpha, alpha);
    QCOMPARE(!shape.curves.first().arrow.isEmpty(), arrows);
    // Nothing is said about labels in the sparse row, since overlapping ones may be left out there
    // too.
    if (!arrows)
        QVERIFY(shape.labels.isEmpty());
}

// Covers two kinds of edge that give no curve: c0 to zz, an id that is not among the names, and c1
// to c1, which would start and end at the same node.
void TestTavviRelationshipGraph::edgeWithoutNodeIsSkipped()
{
    const TavviGraphPainter::Geometry shape =
        painterOf(namesOf(3),
                  edgesOf({{false, u"c0"_s, u"x"_s, u"zz"_s}, {false, u"c1"_s, u"y"_s, u"c1"_s}}))
            .geometry();
    QVERIFY(shape.curves.isEmpty());
    QVERIFY(shape.labels.isEmpty());
}

// The first label keeps its spot: with two edges on one pair, friends stays and rivals is left
// out. A label that would cover a node is left out even if it is the first.
void TestTavviRelationshipGraph::labelsOverNodesOrLabelsAreLeftOut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QList<TavviRelationshipEdge>>("edges");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("one label") << 2 << QString()
                               << QList<TavviRelationshipEdge>{{false, u"c0"_s, u"x"_s, u"c1"_s}}
                               << QStringList{u"x"_s};
    QTest::newRow("over an earlier label")
        << 2 << QString()
        << QList<TavviRelationshipEdge>{{false, u"c0"_s, u"friends"_s, u"c1"_s},
                                        {false, u"c0"_s, u"rivals"_s, u"c1"_s}}
        << QStringList{u"friends"_s};
    // Top to bottom through the focus in the middle.
    QTest::newRow("over a node") << 5 << u"c4"_s
                                 << QList<TavviRelationshipEdge>{{false, u"c0"_s, u"x"_s, u"c2"_s}}
                                 << QStringList{};
}

void TestTavviRelationshipGraph::labelsOverNodesOrLabelsAreLeftOut()
{
    QFETCH(int, count);
    QFETCH(QString, focus);
    QFETCH(QList<TavviRelationshipEdge>, edges);
    QFETCH(QStringList, labels);
    const std::optional<QString> focused = focus.isEmpty() ? std::nullopt : std::optional(focus);
    const TavviGraphPainter::Geometry shape =
        painterOf(namesOf(count), edgesOf(edges), focused).geometry();
    // Leaving out a label must not remove its curve, so there are still as many curves as edges.
    QCOMPARE(shape.curves.size(), edges.size());
    QStringList drawn;
    for (const TavviGraphPainter::Label &label : shape.labels)
        drawn.append(label.text);
    QCOMPARE(drawn, labels);
}

// Names and edges count as changed by object, not by content, while the colour scheme is compared
// by value. Whoever builds a painter has to pass on the same shared objects to avoid a repaint.
void TestTavviRelationshipGraph::shouldRepaint_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("repaint");

    QTest::newRow("same objects and values") << 0 << false;
    QTest::newRow("equal names, another object") << 1 << true;
    QTest::newRow("equal edges, another object") << 2 << true;
    QTest::newRow("another focus") << 3 << true;
    QTest::newRow("other colours") << 4 << true;
    QTest::newRow("another direction") << 5 << true;
    QTest::newRow("equal colours, another copy") << 6 << false;
}

void TestTavviRelationshipGraph::shouldRepaint()
{
    QFETCH(int, change);
    QFETCH(bool, repaint);
    Names names = namesOf(3);
    Edges edges = repeatedEdges(2);
    std::optional<QString> focus = u"c1"_s;
    VantleColorScheme colors = lightScheme();
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Built before the change is applied, so both painters share whatever the change leaves alone;
    // change 0 hands over the very same pointers.
    const TavviGraphPainter old(names, edges, colors, direction, focus);
    if (change == 1)
        names = namesOf(3);
    if (change == 2)
        edges = repeatedEdges(2);
    if (change == 3)
        focus = u"c2"_s;
    if (change == 4)
        colors = VantleColorScheme::standard(VantleBrightness::Dark);
    if (change == 5)
        direction = Qt::RightToLeft;
    if (change == 6)
        colors = lightScheme();
    QCOMPARE(TavviGraphPainter(names, edges, colors, direction, focus).shouldRepaint(old), repaint);
}

// Each click multiplies the scale by 1.5. After 5.0625 the next product would be 7.59375, so the
// scale stops at the maximum of 6 and the button goes off. Zooming out is disabled at first
// because the graph opens at scale 1.
void TestTavviRelationshipGraph::zoomInSteps()
{
    Harness harness;
    harness.graph->setGraph(namesOf(4), edgesOf({}), std::nullopt);
    QCOMPARE(harness.graph->area()->maximumScale(), 6.0);
    auto *zoomIn = harness.graph->findChild<QToolButton *>(u"tavvi-graph-zoom-in"_s);
    auto *zoomOut = harness.graph->findChild<QToolButton *>(u"tavvi-graph-zoom-out"_s);
    QVERIFY(zoomIn && zoomOut);
    QVERIFY(!zoomOut->isEnabled());
    for (const qreal expected : {1.5, 2.25, 3.375, 5.0625, 6.0}) {
        QVERIFY(zoomIn->isEnabled());
        zoomIn->click();
        QCOMPARE(harness.graph->transform()->scale(), expected);
    }
    QVERIFY(!zoomIn->isEnabled());
    QVERIFY(zoomOut->isEnabled());
}

// One step down from 1.2 would be 1.2 / 1.5 = 0.8, below the original size, so zoomOut goes to the
// identity and drops the pan of (30, -40) with it. Limiting the scale alone would leave the graph
// shifted.
void TestTavviRelationshipGraph::zoomOutFromPanReturnsToIdentity()
{
    TavviGraphTransform transform;
    transform.setTransform(QTransform(1.2, 0, 0, 1.2, 30, -40));
    transform.zoomOut(QSizeF(600, 300));
    QVERIFY(transform.transform().isIdentity());
    QCOMPARE(transform.scale(), 1.0);
}

// A zoom must leave one scene point at the same place on screen. With scale 2 and shift (-50, 20),
// the centre (300, 150) shows scene point (175, 65); at scale 3 that takes a shift of (-225, -45).
void TestTavviRelationshipGraph::zoomKeepsTheCentre()
{
    TavviGraphTransform transform;
    transform.setTransform(QTransform(2, 0, 0, 2, -50, 20));
    const QSizeF area(600, 300);
    const QPointF centre(300, 150);
    const QPointF scene = transform.transform().inverted().map(centre);
    transform.zoomIn(area, 6);
    QCOMPARE(transform.scale(), 3.0);
    QVERIFY(near(transform.transform().map(scene), centre));
    // The wheel keeps the point under the pointer, and stops at the gesture minimum.
    const QPointF pointer(100, 80);
    const QPointF under = transform.transform().inverted().map(pointer);
    // A factor of 0.01 would take the scale from 3 to 0.03, so the minimum applies. The point
    // under the pointer must hold even then, so the shift has to follow from the scale reached,
    // not from the factor asked for.
    transform.zoomAbout(pointer, 0.01, 6);
    QCOMPARE(transform.scale(), TavviGraphTransform::kGestureMinimum);
    QVERIFY(near(transform.transform().map(under), pointer));
}

// New edges under the same focus keep the zoom and pan, so a change to the data does not move the
// view. Another focus lays the graph out anew, and the old pan would no longer fit.
void TestTavviRelationshipGraph::focusChangeResetsTheTransform()
{
    Harness harness;
    harness.graph->setGraph(namesOf(5), repeatedEdges(1), u"c1"_s);
    const QTransform zoomed(2, 0, 0, 2, 10, 10);
    harness.graph->transform()->setTransform(zoomed);
    harness.graph->setGraph(namesOf(5), repeatedEdges(3), u"c1"_s);
    QCOMPARE(harness.graph->transform()->transform(), zoomed);
    harness.graph->setGraph(namesOf(5), repeatedEdges(3), u"c2"_s);
    QVERIFY(harness.graph->transform()->transform().isIdentity());
}

// The hint appears at the count at which the painter turns dense, 17, and a focus does not take it
// away.
void TestTavviRelationshipGraph::hint_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("shown");

    QTest::newRow("16 edges") << 16 << QString() << false;
    QTest::newRow("17 edges") << 17 << QString() << true;
    QTest::newRow("17 edges with a focus") << 17 << u"c0"_s << true;
}

void TestTavviRelationshipGraph::hint()
{
    QFETCH(int, edges);
    QFETCH(QString, focus);
    QFETCH(bool, shown);
    Harness harness;
    harness.graph->setGraph(
        namesOf(4), repeatedEdges(edges), focus.isEmpty() ? std::nullopt : std::optional(focus));
    auto *hint = harness.graph->findChild<QLabel *>(u"tavvi-graph-hint"_s);
    QVERIFY(hint);
    QCOMPARE(hint->isVisible(), shown);
    QCOMPARE(hint->text(),
             u"See relationship names below. Focus on a character to see their connections."_s);
}

// Three names have an extent of 384, so 960 is 2.5 pixels a unit; ten have 640, so 1280 is 2 a
// unit. The ratio is not constant, and the tests that sample pixels at 2.5 depend on having few
// names.
void TestTavviRelationshipGraph::exportSizes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("side");

    QTest::newRow("3 nodes") << 3 << 960;
    QTest::newRow("10 nodes") << 10 << 1280;
    QTest::newRow("40 nodes") << 40 << 3072;
}

void TestTavviRelationshipGraph::exportSizes()
{
    QFETCH(int, count);
    QFETCH(int, side);
    Harness harness;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"graph.png"_s);
    FileDialogOptions asked;
    // Answers at once in place of a user. The lambda writes to locals by reference, so the export
    // has to end before they go, which awaiting it below ensures.
    harness.graph->setSaveDialog(
        [&](QWidget *, FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            asked = options;
            co_return path;
        });
    harness.graph->setGraph(namesOf(count), repeatedEdges(2), std::nullopt);
    awaitTask(harness.graph->exportPng());
    QCOMPARE(asked.suggestedName, u"character-relationships.png"_s);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.read().size(), QSize(side, side));
    QVERIFY(harness.errors.isEmpty());
}

void TestTavviRelationshipGraph::exportColours()
{
    Harness harness(VantleBrightness::Dark);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"graph.png"_s);
    harness.graph->setSaveDialog(
        [&](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            co_return path;
        });
    // The names are null because the samples below are taken at node centres, where text would
    // change the colour.
    harness.graph->setGraph(namesOf(3, QString()), edgesOf({}), u"c0"_s);
    awaitTask(harness.graph->exportPng());
    const QImage image = QImageReader(path).read();
    QCOMPARE(image.size(), QSize(960, 960));
    const TavviGraphPainter painter = harness.graph->painter();
    const VantleColorScheme dark = VantleColorScheme::standard(VantleBrightness::Dark);
    QVERIFY(colourDistance(image.pixel(2, 2), dark.surfaceContainerLow) <= 3);
    // An absolute check: the comparison above would hold just as well if the dark scheme had light
    // colours.
    QVERIFY(QColor(image.pixel(2, 2)).lightnessF() < 0.3);
    // 2.5 pixels a unit: the focus in the centre, the next node at the top.
    QVERIFY(colourDistance(image.pixel(480, 480), dark.primary) <= 3);
    QVERIFY(colourDistance(image.pixel(480, qRound(80 * 2.5)), dark.primaryContainer) <= 3);
    QCOMPARE(painter.nodeColor(true), dark.primary);
}

void TestTavviRelationshipGraph::denseExportHasNoArrowheads()
{
    // A point inside the arrowhead of the first edge, clear of its stroke.
    const TavviGraphPainter::Curve curve =
        painterOf(namesOf(3), repeatedEdges(1)).geometry().curves.first();
    // Points 1 and 2 are the base corners. A quarter of the way to the tip, the triangle is still
    // 0.75 of its half width, so 0.6 towards a corner stays inside it while keeping away from the
    // stroke along its middle.
    const QPointF base = (curve.arrow[1] + curve.arrow[2]) / 2;
    const QPointF inside = base + 0.25 * (curve.end - base) + 0.6 * (curve.arrow[1] - base);
    const QPoint pixel = (inside * 2.5).toPoint();
    const QColor background = lightScheme().surfaceContainerLow;
    // The two counts lie on either side of the dense limit. At 16 the point shows the arrowhead,
    // more than 60 away from the background; at 17 it must show the background.
    for (const int count : {16, 17}) {
        const QImage image =
            TavviRelationshipGraph::exportImage(painterOf(namesOf(3), repeatedEdges(count)));
        const int distance = colourDistance(image.pixel(pixel), background);
        QVERIFY2(count == 16 ? distance > 60 : distance <= 3,
                 qPrintable(QString::number(distance)));
    }
}

void TestTavviRelationshipGraph::exportButtonDisabledUntilTheEnd()
{
    Harness harness;
    auto *button = harness.graph->findChild<QPushButton *>(u"tavvi-graph-export"_s);
    QVERIFY(button && button->isEnabled());
    bool disabledWhileOpen = false;
    harness.graph->setSaveDialog(
        [&](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            // Sampled inside the dialog, when the export is known to be running. The empty answer
            // after it stands for a cancelled dialog, which must not be reported as an error.
            disabledWhileOpen = !button->isEnabled() && harness.graph->exporting();
            co_return std::nullopt;
        });
    harness.graph->setGraph(namesOf(3), edgesOf({}), std::nullopt);
    awaitTask(harness.graph->exportPng());
    QVERIFY(disabledWhileOpen);
    QVERIFY(button->isEnabled());
    QVERIFY(harness.errors.isEmpty());
}

// The view is deleted while the export waits for the dialog's answer. The export is expected to
// end all the same, with the file written and nothing sent to the error sink.
void TestTavviRelationshipGraph::viewGoneWhileDialogOpen()
{
    Harness harness;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"graph.png"_s);
    harness.graph->setSaveDialog(
        [&](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            delete harness.graph.data();
            co_return path;
        });
    harness.graph->setGraph(namesOf(3), edgesOf({}), std::nullopt);
    awaitTask(harness.graph->exportPng());
    QVERIFY(!harness.graph);
    QVERIFY(QFile::exists(path));
    QVERIFY(harness.errors.isEmpty());
}

void TestTavviRelationshipGraph::failingWriteShowsOneToast()
{
    Harness harness;
    QTemporaryDir dir;
    // A plain file where the folder should be.
    QFile blocker(dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below a plain file cannot be created whatever rights the test runs with, so the write
    // fails without a change to permissions.
    const QString path = dir.filePath(u"blocker/graph.png"_s);
    harness.graph->setSaveDialog(
        [&](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            co_return path;
        });
    harness.graph->setGraph(namesOf(3), edgesOf({}), std::nullopt);
    awaitTask(harness.graph->exportPng());
    // Comparing the whole list checks that there is exactly one message.
    QCOMPARE(harness.errors, QStringList{u"Could not export the relationship graph."_s});
    QVERIFY(!harness.graph->exporting());
}

void TestTavviRelationshipGraph::toolbarThroughAccessibility()
{
    Harness harness;
    int asked = 0;
    harness.graph->setSaveDialog(
        [&](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            ++asked;
            co_return std::nullopt;
        });
    harness.graph->setGraph(namesOf(4), edgesOf({}), std::nullopt);
    const auto press = [&](const QString &name) {
        QAccessibleInterface *button =
            QAccessible::queryAccessibleInterface(harness.graph->findChild<QWidget *>(name));
        // A failed QVERIFY leaves just this lambda; the test itself would run on.
        QVERIFY(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    press(u"tavvi-graph-zoom-in"_s);
    QCOMPARE(harness.graph->transform()->scale(), 1.5);
    press(u"tavvi-graph-zoom-in"_s);
    press(u"tavvi-graph-zoom-out"_s);
    // The scale goes from 1.5 to 2.25 and back, and is read as soon as the press returns.
    QCOMPARE(harness.graph->transform()->scale(), 1.5);
    press(u"tavvi-graph-reset"_s);
    QVERIFY(harness.graph->transform()->transform().isIdentity());
    press(u"tavvi-graph-export"_s);
    // The task started by the button is not in hand here, so the test waits for the dialog and
    // then for the end of the export, which must come before asked goes out of scope.
    QTRY_COMPARE(asked, 1);
    QTRY_VERIFY(!harness.graph->exporting());
    QAccessibleInterface *area = QAccessible::queryAccessibleInterface(harness.graph->area());
    QCOMPARE(area->role(), QAccessible::Graphic);
    QCOMPARE(area->text(QAccessible::Name), u"Character relationship graph"_s);
}

QTEST_MAIN(TestTavviRelationshipGraph)
#include "tst_tavvi_relationship_graph.moc"
