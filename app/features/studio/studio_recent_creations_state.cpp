/*
 * Merges two separately paged lists, projects and canvases, into one list sorted by time and cuts
 * it into pages of kPageSize. A workspace seeds both lists and their cursors; paging forward
 * fetches more of either kind until the next page can be filled, and a refresh or a new workspace
 * starts again from the first page. Each seeding raises a generation number, and a page load that
 * wakes up under another generation drops its results. Listeners are told through changed, after
 * the fields have been set.
 */
#include "features/studio/studio_recent_creations_state.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/texts/studio_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/strings/app_strings.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// After settle has finished, exactly one of the two is set, so a null failure means that value can
// be read.
template <typename T> struct Settled
{
    std::optional<T> value;
    std::exception_ptr failure;
};

// Runs the request to its end either way, so that both of a pair finish before either's
// failure is raised.
template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> request)
{
    Settled<T> settled;
    try {
        settled.value = co_await std::move(request);
    } catch (...) {
        settled.failure = std::current_exception();
    }
    co_return settled;
}

// Stands in for a request that is not needed this round, so both kinds can be awaited in the same
// way.
template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

// The old list in its order, an id already present taking the page's record in its place,
// then the new ids in page order.
template <typename T> QList<T> mergeById(QList<T> list, const QList<T> &page)
{
    // With a list of a, b and a page of b, c the result is a, the page's b, c. An overlap between
    // pages therefore adds no duplicate cards.
    for (const T &item : page) {
        const auto found = std::find_if(
            list.begin(), list.end(), [&item](const T &old) { return old.id == item.id; });
        if (found != list.end())
            *found = item;
        else
            list.append(item);
    }
    return list;
}

// A next cursor equal to the one just sent would fetch the same page for ever.
std::optional<QString> nextCursorAfter(const std::optional<QString> &sent,
                                       const std::optional<QString> &next)
{
    // No cursor means that this kind is exhausted, and that is what ends the loop in nextPage.
    if (!next || next == sent)
        return std::nullopt;
    return next;
}

} // namespace

StudioRecentCreationsState::StudioRecentCreationsState(StudioService &service,
                                                       Workspace workspace,
                                                       Callbacks callbacks,
                                                       QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_strings(&AppStrings::english())
    , m_callbacks(std::move(callbacks))
    , m_workspace(std::move(workspace))
{
    // Nothing is emitted here, as no one can be connected yet. Without a workspace the lists start
    // empty and have no cursors.
    if (m_workspace)
        applyWorkspace(*m_workspace);
}

StudioRecentCreationsState::~StudioRecentCreationsState() = default;

QList<StudioCreationListItem>
StudioRecentCreationsState::sortedCreations(const QList<StudioProject> &projects,
                                            const QList<StudioCanvas> &canvases)
{
    QList<StudioCreationListItem> items;
    items.reserve(projects.size() + canvases.size());
    for (const StudioCanvas &canvas : canvases)
        items.append(StudioCreationListItem::ofCanvas(canvas));
    for (const StudioProject &project : projects)
        items.append(StudioCreationListItem::ofProject(project));
    // An item without a time counts as the epoch, which puts it after everything updated since
    // 1970.
    const auto time = [](const StudioCreationListItem &item) {
        return item.updatedAt ? item.updatedAt->toMSecsSinceEpoch() : qint64(0);
    };
    // Stable, so items with equal times keep the order of insertion: canvases before projects,
    // each in list order. Otherwise a tie across a page boundary could move between two calls.
    std::stable_sort(items.begin(),
                     items.end(),
                     [&time](const StudioCreationListItem &a, const StudioCreationListItem &b) {
                         return time(a) > time(b);
                     });
    return items;
}

void StudioRecentCreationsState::setWorkspace(Workspace workspace)
{
    // Compares the pointer, not the contents. Handing in the same object again keeps the page, the
    // error and whatever was loaded beyond the workspace.
    if (workspace == m_workspace)
        return;
    m_workspace = std::move(workspace);
    // A null workspace leaves the lists as they were; just the page and the error are reset.
    if (m_workspace)
        applyWorkspace(*m_workspace);
    m_page = 0;
    m_error.reset();
    Q_EMIT changed();
}

void StudioRecentCreationsState::applyWorkspace(const StudioWorkspace &workspace)
{
    // Makes any nextPage still waiting stale. Such a load returns without touching m_loadingMore,
    // so the flag has to be cleared here or paging would stay blocked.
    ++m_generation;
    m_loadingMore = false;
    m_projects = workspace.projects;
    m_canvases = workspace.canvases;
    m_nextProjectCursor = workspace.nextProjectCursor;
    m_nextCanvasCursor = workspace.nextCanvasCursor;
}

QList<StudioCreationListItem> StudioRecentCreationsState::items() const
{
    return sortedCreations(m_projects, m_canvases);
}

QList<StudioCreationListItem> StudioRecentCreationsState::visibleItems() const
{
    // If kPageSize were 10, page 1 would take the items from index 10 up to 19. A start past the
    // end gives an empty list.
    return items().mid(qsizetype(m_page) * kPageSize, kPageSize);
}

bool StudioRecentCreationsState::hasNextPage() const
{
    const qsizetype total = m_projects.size() + m_canvases.size();
    const qsizetype shown = visibleItems().size();
    const bool exhausted = !m_nextProjectCursor && !m_nextCanvasCursor;
    // If kPageSize were 10, page 1 of 13 items would show 3, and 10 + 3 reaches 13, so there is no
    // next page once both cursors are gone. A cursor that is left keeps the answer true even when
    // all loaded items are shown.
    return !(qsizetype(m_page) * kPageSize + shown >= total && exhausted);
}

int StudioRecentCreationsState::needed() const
{
    // Enough to fill every page up to and including the next one. The count applies to each kind
    // separately, because the first items of the merged list could all be of one kind. Were
    // kPageSize 10, leaving page 0 would ask for 20 projects and 20 canvases, or fewer where a
    // kind has run out.
    return (m_page + 2) * kPageSize;
}

bool StudioRecentCreationsState::projectsNeedMore(int count) const
{
    return m_nextProjectCursor && m_projects.size() < count;
}

bool StudioRecentCreationsState::canvasesNeedMore(int count) const
{
    return m_nextCanvasCursor && m_canvases.size() < count;
}

QCoro::Task<> StudioRecentCreationsState::nextPage()
{
    // One load at a time: a second click while one is waiting does nothing.
    if (m_loadingMore)
        co_return;
    const int nextStart = (m_page + 1) * kPageSize;
    const int count = needed();
    // Everything needed is already here, so the page turns without a request, or stays put when
    // nothing lies beyond it.
    if (!projectsNeedMore(count) && !canvasesNeedMore(count)) {
        if (nextStart < m_projects.size() + m_canvases.size()) {
            ++m_page;
            Q_EMIT changed();
        }
        co_return;
    }
    const TaskOwner::Guard mounted = m_tasks.guard();
    const qint64 generation = m_generation;
    // The guard is tested first, so that m_generation is not read once this object is gone.
    const auto current = [this, &mounted, generation] {
        return mounted && m_generation == generation;
    };
    m_loadingMore = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        // No round limit: each round either grows a list or ends its kind.
        while (projectsNeedMore(count) || canvasesNeedMore(count)) {
            // Copies, since the cursor that was sent is compared with the one that comes back
            // after the wait.
            const std::optional<QString> projectCursor = m_nextProjectCursor;
            const std::optional<QString> canvasCursor = m_nextCanvasCursor;
            const bool askProjects = projectsNeedMore(count);
            const bool askCanvases = canvasesNeedMore(count);
            // The kind not asked for gets an empty page, which merges to no change.
            QCoro::Task<StudioProjectPage> projectRequest =
                askProjects ? m_service.loadProjectPage(*projectCursor)
                            : ready(StudioProjectPage{.projects = {}, .nextCursor = projectCursor});
            QCoro::Task<StudioCanvasPage> canvasRequest =
                askCanvases ? m_service.loadCanvasPage(*canvasCursor)
                            : ready(StudioCanvasPage{.canvases = {}, .nextCursor = canvasCursor});
            // A QCoro task starts when it is created, so both requests are under way before the
            // first co_await and the round takes about as long as the slower one.
            QCoro::Task<Settled<StudioProjectPage>> projectTask = settle(std::move(projectRequest));
            QCoro::Task<Settled<StudioCanvasPage>> canvasTask = settle(std::move(canvasRequest));
            const Settled<StudioProjectPage> projects = co_await std::move(projectTask);
            const Settled<StudioCanvasPage> canvases = co_await std::move(canvasTask);
            // A stale result is dropped without a signal: the lists and the loading flag now
            // belong to the newer workspace.
            if (!current())
                co_return;
            // Both failures are checked before anything is merged, so a round applies as a whole
            // or not at all. After a failure the cursors still point to the missing pages and the
            // next try asks for them again; earlier rounds are kept. If both fail, the project
            // failure is the one reported.
            if (projects.failure)
                std::rethrow_exception(projects.failure);
            if (canvases.failure)
                std::rethrow_exception(canvases.failure);
            m_projects = mergeById(m_projects, projects.value->projects);
            m_canvases = mergeById(m_canvases, canvases.value->canvases);
            // The placeholder page carries the very cursor that was passed in, which
            // nextCursorAfter would take for a repeat and drop. The check keeps the cursor of a
            // kind that was not asked.
            if (askProjects)
                m_nextProjectCursor = nextCursorAfter(projectCursor, projects.value->nextCursor);
            if (askCanvases)
                m_nextCanvasCursor = nextCursorAfter(canvasCursor, canvases.value->nextCursor);
        }
        // The last requests may have brought nothing new, so the page turns only if it would have
        // at least one item.
        if (nextStart < m_projects.size() + m_canvases.size())
            ++m_page;
    } catch (const AppException &failure) {
        if (current())
            m_error = historyError(failure);
    }
    if (current()) {
        m_loadingMore = false;
        Q_EMIT changed();
    }
}

void StudioRecentCreationsState::previousPage()
{
    if (m_page <= 0)
        return;
    --m_page;
    Q_EMIT changed();
}

QCoro::Task<> StudioRecentCreationsState::refresh()
{
    if (!m_callbacks.refresh)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    // The old error goes at once, while the lists and the page stay visible until the new
    // workspace arrives.
    m_error.reset();
    Q_EMIT changed();
    try {
        QCoro::Task<Workspace> reloading = m_callbacks.refresh();
        const Workspace workspace = co_await std::move(reloading);
        // A reload that yields no workspace keeps the present lists and page.
        if (!mounted || !workspace)
            co_return;
        // Stored as well as applied, so that a later setWorkspace with this same object is ignored
        // and does not throw the user back to the first page.
        m_workspace = workspace;
        applyWorkspace(*workspace);
        m_page = 0;
        Q_EMIT changed();
    } catch (const AppException &failure) {
        if (!mounted)
            co_return;
        // The lists and page are untouched by a failure, so the error appears alongside the old
        // content.
        m_error = historyError(failure);
        Q_EMIT changed();
    }
}

QCoro::Task<> StudioRecentCreationsState::deleteProject(StudioProject project)
{
    if (!m_callbacks.deleteProject)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<bool> deleting = m_callbacks.deleteProject(project);
    const bool deleted = co_await std::move(deleting);
    // False leaves the list alone. The guard is checked too, because the callback may wait for a
    // long time and this object may be gone when it ends.
    if (!deleted || !mounted)
        co_return;
    m_projects.removeIf([&project](const StudioProject &item) { return item.id == project.id; });
    fitPageAfterDeletion();
    Q_EMIT changed();
}

QCoro::Task<> StudioRecentCreationsState::deleteCanvas(StudioCanvas canvas)
{
    if (!m_callbacks.deleteCanvas)
        co_return;
    const TaskOwner::Guard mounted = m_tasks.guard();
    QCoro::Task<bool> deleting = m_callbacks.deleteCanvas(canvas);
    const bool deleted = co_await std::move(deleting);
    if (!deleted || !mounted)
        co_return;
    // Matched by id, because the record in the list may have been replaced by a newer one from a
    // page load.
    m_canvases.removeIf([&canvas](const StudioCanvas &item) { return item.id == canvas.id; });
    fitPageAfterDeletion();
    Q_EMIT changed();
}

void StudioRecentCreationsState::fitPageAfterDeletion()
{
    // Were kPageSize 10, deleting one of 11 items while on page 1 would leave 10, and 1 * 10 >= 10
    // steps back to page 0. Page 0 stays even when the list is empty.
    while (m_page > 0 && m_page * kPageSize >= m_projects.size() + m_canvases.size())
        --m_page;
}

QString StudioRecentCreationsState::historyError(const std::exception &failure) const
{
    // A failed request brings its own message; any other failure gets the general text from the
    // current string table.
    if (const auto *request = dynamic_cast<const ApiRequestException *>(&failure))
        return request->message();
    return StudioTexts(*m_strings).loadFailed();
}
