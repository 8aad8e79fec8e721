/*
 * Runs one generation from an effect template, from clearing the previous result to refreshing the
 * history. It creates a job, stores the job id, waits for the status and publishes the results.
 * The guard and the run number are tested after both waits, so that an outdated run leaves the
 * page state alone.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/video_service.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

QCoro::Task<> VideoCreationPageState::generateFromTemplate(UploadedProductImage productImage,
                                                           VideoModelInfo model,
                                                           VideoEffectTemplate effect)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const qint64 run = beginRun();
    update([this] {
        m_generating = true;
        m_error.reset();
        m_selectedResult.reset();
        m_results = {};
        m_generationPrompt.reset();
        m_advertisingPlan.reset();
        m_overlaySafetyReport.reset();
        m_audioReport.reset();
    });
    // The empty prompt lets the service use the template's own.
    const QString prompt = m_effectPrompt ? m_effectPrompt->trimmed() : QString();
    VideoJobInputs inputs;
    // Parameters are sent only for a model with native audio; for others inputs.parameters keeps
    // its default.
    if (model.supportsNativeAudio) {
        Json parameters = m_parameters;
        parameters["generate_audio"] = m_effectGenerateAudio;
        inputs.parameters = parameters;
    }
    inputs.templateId = effect.id;
    // Blank lines are dropped and later ones move up: "A", "" and "B" are sent as two lines.
    for (const QString &line : m_effectTextLines) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            inputs.templateText.append(trimmed);
    }
    try {
        const KeyframePair none;
        QCoro::Task<QString> creating = createVideoJob(productImage, none, model, prompt, inputs);
        const QString jobId = co_await std::move(creating);
        if (guard && isCurrentRun(run)) {
            update([&] { m_currentJobId = jobId; });
            QCoro::Task<VideoGenerationStatus> waiting = awaitVideoGeneration(jobId, run);
            const VideoGenerationStatus status = co_await std::move(waiting);
            if (guard && isCurrentRun(run)) {
                update([&] {
                    m_results = status.results;
                    m_selectedResult = status.results.first();
                });
            }
        }
    } catch (const std::logic_error &) {
        // Logic errors are passed on to the caller instead of becoming a message on the page.
        throw;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (guard && isCurrentRun(run))
            update([&] { m_error = friendlyError(failure); });
    }
    // Reached after success and after a reported failure, so both leave the generating state and
    // refresh the history. An outdated run leaves the flags to the newer one.
    if (!guard || !isCurrentRun(run))
        co_return;
    update([this] {
        m_generating = false;
        m_currentJobId.reset();
    });
    QCoro::Task<> refresh = refreshHistory();
    co_await std::move(refresh);
}
