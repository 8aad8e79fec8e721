/*
 * Draws every registered gallery page in light and dark, English and Chinese, and saves each
 * picture as a PNG in the folder given as the first argument, or in build/gallery. The page is
 * built anew for each variant, inside a string scope that holds a theme scope, then laid out off
 * screen and rendered into an image. A picture that cannot be written does not stop the run, but
 * it makes the exit code 1.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Two image pixels per logical pixel in each direction: a 760 by 460 page becomes a 1520 by 920
// image.
constexpr qreal kDevicePixelRatio = 2.0;

struct Variant
{
    QString suffix;
    VantleBrightness brightness;
    // Must not be null, since renderPage dereferences it unchecked.
    const AppStrings *strings;
};

bool renderPage(const GalleryPage &page, const Variant &variant, const QDir &out)
{
    AppStringsScope stringsScope(*variant.strings);
    auto *themeScope = new ThemeScope(VantleAppTheme::standard(variant.brightness));
    stringsScope.setChild(themeScope);
    // The theme scope is attached to the string scope before the page is built, because builders
    // look up both through their parent while constructing.
    themeScope->setChild(page.build(themeScope));
    // With this attribute show() still polishes the widgets and activates their layouts, but no
    // window appears on a screen.
    stringsScope.setAttribute(Qt::WA_DontShowOnScreen);
    stringsScope.show();
    stringsScope.resize(stringsScope.sizeHint());
    // Active, so the page's focused control shows its focus ring.
    QApplication::setActiveWindow(&stringsScope);
    // Lets pending layout and zero-length timers run before the picture is taken; the select field
    // page opens its menu through such a timer.
    QApplication::processEvents();

    QImage image(stringsScope.size() * kDevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    // Makes the painter work in logical coordinates across the whole image. Without it the page
    // would fill only the top left quarter.
    image.setDevicePixelRatio(kDevicePixelRatio);
    image.fill(Qt::transparent);
    stringsScope.render(&image);
    // For example, page select-field with variant dark-zh is saved as select-field-dark-zh.png.
    const QString path = out.filePath(page.name + u'-' + variant.suffix + u".png"_s);
    return image.save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to happen before QApplication is constructed, since that is when the platform plugin is
    // chosen. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Pictures must not depend on the desktop the gallery runs on.
    VantleTextScaleBoundary::setSystemTextScaleOverride(1.0);
    // Fusion only: an application style sheet would hand every widget the application's
    // palette, and each picture carries its own theme in its ThemeScope.
    QApplication::setStyle(QStringLiteral("Fusion"));

    const QStringList args = QApplication::arguments();
    QDir out(args.size() > 1 ? args.at(1) : u"build/gallery"_s);
    // Creates the folder along with any missing parents, and succeeds if it already exists.
    if (!out.mkpath(u"."_s)) {
        QTextStream(stderr) << "cannot create " << out.path() << '\n';
        return 1;
    }

    const Variant variants[] = {
        {u"light-en"_s, VantleBrightness::Light, &AppStrings::english()},
        {u"dark-en"_s, VantleBrightness::Dark, &AppStrings::english()},
        {u"light-zh"_s, VantleBrightness::Light, &AppStrings::chinese()},
        {u"dark-zh"_s, VantleBrightness::Dark, &AppStrings::chinese()},
    };
    int failures = 0;
    for (const GalleryPage &page : galleryPages()) {
        for (const Variant &variant : variants) {
            if (!renderPage(page, variant, out)) {
                QTextStream(stderr)
                    << "cannot write " << page.name << '-' << variant.suffix << '\n';
                ++failures;
            }
        }
    }
    QTextStream(stdout) << QDir(out).absolutePath() << '\n';
    return failures == 0 ? 0 : 1;
}
