// Writes the CSV of delivery manifests of 1,000 and 10,000 items, and rebuilds the delivery
// page's item cards over them (an action switch: the default selection, the cards and their
// layout): both stay linear in the items, and the page holds as many widgets either way.

#include "bench_per_entry.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_delivery_page.h"
#include "features/studio/tavvi/tavvi_delivery_page_state.h"
#include "features/studio/tavvi/tavvi_delivery_row_model.h"
#include "features/studio/tavvi/tavvi_manifest_csv.h"

#include "core/app_lifecycle.h"

#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include "features/studio/tavvi/tavvi_service_fixture.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

const QString kOrg = QStringLiteral("personal-1");

// Builds a manifest whose fields vary by the item's index with different periods, so the items mix
// many combinations and are the same on every run. Item 13 is named "Shot job-13", is an available
// video of shot 6, is not adopted and is repaired from job-0; item 0 is an unavailable, adopted
// image named "=Shot 0".
Json manifestOf(int items)
{
    Json list = Json::array();
    for (int i = 0; i < items; ++i) {
        const std::string id = "job-" + std::to_string(i);
        // One name in seven begins with "=", the sign by which spreadsheets recognise a formula,
        // so the CSV writer meets such names as well as plain ones. The shot id is i / 2, which
        // puts two items on a shot: items 0 and 1 on shot 0, items 2 and 3 on shot 1.
        Json item = {{"id", id},
                     {"name", i % 7 == 0 ? "=Shot " + std::to_string(i) : "Shot " + id},
                     {"kind", i % 5 == 0 ? "image" : "video"},
                     {"status", "succeeded"},
                     {"episodeNumber", 1},
                     {"episodeVersionId", "original"},
                     {"model", "dev-video"},
                     {"bytes", 1048576 + i},
                     {"available", i % 11 != 0},
                     {"adopted", i % 3 == 0},
                     {"final", false},
                     {"shotId", i / 2},
                     {"mime", "video/mp4"}};
        // The key is left out of the other items instead of being set to null, so both shapes of
        // an item occur.
        if (i % 13 == 0)
            item["repairedFrom"] = "job-0";
        list.push_back(std::move(item));
    }
    return Json{{"episodeNumber", 1}, {"episodeVersionId", "original"}, {"items", list}};
}

// A shown delivery page over a manifest of items.
struct Page
{
    // Signs in, sets the routes, builds the page and returns once the manifest is there and its
    // cards have had a pass of the event loop. Sign-in and routes come first because the page gets
    // the account's controller and loads from the routes.
    explicit Page(int items)
    {
        account.setMemberships(
            Json::array({SessionFixture::membership(kOrg, QStringLiteral("personal"))}));
        account.signIn();
        lifecycle.setStateForTesting(AppLifecycle::State::resumed);
        tavvi.service.route("GET",
                            "/api/studio/tavvi/web/projects/p1/delivery-manifest",
                            FakeResponse::json(manifestOf(items)));
        tavvi.service.route("GET",
                            "/api/studio/tavvi/web/projects/p1/jobs",
                            FakeResponse::json({{"jobs", Json::array()}}));
        service = std::make_shared<TavviService>(*tavvi.client, *tavvi.preferences);
        TavviProject project;
        project.id = QStringLiteral("p1");
        project.version = 1;
        project.document = Json{{"title", "Drama"}};
        TavviSession session;
        session.orgId = kOrg;
        TavviDeliveryPageOptions options;
        // The options object is local to this constructor, but the addresses in it are those of
        // members, which outlive the page.
        options.lifecycle = &lifecycle;
        options.clock = &clock;
        page = std::make_unique<TavviDeliveryPage>(
            project, session, service, *account.controller, options);
        page->resize(560, 900);
        page->show();
        // Both conditions are needed: the manifest alone may be present while a load is still
        // under way. There is no time limit, so a load that brings no manifest would keep the loop
        // running.
        while (!page->state().manifest() || page->state().loading())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }

    TavviServiceFixture tavvi;
    SessionFixture account;
    AppLifecycle lifecycle;
    ManualClock clock;
    std::shared_ptr<TavviService> service;
    // Declared last and so destroyed first, while the service, clock, lifecycle and account it was
    // given still exist. Keep it below them.
    std::unique_ptr<TavviDeliveryPage> page;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    report("manifest CSV", 1000, 10000, [](int items) {
        // The manifest is built once per size, outside the timed lambda, so the figure covers the
        // CSV alone.
        const Json manifest = manifestOf(items);
        return nanosecondsPerRun([&] { return std::size_t(tavviManifestCsv(manifest).size()); });
    });

    // Filled from inside the callback below, as a side result of the timing: slot 0 for 1,000
    // items, slot 1 for the other size.
    qsizetype widgets[2] = {0, 0};
    report("item cards on an action switch", 1000, 10000, [&widgets](int items) {
        Page shown(items);
        // Counts the runs so that the two kinds alternate: run 1 sets repair_audio, run 2 bundle,
        // run 3 repair_audio again. Setting the same kind twice in a row could leave nothing to
        // rebuild.
        int turn = 0;
        const double each = nanosecondsPerRun([&] {
            // Bundle and repair differ in their boxes and selection: every card changes.
            shown.page->state().setKind(++turn % 2 ? QStringLiteral("repair_audio")
                                                   : QStringLiteral("bundle"));
            return std::size_t(shown.page->itemModel()->rowCount());
        });
        // Counted after the timing and before shown is destroyed at the end of the callback, so
        // the count adds nothing to the measured time.
        widgets[items == 1000 ? 0 : 1] = shown.page->findChildren<QWidget *>().size();
        return each;
    });
    std::printf("widgets on the page: %lld at 1000 items, %lld at 10000 items\n",
                qlonglong(widgets[0]),
                qlonglong(widgets[1]));
    return 0;
}
