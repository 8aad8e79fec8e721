/*
 * Follows a video job by asking for its status at a fixed interval until it ends, the run is
 * replaced or kVideoPatience is used up. awaitVideoGeneration hands the outcome to its caller as a
 * status or an exception, while pollGeneration writes it into the page state and is started
 * detached by followRunningJob. Both compare their run number after each wait, so a newer run
 * silently takes over.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/video_service.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Worth another poll: no status, a time-out, too many requests, a server fault.
bool isTransient(const std::optional<int> &status)
{
    // For example, 503 is asked again, while 404 ends the wait.
    return !status || *status == 408 || *status == 429 || *status >= 500;
}

} // namespace

QString VideoCreationPageState::videoFailureMessage(const VideoGenerationStatus &status) const
{
    const VideoTexts inline_ = texts();
    if (status.isTemplateAudioCopyrightFailure())
        return inline_.audioCopyrightMessage();
    if (status.error && !status.error->isEmpty())
        return *status.error;
    return inline_.videoGenerationFailedMessage();
}

// Returns only a succeeded status with at least one result; every other ending is an exception,
// including a run that was replaced.
QCoro::Task<VideoGenerationStatus> VideoCreationPageState::awaitVideoGeneration(QString jobId,
                                                                                qint64 run)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    VideoService &videos = m_videos;
    AppClock &clock = m_clock;
    // Copied before the first wait, since members may not be touched after it until the guard has
    // been tested. The shared pointer also keeps the token alive while the clock uses it.
    const std::shared_ptr<CancelToken> token = m_runCancel;
    const std::chrono::milliseconds interval = m_pollInterval;
    const QString generic = texts().videoGenerationFailedMessage();
    const AppClock::TimePoint started = clock.monotonicNow();
    while (guard && isCurrentRun(run)) {
        // The pause comes first, so the first request goes out one interval after the start.
        QCoro::Task<> pause = clock.wait(interval, token);
        co_await std::move(pause);
        if (!guard || !isCurrentRun(run))
            break;
        std::optional<VideoGenerationStatus> status;
        try {
            QCoro::Task<VideoGenerationStatus> polling = videos.loadGeneration(jobId);
            status = co_await std::move(polling);
        } catch (const ApiRequestException &error) {
            if (!isTransient(error.statusCode()))
                throw;
        } catch (const AppException &) {
            // The transport's own failures: the next poll tries again.
        }
        // Succeeded without results counts as not finished here, and polling goes on.
        if (status && guard && isCurrentRun(run)) {
            if (status->status == u"succeeded" && !status->results.isEmpty()) {
                const VideoGenerationStatus done = *status;
                co_return done;
            }
            // Thrown outside the try block above, so its handlers cannot take it for a failed
            // poll.
            if (status->status == u"failed")
                throw ApiRequestException(videoFailureMessage(*status), 422);
        }
        // Tested after the request, so at least one poll is made even if the interval is longer
        // than kVideoPatience.
        if (clock.monotonicNow() - started > kVideoPatience)
            break;
    }
    // No status: the remembered job stays.
    throw ApiRequestException(generic);
}

void VideoCreationPageState::followRunningJob(const QString &jobId)
{
    if (m_disposed)
        return;
    // The run number has to exist before polling starts, because pollGeneration stops as soon as
    // its number is no longer current.
    const qint64 run = beginRun();
    update([&] {
        m_generating = true;
        m_currentJobId = jobId;
    });
    // Detached so that openJob can finish while the polling continues.
    runDetached(pollGeneration(run, jobId), u"video job follow"_s);
}

QCoro::Task<> VideoCreationPageState::pollGeneration(qint64 run, QString jobId)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    VideoService &videos = m_videos;
    AppClock &clock = m_clock;
    const std::shared_ptr<CancelToken> token = m_runCancel;
    const std::chrono::milliseconds interval = m_pollInterval;
    const AppClock::TimePoint started = clock.monotonicNow();
    while (guard && isCurrentRun(run)) {
        QCoro::Task<> pause = clock.wait(interval, token);
        co_await std::move(pause);
        if (!guard || !isCurrentRun(run))
            co_return;
        std::optional<VideoGenerationStatus> status;
        try {
            QCoro::Task<VideoGenerationStatus> polling = videos.loadGeneration(jobId);
            status = co_await std::move(polling);
        } catch (const std::logic_error &) {
            throw;
        } catch (...) {
            // Any failure while asking: ask again next time.
        }
        // A replaced run leaves without lowering m_generating, which by now belongs to the newer
        // run.
        if (!guard || !isCurrentRun(run))
            co_return;
        if (status && status->status == u"failed") {
            const QString message = videoFailureMessage(*status);
            update([&] {
                m_generating = false;
                m_currentJobId.reset();
                m_error = message;
            });
            // The state is updated before the history is loaded, so the page shows the outcome
            // without waiting for that request.
            QCoro::Task<> refresh = refreshHistory();
            co_await std::move(refresh);
            co_return;
        }
        if (status && status->status == u"succeeded") {
            // Unlike awaitVideoGeneration, this treats success without results as a failure and
            // stops.
            if (status->results.isEmpty()) {
                update([this] {
                    m_generating = false;
                    m_currentJobId.reset();
                    m_error = texts().videoGenerationFailedMessage();
                });
                co_return;
            }
            const VideoGenerationResult first = status->results.first();
            update([&] {
                m_selectedResult = first;
                m_results = {first};
                m_generating = false;
                m_postProcessing = false;
                m_currentJobId.reset();
            });
            QCoro::Task<> refresh = refreshHistory();
            co_await std::move(refresh);
            co_return;
        }
        // Running out of patience sets no error: the page just stops following the job, and the
        // refreshed history shows where it stands.
        if (clock.monotonicNow() - started > kVideoPatience) {
            update([this] {
                m_generating = false;
                m_postProcessing = false;
                m_currentJobId.reset();
            });
            QCoro::Task<> refresh = refreshHistory();
            co_await std::move(refresh);
            co_return;
        }
    }
}
