#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_collection.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The membership sheet of one artifact: the manageable collections with their counts as they
// were at opening, the ones that hold the artifact, and the one change that may run. A change
// counts only once the page confirmed it; after the sheet closed (the state is gone) it
// touches nothing.
class StorageMembershipSheetState : public QObject
{
    Q_OBJECT

public:
    // Sends the change; true when the server confirmed it. The page reports a failure itself.
    using Change = std::function<QCoro::Task<bool>(QString collectionId, bool add)>;
    // A confirmed change while the sheet is open, with the member ids after it.
    using Applied =
        std::function<void(const QString &collectionId, bool add, const QStringList &memberIds)>;

    StorageMembershipSheetState(StorageArtifact artifact,
                                QList<StorageCollection> collections,
                                Change change,
                                Applied applied,
                                QObject *parent = nullptr);

    const StorageArtifact &artifact() const { return m_artifact; }
    const QList<StorageCollection> &collections() const { return m_collections; }
    const QStringList &memberIds() const { return m_memberIds; }
    bool isMember(const QString &collectionId) const { return m_memberIds.contains(collectionId); }
    const std::optional<QString> &pendingCollectionId() const { return m_pending; }
    // Never while a change runs; never for an organisation collection unless the artifact is
    // shared with the organisation.
    bool canChange(const StorageCollection &collection) const;

    QCoro::Task<> setIncluded(QString collectionId, bool add);

Q_SIGNALS:
    void changed();

private:
    StorageArtifact m_artifact;
    QList<StorageCollection> m_collections;
    Change m_change;
    Applied m_applied;
    QStringList m_memberIds;
    std::optional<QString> m_pending;
    TaskOwner m_tasks;
};
