/*
 * Proves that a file has the expected size and SHA-256 and reports which file that was. It opens
 * the file, takes away write permission, records its identity, hashes it chunk by chunk and
 * compares the identity again at the end. Every failure, cancellation included, gives the same
 * empty result.
 */
#include "features/marketplace/desktop/desktop_file_check.h"

#include "core/async_wakeup.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace {

constexpr qint64 kChunkBytes = 1024 * 1024;

// Nobody writes the verified bytes by accident; a deliberate chmod moves the change time.
bool makeReadOnly(const QFile &file)
{
    struct stat status
    {};
    if (::fstat(file.handle(), &status) != 0)
        return false;
    const mode_t writable = S_IWUSR | S_IWGRP | S_IWOTH;
    // A file without write bits is left alone, so its change time does not move. Otherwise 0644
    // becomes 0444; 07777 drops the file type bits from the mode.
    return (status.st_mode & writable) == 0 ||
           ::fchmod(file.handle(), status.st_mode & ~writable & 07777) == 0;
}

} // namespace

QCoro::Task<std::optional<FileIdentity>> desktopVerifiedFile(
    QString path, qint64 size, QString sha256Hex, std::shared_ptr<CancelToken> cancelToken)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !makeReadOnly(file))
        co_return std::nullopt;
    // Taken after makeReadOnly, because fchmod moves the change time.
    const std::optional<FileIdentity> before = FileIdentity::ofDescriptor(file.handle());
    if (!before || before->size != size)
        co_return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    AsyncWakeup wakeup;
    qint64 read = 0;
    while (read < size) {
        const QByteArray chunk = file.read(std::min(kChunkBytes, size - read));
        // A read error or a file that became shorter; without this exit read would stop growing
        // and the loop would not end.
        if (chunk.isEmpty())
            co_return std::nullopt;
        hash.addData(chunk);
        read += chunk.size();
        wakeup.wake();
        co_await wakeup.wait();
        if (cancelToken && cancelToken->isCancelled())
            co_return std::nullopt;
    }
    // Nothing was appended or rewritten, and the path still names the file that was read.
    if (!file.read(1).isEmpty() || FileIdentity::ofDescriptor(file.handle()) != before ||
        FileIdentity::ofPath(path) != before)
        co_return std::nullopt;
    // The comparison is case-sensitive: toHex gives lower case, so an upper-case digest does not
    // match.
    if (hash.result().toHex() != sha256Hex.toLatin1())
        co_return std::nullopt;
    co_return before;
}
