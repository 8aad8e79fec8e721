// Session uploads of generated files through the storage service to a loopback receiver that
// hashes what it gets and keeps nothing, against a plain QNetworkAccessManager POST of the
// same parts from memory. Each size runs in a process of its own, so its peak resident
// memory is its own: "bench_storage_upload" runs both sizes and prints the ratios;
// "bench_storage_upload --size MiB" runs one.
#include "core/api/fake_api_session.h"

#include "features/storage/storage_service.h"

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/http/http_client.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <httplib.h>
#include <sys/resource.h>

#include <cstdio>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Must stay equal to the partSize that Receiver answers with. It is also the length of the
// generated block and of each plain POST, so both sides send parts of the same size.
constexpr qint64 kPartSize = 8 * 1024 * 1024;

// Receives parts and hashes the bytes of their "part" fields as they stream in.
class Receiver
{
public:
    // The routes are registered and the port bound before the thread starts, so port() is valid as
    // soon as the constructor returns.
    Receiver()
    {
        m_server.Post("/api/artifacts/upload-sessions",
                      [](const httplib::Request &, httplib::Response &response) {
                          // 8388608 is 8 * 1024 * 1024, the value of kPartSize; change the two
                          // together.
                          response.set_content(R"({"sessionId":"s1","partSize":8388608})",
                                               "application/json");
                      });
        // One handler serves both the session parts and the plain route, so both kinds of upload
        // pay the same hashing cost on the receiving side.
        const auto receive = [this](const httplib::Request &request,
                                    httplib::Response &response,
                                    const httplib::ContentReader &reader) {
            // Carries the field name from onPart, called at the start of each form field, to the
            // onData calls that bring its bytes. It is local to the request, so two requests
            // cannot mix up their fields.
            std::string field;
            const auto onPart = [&field](const httplib::MultipartFormData &part) {
                field = part.name;
                return true;
            };
            const auto onData = [this, &field](const char *data, size_t length) {
                if (field == "part") {
                    // The server calls this from its own threads while take() runs on the
                    // caller's. The lock guards the hash and the count but not the order of parts:
                    // the hash equals the file's only when the parts arrive in file order.
                    const std::lock_guard lock(m_mutex);
                    m_hash.addData(QByteArrayView(data, qsizetype(length)));
                    m_bytes += qint64(length);
                }
                return true;
            };
            // Multipart bodies go through the field callbacks, so only the bytes of "part" count.
            // Any other body, such as the octet-stream of the plain POST, is hashed whole.
            if (request.is_multipart_form_data())
                reader(onPart, onData);
            else
                reader([this](const char *data, size_t length) {
                    const std::lock_guard lock(m_mutex);
                    m_hash.addData(QByteArrayView(data, qsizetype(length)));
                    m_bytes += qint64(length);
                    return true;
                });
            response.set_content("{}", "application/json");
        };
        m_server.Post("/api/artifacts/upload-sessions/s1/parts", receive);
        m_server.Post("/plain", receive);
        m_server.Post("/api/artifacts/upload-sessions/s1/complete",
                      [](const httplib::Request &, httplib::Response &response) {
                          response.set_content(R"({"artifactId":"a1","scanStatus":"ready"})",
                                               "application/json");
                      });
        // Taking any free port lets runs start without agreeing on a number; callers build their
        // URLs from port().
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~Receiver()
    {
        // stop() makes listen_after_bind() return, and without that join() would wait forever. The
        // join has to come before the members go, as the thread uses m_server and destroying a
        // joinable std::thread ends the process.
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }

    // The hash of everything received since the last call, and its length.
    std::pair<QByteArray, qint64> take()
    {
        // Reading and resetting under one lock keeps a chunk from landing between the two and
        // being lost from both results.
        const std::lock_guard lock(m_mutex);
        const std::pair<QByteArray, qint64> result{m_hash.result().toHex(), m_bytes};
        m_hash.reset();
        m_bytes = 0;
        return result;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_bytes = 0;
    int m_port = 0;
};

// The value is a high-water mark that never falls during the process, so when it is read matters:
// later work can only raise it. Linux gives it in KiB.
qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The block the file is made of, different at every byte within it.
QByteArray block()
{
    // The bytes can start uninitialized because the loop writes every one of them.
    QByteArray bytes(kPartSize, Qt::Uninitialized);
    quint32 value = 2166136261u;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is well defined and the same on
        // each call. That lets runOne() build the block a second time instead of holding it
        // through the upload.
        value = (value ^ quint32(i)) * 16777619u;
        bytes[i] = char(value >> 24);
    }
    return bytes;
}

// Writes the file and its expected hash, uploads it through the service, then sends the same
// amount as plain POSTs. Returns 0 when the hashes agree, 1 when the file cannot be opened and 2
// when the hashes differ.
int runOne(qint64 mebibytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"upload.bin"_s);
    const qint64 size = mebibytes * 1024 * 1024;
    QByteArray expected;
    {
        // The inner scope ends before the upload: it closes the file, which flushes it to disk,
        // and frees the block.
        const QByteArray bytes = block();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 written = 0; written < size; written += bytes.size()) {
            // The last piece is cut to what is left: 20 MiB is written as 8, 8 and 4 MiB. The hash
            // takes the same pieces, so the file never has to be in memory whole.
            const QByteArray piece = bytes.left(std::min<qint64>(bytes.size(), size - written));
            file.write(piece);
            hash.addData(piece);
        }
        expected = hash.result().toHex();
    }

    Receiver receiver;
    FakeApiSession session;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(receiver.port()));
    HttpClient transport;
    ApiClient client(session, config, transport);
    StorageService storage(client);

    // The peak so far, printed beside the later one to show how much of it was there before the
    // upload.
    const qint64 before = peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    awaitTask(storage.uploadFile(StorageUploadFile::fromPath(path), {}, std::optional<QString>()),
              3'600'000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Read before the plain POSTs, whose buffers could otherwise raise the mark and be charged to
    // the service.
    const qint64 peak = peakResidentKiB();
    // Also empties the receiver, so the bytes of the plain POSTs are not added to the upload's.
    const auto [hash, received] = receiver.take();

    // The same parts from memory with nothing of ours in between.
    QNetworkAccessManager manager;
    // Built before the timer restarts, so generating the bytes is not part of the plain figure.
    const QByteArray bytes = block();
    timer.restart();
    for (qint64 sent = 0; sent < size; sent += kPartSize) {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/plain"_s.arg(receiver.port())));
        request.setRawHeader("content-type", "application/octet-stream");
        QNetworkReply *reply =
            manager.post(request, bytes.left(std::min<qint64>(kPartSize, size - sent)));
        // One part is in flight at a time. WaitForMoreEvents sleeps until something happens
        // instead of spinning and taking processor time from the receiver.
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        reply->deleteLater();
    }
    const double plainSeconds = timer.nsecsElapsed() / 1e9;
    receiver.take();

    const double megabytes = double(size) / (1024.0 * 1024.0);
    // runChild() reads this line back by its keys, so seconds=, throughput=, plain=, peak= and
    // hash=match must keep their spelling, with the number right after the equals sign.
    std::printf("size=%lld MiB seconds=%.3f throughput=%.1f MB/s plain=%.1f MB/s "
                "peak=%lld KiB before=%lld KiB received=%lld hash=%s\n",
                qlonglong(mebibytes),
                seconds,
                megabytes / seconds,
                megabytes / plainSeconds,
                qlonglong(peak),
                qlonglong(before),
                qlonglong(received),
                hash == expected && received == size ? "match" : "MISMATCH");
    return hash == expected ? 0 : 2;
}

// The figures of one child process. A key missing from its output reads as 0, and a missing
// hash=match as false.
struct Figures
{
    double seconds = 0;
    double throughput = 0;
    double plain = 0;
    qint64 peakKiB = 0;
    bool match = false;
};

// Starts this same program again with --size and waits without a time limit (-1), as a large run
// may take long.
Figures runChild(const QString &program, qint64 mebibytes)
{
    QProcess child;
    // Errors go straight to this process's error stream, so the captured output holds only the
    // result line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {u"--size"_s, QString::number(mebibytes)});
    child.waitForFinished(-1);
    const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    std::printf("%s\n", qPrintable(line));
    // Takes the digits and dots after "key=" and stops at the first other character: "peak=51200
    // KiB" gives 51200.
    const auto value = [&line](const QString &key) {
        const QRegularExpressionMatch match = QRegularExpression(key + u"=([0-9.]+)"_s).match(line);
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    };
    return {.seconds = value(u"seconds"_s),
            .throughput = value(u"throughput"_s),
            .plain = value(u"plain"_s),
            .peakKiB = qint64(value(u"peak"_s)),
            .match = line.contains(u"hash=match"_s)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype sizeAt = arguments.indexOf(u"--size"_s);
    // A --size with nothing after it falls through to the full comparison instead of reading past
    // the list.
    if (sizeAt >= 0 && sizeAt + 1 < arguments.size())
        return runOne(arguments.at(sizeAt + 1).toLongLong());

    // The children run one after the other, so they do not compete for the processor or the disk.
    const Figures small = runChild(app.applicationFilePath(), 64);
    const Figures large = runChild(app.applicationFilePath(), 1024);
    // KiB to bytes to parts: a large run that peaks 16384 KiB higher gives 16384 * 1024 / 8388608
    // = 2.0 parts.
    const double extraParts = double(large.peakKiB - small.peakKiB) * 1024.0 / double(kPartSize);
    std::printf("peak memory: 1 GiB run %.1f parts of 8 MiB above the 64 MiB run (goal <= 2)\n",
                extraParts);
    std::printf("time: 16x the bytes took %.1fx the time (goal <= 20)\n",
                large.seconds / small.seconds);
    std::printf("throughput against a plain POST: 64 MiB %.2f, 1 GiB %.2f (goal >= 0.5)\n",
                small.throughput / small.plain,
                large.throughput / large.plain);
    std::printf("hashes: %s\n", small.match && large.match ? "both match" : "MISMATCH");
    return 0;
}
