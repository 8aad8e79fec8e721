// The image history's gallery over 1,000 and 10,000 synthetic images: a filter change plus the
// page shown after it, a model reset plus the first paint of one page, and merging a server
// page of 24 (half of them already present) into the gallery. Prints each figure and the
// 10k / 1k ratios.
#include "features/image/image_service.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_gallery_filter_proxy.h"
#include "features/image/page/image_gallery_page_window.h"
#include "features/image/page/image_gallery_view.h"

#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_service.h"
#include "platform/delegate_image_loader.h"

#include "support/session_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Each field depends on i alone, so the same index gives the same storageKey wherever it is made;
// mergePage() relies on that for its overlap. The remainders mix the optional fields: image 12 is
// uploaded, labelled Studio and has the icon_maker scenario, while image 7 is generated and has
// neither label nor scenario.
ImageArtifact synthetic(int i)
{
    ImageArtifact artifact;
    artifact.storageKey = u"gallery/%1.png"_s.arg(i);
    artifact.name = u"image-%1.png"_s.arg(i);
    artifact.mimeType = u"image/png"_s;
    // A closed port: the loads fail, which the figures do not mind.
    artifact.url = u"http://127.0.0.1:9/img/%1.png"_s.arg(i);
    artifact.thumbnailUrl = u"http://127.0.0.1:9/thumb/%1.png"_s.arg(i);
    artifact.sourceType = i % 3 == 0 ? u"uploaded"_s : u"generated"_s;
    artifact.modelLabel = i % 2 == 0 ? std::optional<QString>(u"Studio"_s) : std::nullopt;
    artifact.scenario = i % 4 == 0 ? std::optional<QString>(u"icon_maker"_s) : std::nullopt;
    return artifact;
}

QList<ImageArtifact> gallery(int count)
{
    QList<ImageArtifact> artifacts;
    artifacts.reserve(count);
    for (int i = 0; i < count; ++i)
        artifacts.append(synthetic(i));
    return artifacts;
}

// Dividing nanoseconds keeps the fractions of a millisecond, which whole-millisecond timing would
// round away: 1,250,000 ns gives 1.25.
double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The history's pieces as ImageHistoryPage wires them, over a loaded hidden list.
struct Gallery
{
    // The models are chained from the inside out, model to filter to window to view, so a change
    // in the model reaches the view only through the filter and the page window. Showing the view
    // and running the event loop here keeps the cost of the first show out of the callers' timers.
    Gallery(ReportedContentController *hidden, ImageFileCache &cache)
        : loader(cache), window(ImageCreationPageState::kHistoryPage)
    {
        model.setScenarioTitle([](const QString &wire) { return wire.toUpper(); });
        filter.setGallery(&model);
        filter.setReportedContent(hidden);
        window.setSourceModel(&filter);
        view.tileDelegate()->setImageLoader(&loader);
        view.tileDelegate()->setTileOf([](const QModelIndex &) {
            return ImageGalleryTileDelegate::Tile{{u"toggle"_s, u"report"_s, u"delete"_s}, false};
        });
        view.setModel(&window);
        view.resize(900, 800);
        view.show();
        QApplication::processEvents();
    }

    void showPage()
    {
        // The view lays out on the next turn of the event loop, then paints.
        QApplication::processEvents();
        // grab() paints at once into a pixmap, so the paint falls inside the caller's timing
        // instead of waiting for a paint event.
        view.viewport()->grab();
    }

    // The order of these members matters: they are destroyed from last to first, so the view goes
    // before the window, loader, filter and model that it was given by pointer.
    ImageArtifactListModel model;
    ImageGalleryFilterProxy filter;
    DelegateImageLoader loader;
    ImageGalleryPageWindow window;
    ImageGalleryView view;
};

// The fastest of a few rounds, in milliseconds.
double best(int rounds, const std::function<double()> &round)
{
    // Larger than any real round, so the first round replaces it; with no rounds it would be
    // returned as it is.
    double fastest = 1e18;
    for (int i = 0; i < rounds; ++i)
        fastest = std::min(fastest, round());
    return fastest;
}

// The artifacts are made once, before the rounds, and each round builds a new Gallery before its
// timer starts. Only setArtifacts() on an empty model and the page shown after it are timed.
double resetAndFirstPaint(ReportedContentController *hidden, ImageFileCache &cache, int count)
{
    const QList<ImageArtifact> artifacts = gallery(count);
    return best(5, [&] {
        Gallery g(hidden, cache);
        QElapsedTimer timer;
        timer.start();
        g.model.setArtifacts(artifacts);
        g.showPage();
        return msSince(timer);
    });
}

// One Gallery serves all the rounds, so each starts from the search and source the round before
// left behind.
double filterChangeAndPage(ReportedContentController *hidden, ImageFileCache &cache, int count)
{
    Gallery g(hidden, cache);
    g.model.setArtifacts(gallery(count));
    g.showPage();
    // The first search makes the entries' search texts; later ones reuse them.
    g.filter.setSearch(u"warm-up"_s);
    // Back to no search, so the first timed round is a real change.
    g.filter.setSearch(QString());
    const QStringList searches{u"image-7"_s, u"studio"_s, u"ICON"_s, QString()};
    int next = 0;
    return best(8, [&] {
        QElapsedTimer timer;
        timer.start();
        // next is raised here, before the source is chosen from it. Round one pairs image-7 with
        // generated (next is 1), round two studio with all (next is 2), round three ICON with
        // generated, round four the empty search with all; rounds five to eight repeat these.
        g.filter.setSearch(searches.at(next++ % searches.size()));
        g.filter.setSource(next % 2 ? u"generated"_s : u"all"_s);
        g.showPage();
        return msSince(timer);
    });
}

// Each round needs a new Gallery, as merging changes the model: a second merge into the same one
// would find all 24 images present and none new.
double mergePage(ReportedContentController *hidden, ImageFileCache &cache, int count)
{
    return best(5, [&] {
        Gallery g(hidden, cache);
        g.model.setArtifacts(gallery(count));
        // Set before the timer, so the merge is timed with a search in force and the existing
        // entries' search texts already made.
        g.filter.setSearch(u"image"_s);
        g.showPage();
        // Half the page is already present (updated in place), half is new.
        QList<ImageArtifact> page;
        // With a count of 1,000 this runs from 988 to 1011: 988 to 999 are in the gallery, 1000 to
        // 1011 are not.
        for (int i = count - 12; i < count + 12; ++i)
            page.append(synthetic(i));
        QElapsedTimer timer;
        timer.start();
        g.model.merge(page);
        g.showPage();
        return msSince(timer);
    });
}

// The ratio is large over small, so work that grows in step with the gallery comes out near 10: 2
// ms and 20 ms print 10.00.
void report(const char *name, double small, double large)
{
    std::printf(
        "%-36s 1k: %8.3f ms   10k: %8.3f ms   ratio %.2f\n", name, small, large, large / small);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name while the application object is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SessionFixture session;
    session.service.route(
        "GET", "/api/content-reports", FakeResponse::json({{"keys", Json::array({"x"})}}));
    session.service.route(
        "GET", "/api/media/models", FakeResponse::json({{"models", Json::object()}}));
    session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::json({{"data", Json::array()}}));
    session.signIn();
    QTemporaryDir folder;
    ImageFileCache cache(folder.path());
    ImageService images(*session.client, cache);
    ContentReportService reports(*session.client);
    // The state is here only for its reportedContent(), which every Gallery takes as its hidden
    // list. Its callback holds a reference to reports, so reports must be declared earlier and
    // thus outlive it.
    ImageCreationPageState state(ImageCreationPageState::Inputs{
        .session = *session.controller,
        .images = images,
        .preferences = *session.preferences,
        .loadHiddenKeys = [&reports] { return reports.loadHiddenKeys(); },
        .pickReference = {},
        .writeToPhotoLibrary = {},
        .pollInterval = std::chrono::milliseconds(3000),
        .clock = nullptr,
        .randomBytes = {},
    });
    state.start();
    // The keys arrive over several turns of the event loop; measuring sooner would mix the load
    // into the first figures.
    while (!state.reportedContent()->isLoaded() || state.reportedContent()->isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ReportedContentController *hidden = state.reportedContent();

    std::printf("image history gallery (a page of 6 tiles, 900 px wide)\n");
    // A warm-up whose result is dropped, so one-time costs do not land on the 1,000 image figure.
    resetAndFirstPaint(hidden, cache, 200);
    const double resetSmall = resetAndFirstPaint(hidden, cache, 1000);
    const double resetLarge = resetAndFirstPaint(hidden, cache, 10000);
    report("model reset + first paint", resetSmall, resetLarge);
    const double filterSmall = filterChangeAndPage(hidden, cache, 1000);
    const double filterLarge = filterChangeAndPage(hidden, cache, 10000);
    report("filter change + page shown", filterSmall, filterLarge);
    const double mergeSmall = mergePage(hidden, cache, 1000);
    const double mergeLarge = mergePage(hidden, cache, 10000);
    report("merge a server page of 24", mergeSmall, mergeLarge);
    // The goals are printed for the reader only: nothing compares them with the ratios, and the
    // exit code stays 0.
    std::printf("goals: filter ratio <= 12 (linear), reset + paint ratio <= 2, merge linear\n");
    return 0;
}
