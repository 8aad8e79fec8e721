// The local player's road for a video the web view cannot play: an HEVC file of 10 MB and one
// of 100 MB, made by ffmpeg at build time and served from a child process, fetched through the
// media cache (peak memory growth, which must not follow the size: the download streams to
// disk), then played from the cache (Play to the first frame, which must not follow it either).
#include "features/video/playback/local_video_player.h"

#include "core/api/api_client.h"
#include "core/media/media_file_cache.h"
#include "platform/video_view.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/session_fixture.h"

#include "child_server.h"
#include "process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The macro has to expand to a string literal, since QStringLiteral takes nothing else, so the
// clips' folder is fixed when the benchmark is compiled.
const QString kClips = QStringLiteral(KESTRIN_BENCH_CLIPS);
// Child and parent both walk this list, so every URL measure() asks for has a route. The smaller
// size must stay first: the ratios at the end divide entry 1 by entry 0, and their text names 100
// MB and 10 MB literally.
const QList<int> kSizesMb = {10, 100};

QString clipPath(int megabytes)
{
    return kClips + QStringLiteral("/hevc-%1mb.mp4").arg(megabytes);
}

// Runs in the child. With a clip missing it returns before any port is printed, so
// startChildServer() in the parent yields 0 and measure() ends with 1.
int serve()
{
    FakeService service;
    for (const int megabytes : kSizesMb) {
        QFile file(clipPath(megabytes));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "missing %s\n", qPrintable(file.fileName()));
            return 1;
        }
        // The whole clip sits in memory here, which is harmless to the figures because only the
        // parent's memory is measured.
        const QByteArray bytes = file.readAll();
        FakeResponse response;
        response.contentType = "video/mp4";
        response.streamed = true;
        // In 1 MB pieces, as a media host sends a large file.
        for (qsizetype at = 0; at < bytes.size(); at += 1024 * 1024)
            response.chunks.append(bytes.mid(at, 1024 * 1024));
        service.route("GET", QStringLiteral("/clips/%1.mp4").arg(megabytes), response);
    }
    return serveUntilClosed(service.port());
}

struct Figures
{
    double downloadSeconds = 0;
    qint64 peakGrowthKb = 0;
    double firstFrameMs = 0;
};

// All downloads finish before the first player exists, so the memory of the player and its decoder
// cannot enter the download's peak growth.
int measure(const QString &program)
{
    QProcess server;
    const int port = startChildServer(server, program);
    if (port == 0)
        return 1;

    SessionFixture session;
    session.signIn();
    QTemporaryDir folder;
    // The cache starts in a new temporary folder, so the first request for each clip has to go to
    // the server. The folder is declared first and therefore outlives the cache.
    MediaFileCache cache(folder.filePath(QStringLiteral("media")));
    ApiClient client(*session.controller, session.config, session.apiTransport, &cache);

    QList<Figures> figures;
    for (const int megabytes : kSizesMb) {
        Figures measured;
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/clips/%2.mp4").arg(port).arg(megabytes);
        // Growth counts from the memory held just before this download, so what the earlier size
        // left behind is not charged to this one. If the reset fails, VmHWM still includes earlier
        // peaks, which the printed line then says.
        const qint64 idleKb = statusKb("VmRSS:");
        const bool peakReset = resetPeak();
        QElapsedTimer clock;
        clock.start();
        const QString path = awaitTask(client.cachedMediaFile(url, url), 600000);
        measured.downloadSeconds = clock.nsecsElapsed() / 1e9;
        measured.peakGrowthKb = statusKb("VmHWM:") - idleKb;
        if (QFileInfo(path).size() != QFileInfo(clipPath(megabytes)).size())
            std::fprintf(stderr, "wrong size\n");

        std::printf("%d MB HEVC: downloaded in %.2f s (%.0f MB/s), peak RSS growth %.1f MB%s\n",
                    megabytes,
                    measured.downloadSeconds,
                    megabytes / measured.downloadSeconds,
                    measured.peakGrowthKb / 1024.0,
                    peakReset ? "" : " (peak not reset)");
        std::fflush(stdout);
        // Appended in the order of kSizesMb, so figures[i] in the playback loop belongs to the
        // same clip.
        figures.append(measured);
    }

    // Play from the cache, once unmeasured so the player's library and decoder are loaded.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kSizesMb.size(); ++i) {
            const int megabytes = kSizesMb.at(i);
            const QString url =
                QStringLiteral("http://127.0.0.1:%1/clips/%2.mp4").arg(port).arg(megabytes);
            QElapsedTimer clock;
            LocalVideoPlayer player;
            player.resize(640, 400);
            player.show();
            // The clock starts once the window is shown, so creating the player is not timed; the
            // cache lookup, opening the file and decoding up to the first frame are.
            clock.start();
            const QString cached = awaitTask(client.cachedMediaFile(url, url), 60000);
            player.setFile(cached);
            player.view()->setMuted(true);
            player.view()->play();
            // qWaitFor keeps handling events, which the player needs to deliver a frame. After 60
            // s without one the run goes on, and the time recorded is then the length of the wait.
            if (!QTest::qWaitFor([&player] { return !player.view()->currentFrame().isNull(); },
                                 60000))
                std::fprintf(stderr, "no first frame for %d MB\n", megabytes);
            const double ms = clock.nsecsElapsed() / 1e6;
            player.view()->pause();
            player.setFile(QString());
            if (round == 0)
                continue;
            figures[i].firstFrameMs = ms;
            std::printf("%d MB HEVC: Play to first frame from the cache %.0f ms\n", megabytes, ms);
        }
    }
    // Both growths are raised to at least 1 KiB, so a zero or negative one cannot divide by zero
    // or turn the sign. Growths of 2000 and 2300 KiB give 1.15, within the goal.
    const double memoryRatio = double(std::max<qint64>(1, figures[1].peakGrowthKb)) /
                               double(std::max<qint64>(1, figures[0].peakGrowthKb));
    const double frameRatio = figures[1].firstFrameMs / std::max(1.0, figures[0].firstFrameMs);
    std::printf("peak growth 100 MB / 10 MB: %.2f (goal at most 1.2); first frame 100 MB / 10 MB: "
                "%.2f (goal at most 1.5)\n",
                memoryRatio,
                frameRatio);
    // Closing the input ends the child's getchar() loop with EOF; without it the child would go on
    // serving and the wait would run its full 10 s.
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The child takes this branch before any QApplication exists, so it needs no display platform.
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve();
    }
    // Both variables must be set before QApplication is built, as its constructor picks the
    // platform plugin. A platform already chosen in the environment is kept.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return measure(QCoreApplication::applicationFilePath());
}
