#pragma once

#include "core/single_child_widget.h"

#include <QPointer>

class ImageFileCache;

// Lends the application's image cache to the picture views below it, so a view made deep in a
// page needs no cache handed down through every constructor.
class ImageCacheScope : public SingleChildWidget
{
    Q_OBJECT

public:
    explicit ImageCacheScope(ImageFileCache *cache, QWidget *parent = nullptr);

    ImageFileCache *cache() const { return m_cache; }
    // The cache of the nearest scope at or above widget, or null.
    static ImageFileCache *of(const QWidget *widget);

private:
    QPointer<ImageFileCache> m_cache;
};
