// The entries sheet with 10,000 and 100,000 synthetic entries: from building the sheet to its
// first paint, rows of uniform size that are never measured one by one. Prints each figure
// and the ratio.
#include "core/api/fake_api_session.h"

#include "features/storage/storage_entries_sheet.h"
#include "features/storage/storage_service.h"

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/http/http_client.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Entries share a folder by the hundred, because i / 100 only steps up every 100 entries: entry
// 250 becomes data/part-2/file-250.bin.
QList<StorageArtifactEntry> synthetic(int count)
{
    QList<StorageArtifactEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        StorageArtifactEntry entry;
        entry.id = u"e%1"_s.arg(i);
        entry.path = u"data/part-%1/file-%2.bin"_s.arg(i / 100).arg(i);
        entry.filename = u"file-%1.bin"_s.arg(i);
        // Sizes cycle from 1 KiB to 97 KiB: i = 0 gives 1024, i = 96 gives 99328 and i = 97 starts
        // again at 1024.
        entry.bytes = 1024 * (i % 97 + 1);
        // Nothing previewable: the figure is the list's, not a download's.
        entry.previewable = false;
        entry.contentUrl = u"http://127.0.0.1:9/e/%1"_s.arg(i);
        entries.append(entry);
    }
    return entries;
}

// Returns milliseconds. Each call builds a window of its own on the stack, so no run starts from a
// sheet that an earlier one has already laid out.
double measure(StorageService &storage, const QList<StorageArtifactEntry> &entries)
{
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope;
    window.setChild(theme);
    window.resize(900, 800);
    window.show();
    // Lets the window's own show and paint events run before the timer starts, or they would be
    // counted as the sheet's.
    QCoreApplication::processEvents();
    StorageArtifact artifact;
    artifact.title = u"Dataset"_s;
    QElapsedTimer timer;
    timer.start();
    auto *sheet = new StorageEntriesSheet(artifact, entries, storage, {}, theme);
    theme->setChild(sheet);
    // repaint() asks for the paint now instead of posting an update. The processEvents() after it
    // runs what building the sheet left queued, so that work is timed too.
    sheet->list()->viewport()->repaint();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FakeApiSession session;
    HttpClient transport;
    ApiClient client(session, envDevConfig(), transport);
    StorageService storage(client);
    const QList<StorageArtifactEntry> small = synthetic(10'000);
    const QList<StorageArtifactEntry> large = synthetic(100'000);
    // The result is dropped: costs paid once per process fall into this run and not into the first
    // round.
    measure(storage, small);
    // Starts above any real run, so the first round always replaces it. The smallest of three
    // rounds is kept because other load on the machine can only lengthen a run.
    double smallMs = 1e9;
    double largeMs = 1e9;
    for (int round = 0; round < 3; ++round) {
        smallMs = std::min(smallMs, measure(storage, small));
        largeMs = std::min(largeMs, measure(storage, large));
    }
    std::printf(" 10,000 entries: %.2f ms to the first paint\n", smallMs);
    std::printf("100,000 entries: %.2f ms to the first paint\n", largeMs);
    std::printf("ratio 100k / 10k: %.2f (goal <= 2)\n", largeMs / smallMs);
    return 0;
}
