#pragma once

#include "platform/controls/painted_list_accessible.h"

#include <QPointer>

class ImageGalleryView;

// The history's painted tiles as a screen reader sees them: one list item per tile (its
// caption; pressing it opens the preview) holding the tile's painted buttons.
class ImageGalleryAccessible final : public PaintedListAccessible::Items
{
public:
    explicit ImageGalleryAccessible(ImageGalleryView *view);

    // Makes the view's accessible interface a list over its tiles; call before anything asks
    // for it.
    static void attach(ImageGalleryView *view);

    int count() const override;
    QString name(int row) const override;
    QRect rect(int row) const override;
    QStringList buttonNames(int row) const override;
    QList<QRect> buttonRects(int row) const override;
    void open(int row) override;
    void pressButton(int row, int button) override;

private:
    QPointer<ImageGalleryView> m_view;
};
