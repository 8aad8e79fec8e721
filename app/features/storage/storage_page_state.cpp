/*
 * Keeps the data behind the storage page and reloads it when the filters, the paging or the
 * session change. A control handler changes its fields, emits changed(), and most then start a
 * detached listing load that emits again as it goes. Loads are coroutines: after each wait they
 * test a TaskOwner guard before touching a member, then check that their answer still fits the
 * current organisation. Listing loads also compare a request number. Session changes pass through
 * handleAuthChanged(), which repaints, clears, or clears and reloads. The search debounce and the
 * upload status timer run on the AppClock.
 */
#include "features/storage/storage_page_state.h"

#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_service.h"
#include "features/storage/storage_texts.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/failure_message.h"

#include <QPointer>

using namespace Qt::StringLiterals;

StoragePageState::StoragePageState(AuthSessionController &session,
                                   StorageService &storage,
                                   AppClock &clock,
                                   QObject *parent)
    : QObject(parent), m_session(session), m_storage(storage), m_clock(clock)
{}

// The debounce callback and the session slot both capture this, and the session outlives the
// state, so they are stopped before the members go. Coroutines still waiting are not ended here;
// they notice through their guard.
StoragePageState::~StoragePageState()
{
    m_searchDebounce.cancel();
    m_uploadStatusTimer.cancel();
    disconnect(m_sessionConnection);
}

void StoragePageState::setReportedContent(ReportedContent reportedContent)
{
    m_reportedContent = std::move(reportedContent);
}

void StoragePageState::setShowMessage(ShowMessage showMessage)
{
    m_showMessage = std::move(showMessage);
}

// Only texts made afterwards use the new language. An error message already set keeps the old one,
// and no changed() is emitted.
void StoragePageState::setChinese(bool chinese)
{
    m_chinese = chinese;
}

// Later calls do nothing, so the session is connected once. When signed out, nothing loads here;
// handleAuthChanged() does the first load after the sign-in.
void StoragePageState::start()
{
    if (m_started)
        return;
    m_started = true;
    // Set before connecting, so that a session signal that leaves the organisation as it is counts
    // as no switch and does not load everything twice.
    m_loadedOrgId = currentOrgId();
    m_sessionConnection =
        connect(&m_session, &AuthSessionController::changed, this, [this] { handleAuthChanged(); });
    if (signedIn())
        runDetached(reloadAll(), u"storage reload"_s);
}

bool StoragePageState::signedIn() const
{
    return m_session.user().has_value();
}

std::optional<QString> StoragePageState::currentOrgId() const
{
    return m_session.currentOrgIdValue();
}

// Both checks are needed. If load 4 is waiting when a sort change starts load 5, the answer to 4
// fails on the number; after an organisation switch an answer fails on the organisation even if no
// newer load has started.
bool StoragePageState::canCommit(int request, const std::optional<QString> &orgId) const
{
    return request == m_loadRequest && currentOrgId() == orgId;
}

// Loads the page at m_pageIndex with the current view, sort, search and collection. Answer and
// failure alike are written only if this is still the newest load of the same organisation.
QCoro::Task<> StoragePageState::loadArtifacts()
{
    if (!signedIn())
        co_return;
    const int request = ++m_loadRequest;
    const std::optional<QString> orgId = currentOrgId();
    const TaskOwner::Guard guard = m_tasks.guard();
    m_loading = true;
    m_errorMessage.reset();
    emitChanged();

    // The failure's text, taken only once the page is known to be alive.
    std::optional<QString> failure;
    bool unreachable = false;
    try {
        // Reported artifacts must be known before the page shows any of them.
        if (ReportedContentController *reported =
                m_reportedContent ? m_reportedContent() : nullptr) {
            // If this refresh throws, the listing is not requested at all and the failure is shown
            // as a failed load.
            QCoro::Task<> refresh = reported->refresh();
            co_await std::move(refresh);
            if (!guard)
                co_return;
        }
        // Read after the refresh, so the request uses the choices as they are now, not as they
        // were when the load began.
        const StorageView view = m_view;
        const StorageSortField sortField = m_sortField;
        const StorageSortDirection sortDirection = m_sortDirection;
        const int limit = m_pageSize;
        QString query = m_searchText;
        std::optional<QString> collectionId = m_collectionId;
        // The cursor that opens the current page. The first page has none, and an index beyond the
        // list is also treated as having none.
        std::optional<QString> cursor =
            m_pageIndex < m_pageCursors.size() ? m_pageCursors.at(m_pageIndex) : std::nullopt;
        QCoro::Task<StorageArtifactPage> call = m_storage.loadArtifacts(view,
                                                                        sortField,
                                                                        sortDirection,
                                                                        limit,
                                                                        std::move(query),
                                                                        std::move(collectionId),
                                                                        std::move(cursor));
        const StorageArtifactPage page = co_await std::move(call);
        if (!guard)
            co_return;
        if (canCommit(request, orgId)) {
            m_artifacts = page.artifacts;
            m_nextCursor = page.nextCursor;
            m_capabilities = page.capabilities;
            m_migrationState = page.migrationState;
            // The selection shrinks to ids on the new page: with a and b selected and a page
            // holding b and c, only b stays selected.
            QSet<QString> kept;
            for (const StorageArtifact &artifact : page.artifacts) {
                if (m_selectedIds.contains(artifact.id))
                    kept.insert(artifact.id);
            }
            m_selectedIds = kept;
            m_errorMessage.reset();
            emitChanged();
        }
    } catch (const ApiRequestException &exception) {
        failure = exception.message();
        unreachable = isConnectionFailure(exception);
    } catch (const std::exception &) {
        // Other exceptions pass on no text, but failure now holds a value, so the branch below
        // still sets an error message.
        failure = QString();
    }
    // A superseded load leaves here without clearing m_loading, because the newer load has set it
    // for itself and is still running.
    if (!guard || !canCommit(request, orgId))
        co_return;
    if (unreachable)
        m_errorMessage =
            (m_chinese ? AppStrings::chinese() : AppStrings::english()).cannotConnectMessage();
    else if (failure)
        m_errorMessage = friendlyError(*failure);
    m_loading = false;
    emitChanged();
}

// Compares the organisation but has no request number, so of two overlapping loads in one
// organisation the later answer stands. A failure keeps the previous usage and only raises
// m_usageFailed.
QCoro::Task<> StoragePageState::loadUsage()
{
    if (!signedIn())
        co_return;
    const std::optional<QString> orgId = currentOrgId();
    const TaskOwner::Guard guard = m_tasks.guard();
    m_loadingUsage = true;
    m_usageFailed = false;
    emitChanged();
    bool failed = false;
    try {
        QCoro::Task<StorageUsage> call = m_storage.loadUsage();
        const StorageUsage usage = co_await std::move(call);
        if (!guard)
            co_return;
        if (currentOrgId() == orgId) {
            m_usage = usage;
            emitChanged();
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (!guard || currentOrgId() != orgId)
        co_return;
    if (failed)
        m_usageFailed = true;
    m_loadingUsage = false;
    emitChanged();
}

// Also keeps the collection filter valid: when the chosen collection is absent from the new list,
// the filter is dropped, paging restarts and the listing loads again without it. The catch block
// touches no member and therefore needs no guard.
QCoro::Task<> StoragePageState::loadCollections()
{
    if (!signedIn())
        co_return;
    const std::optional<QString> orgId = currentOrgId();
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        QCoro::Task<QList<StorageCollection>> call = m_storage.loadCollections();
        const QList<StorageCollection> collections = co_await std::move(call);
        if (!guard || currentOrgId() != orgId)
            co_return;
        bool resetFilter = false;
        if (m_collectionId) {
            resetFilter = std::none_of(
                collections.begin(), collections.end(), [this](const StorageCollection &c) {
                    return c.id == *m_collectionId;
                });
        }
        m_collections = collections;
        if (resetFilter) {
            m_collectionId.reset();
            resetPaginationState();
        }
        emitChanged();
        if (resetFilter)
            runDetached(loadArtifacts(), u"storage listing"_s);
    } catch (const std::exception &) {
        // The previous list stays; the next reload tries again.
    }
}

// QCoro tasks start running when they are created, so all four are under way before the first
// wait. Creating each one at its co_await would run them one after another.
QCoro::Task<> StoragePageState::reloadAll()
{
    QCoro::Task<> artifacts = loadArtifacts();
    QCoro::Task<> usage = loadUsage();
    QCoro::Task<> collections = loadCollections();
    QCoro::Task<> uploads = loadUploadStatuses();
    co_await std::move(artifacts);
    co_await std::move(usage);
    co_await std::move(collections);
    co_await std::move(uploads);
}

void StoragePageState::reloadListing()
{
    runDetached(loadArtifacts(), u"storage listing"_s);
}

// The text is stored at once, so artifactMatchesCurrentFilters() already uses it, while paging and
// listing wait for kSearchDebounce, 350 ms.
void StoragePageState::searchChanged(const QString &text)
{
    m_searchText = text;
    m_searchDebounce = m_clock.startTimer(kSearchDebounce, [this] {
        resetPaginationState();
        emitChanged();
        reloadListing();
    });
    emitChanged();
}

void StoragePageState::submitSearch()
{
    // A pending debounce still fires and loads again; the guard drops the older answer.
    resetPaginationState();
    emitChanged();
    reloadListing();
}

void StoragePageState::clearSearch()
{
    m_searchText.clear();
    resetPaginationState();
    emitChanged();
    reloadListing();
}

// The old artifacts are cleared at once so that they do not appear under the new view while it
// loads. Upload sessions are fetched on entering the uploads view, and their pending re-poll is
// cancelled on entering another.
void StoragePageState::changeView(StorageView view)
{
    if (view == m_view)
        return;
    m_view = view;
    m_artifacts.clear();
    m_selectedIds.clear();
    resetPaginationState();
    emitChanged();
    reloadListing();
    if (view == StorageView::uploads)
        runDetached(loadUploadStatuses(), u"storage upload sessions"_s);
    else
        m_uploadStatusTimer.cancel();
}

// Null lifts the filter. Unlike a view or sort change, the loaded artifacts stay until the new
// answer arrives.
void StoragePageState::setCollectionFilter(const std::optional<QString> &collectionId)
{
    m_collectionId = collectionId;
    resetPaginationState();
    emitChanged();
    reloadListing();
}

// The loaded artifacts and page cursors belong to the old order, so both are dropped and the
// listing starts again at the first page.
void StoragePageState::setSortField(StorageSortField field)
{
    if (field == m_sortField)
        return;
    m_sortField = field;
    m_artifacts.clear();
    resetPaginationState();
    emitChanged();
    reloadListing();
}

void StoragePageState::toggleSortDirection()
{
    m_sortDirection = m_sortDirection == StorageSortDirection::ascending
                          ? StorageSortDirection::descending
                          : StorageSortDirection::ascending;
    m_artifacts.clear();
    resetPaginationState();
    emitChanged();
    reloadListing();
}

void StoragePageState::setPageSize(int pageSize)
{
    if (pageSize == m_pageSize)
        return;
    m_pageSize = pageSize;
    m_artifacts.clear();
    resetPaginationState();
    emitChanged();
    reloadListing();
}

// A selection survives only in the list layout. Nothing is reloaded, since the layout is not part
// of the request.
void StoragePageState::setLayout(StorageLayout layout)
{
    m_layout = layout;
    if (layout != StorageLayout::list)
        m_selectedIds.clear();
    emitChanged();
}

// Cursors past the current page are cut off before the next one is added. At index 1 with cursors
// null, A, B and next cursor C, the list becomes null, A, C and the index 2. The selection is left
// to loadArtifacts(), which trims it to the new page.
void StoragePageState::goToNextPage()
{
    if (m_loading || !m_nextCursor)
        return;
    QList<std::optional<QString>> cursors = m_pageCursors.mid(0, m_pageIndex + 1);
    cursors.append(m_nextCursor);
    m_pageCursors = cursors;
    ++m_pageIndex;
    m_artifacts.clear();
    m_nextCursor.reset();
    emitChanged();
    reloadListing();
}

// The cursor list stays whole, since loadArtifacts() finds the earlier page's cursor at the
// lowered index.
void StoragePageState::goToPreviousPage()
{
    if (m_loading || m_pageIndex <= 0)
        return;
    --m_pageIndex;
    m_artifacts.clear();
    emitChanged();
    reloadListing();
}

void StoragePageState::retry()
{
    reloadListing();
}

// Entry i of m_pageCursors opens page i, and the null entry opens the first, so the list must
// never be empty. The selection goes too, which is why every filter or sort change that calls this
// also deselects.
void StoragePageState::resetPaginationState()
{
    m_pageIndex = 0;
    m_pageCursors = {std::nullopt};
    m_nextCursor.reset();
    m_selectedIds.clear();
}

// View, search text, sort, page size and layout are kept as choices of the user. The collection
// filter is also left alone; the organisation switch resets it itself.
void StoragePageState::clearAccountData()
{
    m_artifacts.clear();
    m_collections.clear();
    m_usage.reset();
    m_selectedIds.clear();
    m_pollingArtifactIds.clear();
    replaceUploadQueue({});
    m_uploadStatuses.clear();
    m_errorMessage.reset();
    m_loading = false;
    resetPaginationState();
}

void StoragePageState::handleAuthChanged()
{
    if (!signedIn()) {
        // Invalidates a load still waiting. Without this, signing back in to the same organisation
        // before its answer arrived would let the old load pass the check.
        ++m_loadRequest;
        // Makes the next sign-in to an organisation count as a switch, even if it is the same one,
        // so the cleared data is loaded again.
        m_loadedOrgId.reset();
        clearAccountData();
        emitChanged();
        return;
    }
    const std::optional<QString> orgId = currentOrgId();
    if (orgId == m_loadedOrgId) {
        emitChanged();
        return;
    }
    m_loadedOrgId = orgId;
    clearAccountData();
    // The filter names a collection of the previous organisation, so it must be gone before the
    // first listing of the new one is requested.
    m_collectionId.reset();
    emitChanged();
    runDetached(reloadAll(), u"storage reload"_s);
}

// Applies the view, collection and search rules locally, so a changed artifact can be kept or
// dropped without a reload. An artifact just archived while the view is all has the state archived
// where active is expected, and so no longer matches.
bool StoragePageState::artifactMatchesCurrentFilters(const StorageArtifact &artifact) const
{
    const QString expectedLifecycle = m_view == StorageView::archived  ? u"archived"_s
                                      : m_view == StorageView::deleted ? u"deleted"_s
                                                                       : u"active"_s;
    if (artifact.lifecycleState != expectedLifecycle)
        return false;
    // Two different sources are in play: this one says how the user has access, while
    // artifact.source, which may be absent, says where the artifact came from.
    const QString &source = artifact.permissions.source;
    switch (m_view) {
    case StorageView::favorites:
        if (!artifact.userState.favorited)
            return false;
        break;
    case StorageView::mine:
        if (source != u"owner")
            return false;
        break;
    case StorageView::organization:
        if (source != u"tenant" && source != u"resource")
            return false;
        break;
    case StorageView::shared:
        if (source != u"grant")
            return false;
        break;
    case StorageView::uploads:
        if (!artifact.source || !artifact.source->isUpload())
            return false;
        break;
    case StorageView::workspace:
        if (!artifact.source || !artifact.source->isWorkspaceOutput())
            return false;
        break;
    case StorageView::all:
    case StorageView::archived:
    case StorageView::deleted:
        break;
    }
    if (m_collectionId && !artifact.collectionIds.contains(*m_collectionId))
        return false;
    // Matching ignores case and outer spaces: " PLAN " becomes "plan" and is found in the title
    // "Q3 Planning". One hit in title, description or a tag is enough.
    const QString query = m_searchText.trimmed().toLower();
    if (query.isEmpty())
        return true;
    if (artifact.title.toLower().contains(query) || artifact.description.toLower().contains(query))
        return true;
    return std::any_of(artifact.tags.begin(), artifact.tags.end(), [&query](const QString &tag) {
        return tag.toLower().contains(query);
    });
}

// The artifact keeps its position. One that is not loaded is not added, and a removed one leaves
// the page shorter until the next load.
void StoragePageState::replaceArtifactInList(const StorageArtifact &artifact)
{
    QList<StorageArtifact> next;
    next.reserve(m_artifacts.size());
    const bool matches = artifactMatchesCurrentFilters(artifact);
    for (const StorageArtifact &loaded : std::as_const(m_artifacts)) {
        if (loaded.id != artifact.id)
            next.append(loaded);
        else if (matches)
            next.append(artifact);
    }
    m_artifacts = next;
    emitChanged();
}

// Without a controller nothing counts as reported.
bool StoragePageState::isReported(const StorageArtifact &artifact) const
{
    ReportedContentController *reported = m_reportedContent ? m_reportedContent() : nullptr;
    if (!reported)
        return false;
    return reported->isHidden(StorageLabels::reportTarget(artifact).visibilityKeys());
}

// Filtered on each call instead of when loading, so a new report takes effect without a reload.
// m_artifacts itself still holds the reported ones.
QList<StorageArtifact> StoragePageState::visibleArtifacts() const
{
    QList<StorageArtifact> visible;
    for (const StorageArtifact &artifact : m_artifacts) {
        if (!isReported(artifact))
            visible.append(artifact);
    }
    return visible;
}

QStringList StoragePageState::collectionNames(const StorageArtifact &artifact) const
{
    return StorageLabels::collectionNames(m_collections, artifact);
}

bool StoragePageState::canManageCollections() const
{
    return std::any_of(m_collections.begin(), m_collections.end(), [](const StorageCollection &c) {
        return c.canManage;
    });
}

void StoragePageState::showMessage(const QString &message)
{
    if (m_showMessage)
        m_showMessage(message);
}

QString StoragePageState::friendlyError(const QString &message) const
{
    return StorageLabels::friendlyError(StorageTexts(m_chinese), message);
}
