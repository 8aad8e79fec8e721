// The usage CSV export of a 10 MB and a 200 MB body from a fake service in another process:
// throughput and peak memory of the download into the chosen file. The body is streamed into
// the file, so the peak must not grow with its size.
#include "features/billing/usage/usage_range.h"
#include "features/billing/usage/usage_service.h"

#include "core/api/api_client.h"
#include "core/api/fake_api_session.h"
#include "core/app_config.h"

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
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qsizetype kChunkBytes = 1024 * 1024;
// Every row is this long with its CRLF, so a chunk holds whole rows and the file stays CSV.
constexpr qsizetype kRowBytes = 128;
// What the server writes at once, as a web server's chunked answer comes.
constexpr qsizetype kWireChunkBytes = 64 * 1024;
const QList<int> kSizesMb = {10, 200};

// Fills the last, quoted field up to the row length with hex digits of a fixed sequence, so
// the body compresses about as much as real transactions do (a body of one row repeated
// inflates far beyond the ratio Qt's decoder accepts).
QByteArray paddedRow(QByteArray row, QRandomGenerator &random)
{
    const qsizetype room = kRowBytes - 2 - row.size();
    QByteArray filler;
    while (filler.size() < room)
        filler += QByteArray::number(random.generate(), 16);
    row.insert(row.size() - 1, filler.left(room));
    return row + "\r\n";
}

// One megabyte of rows, with the header row when first.
QByteArray megabyteOfRows(bool first)
{
    QRandomGenerator random(first ? 20261227 : 20261228);
    QByteArray chunk;
    if (first)
        chunk = paddedRow("created_at,category,resource,total_tokens,value_usd,\"note\"", random);
    while (chunk.size() < kChunkBytes) {
        const int index = int(chunk.size() / kRowBytes);
        chunk +=
            paddedRow(QByteArrayLiteral("2026-12-") +
                          QByteArray::number(1 + index % 28).rightJustified(2, '0') +
                          "T08:00:00Z,api_call,gpt-4o," + QByteArray::number(random.bounded(9000)) +
                          ",0.0" + QByteArray::number(random.bounded(1000)) + ",\"Batch, \"\"\"",
                      random);
    }
    return chunk;
}

QList<QByteArray> slicesOf(const QByteArray &megabyte, qsizetype wireChunk)
{
    QList<QByteArray> slices;
    for (qsizetype at = 0; at < megabyte.size(); at += wireChunk)
        slices.append(megabyte.mid(at, wireChunk));
    return slices;
}

// The body as the wire chunks the server writes; every megabyte after the first shares the
// same slices, so the server holds 2 MB, not the body.
QList<QByteArray> bodyOf(int megabytes, qsizetype wireChunk)
{
    const QList<QByteArray> header = slicesOf(megabyteOfRows(true), wireChunk);
    const QList<QByteArray> rows = slicesOf(megabyteOfRows(false), wireChunk);
    QList<QByteArray> chunks = header;
    for (int index = 1; index < megabytes; ++index)
        chunks.append(rows);
    return chunks;
}

QByteArray sha256Of(const QList<QByteArray> &chunks)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &chunk : chunks)
        hash.addData(chunk);
    return hash.result();
}

QByteArray sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

int serve()
{
    FakeService service;
    for (const int megabytes : kSizesMb) {
        FakeResponse response;
        response.contentType = "text/csv";
        response.streamed = true;
        response.chunks = bodyOf(megabytes, kWireChunkBytes);
        // One range a size, so each body has its route.
        service.route("GET",
                      QStringLiteral("/api/usage/recent-transactions"),
                      FakeRouteMatch{.query = {{QStringLiteral("to"), QString::number(megabytes)}}},
                      response);
    }
    return serveUntilClosed(service.port());
}

int measure(const QString &program)
{
    QProcess server;
    const int port = startChildServer(server, program);
    if (port == 0)
        return 1;

    QTemporaryDir folder;
    FakeApiSession session;
    HttpClient transport;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    ApiClient client(session, config, transport);
    UsageService usage(client);

    const qint64 startKb = statusKb("VmRSS:");
    double firstSecondsPerMb = 0;
    int failures = 0;
    for (const int megabytes : kSizesMb) {
        const QString path = folder.filePath(QStringLiteral("usage-%1.csv").arg(megabytes));
        const UsageRange range{.from = QStringLiteral("0"), .to = QString::number(megabytes)};
        const qint64 idleKb = statusKb("VmRSS:");
        const bool peakReset = resetPeak();
        QElapsedTimer clock;
        clock.start();
        awaitTask(usage.exportCsv(range, path), 600000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const qint64 peakKb = statusKb("VmHWM:");
        const bool same = QFileInfo(path).size() == qint64(megabytes) * kChunkBytes &&
                          sha256OfFile(path) == sha256Of(bodyOf(megabytes, kWireChunkBytes));
        if (!same) {
            std::fprintf(stderr,
                         "the %d MB file (%lld bytes) differs from the served body\n",
                         megabytes,
                         static_cast<long long>(QFileInfo(path).size()));
            ++failures;
        }
        QFile::remove(path);
        const double secondsPerMb = seconds / megabytes;
        if (firstSecondsPerMb == 0)
            firstSecondsPerMb = secondsPerMb;
        std::printf("exported %3d MB in %.2f s: %.0f MB/s; idle RSS %.1f MB, peak %.1f MB "
                    "(%.1f MB above idle, %.1f MB above the start%s); %.2f x the time per MB "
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
    std::printf("goal: the peak above idle of %d MB no larger than that of %d MB\n\n",
                kSizesMb.last(),
                kSizesMb.first());
    server.closeWriteChannel();
    server.waitForFinished(10000);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve();
    return measure(QCoreApplication::applicationFilePath());
}
