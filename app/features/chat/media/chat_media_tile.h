#pragma once

#include "features/chat/chat_artifact.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ChatService;
class PhotoLibrary;

// One downloadable image or video of a run: its private folder ("chat-media-*" under the
// temporary folder, 0700) with "media.<ext>" and, for a video, "player.html". The folder is
// deleted when the tile and an open preview of it (which holds it too) are both gone.
class ChatMediaTile : public QObject
{
    Q_OBJECT

public:
    // Deletes its folder with everything in it when the last holder lets go.
    class Folder
    {
    public:
        explicit Folder(QString path) : m_path(std::move(path)) {}
        ~Folder();
        Folder(const Folder &) = delete;
        Folder &operator=(const Folder &) = delete;
        const QString &path() const { return m_path; }

    private:
        QString m_path;
    };

    ChatMediaTile(ChatService &chat, ChatArtifact artifact, QObject *parent = nullptr);
    ~ChatMediaTile() override;

    const ChatArtifact &artifact() const { return m_artifact; }
    bool isVideo() const { return m_artifact.isVideo(); }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isSaving() const { return m_saving; }
    bool isPreviewOpen() const { return m_previewOpen; }
    std::shared_ptr<const Folder> folder() const { return m_folder; }
    const std::optional<QString> &mediaFile() const { return m_mediaFile; }
    const std::optional<QString> &playerFile() const { return m_playerFile; }

    // Downloads into a new folder; a failure deletes it and leaves the retry.
    QCoro::Task<> load();
    QCoro::Task<> retry();
    // Adds the file to the photo library; saved() tells how it went.
    QCoro::Task<> save(const PhotoLibrary *library);
    // While the preview is open the tile's own player is gone and the folder outlives the tile.
    void setPreviewOpen(bool open);

    // The page a video plays from: the file, relative.
    static QString playerHtml(const QString &mediaFileName);
    // Deletes folder and all it holds; an error of the file system is ignored.
    static void deleteMediaDirectory(const std::optional<QString> &folder);

Q_SIGNALS:
    void changed();
    // The tile grew (its media arrived).
    void loaded();
    void saved(bool succeeded);

private:
    ChatService &m_chat;
    ChatArtifact m_artifact;
    std::shared_ptr<Folder> m_folder;
    std::optional<QString> m_mediaFile;
    std::optional<QString> m_playerFile;
    bool m_loading = true;
    bool m_failed = false;
    bool m_saving = false;
    bool m_previewOpen = false;
    bool m_disposed = false;
    TaskOwner m_tasks;
};
