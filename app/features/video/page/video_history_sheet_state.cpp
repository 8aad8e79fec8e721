/*
 * Keeps the loaded history as two lists of pages, one of generation jobs and one of media
 * artifacts, each with an index to the page on show. Paging forward steps to a page already held
 * or loads one by cursor and appends it, while a refresh or a replacement from outside starts both
 * lists again at their first page. Changes after construction are made inside update(). Coroutines
 * take a guard and the page generation before they wait, then check both, so a late answer neither
 * touches a destroyed object nor lands in lists that were replaced meanwhile.
 */
#include "features/video/page/video_history_sheet_state.h"

#include "features/video/video_service.h"
#include "features/video/video_texts.h"

#include "core/api/api_request_exception.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;
using namespace VideoStudio;

VideoHistorySheetState::VideoHistorySheetState(VideoService &videos,
                                               Placement placement,
                                               VideoHistoryPage jobPage,
                                               MediaArtifactPage artifactPage,
                                               QObject *parent)
    : QObject(parent)
    , m_videos(videos)
    , m_placement(placement)
    , m_strings(&AppStrings::english())
    , m_artifactViewMode(placement == Placement::modal ? u"list"_s : u"comfortable"_s)
{
    // Gives both lists their first page, already filtered; nextPage() reads pages.at(index) and
    // relies on a list never being empty.
    setPages(jobPage, artifactPage);
}

VideoHistorySheetState::~VideoHistorySheetState() = default;

// Keeps videos, and images too in the embedded placement. hasMore and the cursor are carried over
// untouched, so a page of 20 with 3 videos becomes a page of 3 from which paging still continues,
// and a page may end up empty.
MediaArtifactPage VideoHistorySheetState::galleryArtifacts(const MediaArtifactPage &page) const
{
    MediaArtifactPage kept{.items = {}, .hasMore = page.hasMore, .nextCursor = page.nextCursor};
    for (const VideoArtifact &artifact : page.items) {
        if (artifact.isVideo() || (m_placement == Placement::embedded && artifact.isImage()))
            kept.items.append(artifact);
    }
    return kept;
}

void VideoHistorySheetState::setPages(const VideoHistoryPage &jobs,
                                      const MediaArtifactPage &artifacts)
{
    update([&] {
        // Marks loads still under way as outdated: they compare this number with the one they
        // noted at their start.
        ++m_pageGeneration;
        m_jobPages = {jobs};
        m_artifactPages = {galleryArtifacts(artifacts)};
        m_jobPageIndex = 0;
        m_artifactPageIndex = 0;
    });
}

// Reloads both lists as a unit: if either load fails, both keep their old pages and only the error
// text changes.
QCoro::Task<> VideoHistorySheetState::refresh()
{
    if (m_refreshing)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const quint64 generation = m_pageGeneration;
    update([this] {
        m_errorText.reset();
        m_refreshing = true;
    });
    if (ReportedContentController *controller =
            m_reportedController ? m_reportedController() : nullptr) {
        const QPointer<ReportedContentController> reports(controller);
        co_await reports->refresh();
        if (!guard)
            co_return;
    }
    VideoService &videos = m_videos;
    std::exception_ptr failure;
    std::optional<VideoHistoryPage> jobs;
    std::optional<MediaArtifactPage> artifacts;
    const std::optional<QString> first;
    // Both tasks are created before either is awaited, so the two loads can overlap.
    QCoro::Task<VideoHistoryPage> jobsTask = videos.loadHistoryPage(first);
    QCoro::Task<MediaArtifactPage> artifactsTask =
        videos.loadArtifactPage(first, VideoService::kHistoryPageSize);
    try {
        jobs = co_await std::move(jobsTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited in its own try block, so the artifact load is still waited for when the job load has
    // failed.
    try {
        artifacts = co_await std::move(artifactsTask);
    } catch (...) {
        // The first failure wins: when both loads fail, the error shown is that of the jobs.
        failure = failure ? failure : std::current_exception();
    }
    if (!guard)
        co_return;
    // Without a failure both optionals hold a page. If setPages() ran during the wait, say from
    // generation 4 to 5, the loaded pages are dropped in favour of the newer ones.
    if (!failure && generation == m_pageGeneration)
        setPages(*jobs, *artifacts);
    update([&] {
        if (failure)
            m_errorText = historyError(failure);
        // Cleared on failure as well, or the check at the top would turn away later refreshes.
        m_refreshing = false;
    });
}

// Shared by both lists. With 3 pages held, index 1 just moves to 2; from index 2 the next page is
// requested, adapted, appended and shown as index 3.
template <typename Page, typename Load, typename Adapt>
QCoro::Task<> VideoHistorySheetState::nextPage(
    QList<Page> &pages, int &index, bool &loading, Load load, Adapt adapt)
{
    if (loading || m_refreshing)
        co_return;
    if (index + 1 < pages.size()) {
        update([&index] { ++index; });
        co_return;
    }
    const Page &shown = pages.at(index);
    if (!hasMore(shown.hasMore, shown.nextCursor))
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Copied because shown refers into a list that setPages() may replace during the wait.
    const std::optional<QString> cursor = shown.nextCursor;
    const quint64 generation = m_pageGeneration;
    update([this, &loading] {
        loading = true;
        m_errorText.reset();
    });
    std::optional<Page> page;
    std::exception_ptr failure;
    try {
        QCoro::Task<Page> loadingPage = load(cursor);
        page = co_await std::move(loadingPage);
    } catch (...) {
        failure = std::current_exception();
    }
    // The lists are members: they are touched only while the state is there.
    if (!guard)
        co_return;
    update([&] {
        if (page && generation == m_pageGeneration) {
            // The same cursor again would page forever: that page is the last.
            if (page->nextCursor == cursor) {
                // A page fetched with cursor "a" that names "a" as its next would otherwise be
                // requested over and over.
                page->hasMore = false;
                page->nextCursor.reset();
            }
            pages.append(adapt(*page));
            ++index;
        }
        if (failure)
            m_errorText = historyError(failure);
        loading = false;
    });
}

QCoro::Task<> VideoHistorySheetState::nextJobPage()
{
    VideoService &videos = m_videos;
    QCoro::Task<> paging = nextPage(
        m_jobPages,
        m_jobPageIndex,
        m_loadingJobs,
        [&videos](std::optional<QString> cursor) { return videos.loadHistoryPage(cursor); },
        [](const VideoHistoryPage &page) { return page; });
    co_await std::move(paging);
}

QCoro::Task<> VideoHistorySheetState::nextArtifactPage()
{
    VideoService &videos = m_videos;
    QCoro::Task<> paging = nextPage(
        m_artifactPages,
        m_artifactPageIndex,
        m_loadingArtifacts,
        [&videos](std::optional<QString> cursor) {
            return videos.loadArtifactPage(cursor, VideoService::kHistoryPageSize);
        },
        [this](const MediaArtifactPage &page) { return galleryArtifacts(page); });
    co_await std::move(paging);
}

// Goes back to a page still held, without a request. It is refused during a load because
// nextPage() adds one to the index when it finishes: stepping from 2 to 1 meanwhile would end on
// 2, not on the new page 3.
void VideoHistorySheetState::previousJobPage()
{
    if (m_jobPageIndex > 0 && !m_loadingJobs && !m_refreshing)
        update([this] { --m_jobPageIndex; });
}

void VideoHistorySheetState::previousArtifactPage()
{
    if (m_artifactPageIndex > 0 && !m_loadingArtifacts && !m_refreshing)
        update([this] { --m_artifactPageIndex; });
}

QCoro::Task<> VideoHistorySheetState::deleteJob(VideoGenerationJob job)
{
    if (!m_deleteJob)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> deleting = m_deleteJob(job);
    const bool deleted = co_await std::move(deleting);
    if (!guard || !deleted)
        co_return;
    update([&] {
        VideoHistoryPage &shown = m_jobPages[m_jobPageIndex];
        VideoHistoryPage kept = shown;
        // Matches by id. The page simply gets shorter, possibly empty; nothing is pulled in from
        // the next one.
        kept.jobs.removeIf([&job](const VideoGenerationJob &entry) { return entry.id == job.id; });
        shown = kept;
    });
}

// Gives local time with padded fields, so month 3 reads 03 and 9:07 reads 09:07. A missing or
// invalid time gives an empty string.
QString VideoHistorySheetState::formatDate(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return {};
    const QDateTime local = time->toLocalTime();
    const QDate day = local.date();
    return u"%1-%2-%3 %4"_s.arg(day.year())
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.day(), 2, 10, QChar(u'0'))
        .arg(local.time().toString(u"HH:mm"_s));
}

// Rethrows to choose the text by exception type. The pointer must not be null, which both callers
// check first.
QString VideoHistorySheetState::historyError(const std::exception_ptr &failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error.message();
    } catch (...) {
        return VideoTexts(*m_strings).videoGenerationFailedMessage();
    }
}

QList<VideoGenerationJob> VideoHistorySheetState::visibleJobs(
    const std::function<bool(const VideoGenerationJob &)> &hidden) const
{
    QList<VideoGenerationJob> visible;
    for (const VideoGenerationJob &job : jobPage().jobs) {
        if (!hidden || !hidden(job))
            visible.append(job);
    }
    return visible;
}

// Filters only the page on show, so the result can be empty while other pages still have matches.
// An empty hidden function hides nothing, and the source must match exactly unless the filter is
// "all".
QList<VideoArtifact> VideoHistorySheetState::visibleArtifacts(
    const std::function<bool(const VideoArtifact &)> &hidden) const
{
    QList<VideoArtifact> visible;
    for (const VideoArtifact &artifact : artifactPage().items) {
        if (hidden && hidden(artifact))
            continue;
        if (m_sourceFilter != u"all" && artifact.source != m_sourceFilter)
            continue;
        visible.append(artifact);
    }
    return visible;
}

void VideoHistorySheetState::setJobsExpanded(bool expanded)
{
    update([this, expanded] { m_jobsExpanded = expanded; });
}

void VideoHistorySheetState::setArtifactsExpanded(bool expanded)
{
    update([this, expanded] { m_artifactsExpanded = expanded; });
}

// Starts no load and leaves the page index alone; visibleArtifacts() applies the new filter when
// it is next called.
void VideoHistorySheetState::setSourceFilter(const QString &filter)
{
    update([this, &filter] { m_sourceFilter = filter; });
}

void VideoHistorySheetState::setArtifactViewMode(const QString &mode)
{
    update([this, &mode] { m_artifactViewMode = mode; });
}
