#pragma once

#include <QByteArray>
#include <QString>

// This desktop's photo library: a "Kestrin" folder under the user's Pictures folder for
// images and one under the Videos folder for videos. Every save checks what it writes, keeps
// what is there (a taken name gets " (2)", " (3)", ... before its extension) and writes
// atomically, so a failed save leaves nothing behind. Saves throw PhotoLibraryException.
class PhotoLibrary
{
public:
    enum class Media { images, videos };

    enum class Access {
        // The folder exists (now) and takes new files.
        granted,
        // The folder is missing and cannot be made: a file in its way, a parent that cannot
        // be written, no Pictures or Videos location.
        folderUnavailable,
        // The folder exists but no file can be written into it.
        readOnly,
    };

    static constexpr char kFolderName[] = "Kestrin";

    PhotoLibrary();
    // Other folders, for tests.
    PhotoLibrary(QString imageFolder, QString videoFolder);

    const QString &imageFolder() const { return m_imageFolder; }
    const QString &videoFolder() const { return m_videoFolder; }

    // Creates the media's folder when it is missing and checks that a file can be written in.
    Access ensureAccess(Media media) const;

    // Saves bytes of the image format that fileName's extension names ("png", "jpg", ...);
    // returns the path written.
    QString saveImage(const QByteArray &bytes, const QString &fileName) const;
    // Saves bytes of a video whose type fileName's extension names; returns the path written.
    QString saveVideo(const QByteArray &bytes, const QString &fileName) const;
    // The same for the video file at sourcePath, copied without reading it whole.
    QString saveVideoFile(const QString &sourcePath, const QString &fileName) const;

private:
    const QString &folderOf(Media media) const;
    // The folder's path for fileName, or the first free " (n)" variant of it; refuses when
    // less than size bytes can be written there (the disk's room or the file-size limit).
    QString freePath(Media media, const QString &fileName, qint64 size) const;

    QString m_imageFolder;
    QString m_videoFolder;
};
