/*
 * Turns the result of a stat call into a FileIdentity. Both lookups fill a zeroed structure and
 * pass it to identityOf(), which refuses anything but a regular file.
 */
#include "core/file_identity.h"

#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<FileIdentity> identityOf(const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev),
                        quint64(status.st_ino),
                        qint64(status.st_size),
                        qint64(status.st_mtim.tv_sec),
                        qint64(status.st_mtim.tv_nsec),
                        qint64(status.st_ctim.tv_sec),
                        qint64(status.st_ctim.tv_nsec)};
}

} // namespace

std::optional<FileIdentity> FileIdentity::ofDescriptor(int descriptor)
{
    struct stat status
    {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> FileIdentity::ofPath(const QString &path)
{
    struct stat status
    {};
    // stat() follows symbolic links, so a link yields the identity of its target.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

QString FileIdentity::toText() const
{
    // Nanoseconds are not zero-padded: "5:90:12:100.7:101.0" means modified at 100 s and 7 ns, not
    // at 100.7 s.
    return u"%1:%2:%3:%4.%5:%6.%7"_s.arg(device)
        .arg(inode)
        .arg(size)
        .arg(modifiedSeconds)
        .arg(modifiedNanoseconds)
        .arg(changedSeconds)
        .arg(changedNanoseconds);
}
