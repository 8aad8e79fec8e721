// One progress report of the storage page's upload queue with 100 and with 10,000 files
// queued: the state's update, the page's refresh and the repaint of what it changed, on the
// real page. Prints each figure and the ratio.
#include "storage_page_harness.h"

#include "features/storage/storage_page.h"
#include "features/storage/storage_upload_queue_card.h"
#include "features/storage/storage_upload_queue_model.h"

#include "core/detached_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double measure(int queued)
{
    StoragePageHarness h;
    // The first file stays on its way up while the reports are measured.
    FakeResponse held = FakeResponse::json({{"artifactId", "a1"}});
    held.delayMs = 3000;
    h.session.service.route("POST", "/api/artifacts/uploads", held);
    h.session.service.route(
        "GET", "/api/artifacts/upload-sessions", FakeResponse::json({{"uploads", Json::array()}}));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"file.bin"_s);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(64, 'x'));
    file.close();

    StoragePage page(*h.session.controller, *h.storage, nullptr, {}, h.clock);
    page.resize(1200, 900);
    page.show();
    QList<StorageUploadFile> files;
    for (int i = 0; i < queued; ++i)
        files.append(StorageUploadFile::fromPath(path));
    page.state().setPickFiles([files]() -> QCoro::Task<QList<StorageUploadFile>> {
        QList<StorageUploadFile> picked = files;
        co_return picked;
    });
    if (!QTest::qWaitFor([&page] { return !page.state().loading(); }))
        return -1;
    runDetached(page.state().pickAndUpload());
    if (!QTest::qWaitFor([&page] {
            return !page.state().uploadQueue().isEmpty() &&
                   page.state().uploadQueue().constFirst().status == u"uploading";
        }))
        return -1;
    QCoreApplication::processEvents();
    const QString id = page.state().uploadQueue().constFirst().id;

    constexpr int kReports = 500;
    QElapsedTimer timer;
    timer.start();
    for (int report = 0; report < kReports; ++report) {
        page.state().updateUploadQueueItem(id, u"uploading"_s, 0.1 + report * 0.0016);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    const double perReport = timer.nsecsElapsed() / 1e3 / kReports;
    std::printf("%6d files queued: %.1f us per progress report (%lld rows in the card)\n",
                queued,
                perReport,
                qlonglong(page.uploadQueueCard()->model()->rowCount()));
    return perReport;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first page of a process pays for fonts and styles: warm up with each size once.
    measure(100);
    measure(10000);
    const double small = measure(100);
    const double large = measure(10000);
    std::printf("ratio 10,000 / 100: %.2f (goal <= 2)\n", large / small);
    return 0;
}
