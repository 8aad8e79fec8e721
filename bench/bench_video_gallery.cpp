// The video page's media library sheet: appending 200 pages of 24 images to its model (the
// first and the last append, which an index by storage key keeps level), one scroll step of
// its grid at 24 and at 4,800 images, and how many thumbnails a paint asks for against the
// tiles it shows. Prints each figure and the ratios.
#include "features/video/page/choose_library_image.h"
#include "features/video/video_service.h"

#include "core/images/image_file_cache.h"
#include "platform/delegate_image_loader.h"
#include "platform/media/media_pick_model.h"

#include "support/session_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kPageSize = 24;
constexpr int kPages = 200;

QList<VideoArtifact> page(int number)
{
    QList<VideoArtifact> items;
    items.reserve(kPageSize);
    for (int i = 0; i < kPageSize; ++i) {
        VideoArtifact artifact;
        const int n = number * kPageSize + i;
        artifact.storageKey = u"library/%1.png"_s.arg(n);
        artifact.name = u"%1.png"_s.arg(n);
        artifact.mimeType = u"image/png"_s;
        // A closed port: the loads fail, which the counts do not mind.
        artifact.url = u"http://127.0.0.1:9/img/%1.png"_s.arg(n);
        items.append(artifact);
    }
    return items;
}

// The sheet's entries for a page of library images.
QList<MediaPickItem> items(const QList<VideoArtifact> &images)
{
    QList<MediaPickItem> made;
    made.reserve(images.size());
    for (const VideoArtifact &artifact : images) {
        made.append({.key = artifact.storageKey,
                     .thumbnailUrl = artifact.url,
                     .label = artifact.name,
                     .value = QVariant::fromValue(artifact)});
    }
    return made;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The median of a few runs of one append after pages earlier ones.
double appendCost(int before)
{
    QList<double> runs;
    for (int round = 0; round < 7; ++round) {
        MediaPickModel model;
        for (int i = 0; i < before; ++i)
            model.merge(items(page(i)));
        const QList<MediaPickItem> next = items(page(before));
        QElapsedTimer timer;
        timer.start();
        model.merge(next);
        runs.append(msSince(timer));
    }
    std::ranges::sort(runs);
    return runs.at(runs.size() / 2);
}

struct ScrollFigures
{
    double step = 0;
    int asked = 0;
    int shown = 0;
};

ScrollFigures scrollStep(VideoService &videos, ImageFileCache &cache, int pages)
{
    QList<VideoArtifact> images;
    for (int i = 0; i < pages; ++i)
        images.append(page(i));
    MediaPickSheet sheet(libraryImageInputs(videos, &cache, images, std::nullopt, false));
    sheet.resize(720, 600);
    sheet.show();
    QApplication::processEvents();
    QListView *grid = sheet.grid();
    grid->viewport()->grab();
    ScrollFigures figures;
    DelegateImageLoader *loader = sheet.imageLoader();
    loader->clear();
    QScrollBar *bar = grid->verticalScrollBar();
    QList<double> runs;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(std::min(bar->maximum(), bar->value() + 120));
        grid->viewport()->grab();
        runs.append(msSince(timer));
    }
    std::ranges::sort(runs);
    figures.step = runs.at(runs.size() / 2);
    loader->clear();
    grid->viewport()->grab();
    figures.asked = loader->waitingCount() + loader->runningCount();
    const QRect viewport = grid->viewport()->rect();
    for (int row = 0; row < sheet.shown()->rowCount(); ++row) {
        if (grid->visualRect(sheet.shown()->index(row, 0)).intersects(viewport))
            ++figures.shown;
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SessionFixture session;
    QTemporaryDir folder;
    ImageFileCache cache(folder.path());
    VideoService videos(*session.client);

    std::printf("video gallery sheet\n");
    const double first = appendCost(0);
    const double last = appendCost(kPages - 1);
    std::printf("  append of page 1: %.3f ms, of page %d: %.3f ms, ratio %.2f (goal <= 2)\n",
                first,
                kPages,
                last,
                last / first);
    scrollStep(videos, cache, 1);
    const ScrollFigures small = scrollStep(videos, cache, 1);
    const ScrollFigures large = scrollStep(videos, cache, kPages);
    std::printf("  scroll step at 24 images: %.3f ms, at %d images: %.3f ms, ratio %.2f (goal <= "
                "1.5)\n",
                small.step,
                kPages * kPageSize,
                large.step,
                large.step / small.step);
    std::printf("  thumbnails asked by one paint at %d images: %d for %d tiles shown\n",
                kPages * kPageSize,
                large.asked,
                large.shown);
    return 0;
}
