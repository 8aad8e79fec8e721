#pragma once

#include "features/studio/shared/studio_canvas_graph.h"

#include "platform/scope_follower.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <optional>

class StudioDesktopCanvasViewport;
struct VantleColorScheme;

// The glyph of a node type: one each for image, video and skill, one for every other type.
char32_t studioCanvasNodeGlyph(const QString &type);
// The header colour of a node type's card.
QColor studioCanvasNodeColor(const QString &type, const VantleColorScheme &scheme);

// A canvas graph painted as one widget inside its viewport: the grid, then the edges, then the
// cards in graph order. Each graph change builds the position table once for cards and edges;
// a card's text is laid out again only when its type, title or content changed. Painting and
// hit tests go through a spatial index, so a frame costs what is visible.
class StudioCanvasGraphView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kCardWidth = 300;
    static constexpr double kMargin = 240;
    static constexpr double kAnchorY = 72;
    static constexpr double kGridSpacing = 40;
    static constexpr double kHeaderHeight = 40;

    // The view becomes the viewport's child.
    explicit StudioCanvasGraphView(StudioDesktopCanvasViewport *viewport);
    ~StudioCanvasGraphView() override;

    void setGraph(const StudioCanvasGraph &graph);
    const StudioCanvasGraph &graph() const { return m_graph; }
    void setOnEdit(std::function<void(const StudioCanvasNode &)> onEdit);
    void setOnMove(std::function<void(const QString &, QPointF)> onMove);
    StudioDesktopCanvasViewport *viewport() const;

    struct Curve
    {
        QPointF start;
        QPointF control1;
        QPointF control2;
        QPointF end;
    };
    // The curve from a source card's top-left to a target card's.
    static Curve curveBetween(QPointF source, QPointF target);

    QSizeF canvasSize() const { return m_canvasSize; }
    QRectF contentBounds() const { return m_contentBounds; }
    QPointF origin() const { return m_origin; }
    // Canvas positions of the cards' top-left corners by node id.
    const QHash<QString, QPointF> &positions() const { return m_positions; }
    // The edges drawn, in list order (edges to a missing node are left out).
    QList<int> drawnEdges() const;
    // A card's rectangle in widget coordinates by its element key ("studio-canvas-node-" and
    // the id), empty when there is none.
    QRectF cardRectByKey(const QString &key) const;
    QRectF cardCanvasRect(int index) const;
    QRectF gripCanvasRect(int index) const;
    // The topmost card under a widget point, or -1.
    int cardAt(QPointF point) const;
    int cardCount() const { return m_cards.size(); }
    QString cardTitle(int index) const;
    QRect cardScreenRect(int index) const;
    void activateCard(int index);
    // How many card texts were laid out since creation.
    int layoutsMade() const { return m_layoutsMade; }

    // The real paint path, for the widget and for offscreen frames.
    void paintCanvas(QPainter &painter, const QRect &exposed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Card
    {
        QString id;
        QString type;
        QString title;
        QString content;
        QPointF position;
        double height = 0;
        QStaticText titleText;
        QList<QStaticText> lines;
        bool placeholder = false;
    };
    struct Edge
    {
        int index = 0;
        QPainterPath path;
        QPolygonF arrow;
        QRectF bounds;
    };

    void layOut(Card &card) const;
    void rebuildIndex();
    void relayoutAll();
    QList<int> candidates(const QHash<quint64, QList<int>> &cells, const QRectF &area) const;
    void paintCard(QPainter &painter, const Card &card, const VantleColorScheme &scheme) const;
    QPointF toCanvas(QPointF point) const;
    bool onGrip(int index, QPointF point) const;

    QPointer<StudioDesktopCanvasViewport> m_viewport;
    StudioCanvasGraph m_graph;
    std::function<void(const StudioCanvasNode &)> m_onEdit;
    std::function<void(const QString &, QPointF)> m_onMove;
    QList<Card> m_cards;
    QHash<QString, int> m_cardIndex;
    QList<Edge> m_edges;
    QHash<QString, QPointF> m_positions;
    QHash<quint64, QList<int>> m_cardCells;
    QHash<quint64, QList<int>> m_edgeCells;
    QSizeF m_canvasSize;
    QRectF m_contentBounds;
    QPointF m_origin;
    mutable int m_layoutsMade = 0;
    QString m_emptyText;
    // The pointer: pressed where, over which card, and whether it became a drag.
    QPointF m_pressPos;
    QPointF m_lastPos;
    QString m_pressedId;
    bool m_pressed = false;
    bool m_pressedGrip = false;
    bool m_dragging = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { relayoutAll(); })};
};
