// Media played at once through the loopback relay: 720p clips of about 10 MB and 100 MB at
// the same bit rate (the tests' clips, made by ffmpeg at build time), served with byte ranges
// from a child process. Time to the first frame and peak memory growth must not follow the
// file's size: the player reads a few seconds ahead and the relay hands on what it reads at
// its pace. (At one bit rate, as the player's read-ahead is counted in time, not bytes.)
#include "core/api/fake_api_session.h"

#include "core/api/api_client.h"
#include "core/http/http_client.h"
#include "platform/media_stream_relay.h"
#include "platform/video_playback.h"

#include "support/fake_service.h"

#include "child_server.h"
#include "process_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include <malloc.h>

namespace {

const QString kClips = QStringLiteral(KESTRIN_RELAY_CLIPS);
const QList<int> kSizesMb = {10, 100};
const QStringList kClipNames = {QStringLiteral("small"), QStringLiteral("large")};
// Qt's player reads ahead in bursts of its own (up to 16 MB of encoded data), so each figure
// is the median of a few rounds.
constexpr int kRounds = 5;
// Played on after the first frame, so the peak covers steady reading too.
constexpr int kPlayOnMs = 1000;

QString clipPath(int megabytes)
{
    return kClips + u'/' + kClipNames.at(kSizesMb.indexOf(megabytes)) + QStringLiteral(".mp4");
}

int serve()
{
    FakeService service;
    for (const int megabytes : kSizesMb) {
        QFile file(clipPath(megabytes));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "missing %s\n", qPrintable(file.fileName()));
            return 1;
        }
        service.route("GET",
                      QStringLiteral("/clips/%1.mp4").arg(megabytes),
                      FakeResponse::bytes(file.readAll(), "video/mp4").withByteRanges());
    }
    return serveUntilClosed(service.port());
}

struct Figures
{
    double firstFrameMs = 0;
    qint64 peakGrowthKb = 0;
    qint64 forwardedAtFirstFrame = 0;
};

Figures play(ApiClient &client, int port, int megabytes)
{
    Figures figures;
    const QUrl uri(QStringLiteral("http://127.0.0.1:%1/clips/%2.mp4").arg(port).arg(megabytes));
    // What earlier rounds freed goes back to the system first, so each round counts its own.
    malloc_trim(0);
    const qint64 idleKb = statusKb("VmRSS:");
    const bool peakReset = resetPeak();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<VideoPlayback> playback(VideoPlayback::create(nullptr));
    playback->setMuted(true);
    auto *relay = new MediaStreamRelay(client, {std::nullopt, client.sessionHeaders(), uri});
    bool framed = false;
    QObject::connect(playback.get(), &VideoPlayback::frameChanged, playback.get(), [&] {
        if (framed)
            return;
        framed = true;
        figures.firstFrameMs = clock.nsecsElapsed() / 1e6;
        figures.forwardedAtFirstFrame = relay->bytesForwarded();
    });
    playback->setUrl(relay->url());
    playback->play();
    if (!QTest::qWaitFor([&framed] { return framed; }, 60000))
        std::fprintf(stderr, "no first frame for %d MB\n", megabytes);
    QTest::qWait(kPlayOnMs);
    figures.peakGrowthKb = statusKb("VmHWM:") - idleKb;
    playback.reset();
    if (!peakReset)
        std::fprintf(stderr, "peak not reset\n");
    return figures;
}

int measure(const QString &program)
{
    QProcess server;
    const int port = startChildServer(server, program);
    if (port == 0)
        return 1;

    FakeApiSession session;
    HttpClient transport;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    ApiClient client(session, config, transport);

    // Once unmeasured, so the player's library and decoder are loaded.
    play(client, port, kSizesMb.first());
    QList<Figures> figures;
    for (const int megabytes : kSizesMb) {
        QList<Figures> rounds;
        for (int round = 0; round < kRounds; ++round)
            rounds.append(play(client, port, megabytes));
        const auto median = [&rounds](auto field) {
            QList<std::remove_cvref_t<decltype(Figures{}.*field)>> values;
            for (const Figures &round : rounds)
                values.append(round.*field);
            std::sort(values.begin(), values.end());
            return values.at(values.size() / 2);
        };
        Figures measured;
        measured.firstFrameMs = median(&Figures::firstFrameMs);
        measured.peakGrowthKb = median(&Figures::peakGrowthKb);
        measured.forwardedAtFirstFrame = median(&Figures::forwardedAtFirstFrame);
        std::printf("%d MB through the relay (median of %d): first frame %.0f ms after %.1f MB "
                    "forwarded, peak RSS growth %.1f MB\n",
                    megabytes,
                    kRounds,
                    measured.firstFrameMs,
                    measured.forwardedAtFirstFrame / (1024.0 * 1024.0),
                    measured.peakGrowthKb / 1024.0);
        std::fflush(stdout);
        figures.append(measured);
    }
    const double memoryRatio = double(std::max<qint64>(1, figures[1].peakGrowthKb)) /
                               double(std::max<qint64>(1, figures[0].peakGrowthKb));
    const double frameRatio = figures[1].firstFrameMs / std::max(1.0, figures[0].firstFrameMs);
    std::printf("first frame 100 MB / 10 MB: %.2f (goal at most 1.5); peak growth 100 MB / 10 MB: "
                "%.2f (goal at most 1.2)\n",
                frameRatio,
                memoryRatio);
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve();
    }
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return measure(QCoreApplication::applicationFilePath());
}
