#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Pages of the gallery. A control adds its page from its own file in one line:
//
//     static const bool kRegistered = registerGalleryPage(u"select-field"_s, buildPage);
//
// The builder creates the page under parent, which sits inside a theme and a string scope.
using GalleryPageBuilder = std::function<QWidget *(QWidget *parent)>;

struct GalleryPage
{
    QString name;
    GalleryPageBuilder build;
};

bool registerGalleryPage(const QString &name, GalleryPageBuilder build);
// In name order, so the output does not depend on static initialisation order.
std::vector<GalleryPage> galleryPages();
