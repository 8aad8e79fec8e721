/*
 * Turns the key lists of ImageOptionKeys into options with a picture path, built as folder, file
 * name and ".webp". Every list goes through catalogue(), so the order of the keys is the order of
 * the options. The fixed lists are built on first use and then handed out by reference for the
 * rest of the run, while the icon styles are built anew on each call because they depend on the
 * asset type.
 */
#include "features/image/page/image_option_catalog.h"

#include "features/image/page/image_option_keys.h"

using namespace Qt::StringLiterals;

namespace ImageStudio::ImageOptionCatalog {

namespace {

// How a key becomes a file name: unchanged, or with each underscore turned into a dash. It affects
// the path only.
enum class Name { asIs, dashed };

// The folder must bring its own slashes at both ends. With dashed, "t_shirt" in
// "/brand-merch-presets/products/" gives "/brand-merch-presets/products/t-shirt.webp", while the
// option's key stays "t_shirt".
QList<VisualOption> catalogue(const QStringList &keys, const QString &folder, Name name)
{
    QList<VisualOption> options;
    for (const QString &key : keys) {
        QString file = key;
        if (name == Name::dashed)
            file.replace(u'_', u'-');
        options.append({key, folder + file + u".webp"_s});
    }
    return options;
}

} // namespace

const QList<VisualOption> &reshootScenes()
{
    static const QList<VisualOption> options =
        catalogue(ImageOptionKeys::reshootScenes(), u"/reshoot-scenes/"_s, Name::asIs);
    return options;
}

const QList<VisualOption> &variationTypes()
{
    static const QList<VisualOption> options =
        catalogue(ImageOptionKeys::variationTypes(), u"/variation-presets/"_s, Name::asIs);
    return options;
}

// An unknown asset type gives the styles of "app_icon", as iconStylesOf() falls back to them, so
// the list is never empty.
QList<VisualOption> iconStyles(const QString &assetType)
{
    return catalogue(
        ImageOptionKeys::iconStylesOf(assetType), u"/icon-maker-presets/"_s, Name::asIs);
}

const QList<VisualOption> &brandStyles()
{
    static const QList<VisualOption> options =
        catalogue(ImageOptionKeys::merchStyles(), u"/brand-merch-presets/styles/"_s, Name::asIs);
    return options;
}

const QList<VisualOption> &merchProducts()
{
    static const QList<VisualOption> options = catalogue(
        ImageOptionKeys::merchProducts(), u"/brand-merch-presets/products/"_s, Name::dashed);
    return options;
}

const QList<VisualOption> &stylingModels()
{
    static const QList<VisualOption> options = catalogue(ImageOptionKeys::stylingModelPresets(),
                                                         u"/virtual-styling-presets/models/"_s,
                                                         Name::dashed);
    return options;
}

const QList<VisualOption> &stylingScenes()
{
    static const QList<VisualOption> options = catalogue(
        ImageOptionKeys::stylingScenes(), u"/virtual-styling-presets/scenes-v2/"_s, Name::dashed);
    return options;
}

const QList<VisualOption> &stylingLightings()
{
    static const QList<VisualOption> options = [] {
        QList<VisualOption> lights = catalogue(ImageOptionKeys::stylingLightings(),
                                               u"/virtual-styling-presets/lighting/"_s,
                                               Name::dashed);
        // The picture of "auto" is named automatic.webp, which the naming rule cannot produce, so
        // its path is replaced before the list is frozen in the static.
        for (VisualOption &light : lights) {
            if (light.key == u"auto")
                light.previewPath = u"/virtual-styling-presets/lighting/automatic.webp"_s;
        }
        return lights;
    }();
    return options;
}

QStringList allPreviewPaths()
{
    // The sum is a new list, so appending the icon styles leaves the shared catalogues as they
    // are.
    QList<VisualOption> all = reshootScenes() + variationTypes() + brandStyles() + merchProducts() +
                              stylingModels() + stylingScenes() + stylingLightings();
    for (const QString &type : ImageOptionKeys::iconAssetTypes())
        all += iconStyles(type);
    QStringList paths;
    for (const VisualOption &option : all)
        paths.append(option.previewPath);
    return paths;
}

} // namespace ImageStudio::ImageOptionCatalog
