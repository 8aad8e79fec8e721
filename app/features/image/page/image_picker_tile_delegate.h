#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class DelegateImageLoader;

// The square tiles of the gallery picker: the thumbnail, asked of the loader only when the
// tile is painted, covering a rounded tile; the fallback box while there is none.
class ImagePickerTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qreal kRadius = 10;
    static constexpr int kGap = 8;

    explicit ImagePickerTileDelegate(QObject *parent = nullptr);

    // Not owned; null paints every tile as the fallback.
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
