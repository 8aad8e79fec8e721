/*
 * Picks up the generation job recorded in m_activeGeneration and carries it to its end. If its
 * model is still offered, a new run starts, the job's prompt and plan go back into the page state,
 * and the outcome of finishVideoJob is passed to endRun. Otherwise the record is dropped and the
 * draft saved.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/video_service.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

QCoro::Task<> VideoCreationPageState::resumePendingGeneration()
{
    if (!m_activeGeneration || m_generating || m_disposed)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // A copy keeps the job usable across the waits below, whatever happens to m_activeGeneration
    // meanwhile.
    const PendingVideoGeneration job = *m_activeGeneration;
    const bool offered = std::ranges::any_of(
        m_videoModels, [&job](const VideoModelInfo &model) { return model.id == job.modelId; });
    if (!offered) {
        update([this] {
            m_activeGeneration.reset();
            m_error = texts().noVideoModelMessage();
        });
        QCoro::Task<> save = saveDraft();
        co_await std::move(save);
        co_return;
    }
    const qint64 run = beginRun();
    update([&] {
        m_generating = true;
        m_postProcessing = false;
        m_currentJobId = job.jobId;
        m_generationPrompt = job.prompt;
        m_advertisingPlan = job.advertisingPlan;
        m_overlaySafetyReport = job.advertisingPlan.overlaySafetyReport;
        m_error.reset();
    });
    std::optional<QList<VideoGenerationResult>> results;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QList<VideoGenerationResult>>> finishing =
            finishVideoJob(run, job);
        results = co_await std::move(finishing);
        // A dead guard, a newer run or an empty result leaves without calling endRun.
        if (!guard || !isCurrentRun(run) || !results)
            co_return;
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        // A handler cannot contain co_await, so the exception is kept and endRun is awaited after
        // it.
        failure = std::current_exception();
    }
    if (!guard || !isCurrentRun(run))
        co_return;
    QCoro::Task<> ending = endRun(run, results, failure, true, false);
    co_await std::move(ending);
}
