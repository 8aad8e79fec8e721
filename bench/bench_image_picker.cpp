// The image studio's gallery picker over 1,000 and 10,000 synthetic images (model reset plus
// the first paint of its grid, and how many thumbnails that paint asks for), and a strip of
// ten image surfaces showing 15 MiB inline references against ten small ones (repaints only;
// each address is decoded once). Prints each figure and the ratios.
#include "features/image/data_url_image_cache.h"
#include "features/image/image_service.h"
#include "features/image/page/choose_gallery_image.h"
#include "features/image/page/image_surface.h"

#include "core/images/image_file_cache.h"
#include "platform/delegate_image_loader.h"
#include "platform/media/media_pick_model.h"

#include "support/session_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// The picker's entries for count gallery images, as the studio makes them.
QList<MediaPickItem> synthetic(int count)
{
    QList<MediaPickItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ImageArtifact artifact;
        artifact.storageKey = u"gallery/%1.png"_s.arg(i);
        artifact.name = u"%1.png"_s.arg(i);
        artifact.mimeType = u"image/png"_s;
        // A closed port: the loads fail, which the counts do not mind.
        artifact.url = u"http://127.0.0.1:9/img/%1.png"_s.arg(i);
        artifact.thumbnailUrl = u"http://127.0.0.1:9/thumb/%1.png"_s.arg(i);
        items.append({.key = artifact.storageKey,
                      .thumbnailUrl = *artifact.thumbnailUrl,
                      .label = artifact.name,
                      .value = QVariant::fromValue(artifact)});
    }
    return items;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

struct PickerFigures
{
    double resetAndPaint = 0;
    int thumbnailsAsked = 0;
    int tilesShown = 0;
};

PickerFigures measurePicker(ImageService &images, int count)
{
    const QList<MediaPickItem> items = synthetic(count);
    MediaPickSheet sheet(galleryPickerInputs(images, {}, std::nullopt, false));
    sheet.resize(760, 620);
    sheet.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    sheet.model()->setItems(items);
    // The view lays out its first batch on the next turn of the event loop.
    QApplication::processEvents();
    sheet.grid()->viewport()->grab();
    PickerFigures figures;
    figures.resetAndPaint = msSince(timer);
    DelegateImageLoader *loader = sheet.imageLoader();
    figures.thumbnailsAsked = loader->waitingCount() + loader->runningCount();
    const QRect viewport = sheet.grid()->viewport()->rect();
    for (int row = 0; row < count; ++row) {
        if (sheet.grid()->visualRect(sheet.model()->index(row, 0)).intersects(viewport))
            ++figures.tilesShown;
        else if (figures.tilesShown > 0)
            break;
    }
    return figures;
}

QString inlinePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    std::printf("  inline image %dx%d: %.1f MiB\n",
                width,
                height,
                buffer.data().size() / (1024.0 * 1024.0));
    return u"data:image/png;base64,"_s + QString::fromLatin1(buffer.data().toBase64());
}

double measureStrip(const QString &url, int repaints)
{
    QWidget strip;
    strip.resize(10 * 100, 96);
    for (int i = 0; i < 10; ++i) {
        ImageSurface::Source source;
        source.url = url;
        auto *surface = new ImageSurface(source, &strip);
        surface->setGeometry(i * 100, 0, 96, 96);
    }
    strip.show();
    strip.grab();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repaints; ++i) {
        // A rebuild of the page sets the same source again before it paints.
        for (ImageSurface *surface : strip.findChildren<ImageSurface *>()) {
            ImageSurface::Source source;
            source.url = url;
            surface->setSource(source);
        }
        strip.grab();
    }
    return msSince(timer) / repaints;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SessionFixture session;
    QTemporaryDir folder;
    ImageFileCache cache(folder.path());
    ImageService images(*session.client, cache);

    std::printf("gallery picker sheet\n");
    measurePicker(images, 200);
    PickerFigures small = measurePicker(images, 1000);
    PickerFigures large = measurePicker(images, 10000);
    for (int round = 0; round < 3; ++round) {
        const PickerFigures smallAgain = measurePicker(images, 1000);
        const PickerFigures largeAgain = measurePicker(images, 10000);
        if (smallAgain.resetAndPaint < small.resetAndPaint)
            small = smallAgain;
        if (largeAgain.resetAndPaint < large.resetAndPaint)
            large = largeAgain;
    }
    std::printf("  1,000 images:  reset + first paint %.2f ms, %d tiles shown, %d thumbnails "
                "asked\n",
                small.resetAndPaint,
                small.tilesShown,
                small.thumbnailsAsked);
    std::printf("  10,000 images: reset + first paint %.2f ms, %d tiles shown, %d thumbnails "
                "asked\n",
                large.resetAndPaint,
                large.tilesShown,
                large.thumbnailsAsked);
    std::printf("  ratio 10k/1k: %.2f (at most 2)\n", large.resetAndPaint / small.resetAndPaint);

    std::printf("reference strip, ten surfaces\n");
    const QString big = inlinePng(2600, 2020);
    const QString little = inlinePng(64, 64);
    const int decodesBefore = DataUrlImageCache::decodeCount();
    measureStrip(little, 5);
    measureStrip(big, 5);
    // The best of a few alternating rounds: the machine is shared, single rounds are noisy.
    double smallRepaint = 1e9;
    double bigRepaint = 1e9;
    for (int round = 0; round < 5; ++round) {
        smallRepaint = std::min(smallRepaint, measureStrip(little, 200));
        bigRepaint = std::min(bigRepaint, measureStrip(big, 200));
    }
    std::printf("  small references: %.3f ms per repaint\n", smallRepaint);
    std::printf("  15 MiB references: %.3f ms per repaint\n", bigRepaint);
    std::printf("  ratio: %.2f (at most 1.2); decodes: %d\n",
                bigRepaint / smallRepaint,
                DataUrlImageCache::decodeCount() - decodesBefore);
    return 0;
}
