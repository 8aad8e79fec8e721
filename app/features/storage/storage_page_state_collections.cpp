/*
 * Opens the collection manager and the membership sheet, and keeps the page's own lists in step
 * with what the server has accepted. Each sheet gets a snapshot of the data plus callbacks; a
 * callback checks a guard, then runs one of the page's coroutines. These await the service first
 * and change m_collections, m_artifacts or the collection filter only afterwards, so a failed call
 * leaves the lists as they were. Code that resumes after a co_await must check its guard before it
 * touches members, because the page may have gone in the meantime.
 */
#include "features/storage/storage_page_state.h"

#include "features/storage/storage_manage_collections_sheet_state.h"
#include "features/storage/storage_membership_sheet_state.h"
#include "features/storage/storage_service.h"
#include "features/storage/storage_texts.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The collection sheets: the manager's create and delete, and one artifact's membership.

namespace {

// The largest count a collection shows.
constexpr qint64 kMaxArtifactCount = 2'147'483'648;

// The co_return after the throw is not reached, but it makes this function a coroutine: the
// exception is stored in the task and surfaces where the sheet awaits it, not at the call.
QCoro::Task<StorageCollection> pageGoneCreate()
{
    throw std::runtime_error("storage page gone");
    const StorageCollection none;
    co_return none;
}

// False is also what a declined delete and a failed membership change answer, so the sheet needs
// no separate case for a page that is gone.
QCoro::Task<bool> pageGoneAnswer()
{
    co_return false;
}

} // namespace

// The membership sheet gets this filtered list, and an empty result sends
// manageArtifactCollections to the manager instead. The manager itself is given the unfiltered
// m_collections.
QList<StorageCollection> StoragePageState::manageableCollections() const
{
    QList<StorageCollection> manageable;
    for (const StorageCollection &collection : m_collections) {
        if (collection.canManage)
            manageable.append(collection);
    }
    return manageable;
}

bool StoragePageState::canCreateOrganizationCollections() const
{
    const std::optional<AuthOrgMembership> org = m_session.currentOrg();
    // Without a current organization the answer is false, and any role other than admin gets the
    // same.
    return org && org->role == u"admin";
}

QCoro::Task<> StoragePageState::manageCollections()
{
    if (!m_prompts.showManageCollections)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // The sheet may outlive the page: its callbacks ask the guard before they touch it.
    auto sheet = std::make_unique<ManageCollectionsSheetState>(
        m_collections,
        canCreateOrganizationCollections(),
        [this, guard](QString name, QString ownerType) {
            return guard ? createCollectionFor(std::move(name), std::move(ownerType))
                         : pageGoneCreate();
        },
        [this, guard](StorageCollection collection) {
            return guard ? deleteCollectionFor(std::move(collection)) : pageGoneAnswer();
        });
    QCoro::Task<> shown = m_prompts.showManageCollections(std::move(sheet));
    co_await std::move(shown);
}

QCoro::Task<StorageCollection> StoragePageState::createCollectionFor(QString name,
                                                                     QString ownerType)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<StorageCollection> call = m_storage.createCollection(name, ownerType);
    const StorageCollection created = co_await std::move(call);
    // The server already holds the collection here, so a page that is gone only skips the local
    // insert and the sheet still gets its answer. A failed create has no catch in this method: the
    // exception passes on to whoever awaits the task.
    if (guard) {
        m_collections.prepend(created);
        emitChanged();
    }
    const StorageCollection answer = created;
    co_return answer;
}

QCoro::Task<bool> StoragePageState::deleteCollectionFor(StorageCollection collection)
{
    if (!m_prompts.confirm)
        co_return false;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Taken before the first co_await, because the code between the prompt and the server's answer
    // does not check the guard and so must not read members. The confirmed delete goes out even if
    // the page closed while the prompt was open.
    StorageService *storage = &m_storage;
    const StorageTexts texts(m_chinese);
    const AppStrings &appStrings = m_chinese ? AppStrings::chinese() : AppStrings::english();
    QCoro::Task<bool> confirm = m_prompts.confirm(
        appStrings.storageDeleteCollectionConfirm(collection.name), texts.deleteCollection());
    const bool confirmed = co_await std::move(confirm);
    if (!confirmed)
        co_return false;
    const QString id = collection.id;
    QCoro::Task<> call = storage->deleteCollection(id);
    co_await std::move(call);
    // The answer is true even without the page, since the deletion itself succeeded; only the
    // local cleanup is skipped.
    if (!guard)
        co_return true;
    m_collections.removeIf([&id](const StorageCollection &c) { return c.id == id; });
    // The artifacts also carry the ids of their collections, so the deleted id has to leave each
    // of them or they would still refer to it.
    QList<StorageArtifact> artifacts = m_artifacts;
    for (StorageArtifact &artifact : artifacts)
        artifact.collectionIds.removeAll(id);
    m_artifacts = artifacts;
    // Remembered before the reset, because the same answer is needed again after emitChanged. If
    // the deleted collection was the active filter, the listing starts over from a fresh
    // pagination state without that filter.
    const bool filtered = m_collectionId == id;
    if (filtered) {
        m_collectionId.reset();
        resetPaginationState();
    }
    emitChanged();
    if (filtered)
        runDetached(loadArtifacts(), u"storage listing"_s);
    co_return true;
}

QCoro::Task<> StoragePageState::manageArtifactCollections(StorageArtifact artifact)
{
    const QList<StorageCollection> manageable = manageableCollections();
    // With nothing the user may manage, a membership sheet would have no rows to offer, so the
    // manager opens in its place.
    if (manageable.isEmpty()) {
        QCoro::Task<> manager = manageCollections();
        co_await std::move(manager);
        co_return;
    }
    if (!m_prompts.showMembership)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString artifactId = artifact.id;
    // The callbacks capture the artifact and its id by value, so they do not depend on the
    // caller's copy while the sheet is open.
    auto sheet = std::make_unique<StorageMembershipSheetState>(
        artifact,
        manageable,
        [this, guard, artifactId](QString collectionId, bool add) {
            return guard ? changeMembership(artifactId, std::move(collectionId), add)
                         : pageGoneAnswer();
        },
        [this, guard, artifact](
            const QString &collectionId, bool add, const QStringList &memberIds) {
            if (guard)
                applyMembership(artifact, collectionId, add, memberIds);
        });
    QCoro::Task<> shown = m_prompts.showMembership(std::move(sheet));
    co_await std::move(shown);
}

QCoro::Task<bool>
StoragePageState::changeMembership(QString artifactId, QString collectionId, bool add)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // A failure is turned into false here and does not reach the sheet as an exception. The lists
    // are not touched by this method; that is left to applyMembership, the sheet's other callback.
    try {
        QCoro::Task<> call = m_storage.setArtifactInCollection(artifactId, collectionId, add);
        co_await std::move(call);
        co_return true;
    } catch (const std::exception &) {
        if (guard)
            showMessage(StorageTexts(m_chinese).actionFailed());
    }
    co_return false;
}

void StoragePageState::applyMembership(StorageArtifact artifact,
                                       const QString &collectionId,
                                       bool add,
                                       const QStringList &memberIds)
{
    QList<StorageCollection> collections = m_collections;
    for (StorageCollection &collection : collections) {
        // The count is adjusted locally by one without a reload. The clamp keeps it in range when
        // it was out of date: removing from a collection that shows 0 gives -1, which becomes 0.
        if (collection.id == collectionId)
            collection.artifactCount =
                std::clamp(collection.artifactCount + (add ? 1 : -1), qint64(0), kMaxArtifactCount);
    }
    m_collections = collections;
    // The sheet passes the complete membership, so the list is replaced and not merged; ids
    // missing from memberIds are dropped.
    artifact.collectionIds = memberIds;
    // Emits the change for both.
    replaceArtifactInList(artifact);
}
