#pragma once

#include "platform/media/media_pick_style.h"

#include <QPointer>
#include <QStyledItemDelegate>

class DelegateImageLoader;

// The square tiles of a media picker: the thumbnail, asked of the loader only when the tile is
// painted, covering a tile with rounded corners; the style's placeholder while there is none
// or it failed.
class MediaPickTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MediaPickTileDelegate(MediaPickStyle style, QObject *parent = nullptr);

    // Not owned; null paints every tile as the placeholder.
    void setImageLoader(DelegateImageLoader *loader) { m_loader = loader; }
    void setTileSize(int side) { m_side = side; }
    int tileSize() const { return m_side; }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MediaPickStyle m_style;
    QPointer<DelegateImageLoader> m_loader;
    int m_side = 160;
};
