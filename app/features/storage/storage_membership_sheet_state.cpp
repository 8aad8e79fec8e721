/*
 * Tracks which collections hold an artifact and lets one membership change run at a time.
 * setIncluded() marks the collection as pending, awaits the injected change and updates the member
 * ids only on confirmation. It emits changed() when the change starts and again when it ends.
 */
#include "features/storage/storage_membership_sheet_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

StorageMembershipSheetState::StorageMembershipSheetState(StorageArtifact artifact,
                                                         QList<StorageCollection> collections,
                                                         Change change,
                                                         Applied applied,
                                                         QObject *parent)
    : QObject(parent)
    , m_artifact(std::move(artifact))
    , m_collections(std::move(collections))
    , m_change(std::move(change))
    , m_applied(std::move(applied))
    , m_memberIds(m_artifact.collectionIds)
{}

bool StorageMembershipSheetState::canChange(const StorageCollection &collection) const
{
    if (m_pending)
        return false;
    return collection.ownerType != u"tenant" || m_artifact.accessScope == u"tenant";
}

QCoro::Task<> StorageMembershipSheetState::setIncluded(QString collectionId, bool add)
{
    const auto found =
        std::find_if(m_collections.cbegin(),
                     m_collections.cend(),
                     [&collectionId](const StorageCollection &c) { return c.id == collectionId; });
    // This refuses unknown ids, locked collections and changes that would alter nothing, such as
    // adding a current member.
    if (found == m_collections.cend() || !canChange(*found) || !m_change ||
        isMember(collectionId) == add)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Set before the await, so a second call meanwhile fails in canChange().
    m_pending = collectionId;
    Q_EMIT changed();
    bool confirmed = false;
    try {
        QCoro::Task<bool> change = m_change(collectionId, add);
        confirmed = co_await std::move(change);
    } catch (...) {
        // A failed change leaves the member ids alone but must release the pending mark, or
        // canChange() would stay false.
        if (guard) {
            m_pending.reset();
            Q_EMIT changed();
        }
        throw;
    }
    if (!guard)
        co_return;
    if (confirmed) {
        if (add)
            m_memberIds.append(collectionId);
        else
            m_memberIds.removeAll(collectionId);
        if (m_applied)
            m_applied(collectionId, add, m_memberIds);
    }
    m_pending.reset();
    Q_EMIT changed();
}
