#pragma once

#include "features/image/page/image_gallery_tile_delegate.h"
#include "platform/controls/painted_tile_list_view.h"

class ImageTexts;

// The tiles of one history page, painted by an ImageGalleryTileDelegate in the chosen
// layout. It never scrolls: its height follows its rows, and the page around it scrolls. A
// click on a tile's image (or Return) asks for the preview, one on a painted button for its
// action or the action sheet; a screen reader reaches the same buttons (ImageGalleryAccessible).
class ImageGalleryView : public PaintedTileListView
{
    Q_OBJECT

public:
    explicit ImageGalleryView(QWidget *parent = nullptr);

    ImageGalleryTileDelegate *tileDelegate() const { return m_delegate; }
    void setGalleryLayout(ImageGalleryTileDelegate::Layout layout);
    ImageGalleryTileDelegate::Layout galleryLayout() const { return m_delegate->layout(); }

    // The tile at row, in viewport coordinates.
    ImageGalleryTileDelegate::Parts partsAt(int row) const;
    ImageGalleryTileDelegate::Tile tileAt(int row) const;
    // The painted buttons of the tile: its inline actions, or the one "More actions".
    QList<QRect> buttonRects(int row) const;
    QStringList buttonNames(int row) const;
    // The view keys of those buttons.
    QStringList buttonKeys(int row) const;
    QString rowName(int row) const;
    // Does what a click on the button does.
    void pressButton(int row, int button);

    static QString actionLabel(const ImageTexts &texts, const QString &action, bool selected);

Q_SIGNALS:
    void moreRequested(int row);

protected:
    void relayout() override;
    void clickItem(int row, const QPoint &point) override;
    bool hoverAt(const QModelIndex &index, const QPoint &point) override;
    void clearHover() override;
    QString buttonToolTip(int row, const QPoint &point) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The button under point: its index, -1 for "More actions", -2 for none.
    int buttonAt(int row, const QPoint &point) const;

    ImageGalleryTileDelegate *m_delegate = nullptr;
};
