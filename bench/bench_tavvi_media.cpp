// The media page's local copy of a 10 MB and a 100 MB delivery file from a loopback fake in
// another process, through the page state: time, peak memory above idle, and how often the
// display changed. Goals: the 100 MB peak growth at most 1.2 times the 10 MB one, and at most
// size / 256 KiB + 2 display changes.
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_account_scope.h"
#include "features/studio/tavvi/tavvi_media_page_state.h"

#include "core/api/api_client.h"
#include "core/api/fake_api_session.h"
#include "core/app_config.h"
#include "core/app_lifecycle.h"
#include "core/http/http_client.h"
#include "core/media/media_file_cache.h"
#include "core/preferences.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/session_fixture.h"

#include "child_server.h"
#include "process_memory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Also the unit of the sizes below: a "10 MB" file is 10 * 1048576 = 10485760 bytes. The served
// body, the check of the copied file and the goal for display changes all use it, so they stay in
// step.
constexpr qsizetype kChunkBytes = 1024 * 1024;
// The smaller size must come first and there must be two of them: the closing ratio reads result 0
// as the small copy and result 1 as the large one.
const QList<int> kSizesMb = {10, 100};

// The child process's part: serves one body per size and then blocks until the parent closes the
// channel. Keeping the bodies here leaves them out of the memory that measure() reads for its own
// process.
int serve()
{
    FakeService service;
    QByteArray piece(kChunkBytes, Qt::Uninitialized);
    QRandomGenerator generator(20261228);
    // The buffer starts uninitialised, and the fill covers it fully because its size is a multiple
    // of four: 1048576 / 4 = 262144 words. The fixed seed gives the same bytes on every run.
    generator.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
    for (const int megabytes : kSizesMb) {
        // With its length, as the service sends media; the server's copy is not measured.
        QByteArray body;
        // Reserving the final size avoids regrowing, and so recopying, a body of up to 100 MB
        // while the pieces are appended.
        body.reserve(megabytes * kChunkBytes);
        for (int i = 0; i < megabytes; ++i)
            body.append(piece);
        const FakeResponse response = FakeResponse::bytes(body, "application/zip");
        service.route("GET",
                      QStringLiteral("/api/studio/tavvi/projects/bench/jobs/bundle-%1/download")
                          .arg(megabytes),
                      response);
    }
    return serveUntilClosed(service.port());
}

// The figures of one copy. idleKb is the resident memory just before the load and peakKb the
// highest reached by its end, so their difference is what the copy added. complete stays false
// unless a file of the full size exists.
struct Figures
{
    double seconds = 0;
    qint64 idleKb = 0;
    qint64 peakKb = 0;
    int displayChanges = 0;
    bool complete = false;
};

// The parent's part: starts the server, copies the files one after the other through a page state
// of their own, then compares the two peaks. The client and its file cache are shared by both
// copies.
int measure(const QString &program)
{
    QProcess server;
    const int port = startChildServer(server, program);
    // Port 0 means that no server came up; the 1 becomes the exit code of the program.
    if (port == 0)
        return 1;

    QTemporaryDir folder;
    // Sends later temporary files into the folder, which is removed with its contents when this
    // function ends. The folder has to exist first, since its own place comes from the former
    // setting.
    qputenv("TMPDIR", folder.path().toLocal8Bit());
    SessionFixture account;
    account.signIn();
    FakeApiSession session;
    HttpClient transport;
    MediaFileCache cache(folder.filePath(QStringLiteral("media")));
    AppConfig config = envDevConfig();
    config.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    ApiClient client(session, config, transport, &cache);
    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    TavviService service(client, *preferences);
    AppLifecycle lifecycle;
    lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    // Read from the signed-in account, so it has to follow signIn().
    const QString org = TavviAccountScope::of(*account.controller).orgId();

    QList<Figures> results;
    for (const int megabytes : kSizesMb) {
        TavviJob job;
        // The id, together with the project id "bench" below, must match the path that serve()
        // routes, such as bundle-10.
        job.id = QStringLiteral("bundle-%1").arg(megabytes);
        job.kind = QStringLiteral("bundle");
        job.status = QStringLiteral("succeeded");
        job.result = Json{{"mime", "application/zip"}};
        TavviMediaPageState state({.service = service,
                                   .api = client,
                                   .auth = *account.controller,
                                   .lifecycle = lifecycle,
                                   .photoLibrary = nullptr},
                                  org,
                                  QStringLiteral("bench"),
                                  job);
        // Called before the signal is connected and before shown is read, so changes made by
        // starting up are not counted.
        state.start();
        Figures figures;
        qint64 shown = state.received();
        // The signal may also fire for other reasons, so a change counts only when the number of
        // received bytes differs from the last one seen.
        QObject::connect(&state, &TavviMediaPageState::changed, &state, [&] {
            if (state.received() != shown) {
                shown = state.received();
                ++figures.displayChanges;
            }
        });
        // The order matters: idle memory is read first, then the peak mark is reset, then the
        // clock starts. VmHWM is a high-water mark that does not fall by itself, so without the
        // reset the second copy could report a peak from before it began; a failed reset is noted
        // in the printed line.
        figures.idleKb = statusKb("VmRSS:");
        const bool peakReset = resetPeak();
        QElapsedTimer clock;
        clock.start();
        awaitTask(state.load(), 600000);
        figures.seconds = clock.nsecsElapsed() / 1e9;
        // Read straight after the load, before the file check and the printing can allocate
        // anything.
        figures.peakKb = statusKb("VmHWM:");
        figures.complete =
            state.file() && QFileInfo(*state.file()).size() == qint64(megabytes) * kChunkBytes;
        // The goal for display changes follows from the size: with a display step of 256 KiB, 10
        // MB gives 10485760 / 262144 + 2 = 42, and 100 MB gives 402.
        std::printf(
            "copied %d MB in %.2f s (%.0f MB/s)%s; idle RSS %.1f MB, peak %.1f MB "
            "(%.1f MB above idle%s); %d display changes (goal at most %lld)\n",
            megabytes,
            figures.seconds,
            megabytes / figures.seconds,
            figures.complete ? "" : ", INCOMPLETE",
            figures.idleKb / 1024.0,
            figures.peakKb / 1024.0,
            (figures.peakKb - figures.idleKb) / 1024.0,
            peakReset ? "" : ", peak not reset",
            figures.displayChanges,
            qlonglong(qint64(megabytes) * kChunkBytes / TavviMediaPageState::kDisplayStep + 2));
        // Shows the small copy's line at once, even when output is buffered, while the longer copy
        // is still running.
        std::fflush(stdout);
        results.append(figures);
    }
    // A growth of zero or less is raised to 1 KB, which keeps the division below defined.
    const double small = qMax<qint64>(1, results.at(0).peakKb - results.at(0).idleKb);
    const double large = results.at(1).peakKb - results.at(1).idleKb;
    std::printf("peak growth of %d MB is %.2f x that of %d MB (goal at most 1.20)\n",
                kSizesMb.at(1),
                large / small,
                kSizesMb.at(0));
    // Closing the channel is what lets serveUntilClosed return in the child; the parent then waits
    // up to 10 seconds for it to exit.
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return 0;
}

} // namespace

// One executable plays both parts. With --serve it is the server; otherwise it measures, and
// passes on its own path so that the server can be started from the same binary.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve();
    return measure(QCoreApplication::applicationFilePath());
}
