#pragma once

#include "core/shared_task.h"
#include "features/dev_agent/engine/development_file_change.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The proposal of one run: a binary-safe patch against the project as it was snapshotted,
// with its file list. Its run root holds the snapshot's git directory and the patch until the
// review is discarded; whoever holds the review discards it.
class DevelopmentReview : public std::enable_shared_from_this<DevelopmentReview>
{
public:
    struct Parts
    {
        // The resolved project folder.
        QString projectPath;
        QString directory;
        // "--git-dir=<root>/git", "--work-tree=<project>".
        QStringList gitArguments;
        QString patchFile;
        QByteArray patchBytes;
        QList<DevelopmentFileChange> changes;
        QProcessEnvironment application;
    };

    explicit DevelopmentReview(Parts parts);
    Q_DISABLE_COPY_MOVE(DevelopmentReview)

    const QString &projectPath() const { return m_parts.projectPath; }
    const QString &directory() const { return m_parts.directory; }
    const QStringList &gitArguments() const { return m_parts.gitArguments; }
    const QString &patchFile() const { return m_parts.patchFile; }
    const QByteArray &patchBytes() const { return m_parts.patchBytes; }
    const QList<DevelopmentFileChange> &changes() const { return m_parts.changes; }
    bool isDiscarded() const { return m_discard.has_value(); }

    // The patch as text, malformed UTF-8 replaced.
    QString diff() const;
    // Applies the patch to the project folder; calls while one runs share it, and a failed
    // apply can be tried again.
    QCoro::Task<> apply();
    // Deletes the run root once, after an apply in progress has ended.
    QCoro::Task<> discard();

    // "added\tremoved\tpath" records of "git diff --numstat -z"; "-" counts (binary) are none.
    static QList<DevelopmentFileChange> parseNumstat(const QString &output);

private:
    QCoro::Task<> applyOnce();
    QCoro::Task<> discardOnce();

    Parts m_parts;
    std::optional<SharedTask<void>> m_applying;
    std::optional<SharedTask<void>> m_discard;
};
