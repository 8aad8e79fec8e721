/*
 * Draws a node graph as cards joined by curves and turns pointer and screen reader input on the
 * cards into edit, move and pan calls. setGraph shifts the nodes into canvas coordinates, lays out
 * their text, builds the edge curves and files both by grid cell. Painting and hit tests then map
 * widget points back through the viewport's transform and look up those cells. Cards keep the
 * order of the graph's nodes, so one index serves the card list, the node list and the accessible
 * children. Anything that changes a card's height or place must be followed by rebuildIndex.
 */
#include "features/studio/studio_canvas_graph_view.h"

#include "features/studio/desktop/studio_desktop_canvas_viewport.h"
#include "features/studio/texts/studio_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Side of an index cell in canvas units. A card is 300 wide, so it spans at most two columns.
constexpr double kCellSize = 512;
constexpr double kRadius = 12;
constexpr double kBodyPadding = 12;
constexpr int kMaxBodyLines = 5;
constexpr double kGripBox = 29;
const QString kKeyPrefix = u"studio-canvas-node-"_s;

// Packs a cell's column and row into one hash key, column in the high half: column 1, row 2 gives
// 0x0000000100000002.
quint64 cellKey(int column, int row)
{
    // Both values pass through quint32 first. A row of -1 widened directly would set all the high
    // bits and wipe out the column.
    return (quint64(quint32(column)) << 32) | quint32(row);
}

// Files the index under each cell the rectangle touches, including those its right and bottom
// edges fall in. A card from x 240 to 540 goes into columns 0 and 1.
void addToCells(QHash<quint64, QList<int>> &cells, const QRectF &rect, int index)
{
    // floor, not a plain cast, because a cast rounds towards zero and would put x -10 into column
    // 0 instead of -1. candidates() must round the same way or lookups miss.
    const int left = int(std::floor(rect.left() / kCellSize));
    const int right = int(std::floor(rect.right() / kCellSize));
    const int top = int(std::floor(rect.top() / kCellSize));
    const int bottom = int(std::floor(rect.bottom() / kCellSize));
    for (int column = left; column <= right; ++column) {
        for (int row = top; row <= bottom; ++row)
            cells[cellKey(column, row)].append(index);
    }
}

// The cards as a screen reader sees them: one button per card, named by its title.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Keeps the card's index, not its id, so after a graph change this interface speaks for
    // whichever card now has that index.
    CardAccessible(StudioCanvasGraphView *view, int index) : m_view(view), m_index(index) {}

    // False once the view is gone or the graph has shrunk below this index. The other methods rely
    // on it before they touch the view's card list.
    bool isValid() const override { return m_view && m_index < m_view->cardCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override
    {
        if (!isValid() || text != QAccessible::Name)
            return {};
        return m_view->cardTitle(m_index);
    }
    void setText(QAccessible::Text, const QString &) override {}
    // The check comes first because cardScreenRect does not test the index itself.
    QRect rect() const override { return isValid() ? m_view->cardScreenRect(m_index) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        return state;
    }
    // Lets Qt find the press action. The cast matters: the action interface is the second base, so
    // its address differs from that of this object.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Pressing through a screen reader ends in the same edit callback as a mouse click.
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_view->activateCard(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<StudioCanvasGraphView> m_view;
    int m_index;
};

class GraphViewAccessible : public QAccessibleWidget
{
public:
    explicit GraphViewAccessible(StudioCanvasGraphView *view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {}
    // The card interfaces live in Qt's accessibility cache, which took them over at registration,
    // so they are removed there by id.
    ~GraphViewAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }
    StudioCanvasGraphView *view() const { return static_cast<StudioCanvasGraphView *>(widget()); }
    int childCount() const override { return view()->cardCount(); }
    // Creates a card's interface on first request and returns the same one afterwards. The range
    // test comes before the lookup because m_children may still hold entries for cards of an
    // earlier, larger graph.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_children.constFind(index); found != m_children.cend())
            return QAccessible::accessibleInterface(*found);
        auto *card = new CardAccessible(view(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(card));
        return card;
    }
    // Knows just the children that child() has already created; for other interfaces the answer is
    // -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    // Takes screen coordinates, as Qt's accessibility passes them, and picks the topmost card like
    // a mouse press would.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int index = view()->cardAt(view()->mapFromGlobal(QPoint(x, y)));
        return index < 0 ? nullptr : child(index);
    }

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

// Qt offers each object to the installed factories by class name; null leaves the object to the
// next one.
QAccessibleInterface *graphViewFactory(const QString &className, QObject *object)
{
    if (className == u"StudioCanvasGraphView"_s && object && object->isWidgetType())
        return new GraphViewAccessible(static_cast<StudioCanvasGraphView *>(object));
    return nullptr;
}

void paintGrip(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF centre = box.center();
    for (int column = -1; column <= 1; column += 2) {
        for (int row = -1; row <= 1; ++row)
            painter.drawEllipse(centre + QPointF(column * 2.8, row * 5.0), 1.5, 1.5);
    }
}

} // namespace

char32_t studioCanvasNodeGlyph(const QString &type)
{
    if (type == u"image")
        return LucideGlyphs::kImage;
    if (type == u"video")
        return LucideGlyphs::kVideo;
    if (type == u"skill")
        return LucideGlyphs::kCode;
    return LucideGlyphs::kDocument;
}

QColor studioCanvasNodeColor(const QString &type, const VantleColorScheme &scheme)
{
    // A scheme may leave a role unset, which shows as an invalid colour; the second one then
    // stands in.
    const auto either = [](const QColor &first, const QColor &second) {
        return first.isValid() ? first : second;
    };
    if (type == u"image")
        return scheme.tertiaryContainer;
    if (type == u"video")
        return either(scheme.secondaryContainer, scheme.secondary);
    if (type == u"skill")
        return either(scheme.primaryContainer, scheme.primary);
    return either(scheme.surfaceContainerHighest, scheme.surface);
}

StudioCanvasGraphView::StudioCanvasGraphView(StudioDesktopCanvasViewport *viewport)
    : m_viewport(viewport)
{
    // The factory serves the whole process, so a static initialiser installs it once however many
    // views are made.
    static const bool installed = [] {
        QAccessible::installFactory(graphViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"studio-canvas-graph"_s);
    // Without tracking, moves arrive only while a button is down and the open hand over a grip
    // would not appear.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintCanvas has to fill the exposed area before it
    // can return early.
    setAttribute(Qt::WA_OpaquePaintEvent);
    viewport->setChild(this);
    // The transform is read afresh at each paint and hit test, so a pan or zoom needs a repaint
    // and no rebuild.
    connect(viewport,
            &StudioDesktopCanvasViewport::transformChanged,
            this,
            qOverload<>(&QWidget::update));
}

StudioCanvasGraphView::~StudioCanvasGraphView() = default;

StudioDesktopCanvasViewport *StudioCanvasGraphView::viewport() const
{
    return m_viewport;
}

void StudioCanvasGraphView::setOnEdit(std::function<void(const StudioCanvasNode &)> onEdit)
{
    m_onEdit = std::move(onEdit);
}

void StudioCanvasGraphView::setOnMove(std::function<void(const QString &, QPointF)> onMove)
{
    m_onMove = std::move(onMove);
}

// Leaves the source at its right side and enters the target at its left, both 72 below the top.
// The control points lie 45% of the horizontal distance away, but at least 80. From (240, 240) to
// (640, 240) the ends are x 540 and 640; 45 is raised to 80, giving controls at x 620 and 560.
StudioCanvasGraphView::Curve StudioCanvasGraphView::curveBetween(QPointF source, QPointF target)
{
    const QPointF start = source + QPointF(kCardWidth, kAnchorY);
    const QPointF end = target + QPointF(0, kAnchorY);
    const double c = std::max(std::abs(end.x() - start.x()) * 0.45, 80.0);
    return {start, QPointF(start.x() + c, start.y()), QPointF(end.x() - c, end.y()), end};
}

// Rebuilds cards, edges and index from scratch, reusing text layouts where it can. Cards come
// before edges, since edges look up their ends in the finished position table.
void StudioCanvasGraphView::setGraph(const StudioCanvasGraph &graph)
{
    m_graph = graph;
    // The maxima start from lowest(), because min() of a double is the smallest positive value and
    // would hide negative coordinates.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const StudioCanvasNode &node : std::as_const(graph.nodes)) {
        minX = std::min(minX, node.x);
        maxX = std::max(maxX, node.x);
        minY = std::min(minY, node.y);
        maxY = std::max(maxY, node.y);
    }
    // With no nodes the four limits still hold their extreme start values, so they are zeroed; the
    // canvas then gets its minimum size of 1400 by 1000.
    if (graph.nodes.isEmpty())
        minX = minY = maxX = maxY = 0;
    // The node coordinate that lands on (kMargin, kMargin); adding it back and subtracting the
    // margin turns a canvas point into node coordinates.
    m_origin = QPointF(minX, minY);
    m_canvasSize = QSizeF(std::max(maxX - minX + 720, 1400.0), std::max(maxY - minY + 620, 1000.0));
    // Horizontally this ends at the right edge of the rightmost card: 540 is the margin of 240
    // plus the width of 300. Vertically it reaches 200 below the top of the lowest card, whatever
    // that card's height.
    m_contentBounds =
        QRectF(QPointF(kMargin, kMargin), QPointF(maxX - minX + 540, maxY - minY + 440));

    // One position table, shared by the cards and the edges.
    m_positions.clear();
    m_positions.reserve(graph.nodes.size());
    // The old index and cards are set aside together, since the index is only meaningful for that
    // list. The members are cleared after the move because a moved-from container has no
    // guaranteed content.
    QHash<QString, int> previous = std::move(m_cardIndex);
    QList<Card> old = std::move(m_cards);
    m_cards.clear();
    m_cards.reserve(graph.nodes.size());
    m_cardIndex.clear();
    m_cardIndex.reserve(graph.nodes.size());
    for (const StudioCanvasNode &node : std::as_const(graph.nodes)) {
        // Shifts the graph so that its smallest coordinates land on the margin. If the smallest x
        // is -100, that node is placed at 240 and one at x 300 at 640.
        const QPointF position(node.x - minX + kMargin, node.y - minY + kMargin);
        m_positions.insert(node.id, position);
        Card card;
        card.id = node.id;
        card.type = node.type;
        card.title = node.title();
        card.content = node.content();
        card.position = position;
        const auto found = previous.constFind(node.id);
        const Card *before = found != previous.cend() ? &old[*found] : nullptr;
        // A drag changes only the position, so the finished layout is taken over. Fonts and
        // placeholder text are not compared here; relayoutAll covers a change of those.
        if (before && before->type == card.type && before->title == card.title &&
            before->content == card.content) {
            card.height = before->height;
            card.titleText = before->titleText;
            card.lines = before->lines;
            card.placeholder = before->placeholder;
        } else {
            layOut(card);
        }
        // Each node adds exactly one card, which keeps card and node indexes equal, as
        // activateCard needs. If an id occurs twice, both cards stay but the lookup finds the
        // later one.
        m_cardIndex.insert(card.id, m_cards.size());
        m_cards.append(std::move(card));
    }
    m_edges.clear();
    m_edges.reserve(graph.edges.size());
    for (int i = 0; i < graph.edges.size(); ++i) {
        const StudioCanvasEdge &edge = graph.edges[i];
        const auto source = m_positions.constFind(edge.source);
        const auto target = m_positions.constFind(edge.target);
        if (source == m_positions.cend() || target == m_positions.cend())
            continue;
        const Curve curve = curveBetween(*source, *target);
        Edge drawn;
        // The place in graph.edges, which runs ahead of the place in m_edges once an edge has been
        // skipped.
        drawn.index = i;
        drawn.path.moveTo(curve.start);
        drawn.path.cubicTo(curve.control1, curve.control2, curve.end);
        // The second control point is level with the end and to its left, so the curve always
        // arrives horizontally and the arrow needs no rotation.
        drawn.arrow =
            QPolygonF({curve.end, curve.end + QPointF(-10, -6), curve.end + QPointF(-10, 6)});
        // A cubic curve stays within its control points, so their rectangle encloses it without
        // tracing the path. The extra 2 covers the half of the 2.5 wide pen that lies outside.
        drawn.bounds =
            drawn.path.controlPointRect().united(drawn.arrow.boundingRect()).adjusted(-2, -2, 2, 2);
        m_edges.append(std::move(drawn));
    }
    rebuildIndex();
    if (m_viewport)
        m_viewport->setCanvas(m_origin, m_contentBounds);
    // The event is built only while an assistive client is listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// Turns a card's title and content into ready-made text lines and sets its height. It does not
// touch the index, so callers rebuild that afterwards.
void StudioCanvasGraphView::layOut(Card &card) const
{
    ++m_layoutsMade;
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QFont titleFont = theme.textTheme.titleSmall.font();
    const QFont bodyFont = theme.textTheme.bodyMedium.font();
    // The title starts at 38 and gets 300 - 38 - 29 - 12 = 221, ending at 259, just before the
    // grip at 265.
    const double titleWidth = kCardWidth - 38 - kGripBox - 12;
    card.titleText =
        QStaticText(QFontMetricsF(titleFont).elidedText(card.title, Qt::ElideRight, titleWidth));
    // Plain text keeps a title that contains tags from being rendered as rich text.
    card.titleText.setTextFormat(Qt::PlainText);
    // The font must match the one paintCard sets, or the text is laid out again when drawn.
    card.titleText.prepare(QTransform(), titleFont);
    card.placeholder = card.content.isEmpty();
    const QString body =
        card.placeholder ? StudioTexts::of(this).canvasEmptyContent() : card.content;
    const double width = kCardWidth - 2 * kBodyPadding;
    QTextLayout layout(body, bodyFont);
    QTextOption option;
    // A long word without spaces would otherwise run past the card's edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    card.lines.clear();
    const QFontMetricsF metrics(bodyFont);
    while (card.lines.size() < kMaxBodyLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString text = body.mid(line.textStart(), line.textLength());
        // When text remains after the last permitted line, that line is replaced by the whole rest
        // cut to the width with an ellipsis. If the fifth line covers characters 160 to 200 of
        // 400, everything from 160 on is elided. simplified() turns line breaks in the rest into
        // spaces.
        if (card.lines.size() == kMaxBodyLines - 1 &&
            line.textStart() + line.textLength() < body.size())
            text =
                metrics.elidedText(body.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        QStaticText staticText(text.trimmed());
        staticText.setTextFormat(Qt::PlainText);
        staticText.prepare(QTransform(), bodyFont);
        card.lines.append(staticText);
    }
    layout.endLayout();
    // With three lines of 20 the height is 40 + 24 + 60 = 124. paintCard steps by the same line
    // spacing, so the two must stay in agreement.
    card.height = kHeaderHeight + 2 * kBodyPadding + card.lines.size() * metrics.lineSpacing();
}

// Runs through m_scopes. Positions and edges stay valid because edges attach at a fixed offset,
// but new heights can move cards into other cells.
void StudioCanvasGraphView::relayoutAll()
{
    for (Card &card : m_cards)
        layOut(card);
    rebuildIndex();
    update();
}

// Starts empty, since indexes left from a longer list would point past the end of the current one.
void StudioCanvasGraphView::rebuildIndex()
{
    m_cardCells.clear();
    m_edgeCells.clear();
    for (int i = 0; i < m_cards.size(); ++i)
        addToCells(m_cardCells, cardCanvasRect(i), i);
    for (int i = 0; i < m_edges.size(); ++i)
        addToCells(m_edgeCells, m_edges[i].bounds, i);
}

// Returns the items filed in the cells that the area touches. That is a coarse answer, so callers
// still test each item's own rectangle.
QList<int> StudioCanvasGraphView::candidates(const QHash<quint64, QList<int>> &cells,
                                             const QRectF &area) const
{
    QList<int> found;
    const int left = int(std::floor(area.left() / kCellSize));
    const int right = int(std::floor(area.right() / kCellSize));
    const int top = int(std::floor(area.top() / kCellSize));
    const int bottom = int(std::floor(area.bottom() / kCellSize));
    for (int column = left; column <= right; ++column) {
        for (int row = top; row <= bottom; ++row) {
            const auto cell = cells.constFind(cellKey(column, row));
            if (cell != cells.cend())
                found.append(*cell);
        }
    }
    // An item in several cells is found several times: [0, 3] and [3, 5] become [0, 3, 5].
    // Ascending order is also the stacking order that painting and cardAt depend on.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QList<int> StudioCanvasGraphView::drawnEdges() const
{
    QList<int> drawn;
    for (const Edge &edge : m_edges)
        drawn.append(edge.index);
    return drawn;
}

QRectF StudioCanvasGraphView::cardCanvasRect(int index) const
{
    const Card &card = m_cards[index];
    return QRectF(card.position, QSizeF(kCardWidth, card.height));
}

// Within the card this is x 265 to 294 and y 5.5 to 34.5. paintCard repeats the formula, so change
// both or the dots leave their hit area.
QRectF StudioCanvasGraphView::gripCanvasRect(int index) const
{
    const Card &card = m_cards[index];
    return QRectF(card.position +
                      QPointF(kCardWidth - 6 - kGripBox, (kHeaderHeight - kGripBox) / 2),
                  QSizeF(kGripBox, kGripBox));
}

QRectF StudioCanvasGraphView::cardRectByKey(const QString &key) const
{
    if (!key.startsWith(kKeyPrefix) || !m_viewport)
        return {};
    const auto found = m_cardIndex.constFind(key.mid(kKeyPrefix.size()));
    if (found == m_cardIndex.cend())
        return {};
    return m_viewport->transform().mapRect(cardCanvasRect(*found));
}

QString StudioCanvasGraphView::cardTitle(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards[index].title : QString();
}

// The index must be valid. Rounding goes outwards, so the result encloses the whole card.
QRect StudioCanvasGraphView::cardScreenRect(int index) const
{
    if (!m_viewport)
        return {};
    const QRect local = m_viewport->transform().mapRect(cardCanvasRect(index)).toAlignedRect();
    return QRect(mapToGlobal(local.topLeft()), local.size());
}

void StudioCanvasGraphView::activateCard(int index)
{
    if (index >= 0 && index < m_graph.nodes.size() && m_onEdit)
        m_onEdit(m_graph.nodes[index]);
}

QPointF StudioCanvasGraphView::toCanvas(QPointF point) const
{
    return m_viewport ? m_viewport->transform().inverted().map(point) : point;
}

// Searches the candidates from the back because later cards are painted on top: if cards 2 and 5
// both contain the point, 5 is returned.
int StudioCanvasGraphView::cardAt(QPointF point) const
{
    const QPointF canvas = toCanvas(point);
    const QList<int> found = candidates(m_cardCells, QRectF(canvas, QSizeF(0, 0)));
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (cardCanvasRect(*it).contains(canvas))
            return *it;
    }
    return -1;
}

// Accepts the -1 of cardAt. Callers pass the topmost card, so a grip hidden beneath another card
// does not react.
bool StudioCanvasGraphView::onGrip(int index, QPointF point) const
{
    return index >= 0 && gripCanvasRect(index).contains(toCanvas(point));
}

void StudioCanvasGraphView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintCanvas(painter, event->rect());
}

void StudioCanvasGraphView::paintCanvas(QPainter &painter, const QRect &exposed)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    painter.fillRect(exposed, scheme.surface);
    if (!m_viewport)
        return;
    const QTransform transform = m_viewport->transform();
    // The exposed rectangle in canvas coordinates, cut to the canvas so that the grid stops at its
    // border.
    const QRectF area = transform.inverted()
                            .mapRect(QRectF(exposed))
                            .intersected(QRectF(QPointF(0, 0), m_canvasSize));
    if (area.isEmpty())
        return;
    painter.save();
    // Combined with the painter's existing transform, not set in its place, so an offset chosen by
    // an offscreen caller survives.
    painter.setTransform(transform, true);
    painter.setRenderHint(QPainter::Antialiasing, false);

    QColor gridColor = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
    gridColor.setAlphaF(gridColor.alphaF() * 0.55);
    painter.setPen(QPen(gridColor, 1));
    QList<QLineF> lines;
    // Grid lines sit on multiples of 40 whatever part is repainted, so partial repaints join up.
    // An area starting at 95 gets its first line at 120.
    const double firstX = std::ceil(area.left() / kGridSpacing) * kGridSpacing;
    for (double x = firstX; x <= area.right(); x += kGridSpacing)
        lines.append(QLineF(x, area.top(), x, area.bottom()));
    const double firstY = std::ceil(area.top() / kGridSpacing) * kGridSpacing;
    for (double y = firstY; y <= area.bottom(); y += kGridSpacing)
        lines.append(QLineF(area.left(), y, area.right(), y));
    painter.drawLines(lines);

    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor edgeColor = scheme.primary;
    edgeColor.setAlphaF(0.7);
    const QPen edgePen(edgeColor, 2.5);
    for (const int i : candidates(m_edgeCells, area)) {
        const Edge &edge = m_edges[i];
        if (!edge.bounds.intersects(area))
            continue;
        painter.setPen(edgePen);
        // The brush still holds the previous arrow's fill, which would colour the inside of the
        // curve.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(edge.path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(edgeColor);
        painter.drawPolygon(edge.arrow);
    }
    // Cards follow the edges so that they cover the curves passing behind them.
    for (const int i : candidates(m_cardCells, area)) {
        if (cardCanvasRect(i).intersects(area))
            paintCard(painter, m_cards[i], scheme);
    }
    painter.restore();
}

void StudioCanvasGraphView::paintCard(QPainter &painter,
                                      const Card &card,
                                      const VantleColorScheme &scheme) const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QRectF box(card.position, QSizeF(kCardWidth, card.height));
    QColor shadow = scheme.shadow.isValid() ? scheme.shadow : QColor(Qt::black);
    shadow.setAlphaF(0.16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(box.translated(0, 2.5).adjusted(-0.5, 0, 0.5, 1), kRadius, kRadius);
    const QColor cardColor =
        scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface;
    painter.setBrush(cardColor);
    painter.drawRoundedRect(box, kRadius, kRadius);
    const QRectF header(box.topLeft(), QSizeF(kCardWidth, kHeaderHeight));
    painter.setBrush(studioCanvasNodeColor(card.type, scheme));
    painter.drawRoundedRect(header, kRadius, kRadius);
    // Squares off the header's lower corners: the plain rectangle starts 12 below the top and
    // leaves only the upper corners round.
    painter.drawRect(header.adjusted(0, kRadius, 0, 0));
    const QColor onHeader = scheme.onSurface;
    LucideGlyphs::paint(painter,
                        studioCanvasNodeGlyph(card.type),
                        QRectF(box.topLeft() + QPointF(12, 11), QSizeF(18, 18)),
                        18,
                        onHeader);
    painter.setPen(onHeader);
    painter.setFont(theme.textTheme.titleSmall.font());
    // Centres the title in the header; a 20 high title starts at 10.
    const double titleTop = (kHeaderHeight - card.titleText.size().height()) / 2;
    painter.drawStaticText(box.topLeft() + QPointF(38, titleTop), card.titleText);
    paintGrip(
        painter,
        QRectF(box.topLeft() + QPointF(kCardWidth - 6 - kGripBox, (kHeaderHeight - kGripBox) / 2),
               QSizeF(kGripBox, kGripBox)),
        scheme.onSurfaceVariant);
    const QFont bodyFont = theme.textTheme.bodyMedium.font();
    painter.setFont(bodyFont);
    painter.setPen(card.placeholder ? scheme.onSurfaceVariant : scheme.onSurface);
    const double lineSpacing = QFontMetricsF(bodyFont).lineSpacing();
    QPointF at = box.topLeft() + QPointF(kBodyPadding, kHeaderHeight + kBodyPadding);
    for (const QStaticText &line : card.lines) {
        painter.drawStaticText(at, line);
        at.ry() += lineSpacing;
    }
}

void StudioCanvasGraphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = m_lastPos = event->position();
    const int index = cardAt(event->position());
    // The id is remembered, not the index, because the graph may be replaced while the button is
    // down.
    m_pressedId = index >= 0 ? m_cards[index].id : QString();
    m_pressedGrip = onGrip(index, event->position());
    if (m_pressedGrip)
        setCursor(Qt::ClosedHandCursor);
    event->accept();
}

// With no button down it only updates the cursor. Otherwise it waits for the drag threshold, then
// moves the card if the press was on a grip and pans the view if it was elsewhere.
void StudioCanvasGraphView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    if (!m_pressed) {
        const bool grip = onGrip(cardAt(position), position);
        if (grip)
            setCursor(Qt::OpenHandCursor);
        else
            unsetCursor();
        return;
    }
    if (!m_dragging &&
        (position - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // m_lastPos is untouched below the threshold, so the first step includes the distance held
    // back. With a threshold of 10, a press at 100 and moves to 106 and 112 give one step of 12.
    const QPointF delta = position - m_lastPos;
    m_lastPos = position;
    if (m_pressedGrip) {
        // Converts pixels into canvas units: at scale 2, 10 pixels move the card by 5. The
        // callback gets single steps, not a total, and the card is redrawn elsewhere only when
        // setGraph brings its new position.
        const double scale = m_viewport ? m_viewport->scale() : 1.0;
        if (m_onMove && scale > 0)
            m_onMove(m_pressedId, delta / scale);
    } else if (m_viewport) {
        m_viewport->pan(delta);
    }
    event->accept();
}

void StudioCanvasGraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A press that never passed the threshold counts as a click, on the grip as well.
    const bool click = !m_dragging;
    const QString id = m_pressedId;
    // The press state is reset before the edit callback runs, so the view is at rest whatever the
    // callback does.
    m_pressed = m_dragging = m_pressedGrip = false;
    m_pressedId.clear();
    if (onGrip(cardAt(event->position()), event->position()))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    if (click && !id.isEmpty()) {
        // The card may have gone since the press; then nothing is opened.
        const auto found = m_cardIndex.constFind(id);
        if (found != m_cardIndex.cend())
            activateCard(*found);
    }
    event->accept();
}

void StudioCanvasGraphView::leaveEvent(QEvent *event)
{
    // During a drag the pointer may leave the widget while the moves keep coming, so the closed
    // hand stays.
    if (!m_pressed)
        unsetCursor();
    QWidget::leaveEvent(event);
}
