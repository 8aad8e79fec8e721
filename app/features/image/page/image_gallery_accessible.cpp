/*
 * Answers an assistive tool's questions about the gallery by passing them on to the view, so
 * names, rectangles and actions come from the same place as the painted tiles. The view is held
 * weakly: once it is gone, queries return empty values and actions do nothing.
 */
#include "features/image/page/image_gallery_accessible.h"

#include "features/image/page/image_gallery_view.h"

ImageGalleryAccessible::ImageGalleryAccessible(ImageGalleryView *view) : m_view(view)
{}

void ImageGalleryAccessible::attach(ImageGalleryView *view)
{
    PaintedListAccessible::attach(view, std::make_unique<ImageGalleryAccessible>(view));
}

int ImageGalleryAccessible::count() const
{
    // The view can exist before it has a model, and then counts as an empty list.
    return m_view && m_view->model() ? m_view->model()->rowCount() : 0;
}

QString ImageGalleryAccessible::name(int row) const
{
    return m_view ? m_view->rowName(row) : QString();
}

QRect ImageGalleryAccessible::rect(int row) const
{
    return m_view ? m_view->partsAt(row).tile : QRect();
}

QStringList ImageGalleryAccessible::buttonNames(int row) const
{
    return m_view ? m_view->buttonNames(row) : QStringList();
}

QList<QRect> ImageGalleryAccessible::buttonRects(int row) const
{
    return m_view ? m_view->buttonRects(row) : QList<QRect>();
}

void ImageGalleryAccessible::open(int row)
{
    if (m_view)
        m_view->openRow(row);
}

void ImageGalleryAccessible::pressButton(int row, int button)
{
    if (m_view)
        m_view->pressButton(row, button);
}
