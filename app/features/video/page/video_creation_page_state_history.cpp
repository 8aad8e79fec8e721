/*
 * Opens one job from the history. A job that matches the remembered pending generation is resumed;
 * otherwise its status is loaded once and decides the outcome. Results that pass the filter are
 * shown and sent on through previewRequested, a running job goes to followRunningJob, and a failed
 * one becomes an error text.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/video_service.h"

using namespace Qt::StringLiterals;
using namespace VideoStudio;

QCoro::Task<>
VideoCreationPageState::openJob(VideoGenerationJob job,
                                std::function<bool(const VideoGenerationJob &)> jobHidden,
                                std::function<bool(const VideoGenerationResult &)> hidden)
{
    if (m_disposed || (jobHidden && jobHidden(job)))
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    update([this] { m_error.reset(); });
    if (m_activeGeneration && m_activeGeneration->jobId == job.id && !m_generating) {
        QCoro::Task<> resuming = resumePendingGeneration();
        co_await std::move(resuming);
        co_return;
    }
    VideoService &videos = m_videos;
    const QString id = job.id;
    std::optional<VideoGenerationStatus> status;
    std::exception_ptr failure;
    try {
        QCoro::Task<VideoGenerationStatus> loading = videos.loadGeneration(id);
        status = co_await std::move(loading);
    } catch (...) {
        // Kept rather than handled here, so the guard is tested before members are touched.
        failure = std::current_exception();
    }
    if (!guard || m_disposed)
        co_return;
    if (failure) {
        update([&] { m_error = friendlyError(failure); });
        co_return;
    }
    QList<VideoGenerationResult> visible;
    for (const VideoGenerationResult &result : status->results) {
        if (!hidden || !hidden(result))
            visible.append(result);
    }
    // A succeeded job whose results are all hidden matches no branch below, so the earlier
    // selection stays on screen.
    if (status->status == u"succeeded" && !visible.isEmpty()) {
        update([&] {
            m_selectedResult = visible.first();
            m_results = visible;
        });
        Q_EMIT previewRequested(visible.first());
    } else if (status->status == u"running" && !m_generating) {
        followRunningJob(id);
    } else if (status->status == u"failed") {
        update([&] { m_error = videoFailureMessage(*status); });
    }
}
