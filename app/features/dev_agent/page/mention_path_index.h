#pragma once

#include "features/dev_agent/page/mention_index.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The files and folders under a project folder for the "@" menu, walked depth first (the
// folder found last is listed next) in steps of a few children, so the event loop can run
// between them. Links are never followed or offered, ".git" in any letter case is skipped,
// and a folder that cannot be listed keeps what it gave. Asks stillWanted before every child
// and gives up at once when it says no.
class MentionPathIndex
{
public:
    using StillWanted = std::function<bool()>;
    enum class Progress { more, done, abandoned };

    MentionPathIndex(QString root, StillWanted stillWanted);
    ~MentionPathIndex();
    Q_DISABLE_COPY_MOVE(MentionPathIndex)

    // Handles up to children more children; done once the stack is empty.
    Progress step(qsizetype children);
    // Steps to the end.
    Progress run();
    // The entries in walk order, once done.
    MentionIndex takeEntries();
    // Folders that could not be listed, or not to their end.
    qsizetype unlistedFolders() const { return m_unlisted; }

private:
    // Opens the folder on top of the stack; false when the stack is empty.
    bool openNext();
    void closeFolder();
    void add(const QString &name, bool folder);

    QString m_root;
    qsizetype m_cut = 0;
    StillWanted m_stillWanted;
    QStringList m_stack;
    // The folder being listed: its path with a trailing "/" and its open stream.
    QString m_folder;
    void *m_stream = nullptr;
    MentionIndex m_entries;
    qsizetype m_unlisted = 0;
    bool m_rootOpened = false;
    bool m_abandoned = false;
};
