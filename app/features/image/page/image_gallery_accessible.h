#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

class ImageGalleryView;

// The history's painted tiles as a screen reader sees them: one list item per tile (its
// caption; pressing it opens the preview) holding the tile's painted buttons, each a push
// button whose press does what a click does.
class ImageGalleryAccessible : public QAccessibleWidget
{
public:
    explicit ImageGalleryAccessible(ImageGalleryView *view);
    ~ImageGalleryAccessible() override;

    // Makes the view's accessible interface this one; call before anything asks for it.
    static void attach(ImageGalleryView *view);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    ImageGalleryView *view() const;
    QAccessibleInterface *rowInterface(int row) const;
    QAccessibleInterface *buttonInterface(int row, int button) const;

private:
    mutable QHash<int, QAccessible::Id> m_rows;
    mutable QHash<QPair<int, int>, QAccessible::Id> m_buttons;
};
