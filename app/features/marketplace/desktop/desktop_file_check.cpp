#include "features/marketplace/desktop/desktop_file_check.h"

#include "core/async_wakeup.h"

#include <QCryptographicHash>
#include <QFile>

#include <optional>
#include <sys/stat.h>

namespace {

constexpr qint64 kChunkBytes = 1024 * 1024;

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

std::optional<FileIdentity> identityOfOpen(const QFile &file)
{
    struct stat status
    {};
    if (::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> identityOfPath(const QString &path)
{
    struct stat status
    {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

} // namespace

QCoro::Task<bool> desktopFileMatches(QString path,
                                     qint64 size,
                                     QString sha256Hex,
                                     std::shared_ptr<CancelToken> cancelToken)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return false;
    const std::optional<FileIdentity> before = identityOfOpen(file);
    if (!before || before->size != size)
        co_return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    AsyncWakeup wakeup;
    qint64 read = 0;
    while (read < size) {
        const QByteArray chunk = file.read(std::min(kChunkBytes, size - read));
        if (chunk.isEmpty())
            co_return false;
        hash.addData(chunk);
        read += chunk.size();
        wakeup.wake();
        co_await wakeup.wait();
        if (cancelToken && cancelToken->isCancelled())
            co_return false;
    }
    // Nothing was appended, and the path still names the file that was read.
    if (!file.read(1).isEmpty() || identityOfOpen(file) != before || identityOfPath(path) != before)
        co_return false;
    co_return hash.result().toHex() == sha256Hex.toLatin1();
}
