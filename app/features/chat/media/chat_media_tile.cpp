/*
 * Downloads one artifact into a folder of its own, adds a player page for a video, and hands the
 * file to the photo library on request. load() works on a local Folder and passes it to the
 * members only when every step has succeeded, so a failed attempt leaves no files behind. save()
 * depends on that: without m_mediaFile it returns at once. Views learn of new state through
 * changed(), with loaded() and saved() for the results.
 */
#include "features/chat/media/chat_media_tile.h"

#include "features/chat/chat_service.h"

#include "core/atomic_file.h"
#include "platform/photo_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

ChatMediaTile::Folder::~Folder()
{
    deleteMediaDirectory(m_path);
}

ChatMediaTile::ChatMediaTile(ChatService &chat, ChatArtifact artifact, QObject *parent)
    : QObject(parent), m_chat(chat), m_artifact(std::move(artifact))
{}

ChatMediaTile::~ChatMediaTile()
{
    m_disposed = true;
}

void ChatMediaTile::deleteMediaDirectory(const std::optional<QString> &folder)
{
    // The test for an empty path is essential: QDir takes one as the current directory, which
    // would then be removed with its contents.
    if (!folder || folder->isEmpty())
        return;
    // An already deleted folder is no error.
    QDir(*folder).removeRecursively();
}

// ChatLocalVideo::mediaFileOf reads the name back out of this page, so src must keep its double
// quotes and the whitespace before it.
QString ChatMediaTile::playerHtml(const QString &mediaFileName)
{
    // Escaping turns a double quote into &quot; so that a name cannot end the attribute early.
    const QString source = mediaFileName.toHtmlEscaped();
    return u"<!DOCTYPE html>\n"
           u"<html><head><meta charset=\"utf-8\">"
           u"<meta name=\"viewport\" "
           u"content=\"width=device-width,initial-scale=1,viewport-fit=cover\">"
           u"<style>html,body{margin:0;padding:0;height:100%;background:#000;}"
           u"video{width:100%;height:100%;object-fit:contain;background:#000;}</style>"
           u"</head><body><video src=\""_s +
           source + u"\" controls playsinline preload=\"metadata\"></video></body></html>\n"_s;
}

QCoro::Task<> ChatMediaTile::load()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::optional<QString> extension = m_artifact.mediaExtension();
    std::shared_ptr<Folder> folder;
    try {
        QTemporaryDir made(QDir::temp().filePath(u"chat-media-XXXXXX"_s));
        if (!made.isValid() || !extension)
            throw std::runtime_error("no media folder");
        // QTemporaryDir would otherwise delete the folder at the end of this block; from here the
        // Folder made below has that duty.
        made.setAutoRemove(false);
        // The folder is private to this user.
        QFile::setPermissions(
            made.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        folder = std::make_shared<Folder>(made.path());
        const QString media = folder->path() + u"/media."_s + *extension;
        QCoro::Task<> download = m_chat.downloadChatMedia(m_artifact, media);
        co_await std::move(download);
        // QFileInfo gives size 0 for a file that does not exist, so a missing download fails here
        // just like an empty one.
        if (QFileInfo(media).size() <= 0)
            throw std::runtime_error("Empty media");
        std::optional<QString> player;
        if (m_artifact.isVideo()) {
            player = folder->path() + u"/player.html"_s;
            if (!writeFileAtomically(*player, playerHtml(QFileInfo(media).fileName()).toUtf8()))
                throw std::runtime_error("player page not written");
        }
        if (!guard || m_disposed)
            co_return; // the folder goes with the last holder
        // Files and flags are all in place before the signals, since slots may read them straight
        // away.
        m_folder = folder;
        m_mediaFile = media;
        m_playerFile = player;
        m_loading = false;
        m_failed = false;
        Q_EMIT changed();
        Q_EMIT loaded();
    } catch (const std::exception &) {
        // Drops the last holder now, so the partial files are gone before listeners hear of the
        // failure.
        folder.reset();
        if (!guard || m_disposed)
            co_return;
        m_loading = false;
        m_failed = true;
        Q_EMIT changed();
    }
}

QCoro::Task<> ChatMediaTile::retry()
{
    // Announced before the download starts, so the view goes from the failure back to loading.
    m_loading = true;
    m_failed = false;
    Q_EMIT changed();
    QCoro::Task<> again = load();
    co_await std::move(again);
}

QCoro::Task<> ChatMediaTile::save(const PhotoLibrary *library)
{
    if (m_saving || !m_mediaFile)
        co_return;
    m_saving = true;
    Q_EMIT changed();
    bool ok = false;
    try {
        // A null library takes the same path as refused access and ends in saved(false).
        if (!library)
            throw std::runtime_error("Photo library access denied");
        const PhotoLibrary::Media kind =
            isVideo() ? PhotoLibrary::Media::videos : PhotoLibrary::Media::images;
        if (library->ensureAccess(kind) != PhotoLibrary::Access::granted)
            throw std::runtime_error("Photo library access denied");
        // Under the title made file-safe, with the extension of the media.
        QString name = m_artifact.title;
        static const QRegularExpression kUnsafe(u"[\\\\/:*?\"<>|\\x00-\\x1f]+"_s);
        // A run of unsafe characters becomes one dash, then the title's own extension is dropped.
        // For an image stored as media.png, the title "Q1: sales.png" becomes "Q1- sales" and is
        // saved as "Q1- sales.png".
        name.replace(kUnsafe, u"-"_s);
        name = QFileInfo(name).completeBaseName().trimmed();
        // A leading dot would make the file hidden on Unix systems, so such a name is replaced
        // like an empty one.
        if (name.isEmpty() || name.startsWith(u'.'))
            name = u"kestrin-media"_s;
        const QString fileName = name + u'.' + QFileInfo(*m_mediaFile).suffix();
        if (isVideo()) {
            // A video goes by path, so a long clip is not read into memory here; an image is
            // passed as bytes.
            library->saveVideoFile(*m_mediaFile, fileName);
        } else {
            QFile file(*m_mediaFile);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("media unreadable");
            library->saveImage(file.readAll(), fileName);
        }
        ok = true;
    } catch (const std::exception &) {
        ok = false;
    }
    m_saving = false;
    Q_EMIT changed();
    Q_EMIT saved(ok);
}

void ChatMediaTile::setPreviewOpen(bool open)
{
    if (m_previewOpen == open)
        return;
    m_previewOpen = open;
    Q_EMIT changed();
}
