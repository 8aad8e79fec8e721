#pragma once

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class DelegateImageLoader;

// The tiles of "Recent images" in its three layouts. A tile shows its optional actions as a
// row of 48 px icon buttons when the layout is not "compact" and they fit (the tile's width,
// in the list less 196 px), otherwise one round "More actions" button. The view asks the
// same geometry for hit tests, tooltips and the accessible buttons.
//
//   grid tile                         list tile
//   +---------------------+           +--------+---------------------------------------+
//   | image          (⋯)  |           | image  | caption, two lines     [a][b][c] | (⋯) |
//   |                     |           | 112 px |                                       |
//   +---------------------+           +--------+---------------------------------------+
//   | caption, one line   |           112 px high, 8 px between rows
//   |        [a][b][c][d] |
//   +---------------------+           grids: 8 px gaps, width to height 0.76 or 0.82
class ImageGalleryTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Layout { comfortable, compact, list };
    Q_ENUM(Layout)

    // What the page offers on one tile: the optional actions in their order ("toggle",
    // "template", "save", "report", "delete") and whether the image is a reference.
    struct Tile
    {
        QStringList actions;
        bool selected = false;
    };
    using TileOf = std::function<Tile(const QModelIndex &index)>;

    // Where a tile's parts sit, in the coordinates of the tile's rectangle.
    struct Parts
    {
        QRect tile;
        QRect image;
        QRect caption;
        // One per action when they are inline, else empty.
        QList<QRect> buttons;
        // The "More actions" button, when it is used.
        QRect more;
    };

    static constexpr int kButton = 48;
    static constexpr int kGlyph = 20;
    static constexpr int kGap = 8;
    static constexpr int kListHeight = 112;
    static constexpr int kListImage = 112;
    // In the list, the image and the caption keep this much of the row from the buttons.
    static constexpr int kListReserve = 196;
    static constexpr int kCaptionHeight = 24;
    static constexpr int kPadding = 8;
    static constexpr qreal kRadius = 10;

    explicit ImageGalleryTileDelegate(QObject *parent = nullptr);

    static Layout layoutOf(const QString &name);
    static int columns(Layout layout, int width);
    static qreal ratio(Layout layout);
    // The cell the view lays out per item (tile plus the gap after it) for a view width.
    static QSize cellSize(Layout layout, int width);
    // The height of count tiles at width, without a trailing gap.
    static int contentHeight(Layout layout, int width, int count);
    // The tile inside the cell the view placed; grids spread their gaps evenly.
    static QRect tileRect(Layout layout, const QRect &cell, int width);
    static bool fitsInline(Layout layout, int tileWidth, int actionCount);
    static Parts partsOf(Layout layout, const QRect &tile, int actionCount);

    // Not owned; null paints every tile as the fallback.
    void setImageLoader(DelegateImageLoader *loader);
    void setTileOf(TileOf tileOf) { m_tileOf = std::move(tileOf); }
    Tile tileOf(const QModelIndex &index) const { return m_tileOf ? m_tileOf(index) : Tile{}; }
    void setLayout(Layout layout) { m_layout = layout; }
    // The width the view lays its cells out in.
    void setViewWidth(int width) { m_width = width; }
    int viewWidth() const { return m_width; }
    Layout layout() const { return m_layout; }
    // The button under the pointer (-1 for "More actions"), painted raised.
    void setHovered(const QPersistentModelIndex &index, int button);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintImage(QPainter &p,
                    const QRect &box,
                    const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;

    QPointer<DelegateImageLoader> m_loader;
    TileOf m_tileOf;
    Layout m_layout = Layout::comfortable;
    int m_width = 600;
    QPersistentModelIndex m_hoveredIndex;
    int m_hoveredButton = -2;
};
