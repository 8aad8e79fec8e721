/*
 * Keeps the set of selected ids and runs one operation over the selected artifacts, one after
 * another. Each bulk action decides its direction from the whole selection, wraps a single request
 * in a lambda and passes it to runBulk, which owns the busy flag, counts the outcomes and leaves
 * the failed artifacts selected. While m_bulkRunning is set, the selection methods refuse changes.
 * The lambdas take the service pointer up front and test a guard before touching the page, because
 * a run can outlive it.
 */
#include "features/storage/storage_page_state.h"

#include "features/storage/storage_service.h"
#include "features/storage/storage_texts.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"

using namespace Qt::StringLiterals;

// The selection of the list layout and the bulk actions over it.

QList<StorageArtifact> StoragePageState::selectedArtifacts() const
{
    // Walks the loaded list, so the result follows page order and leaves out selected ids that are
    // no longer loaded.
    QList<StorageArtifact> selected;
    for (const StorageArtifact &artifact : m_artifacts) {
        if (m_selectedIds.contains(artifact.id))
            selected.append(artifact);
    }
    return selected;
}

bool StoragePageState::hasManageableArtifact() const
{
    return std::any_of(m_artifacts.begin(), m_artifacts.end(), [](const StorageArtifact &a) {
        return a.permissions.manage;
    });
}

// Artifacts the user cannot manage are passed over. The first test is needed because all_of would
// otherwise report a page with none manageable as fully selected.
bool StoragePageState::pageSelected() const
{
    return hasManageableArtifact() &&
           std::all_of(m_artifacts.begin(), m_artifacts.end(), [this](const StorageArtifact &a) {
               return !a.permissions.manage || m_selectedIds.contains(a.id);
           });
}

void StoragePageState::toggleArtifactSelection(const StorageArtifact &artifact, bool selected)
{
    if (!artifact.permissions.manage || m_bulkRunning)
        return;
    if (selected)
        m_selectedIds.insert(artifact.id);
    else
        m_selectedIds.remove(artifact.id);
    emitChanged();
}

void StoragePageState::togglePageSelection(bool selected)
{
    if (m_bulkRunning)
        return;
    // The const view keeps the loop from detaching the implicitly shared list, which would copy
    // it.
    for (const StorageArtifact &artifact : std::as_const(m_artifacts)) {
        if (!artifact.permissions.manage)
            continue;
        if (selected)
            m_selectedIds.insert(artifact.id);
        else
            m_selectedIds.remove(artifact.id);
    }
    emitChanged();
}

void StoragePageState::clearSelection()
{
    if (m_bulkRunning)
        return;
    m_selectedIds.clear();
    emitChanged();
}

// Takes its own snapshot because operations replace and remove entries of m_artifacts during the
// loop. Requests go out one at a time, and a failed one does not stop the rest. Losing the page
// does not stop the loop either; only a change of user or organisation does.
QCoro::Task<> StoragePageState::runBulk(BulkOperation operation)
{
    const QList<StorageArtifact> snapshot = selectedArtifacts();
    if (snapshot.isEmpty() || m_bulkRunning)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // The session outlives the page: a run that outlives the page reads it, never the state.
    AuthSessionController *session = &m_session;
    // Signed out gives an empty user id, so signing out counts as a change of scope just like
    // switching the organisation.
    const auto scopeOf = [session] {
        return std::pair(session->user() ? std::optional<QString>(session->user()->id)
                                         : std::optional<QString>(),
                         session->currentOrgIdValue());
    };
    const auto scope = scopeOf();
    const bool chinese = m_chinese;
    m_bulkRunning = true;
    emitChanged();
    QSet<QString> failed;
    int completed = 0;
    for (const StorageArtifact &artifact : snapshot) {
        // The remaining writes belong to the account the run started in: after a switch they
        // would go out under the new organisation's header.
        if (scopeOf() != scope)
            break;
        try {
            QCoro::Task<> step = operation(artifact);
            co_await std::move(step);
            ++completed;
        } catch (const std::exception &) {
            // A thrown exception marks only this artifact as failed. With five selected and two
            // failing, the message reports 3 and 2, and those two stay selected for another try.
            failed.insert(artifact.id);
        }
    }
    if (!guard)
        co_return;
    if (scopeOf() != scope) {
        // Nothing of the old account's run lands on the new one's page.
        m_bulkRunning = false;
        // Only the busy flag is cleared: the selection is not overwritten and no result is
        // announced.
        emitChanged();
        co_return;
    }
    m_selectedIds = failed;
    m_bulkRunning = false;
    emitChanged();
    showMessage(StorageTexts(chinese).bulkResult(completed, failed.size()));
}

QCoro::Task<> StoragePageState::bulkFavorite()
{
    const QList<StorageArtifact> selected = selectedArtifacts();
    // Favorites everything unless all are favorites already: two of three favorited sets all
    // three, three of three clears them. An empty selection yields false here, but runBulk returns
    // before using it.
    const bool favorite =
        !std::all_of(selected.begin(), selected.end(), [](const StorageArtifact &a) {
            return a.userState.favorited;
        });
    StorageService *storage = &m_storage;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<> run =
        runBulk([this, storage, guard, favorite](StorageArtifact artifact) -> QCoro::Task<> {
            QCoro::Task<StorageArtifactUserState> call = storage->setFavorite(artifact, favorite);
            const StorageArtifactUserState state = co_await std::move(call);
            if (!guard)
                co_return;
            artifact.userState = state;
            replaceArtifact(artifact);
        });
    co_await std::move(run);
}

QCoro::Task<> StoragePageState::bulkLifecycle()
{
    const QList<StorageArtifact> selected = selectedArtifacts();
    // Restores only when the whole selection is archived; a mixed selection is archived
    // throughout.
    const bool restore =
        std::all_of(selected.begin(), selected.end(), [](const StorageArtifact &a) {
            return a.lifecycleState == u"archived";
        });
    const QString target = restore ? u"active"_s : u"archived"_s;
    StorageService *storage = &m_storage;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<> run =
        runBulk([this, storage, guard, target](StorageArtifact artifact) -> QCoro::Task<> {
            QCoro::Task<StorageArtifact> call = storage->setLifecycle(artifact, target);
            const StorageArtifact updated = co_await std::move(call);
            if (guard)
                replaceArtifact(updated);
        });
    co_await std::move(run);
}

QCoro::Task<> StoragePageState::bulkDelete()
{
    if (selectedArtifacts().isEmpty() || m_bulkRunning)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> confirm = confirmMoveToTrash();
    const bool confirmed = co_await std::move(confirm);
    if (!guard || !confirmed)
        co_return;
    // runBulk reads the selection anew after the confirmation, and checks again for an empty
    // selection or another run.
    QCoro::Task<> run = runBulkRemoval(&StorageService::deleteArtifact);
    co_await std::move(run);
}

// Delete and restore differ only in the service method, passed as a member pointer. Both take the
// artifact off the loaded list once its request succeeds.
QCoro::Task<> StoragePageState::runBulkRemoval(QCoro::Task<> (StorageService::*call)(QString))
{
    StorageService *storage = &m_storage;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<> run =
        runBulk([this, storage, guard, call](StorageArtifact artifact) -> QCoro::Task<> {
            QCoro::Task<> request = (storage->*call)(artifact.id);
            co_await std::move(request);
            if (guard)
                removeArtifact(artifact.id);
        });
    co_await std::move(run);
    // The collections' counts changed.
    if (guard)
        runDetached(loadCollections(), u"storage collections"_s);
}

QCoro::Task<> StoragePageState::bulkRestore()
{
    // No confirmation is asked, unlike bulkDelete.
    QCoro::Task<> run = runBulkRemoval(&StorageService::restoreArtifact);
    co_await std::move(run);
}

QCoro::Task<> StoragePageState::bulkCollections()
{
    if (selectedArtifacts().isEmpty() || m_bulkRunning)
        co_return;
    const QList<StorageCollection> manageable = manageableCollections();
    // Without one to choose, the manager opens to make one.
    if (manageable.isEmpty()) {
        QCoro::Task<> manager = manageCollections();
        co_await std::move(manager);
        co_return;
    }
    if (!m_prompts.chooseCollection)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<StorageCollection>> choose = m_prompts.chooseCollection(manageable);
    const std::optional<StorageCollection> chosen = co_await std::move(choose);
    if (!guard || !chosen)
        co_return;
    // Read again because the selection may have changed while the prompt was open. Nothing
    // suspends between here and the snapshot in runBulk, so both see the same artifacts.
    const QList<StorageArtifact> selected = selectedArtifacts();
    const QString collectionId = chosen->id;
    // Removes only if every selected artifact is in the collection; otherwise the missing ones are
    // added.
    const bool remove =
        std::all_of(selected.begin(), selected.end(), [&collectionId](const StorageArtifact &a) {
            return a.collectionIds.contains(collectionId);
        });
    // An organisation collection holds only artifacts shared with the organisation: refuse
    // the whole change before any request.
    if (chosen->ownerType == u"tenant" &&
        std::any_of(selected.begin(), selected.end(), [](const StorageArtifact &a) {
            return a.accessScope != u"tenant";
        })) {
        showMessage(StorageTexts(m_chinese).actionFailed());
        co_return;
    }
    StorageService *storage = &m_storage;
    QCoro::Task<> run = runBulk([this, storage, guard, collectionId, remove](
                                    StorageArtifact artifact) -> QCoro::Task<> {
        // Already a member, so no request is needed; returning normally still counts as completed.
        // With four selected and one already inside, three requests go out and four are reported.
        if (!remove && artifact.collectionIds.contains(collectionId))
            co_return;
        QCoro::Task<> call = storage->setArtifactInCollection(artifact.id, collectionId, !remove);
        co_await std::move(call);
        if (!guard)
            co_return;
        // The service returns no artifact here, so the membership is mirrored in the local copy
        // before it replaces the loaded one.
        if (remove)
            artifact.collectionIds.removeAll(collectionId);
        else
            artifact.collectionIds.append(collectionId);
        replaceArtifact(artifact);
    });
    co_await std::move(run);
    if (guard)
        runDetached(loadCollections(), u"storage collections"_s);
}
