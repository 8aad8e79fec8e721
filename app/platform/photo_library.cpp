#include "platform/photo_library.h"

#include "core/atomic_file.h"
#include "platform/photo_library_exception.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/resource.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Past this many copies of one name something is wrong; better to fail than to loop on.
constexpr int kMaxCopies = 10000;

using Reason = PhotoLibraryException::Reason;

QString folderUnder(QStandardPaths::StandardLocation location)
{
    const QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        return QString();
    return QDir(base).filePath(QString::fromLatin1(PhotoLibrary::kFolderName));
}

// The file name without its last extension, and the extension; refuses what is not a plain
// name with something before its extension.
std::pair<QString, QString> splitName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base =
        suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    if (fileName.isEmpty() || info.fileName() != fileName || fileName.contains(QChar(0)) ||
        fileName == u"."_s || fileName == u".."_s || base.isEmpty())
        throw PhotoLibraryException(
            Reason::invalidName,
            u"\"%1\" is not a file name for the photo library"_s.arg(fileName));
    return {base, suffix};
}

void checkImage(const QByteArray &bytes, const QString &fileName)
{
    const QByteArray format = splitName(fileName).second.toLower().toLatin1();
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        throw PhotoLibraryException(
            Reason::notAnImage,
            u"\"%1\" does not name an image format this application can read"_s.arg(fileName));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the named format: PNG bytes are not saved as a ".jpg".
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead() || reader.read().isNull())
        throw PhotoLibraryException(Reason::notAnImage,
                                    u"the bytes for \"%1\" are not a %2 image"_s.arg(
                                        fileName, QString::fromLatin1(format)));
}

// The type the name's extension names must be a video type, and so must the content's. They
// need not be the same: one container is told by several names (an MP4 saved as ".m4v").
void checkVideo(const QMimeType &content, const QString &fileName)
{
    splitName(fileName);
    const QMimeDatabase database;
    const QMimeType named = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!named.name().startsWith(u"video/"_s))
        throw PhotoLibraryException(Reason::notAVideo,
                                    u"\"%1\" does not name a video type"_s.arg(fileName));
    if (!content.name().startsWith(u"video/"_s))
        throw PhotoLibraryException(
            Reason::notAVideo,
            u"the content for \"%1\" is not a video (%2)"_s.arg(fileName, content.name()));
}

// The bytes a new file may take in folder: the disk's free room, and no more than the size a
// file of this process may reach.
qint64 roomIn(const QString &folder)
{
    qint64 room = std::numeric_limits<qint64>::max();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0)
        room = storage.bytesAvailable();
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = qMin(room, qint64(limit.rlim_cur));
    return room;
}

// A failed write's reason: out of room when the system's message says the disk or the file
// size limit was reached (the message of the failed write ends with the system's text).
Reason writeFailure(const QString &error)
{
    for (const int code : {ENOSPC, EFBIG, EDQUOT}) {
        if (error.endsWith(QString::fromLocal8Bit(std::strerror(code))))
            return Reason::notEnoughSpace;
    }
    return Reason::writeFailed;
}

} // namespace

PhotoLibrary::PhotoLibrary()
    : PhotoLibrary(folderUnder(QStandardPaths::PicturesLocation),
                   folderUnder(QStandardPaths::MoviesLocation))
{}

PhotoLibrary::PhotoLibrary(QString imageFolder, QString videoFolder)
    : m_imageFolder(std::move(imageFolder)), m_videoFolder(std::move(videoFolder))
{}

const QString &PhotoLibrary::folderOf(Media media) const
{
    return media == Media::images ? m_imageFolder : m_videoFolder;
}

PhotoLibrary::Access PhotoLibrary::ensureAccess(Media media) const
{
    const QString &folder = folderOf(media);
    if (folder.isEmpty())
        return Access::folderUnavailable;
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return Access::folderUnavailable;
    if (!info.exists() && !QDir().mkpath(folder))
        return Access::folderUnavailable;
    // Making a file is the one test that also sees ACLs and read-only mounts. The probe is
    // removed when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(u".kestrin-access-XXXXXX"_s));
    return probe.open() ? Access::granted : Access::readOnly;
}

QString PhotoLibrary::freePath(Media media, const QString &fileName, qint64 size) const
{
    const Access access = ensureAccess(media);
    const QString &folder = folderOf(media);
    if (access != Access::granted)
        throw PhotoLibraryException(
            Reason::accessDenied,
            access == Access::readOnly
                ? u"Photo library access was denied: %1 cannot be written"_s.arg(folder)
                : u"Photo library access was denied: %1 cannot be created"_s.arg(folder));
    const qint64 room = roomIn(folder);
    if (room < size)
        throw PhotoLibraryException(
            Reason::notEnoughSpace,
            u"%1 bytes are needed in %2, %3 can be written"_s.arg(size).arg(folder).arg(room));
    const auto [base, suffix] = splitName(fileName);
    const QDir dir(folder);
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        QString name = fileName;
        if (copy > 1) {
            name = u"%1 (%2)"_s.arg(base).arg(copy);
            if (!suffix.isEmpty())
                name += u'.' + suffix;
        }
        const QString path = dir.filePath(name);
        // A dangling link counts as taken: writing would go through it.
        const QFileInfo candidate(path);
        if (!candidate.exists() && !candidate.isSymLink())
            return path;
    }
    throw PhotoLibraryException(Reason::writeFailed,
                                u"no free name for \"%1\" in %2"_s.arg(fileName, folder));
}

QString PhotoLibrary::saveImage(const QByteArray &bytes, const QString &fileName) const
{
    checkImage(bytes, fileName);
    const QString path = freePath(Media::images, fileName, bytes.size());
    QString error;
    if (!writeFileAtomically(path, bytes, &error))
        throw PhotoLibraryException(writeFailure(error), u"could not save the image: "_s + error);
    return path;
}

QString PhotoLibrary::saveVideo(const QByteArray &bytes, const QString &fileName) const
{
    checkVideo(QMimeDatabase().mimeTypeForData(bytes), fileName);
    const QString path = freePath(Media::videos, fileName, bytes.size());
    QString error;
    if (!writeFileAtomically(path, bytes, &error))
        throw PhotoLibraryException(writeFailure(error), u"could not save the video: "_s + error);
    return path;
}

QString PhotoLibrary::saveVideoFile(const QString &sourcePath, const QString &fileName) const
{
    const QFileInfo source(sourcePath);
    if (!source.isFile() || !source.isReadable())
        throw PhotoLibraryException(Reason::sourceUnreadable,
                                    u"cannot read the video %1"_s.arg(sourcePath));
    checkVideo(QMimeDatabase().mimeTypeForFile(sourcePath, QMimeDatabase::MatchContent), fileName);
    const QString path = freePath(Media::videos, fileName, source.size());
    QString error;
    if (!copyFileAtomically(sourcePath, path, &error))
        throw PhotoLibraryException(writeFailure(error), u"could not save the video: "_s + error);
    return path;
}
