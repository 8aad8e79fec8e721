#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class DelegateImageLoader;

// The square tiles of the gallery sheet: the picture covering a tile with rounded corners,
// asked of the loader only when the tile is painted; a grey box with an icon while there is
// none or it failed.
class VideoGalleryTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qreal kRadius = 12;
    static constexpr int kGap = 10;

    explicit VideoGalleryTileDelegate(QObject *parent = nullptr);

    // Not owned.
    void setImageLoader(DelegateImageLoader *loader) { m_loader = loader; }
    void setTileSize(int side) { m_side = side; }
    int tileSize() const { return m_side; }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<DelegateImageLoader> m_loader;
    int m_side = 160;
};
