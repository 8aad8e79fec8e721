/*
 * Downloads media into a cache folder and shares one running load among callers that ask for the
 * same key. getFile() waits out a clearing, then joins or starts a runLoad(); loadEntry() reuses a
 * finished file or asks for the rest of a partial one, and transfer() streams the answer to disk.
 * Metadata beside the media holds the validator and total size, and a file counts as finished only
 * when that total equals its length. clear() cancels the running loads and waits for them to end
 * before it removes the folder.
 */
#include "core/media/media_file_cache.h"

#include "core/app_exception.h"
#include "core/format_exception.h"
#include "core/http/http_exception.h"
#include "core/http/http_stream.h"
#include "core/json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The reason runClear() gives to running loads; cancellation() carries it into their exception.
const QString kClearedReason = u"cache_cleared"_s;
// Enough for one refused resume and one fresh start from byte 0.
constexpr int kMaxAttempts = 2;

// The four files of one entry, all directly in the cache folder.
struct EntryFiles
{
    QString finished;
    QString part;
    QString metadata;
    QString temporaryMetadata;
};

// For the hash "ab" these are ab.media, ab.media.part, ab.media.json and ab.media.json.tmp.
// Sharing one folder lets the renames stay within one file system.
EntryFiles entryFiles(const QString &directory, const QString &hash)
{
    const QString finished = directory + u'/' + hash + u".media"_s;
    const QString metadata = finished + u".json"_s;
    return {finished, finished + u".part"_s, metadata, metadata + u".tmp"_s};
}

// The digest is 64 hexadecimal characters for a key of any length, so slashes and other characters
// in the key never reach the path.
QString entryHash(const QString &key)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

struct Metadata
{
    // Without a validator a partial file is not resumed but downloaded again from byte 0.
    std::optional<QString> validator;
    // None while the server has not told the full size.
    std::optional<qint64> total;
};

// Refuses an unsigned value above the signed maximum instead of letting it wrap to a negative
// size; a fraction such as 5.0 is refused too.
std::optional<qint64> jsonInteger(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

std::optional<Json> readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseJson(file.readAll());
}

// Anything unusable reads as empty metadata, so the entry starts over instead of failing.
Metadata readMetadata(const QString &path)
{
    const std::optional<Json> json = readJsonFile(path);
    if (!json || !json->is_object())
        return {};
    Metadata metadata;
    if (const Json *validator = JsonRead::find(*json, "validator"); validator) {
        if (validator->is_string())
            metadata.validator = validator->get<QString>();
        else if (!validator->is_null())
            return {};
    }
    if (const Json *total = JsonRead::find(*json, "total"); total) {
        metadata.total = jsonInteger(*total);
        // A total of the wrong type also discards the validator read above, so a partial file is
        // not resumed on half-usable metadata.
        if (!metadata.total && !total->is_null())
            return {};
    }
    return metadata;
}

AppException fileError(const QString &action, const QString &path, const QString &reason)
{
    return AppException(u"%1 %2: %3"_s.arg(action, path, reason));
}

// Atomic on POSIX: a reader sees the old file or the new one, never neither.
void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    // This overload reports through the error code instead of throwing, which lets the failure be
    // passed on as an AppException with the path.
    std::filesystem::rename(
        QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        throw fileError(u"Cannot move"_s, from, QString::fromStdString(error.message()));
}

// A file that is already gone counts as removed.
void removeIfPresent(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.remove())
        return;
    throw fileError(u"Cannot delete"_s, path, file.errorString());
}

// Flushes only what has reached the system. Both callers open their file unbuffered, so QFile
// holds back no bytes that this would miss.
void syncToDisk(QFile &file)
{
    if (::fsync(file.handle()) != 0)
        throw fileError(
            u"Cannot flush"_s, file.fileName(), QString::fromLocal8Bit(strerror(errno)));
}

// Writes and syncs a temporary file before renaming it over the real one, so an interruption
// leaves the earlier metadata readable instead of a half-written file.
void writeMetadata(const EntryFiles &files, const Metadata &metadata)
{
    Json json = Json::object();
    json["validator"] = metadata.validator ? Json(*metadata.validator) : Json(nullptr);
    json["total"] = metadata.total ? Json(*metadata.total) : Json(nullptr);
    const QByteArray bytes = toJsonBytes(json);

    QFile file(files.temporaryMetadata);
    // Unbuffered, so a short write shows in the count instead of in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw fileError(u"Cannot write"_s, file.fileName(), file.errorString());
    if (file.write(bytes) != bytes.size())
        throw fileError(u"Cannot write"_s, file.fileName(), file.errorString());
    syncToDisk(file);
    file.close();
    replaceFile(files.temporaryMetadata, files.metadata);
}

// An empty cancel reason is passed on as none.
HttpException cancellation(const CancelToken &token)
{
    return HttpException(HttpFailureKind::cancel,
                         "GET",
                         QUrl(),
                         token.reason().isEmpty() ? std::nullopt
                                                  : std::optional<QString>(token.reason()));
}

void throwIfCancelled(const CancelToken &token)
{
    if (token.isCancelled())
        throw cancellation(token);
}

// The callback may be empty; a total of -1 stands for an unknown size.
void report(const MediaFileCache::ProgressOperation &progress, qint64 received, qint64 total)
{
    if (progress)
        progress(received, total);
}

// Qt joins a header sent twice into one value with ", ", so repeats are told from the
// joined text: an entity tag never has a comma outside its quotes, a content range never
// has one, and an HTTP date has at most the one after its weekday.
bool hasTwoEntityTags(const QString &value)
{
    // Each quote flips the state: the comma in "a,b" within one pair of quotes is part of the tag,
    // while the one between "a" and "b" is found with the state off and shows a second tag.
    bool quoted = false;
    for (const QChar c : value) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            return true;
    }
    return false;
}

bool hasTwoDates(const QString &value)
{
    const qsizetype comma = value.indexOf(u',');
    if (comma < 0)
        return false;
    if (value.indexOf(u',', comma + 1) >= 0)
        return true;
    // A single comma is accepted only after a plain word, as in "Tue, 01 Jan". Two dates written
    // without weekday commas also join with a single one, but the text before it then has spaces
    // and digits.
    const QString weekday = value.left(comma).trimmed();
    return weekday.isEmpty() ||
           !std::all_of(weekday.begin(), weekday.end(), [](QChar c) { return c.isLetter(); });
}

bool repeatsHeader(const HttpHeaders &headers)
{
    // A header that is absent does not count as repeated.
    const auto repeated = [&headers](const QString &name, auto test) {
        const std::optional<QString> value = headers.value(name);
        return value && test(*value);
    };
    return repeated(u"etag"_s, hasTwoEntityTags) || repeated(u"last-modified"_s, hasTwoDates) ||
           repeated(u"content-range"_s, [](const QString &value) { return value.contains(u','); });
}

// A weak tag (W/) is passed over, because If-Range needs a strong validator; the modification date
// is used in its place, if there is one.
std::optional<QString> answerValidator(const HttpHeaders &headers)
{
    const std::optional<QString> etag = headers.value(u"etag"_s);
    if (etag && !etag->startsWith(u"W/"_s))
        return etag;
    return headers.value(u"last-modified"_s);
}

// The last position is inclusive: "bytes 100-199/500" covers 100 bytes.
struct ContentRange
{
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
};

std::optional<ContentRange> parseContentRange(const QString &value)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"bytes ([0-9]+)-([0-9]+)/([0-9]+)"_s));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    bool firstOk = false;
    bool lastOk = false;
    bool totalOk = false;
    const ContentRange range{match.captured(1).toLongLong(&firstOk),
                             match.captured(2).toLongLong(&lastOk),
                             match.captured(3).toLongLong(&totalOk)};
    if (!firstOk || !lastOk || !totalOk)
        return std::nullopt;
    return range;
}

std::optional<qint64> contentLength(const HttpHeaders &headers)
{
    bool ok = false;
    // A missing header is read as an empty text, which fails the conversion and so gives none.
    const qint64 length =
        headers.value(u"content-length"_s).value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

// Takes its own share of the stream, which keeps it alive across the waits.
QCoro::Task<> drain(std::shared_ptr<HttpStream> body)
{
    // The chunk is named: with a bare co_await as the loop condition g++ 12 loses track of
    // the awaited task (a leak, then a crash on resume).
    while (const std::optional<QByteArray> chunk = co_await body->next()) {
    }
}

// What a fitting answer needs for the transfer.
struct Answer
{
    int status = 0;
    HttpHeaders headers;
    std::shared_ptr<HttpStream> body;
    std::optional<QString> validator;
    // Must be set for any status other than 200, since transfer() reads it without a test;
    // loadEntry() ensures this by passing on a 206 only when its range fits.
    std::optional<ContentRange> range;
};

// Streams one accepted answer into the part file and makes it the finished file. The order on disk
// matters: part emptied or opened for appending, metadata with the validator, bytes, sync,
// metadata with the final size, rename. A failure along the way leaves the part file and its
// metadata for a later load to resume. Parameters are taken by value because they are used after
// suspensions.
QCoro::Task<QString> transfer(EntryFiles files,
                              Answer answer,
                              qint64 offset,
                              std::shared_ptr<CancelToken> token,
                              MediaFileCache::ProgressOperation progress,
                              std::function<void()> startHook)
{
    std::optional<qint64> fullSize;
    std::optional<qint64> expected;
    if (answer.status == 200) {
        // A 200 carries the whole file even when a range was asked for, so the bytes already on
        // disk are dropped instead of being extended.
        offset = 0;
        fullSize = contentLength(answer.headers);
        expected = fullSize;
    } else {
        // With 100 bytes on disk and "bytes 100-499/500", the full size is 500 and this answer
        // must bring 499 - 100 + 1 = 400.
        fullSize = answer.range->total;
        expected = answer.range->last - answer.range->first + 1;
    }
    QFile part(files.part);
    const QIODevice::OpenMode mode = offset == 0 ? QIODevice::WriteOnly | QIODevice::Truncate
                                                 : QIODevice::WriteOnly | QIODevice::Append;
    if (!part.open(mode | QIODevice::Unbuffered))
        throw fileError(u"Cannot write"_s, files.part, part.errorString());
    // A restart empties the part file on disk before the new validator is written, so an
    // end in between leaves no old bytes under the new validator for a resume to extend.
    if (offset == 0)
        syncToDisk(part);
    if (startHook)
        startHook();
    // Before any byte, so an interrupted transfer can be resumed against this validator.
    writeMetadata(files, {answer.validator, fullSize});

    qint64 received = offset;
    while (const std::optional<QByteArray> chunk = co_await answer.body->next()) {
        // Tested before the write, so a chunk that arrives after a cancellation is not stored.
        throwIfCancelled(*token);
        if (part.write(*chunk) != chunk->size())
            throw fileError(u"Cannot write"_s, files.part, part.errorString());
        received += chunk->size();
        report(progress, received, fullSize.value_or(-1));
    }
    // On disk before the rename below makes the bytes final.
    syncToDisk(part);
    part.close();
    // The test in the loop does not run when the stream ends, so a cancellation during that last
    // wait is caught here, before the file is published.
    throwIfCancelled(*token);

    // Resuming at 100 of 500 needs 500 bytes in total and 400 from this answer. Without a known
    // length any non-empty body is accepted, and an empty one always fails.
    const bool complete = received > 0 && (!fullSize || received == *fullSize) &&
                          (!expected || received - offset == *expected);
    if (!complete)
        throw FormatException(u"media_download_incomplete"_s);
    // The final size goes into the metadata first: a finished file always has it.
    writeMetadata(files, {answer.validator, received});
    // The rename comes last, so a file under the finished name has its bytes and its metadata on
    // disk already.
    replaceFile(files.part, files.finished);
    co_return files.finished;
}

// Answers from the finished file when it matches its metadata; otherwise requests the missing
// bytes, starting over once if the server's range does not fit the partial file. Runs for one hash
// at a time, since getFile() lets later callers join the running load.
QCoro::Task<QString> loadEntry(QString directory,
                               EntryFiles files,
                               MediaFileCache::RequestOperation request,
                               std::shared_ptr<CancelToken> token,
                               MediaFileCache::ProgressOperation progress,
                               std::function<void()> transferStartHook)
{
    if (!QDir().mkpath(directory))
        throw fileError(u"Cannot create"_s, directory, u"mkpath failed"_s);
    Metadata metadata = readMetadata(files.metadata);

    const QFileInfo finished(files.finished);
    if (finished.exists()) {
        const qint64 length = finished.size();
        // A missing total compares unequal to any length, so a finished file without usable
        // metadata is deleted and downloaded again.
        if (length > 0 && metadata.total == length) {
            report(progress, length, length);
            co_return files.finished;
        }
        removeIfPresent(files.finished);
    }

    for (int attempt = 1;; ++attempt) {
        throwIfCancelled(*token);
        // A partial file without a validator cannot be checked against the server's copy.
        const QFileInfo part(files.part);
        const qint64 offset = metadata.validator && part.exists() ? part.size() : 0;
        // Reported before the request, so a resumed download starts at its offset rather than at
        // 0.
        report(progress, offset, metadata.total.value_or(-1));

        HttpHeaders rangeHeaders;
        if (offset > 0) {
            // With 100 bytes on disk this asks for "bytes=100-". If-Range makes the server send
            // the rest only while the validator still matches, and the whole file with a 200
            // otherwise.
            rangeHeaders.set(u"range"_s, u"bytes=%1-"_s.arg(offset));
            rangeHeaders.set(u"if-range"_s, *metadata.validator);
        }
        const HttpResponse response = co_await request(rangeHeaders, token);
        Answer answer{response.statusCode, response.headers, response.stream(), {}, {}};
        if (!answer.body)
            throw FormatException(u"media_download_empty"_s);
        if (repeatsHeader(answer.headers)) {
            // Nothing of this answer can be trusted, and its body may be large.
            answer.body->cancel();
            throw FormatException(u"media_download_failed"_s);
        }
        answer.validator = answerValidator(answer.headers);
        answer.range =
            parseContentRange(answer.headers.value(u"content-range"_s).value_or(QString()));

        const std::optional<ContentRange> &range = answer.range;
        // The range must start exactly where the part file ends, and as its last position is
        // inclusive it must stay below the total. A resume also needs the same validator and, if
        // one was stored, the same total; otherwise bytes of two versions would be joined. At
        // offset 0 there is nothing to match.
        const bool fits = range && range->first == offset && range->last >= offset &&
                          range->last < range->total &&
                          (offset == 0 || (answer.validator == metadata.validator &&
                                           (!metadata.total || *metadata.total == range->total)));
        if (answer.status == 200 || (answer.status == 206 && fits))
            co_return co_await transfer(
                files, std::move(answer), offset, token, progress, transferStartHook);

        co_await drain(answer.body);
        // A 416 or an unfitting 206 says that the partial file and the server's copy disagree, so
        // the partial file goes. Other statuses say nothing about it and leave it for a later
        // resume.
        if (answer.status != 416 && answer.status != 206)
            throw FormatException(u"media_download_failed"_s);
        removeIfPresent(files.part);
        removeIfPresent(files.metadata);
        // Clearing the validator makes the next offset 0, so the second request carries no range
        // headers.
        metadata = {};
        if (attempt >= kMaxAttempts)
            throw FormatException(u"media_download_range_invalid"_s);
    }
}

// Applies the same size rule as loadEntry() but changes nothing on disk: an entry that does not
// match is reported as none and left in place.
std::optional<QString> completeFile(const EntryFiles &files)
{
    const QFileInfo finished(files.finished);
    if (!finished.isFile() || finished.size() < 1)
        return std::nullopt;
    const std::optional<Json> json = readJsonFile(files.metadata);
    if (!json || !json->is_object())
        return std::nullopt;
    const Json *total = JsonRead::find(*json, "total");
    if (!total || jsonInteger(*total) != finished.size())
        return std::nullopt;
    return files.finished;
}

} // namespace

QString MediaFileCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           u"/vantle-downloads-v1"_s;
}

MediaFileCache::MediaFileCache(QString directory) : m_directory(std::move(directory))
{}

MediaFileCache::~MediaFileCache() = default;

// The key is read only before the first wait, where it is hashed. A caller that joins a running
// load gets that load's result; its own request and progress callbacks are not used.
QCoro::Task<QString>
MediaFileCache::getFile(const QString &key, RequestOperation request, ProgressOperation progress)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    const QString hash = entryHash(key);
    // The clearing forgets itself before it wakes its waiters, so this loop ends.
    while (m_clearing.isValid()) {
        // A copy, because runClear() resets the member while this coroutine is still waiting on
        // the task.
        const SharedTask<void> clearing = m_clearing;
        try {
            co_await clearing;
        } catch (...) {
            // The caller of clear() gets that failure; a download just goes ahead.
        }
        // The cache may have been closed during the wait, so its members must not be read again
        // before this test.
        if (!alive)
            throw AppException(u"The media cache was closed"_s);
    }

    if (const auto running = m_loads.constFind(hash); running != m_loads.cend()) {
        const SharedTask<QString> task = running->task;
        co_return co_await task;
    }
    // Also serves as the identity of this load when it later removes its map entry.
    const std::shared_ptr<CancelToken> token = m_tasks.token();
    const SharedTask<QString> task(runLoad(hash, std::move(request), token, std::move(progress)));
    // A load that ended without waiting (a complete entry) has already forgotten itself.
    if (!task.isFinished())
        m_loads.insert(hash, Load{task, token});
    co_return co_await task;
}

QCoro::Task<QString> MediaFileCache::runLoad(QString hash,
                                             RequestOperation request,
                                             std::shared_ptr<CancelToken> token,
                                             ProgressOperation progress)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    // Runs before the waiters resume, so none of them finds the finished load.
    const auto forget = [this, &alive, &hash, &token] {
        if (!alive)
            return;
        const auto load = m_loads.constFind(hash);
        // Comparing tokens makes sure that a load removes only its own entry, not one stored under
        // the same hash by another load.
        if (load != m_loads.cend() && load->token == token)
            m_loads.erase(load);
    };
    try {
        QString file = co_await loadEntry(m_directory,
                                          entryFiles(m_directory, hash),
                                          std::move(request),
                                          token,
                                          std::move(progress),
                                          m_transferStartHook);
        forget();
        co_return file;
    } catch (...) {
        forget();
        throw;
    }
}

// Looks only at the disk: it starts no load and does not wait for a clearing.
QCoro::Task<std::optional<QString>> MediaFileCache::cachedFile(const QString &key)
{
    co_return completeFile(entryFiles(m_directory, entryHash(key)));
}

// Counts partial files and metadata as well as finished media, but neither subfolders nor symbolic
// links.
QCoro::Task<qint64> MediaFileCache::sizeInBytes()
{
    const QDir directory(m_directory);
    if (!directory.exists())
        co_return 0;
    qint64 total = 0;
    const QFileInfoList files =
        directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        total += std::max<qint64>(file.size(), 0);
    co_return total;
}

// A call made during a clearing joins it and gets the same outcome, failure included.
QCoro::Task<> MediaFileCache::clear()
{
    if (!m_clearing.isValid()) {
        const SharedTask<void> clearing(runClear());
        // A clearing that ended without waiting has already reset the member. Storing it now would
        // leave a finished task there that nothing removes, and getFile() would loop on it for
        // good.
        if (!clearing.isFinished())
            m_clearing = clearing;
        co_await clearing;
        co_return;
    }
    const SharedTask<void> clearing = m_clearing;
    co_await clearing;
}

QCoro::Task<> MediaFileCache::runClear()
{
    const TaskOwner::Guard alive = m_tasks.guard();
    std::exception_ptr failure;
    try {
        // Loads that start from now on wait for this clearing, so the map only shrinks.
        while (!m_loads.isEmpty()) {
            // The tokens are copied out first, because a cancelled load may end at once and erase
            // itself from the map, which would break a loop running over it.
            QList<std::shared_ptr<CancelToken>> tokens;
            for (const Load &load : std::as_const(m_loads))
                tokens.append(load.token);
            for (const std::shared_ptr<CancelToken> &token : std::as_const(tokens))
                token->cancel(kClearedReason);
            // Waiting for one load per pass is enough: it has left the map before this resumes,
            // and the outer loop then looks at what remains.
            const SharedTask<QString> running = m_loads.cbegin()->task;
            try {
                co_await running;
            } catch (...) {
                // Its caller sees the failure; here it only had to end.
            }
            // The folder stays as it is when the cache is closed in the meantime.
            if (!alive)
                co_return;
        }
        QDir directory(m_directory);
        if (directory.exists() && !directory.removeRecursively())
            throw fileError(u"Cannot delete"_s, m_directory, u"removeRecursively failed"_s);
    } catch (...) {
        // Held until the member below is reset; throwing straight away would leave a finished
        // clearing in place and keep getFile() waiting on it.
        failure = std::current_exception();
    }
    // Only one clearing runs at a time, so this is the one getFile() may be waiting for.
    m_clearing = {};
    if (failure)
        std::rethrow_exception(failure);
}
