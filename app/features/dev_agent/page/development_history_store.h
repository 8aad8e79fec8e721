#pragma once

#include "core/json.h"
#include "core/shared_task.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

class AppClock;
class LocalDevelopmentProject;
class ProjectChats;

// The chats of one account's projects on disk: a folder named after the account's
// recent-projects key, one JSON file per project named after its folder path. Writes run one
// at a time in call order, off the event loop, each through a ".tmp" sibling that is flushed
// to disk and renamed onto the file, so a complete file is there at all times.
class DevelopmentHistoryStore
{
public:
    // What one save reports back to the page.
    enum class Outcome { written, nothing, failed };

    // directory: where the files go (see directoryFor).
    DevelopmentHistoryStore(QString directory, AppClock &clock);
    ~DevelopmentHistoryStore();
    Q_DISABLE_COPY_MOVE(DevelopmentHistoryStore)

    // dataRoot + "/history/" + SHA-256 of the key's UTF-8, in lowercase hex.
    static QString directoryFor(const QString &dataRoot, const QString &recentKey);
    // SHA-256 of the path's UTF-8, in lowercase hex, + ".json".
    static QString fileNameFor(const QString &projectPath);

    const QString &directory() const { return m_directory; }
    QString fileOf(const QString &projectPath) const;
    bool exists(const QString &projectPath) const;

    // The project's chats as the file holds them; an empty ProjectChats when there is no
    // file. Throws FormatException for a file that breaks the format (any wrong type, a
    // version other than 1) and DevelopmentFileSystemException when it cannot be read.
    std::shared_ptr<ProjectChats> read(const LocalDevelopmentProject &project) const;
    // As read; a file that exists and cannot be read is first moved aside to a sibling named
    // "<file>.unreadable-<time>", so that the next save cannot overwrite the chats in it. When
    // that move fails the project gets no more writes from this store.
    std::shared_ptr<ProjectChats> readForOpen(const LocalDevelopmentProject &project);
    bool isBlocked(const QString &projectPath) const { return m_blocked.contains(projectPath); }

    // The history document of the chats, texts copied now; null when there is no recorded
    // chat.
    static Json snapshot(ProjectChats &chats);
    // Strict decoding of a history document.
    static std::shared_ptr<ProjectChats>
    decode(const LocalDevelopmentProject &project, const QByteArray &text, AppClock &clock);

    // Queues the document for the project's file behind every earlier save; the result tells
    // how it went and never throws.
    SharedTask<Outcome> save(const QString &projectPath, Json document);
    // The tail of the chain: completes once every save asked for so far has ended.
    const SharedTask<void> &saving() const { return m_saving; }

    // Writes bytes to path + ".tmp" unbuffered, flushes them to disk and renames the file onto
    // path; false (and error) on any failure, leaving path as it was.
    static bool writeDurably(const QString &path, const QByteArray &bytes, QString *error);

private:
    QString m_directory;
    AppClock &m_clock;
    SharedTask<void> m_saving;
    QSet<QString> m_blocked;
};
