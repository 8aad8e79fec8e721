// Installer downloads over TLS on loopback from a server in another process: throughput and
// peak memory of a 64 MB and a 512 MB installer, fetched, written and verified.
#include "features/marketplace/desktop/desktop_apps_service.h"

#include "core/app_clock.h"
#include "core/binary_messenger.h"
#include "core/preferences.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include "child_server.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Used by both processes: the server presents the certificate in this folder and the client
// accepts that same one.
const QString kTlsFolder = QStringLiteral(KESTRIN_TEST_TLS_DIR);
constexpr qsizetype kChunkBytes = 1024 * 1024;
// Both processes go by this list, the server for its routes and the client for its requests. The
// first size is the base of the printed time ratio.
const QList<int> kSizesMb = {64, 512};

// The fixed seed gives the same bytes in both processes, so the client knows the checksum to
// expect without being sent it. The fill counts in 4-byte words, 262,144 of them here; the size
// must stay a multiple of 4 or the tail would be left uninitialized.
QByteArray chunk()
{
    QByteArray bytes(kChunkBytes, Qt::Uninitialized);
    QRandomGenerator generator(20261227);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

int serve()
{
    FakeService service(FakeService::Tls{kTlsFolder + QStringLiteral("/test_certificate.pem"),
                                         kTlsFolder + QStringLiteral("/test_key.pem")});
    const QByteArray piece = chunk();
    for (const int megabytes : kSizesMb) {
        FakeResponse response;
        response.contentType = "application/octet-stream";
        response.streamed = true;
        // One shared chunk repeated: the server holds 1 MB, not the installer.
        response.chunks = QList<QByteArray>(megabytes, piece);
        service.route("GET", QStringLiteral("/installer-%1.dmg").arg(megabytes), response);
    }
    return serveUntilClosed(service.port());
}

// Feeding the hash one piece over and over gives the same digest as hashing the whole installer,
// so this process never holds 512 MB, which would spoil its memory figures.
Json installerOf(int megabytes)
{
    const QByteArray piece = chunk();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < megabytes; ++i)
        hash.addData(piece);
    return Json{{"filename", "App.dmg"},
                {"size_bytes", qint64(megabytes) * kChunkBytes},
                {"sha256", hash.result().toHex().toStdString()}};
}

int measure(const QString &program)
{
    QProcess server;
    const int port = startChildServer(server, program);
    // Port 0 is taken to mean that the server did not start.
    if (port == 0)
        return 1;

    QTemporaryDir folder;
    BinaryMessenger messenger;
    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    DesktopAppsService::Options options;
    options.applicationSupportPath = folder.filePath(QStringLiteral("support"));
    options.downloadAreaPath = folder.filePath(QStringLiteral("downloads"));
    // Replaces the default list of authorities with the test certificate alone, so the loopback
    // server is accepted without turning any check off.
    options.transportFactory = [] {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(
            QSslCertificate::fromPath(kTlsFolder + QStringLiteral("/test_certificate.pem")));
        return DesktopDownloadTransport::network(tls);
    };
    const DesktopAppsService service(messenger, *preferences, AppClock::system(), options);

    // Before the first download: the later figures include what the first one set up once
    // (TLS, buffers).
    const qint64 startKb = statusKb("VmRSS:");
    // Zero means not set yet. The first size fills it in, so its own line prints 1.00; if 64 MB
    // took 0.32 s and 512 MB took 5.12 s, the second line would print 2.00.
    double firstSecondsPerMb = 0;
    for (const int megabytes : kSizesMb) {
        // Built before the idle reading and the clock, because hashing the expected content takes
        // time of its own.
        const DesktopInstaller installer(installerOf(megabytes));
        const QUrl url(
            QStringLiteral("https://127.0.0.1:%1/installer-%2.dmg").arg(port).arg(megabytes));
        const qint64 idleKb = statusKb("VmRSS:");
        // The high-water mark otherwise covers the whole life of the process, and one size's peak
        // would carry over into the next. If the reset fails, the printed line says so.
        const bool peakReset = resetPeak();
        QElapsedTimer clock;
        clock.start();
        const QString file =
            awaitTask(service.download(url, installer, CancelToken::create(), {}), 600000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        // Read right after the download, before the steps below can add to it.
        const qint64 peakKb = statusKb("VmHWM:");
        if (QFileInfo(file).size() != installer.sizeBytes())
            std::fprintf(stderr, "wrong size\n");
        service.discard(file);
        const double secondsPerMb = seconds / megabytes;
        if (firstSecondsPerMb == 0)
            firstSecondsPerMb = secondsPerMb;
        std::printf(
            "downloaded and verified %d MB in %.2f s: %.0f MB/s; idle RSS %.1f MB, "
            "peak %.1f MB (%.1f MB above idle, %.1f MB above the start%s); %.2f x the time per MB "
            "of %d MB\n",
            megabytes,
            seconds,
            megabytes / seconds,
            idleKb / 1024.0,
            peakKb / 1024.0,
            (peakKb - idleKb) / 1024.0,
            (peakKb - startKb) / 1024.0,
            peakReset ? "" : ", peak not reset",
            secondsPerMb / firstSecondsPerMb,
            kSizesMb.first());
        std::fflush(stdout);
    }
    // Closing the child's standard input gives it an end of input. The wait lets it leave by
    // itself, since destroying a QProcess that still runs kills its process.
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One binary plays both parts: with --serve it is the server, otherwise it measures and passes
    // on its own path for starting that server.
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve();
    return measure(QCoreApplication::applicationFilePath());
}
