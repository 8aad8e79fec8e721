/*
 * Takes a product video from the page's inputs to finished results. generate checks the inputs,
 * builds the prompt and plans, and hands copies to runGenerationWorkflow, which makes or reuses
 * keyframes, creates the job, records it in the draft, waits for it and lets endRun settle the
 * page. A run carries the number from beginRun and compares it after suspending, so a retired
 * run's results are dropped, though a job it has already created is still remembered. Keyframes
 * can also be made alone by generateProductKeyframesManually, which shares ensureProductKeyframes
 * with the full run.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/page/video_text_model.h"
#include "features/video/product_video_prompt_input.h"
#include "features/video/product_video_workflow.h"
#include "features/video/video_advertising_layer.h"
#include "features/video/video_json.h"
#include "features/video/video_service.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"
#include "core/notifications/task_notifications_scope.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Microseconds since the epoch by the device clock, for request ids.
QString microsecondsOf(const QDateTime &now)
{
    // The clock is read in milliseconds and scaled, so the last three digits are zeros: 1500
    // becomes "1500000". The prefixes and attempt number added by the callers keep first, last and
    // video ids apart even when this number is equal.
    return QString::number(now.toMSecsSinceEpoch() * 1000);
}

} // namespace

// Fingerprint of the inputs the keyframes depend on; equal strings mean existing frames can be
// reused. The image enters by its storage key, so the same picture under another key counts as a
// change. A signature built with a different version number does not match either.
QString VideoCreationPageState::buildKeyframeSignature(const Json &directorPlan,
                                                       const ImageModelInfo &frameModel,
                                                       const UploadedProductImage &productImage,
                                                       const VideoModelInfo &videoModel,
                                                       const Json &parameters)
{
    const Json signature{{"version", 10},
                         {"productImage", productImage.key},
                         {"frameModel", frameModel.id},
                         {"videoModel", videoModel.id},
                         {"parameters", parameters},
                         {"directorPlan", directorPlan}};
    return QString::fromUtf8(toJsonBytes(signature));
}

// Either spelling of the ratio key is accepted. After trimming, only the exact texts "16:9" and
// "9:16" get a fixed preset; "1:1", a null or no ratio at all gives "auto".
QString VideoCreationPageState::productFrameOutputPreset(const Json &parameters)
{
    const Json *ratio = VideoJson::firstPresent(parameters, "aspect_ratio", "aspectRatio");
    const QString text =
        ratio == nullptr || ratio->is_null() ? QString() : VideoJson::textForm(ratio).trimmed();
    if (text == u"16:9")
        return u"wide"_s;
    if (text == u"9:16")
        return u"vertical"_s;
    return u"auto"_s;
}

std::optional<ProductVideoDirectorInput> VideoCreationPageState::currentDirectorInput() const
{
    if (!m_selectedModel)
        return std::nullopt;
    return ProductVideoDirectorInput{.productName = m_productName->text(),
                                     .sellingPoints = m_sellingPoints->text(),
                                     .brandStyle = m_brandStyle->text(),
                                     .direction = m_direction->text(),
                                     .motion = m_motion->text(),
                                     .durationSeconds = durationSeconds(),
                                     .modelFamily = m_selectedModel->id};
}

// For the same inputs this has to yield the same string that ensureProductKeyframes stores, or
// keyframesStale would mark fresh frames as stale. Both therefore go through
// buildKeyframeSignature with a plan from buildProductVideoDirectorPlan.
std::optional<QString> VideoCreationPageState::currentKeyframeSignature() const
{
    const std::optional<ProductVideoDirectorInput> input = currentDirectorInput();
    if (!m_productImage || !m_frameModel || !m_selectedModel || !input)
        return std::nullopt;
    return buildKeyframeSignature(buildProductVideoDirectorPlan(*input),
                                  *m_frameModel,
                                  *m_productImage,
                                  *m_selectedModel,
                                  m_parameters);
}

bool VideoCreationPageState::keyframesStale() const
{
    if (!m_firstKeyframe && !m_endKeyframe)
        return false;
    const std::optional<QString> current = currentKeyframeSignature();
    // If the inputs can no longer form a signature, for example because the image is gone, the
    // shown frames count as stale too.
    return !current || current != m_keyframeSignature;
}

QString VideoCreationPageState::generateControlLabel() const
{
    const VideoTexts inline_ = texts();
    // Tested first because m_postProcessing is raised while m_generating is still true; in the
    // other order the finishing label would not appear.
    if (m_postProcessing)
        return inline_.finishingVideoLabel();
    if (m_generating)
        return m_keyframeStatus == u"generating" ? inline_.creatingKeyframesLabel()
                                                 : inline_.generatingVideoLabel();
    if (m_activeGeneration && !readOnly())
        return inline_.resumeVideoLabel();
    return inline_.generateVideoLabel();
}

// Running out of credits gets its own text only once a job exists. Every other failure falls
// through the empty catch to friendlyError.
QString VideoCreationPageState::runFailureMessage(const std::exception_ptr &failure,
                                                  bool jobExists) const
{
    if (jobExists) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiInsufficientCreditsException &) {
            // The job is kept; "has not started" would be false.
            return texts().insufficientCreditsToFinishMessage();
        } catch (...) {
        }
    }
    return friendlyError(failure);
}

// Checks and plans, then returns once the workflow has been started; it does not wait for the
// video, except on the template path, which is awaited.
QCoro::Task<> VideoCreationPageState::generate()
{
    if (m_resetting)
        co_return;
    const VideoTexts inline_ = texts();
    // Refusals happen before beginRun, so they only set the error and leave the current results on
    // the page.
    const auto refuse = [this](const QString &message) {
        update([&] { m_error = message; });
    };
    if (readOnly()) {
        refuse(inline_.readOnlyMessage());
        co_return;
    }
    if (!m_selectedModel) {
        refuse(inline_.noVideoModelMessage());
        co_return;
    }
    const VideoModelInfo model = *m_selectedModel;
    // Taken before the brief and subtitle checks, since this path goes ahead with just an image, a
    // model and a template.
    if (m_productImage && m_selectedEffectTemplate) {
        const UploadedProductImage image = *m_productImage;
        const VideoEffectTemplate effect = *m_selectedEffectTemplate;
        QCoro::Task<> road = generateFromTemplate(image, model, effect);
        co_await std::move(road);
        co_return;
    }
    if (!m_productImage || !m_briefResult || m_analyzingImage) {
        refuse(inline_.chooseProductImageMessage());
        co_return;
    }
    int duration = durationSeconds();
    const QString language = languageCode();
    const QStringList lines = activeSubtitleLines();
    if (lines.isEmpty()) {
        refuse(inline_.addSubtitleLineMessage());
        co_return;
    }
    const std::optional<int> suggested =
        suggestedNarrationDurationSeconds(lines.join(u'\n'), language);
    if (!suggested) {
        refuse(inline_.voiceoverTooLongMessage());
        co_return;
    }
    // The narration can lengthen the video but not shorten it: with 5 seconds chosen and 8
    // suggested the duration becomes 8, while a suggestion of 3 leaves it at 5. The new value also
    // goes into m_parameters, because the job request and the keyframe signature are built from
    // those.
    if (duration < *suggested) {
        duration = *suggested;
        Json parameters = m_parameters;
        parameters["duration"] = duration;
        update([&] { m_parameters = parameters; });
    }

    const ProductVideoPromptInput promptInput{.productName = m_productName->text(),
                                              .sellingPoints = m_sellingPoints->text(),
                                              .brandStyle = m_brandStyle->text(),
                                              .creativeDirection = m_direction->text(),
                                              .motionDirection = m_motion->text(),
                                              .durationSeconds = duration,
                                              .brief = m_briefResult->brief,
                                              .colorPaletteIndex = m_colorPaletteIndex,
                                              .targetAudienceIndex = m_targetAudienceIndex,
                                              .environmentIndex = m_environmentIndex,
                                              .adConceptIndex = m_adConceptIndex,
                                              .customColorPalette = m_colorPaletteCustom->text(),
                                              .customTargetAudience =
                                                  m_targetAudienceCustom->text(),
                                              .customEnvironment = m_environmentCustom->text(),
                                              .customAdConcept = m_adConceptCustom->text()};
    const QString basePrompt = buildProductVideoPrompt(promptInput);
    const ProductVideoDirectorInput directorInput{.productName = m_productName->text(),
                                                  .sellingPoints = m_sellingPoints->text(),
                                                  .brandStyle = m_brandStyle->text(),
                                                  .direction = m_direction->text(),
                                                  .motion = m_motion->text(),
                                                  .durationSeconds = duration,
                                                  .modelFamily = model.id};
    // This one plan is used for the prompt, the keyframes and their signature, the quality gate
    // and the advertising layer, so all of them work from the same duration and texts.
    const Json directorPlan = buildProductVideoDirectorPlan(directorInput);
    const QString prompt = buildDirectedProductVideoPrompt(basePrompt, directorPlan);
    // The overlays have to match the current product name and selling points before the
    // advertising plan reads them.
    update([this] { syncOverlayDrafts(); });
    const VideoAdvertisingPlan plan = buildVideoAdvertisingPlan(
        m_audioProfileId, duration, language, m_textOverlayDrafts, m_productName->text(), lines);
    // Checked before a run begins, so a layout that fails the safe-area test creates no keyframes
    // and no job. The report is still stored for the page.
    if (VideoJson::text(VideoJson::find(plan.overlaySafetyReport, "status")) == u"failed") {
        update([&] {
            m_overlaySafetyReport = plan.overlaySafetyReport;
            m_error = inline_.safeAreaFailedMessage();
        });
        co_return;
    }

    const qint64 run = beginRun();
    update([&] {
        m_generating = true;
        m_postProcessing = false;
        m_selectedResult.reset();
        m_results = {};
        m_overlaySafetyReport = plan.overlaySafetyReport;
        m_audioReport.reset();
        m_advertisingPlan = plan;
        m_generationPrompt = prompt;
        m_currentJobId.reset();
        m_error.reset();
    });
    const UploadedProductImage image = *m_productImage;
    runDetached(
        runGenerationWorkflow(
            plan, directorInput, directorPlan, duration, run, image, language, model, prompt),
        u"video generation"_s);
}

// The parameters are taken by value, so the coroutine owns them across its suspensions while the
// fields on the page can go on changing.
QCoro::Task<> VideoCreationPageState::runGenerationWorkflow(VideoAdvertisingPlan plan,
                                                            ProductVideoDirectorInput directorInput,
                                                            Json directorPlan,
                                                            int durationSeconds,
                                                            qint64 run,
                                                            UploadedProductImage productImage,
                                                            QString languageCode,
                                                            VideoModelInfo model,
                                                            QString prompt)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Tells endRun how to treat a failure. Once createVideoJob has returned, a 401 or 402 keeps
    // the job for resuming; before that there is nothing to resume.
    bool jobExists = false;
    std::optional<QList<VideoGenerationResult>> results;
    std::exception_ptr failure;
    try {
        QCoro::Task<KeyframePair> making =
            ensureProductKeyframes(directorInput, directorPlan, run, productImage, model, false);
        const KeyframePair frames = co_await std::move(making);
        if (!guard || !isCurrentRun(run))
            co_return;
        const VideoJobInputs noExtras;
        QCoro::Task<QString> creating =
            createVideoJob(productImage, frames, model, prompt, noExtras);
        const QString jobId = co_await std::move(creating);
        jobExists = true;
        // Tests for disposal and not for the current run: the job now exists at the service, so it
        // is remembered even if this run was retired in the meantime.
        if (!guard || m_disposed)
            co_return;
        const PendingVideoGeneration job{.jobId = jobId,
                                         .image = productImage,
                                         .modelId = model.id,
                                         .parameters = m_parameters,
                                         .prompt = prompt,
                                         .durationSeconds = durationSeconds,
                                         .locale = languageCode,
                                         .directorInput = directorInput,
                                         .directorPlan = directorPlan,
                                         .advertisingPlan = plan};
        // Remembered before anything else, so that a failure or a restart can resume it.
        QCoro::Task<> remembering = rememberPendingGeneration(job);
        co_await std::move(remembering);
        if (!guard || !isCurrentRun(run))
            co_return;
        update([&] { m_currentJobId = jobId; });
        QCoro::Task<std::optional<QList<VideoGenerationResult>>> finishing =
            finishVideoJob(run, job);
        results = co_await std::move(finishing);
        // Empty results mean that finishVideoJob found the run retired, so there is nothing to
        // report.
        if (!guard || !isCurrentRun(run) || !results)
            co_return;
    } catch (const std::logic_error &) {
        // A logic_error stands for a programming mistake, so it passes through instead of being
        // shown as a failed generation.
        throw;
    } catch (...) {
        // Only stored here, because co_await is not allowed inside a catch handler; endRun is
        // awaited after the block.
        failure = std::current_exception();
    }
    if (!guard || !isCurrentRun(run))
        co_return;
    QCoro::Task<> ending = endRun(run, results, failure, jobExists, true);
    co_await std::move(ending);
}

// Takes an existing job through waiting, the quality gate and, if needed, the advertising layer.
// It works from the job record and not from the page's input fields, so those may have changed
// since the job was created. An empty optional means the run was retired; failures leave as
// exceptions.
QCoro::Task<std::optional<QList<VideoGenerationResult>>>
VideoCreationPageState::finishVideoJob(qint64 run, PendingVideoGeneration job)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    VideoService &videos = m_videos;
    QCoro::Task<VideoGenerationStatus> waiting = awaitVideoGeneration(job.jobId, run);
    const VideoGenerationStatus status = co_await std::move(waiting);
    if (!guard || !isCurrentRun(run))
        co_return std::nullopt;
    // first() requires a non-empty list, so this relies on awaitVideoGeneration returning only a
    // status that carries a result.
    const VideoGenerationResult first = status.results.first();
    // The page does not judge the report; it goes into the merge as it is.
    QCoro::Task<ProductVideoQualityReport> gate = videos.runQualityGate(
        job.directorPlan, job.durationSeconds, job.modelId, job.prompt, first, job.jobId);
    const ProductVideoQualityReport report = co_await std::move(gate);
    if (!guard || !isCurrentRun(run))
        co_return std::nullopt;
    QList<VideoGenerationResult> results = status.results;
    // A plan without subtitles skips the merge, and the job's own results are returned as they
    // came.
    if (!job.advertisingPlan.subtitles.isEmpty()) {
        update([this] { m_postProcessing = true; });
        const QStringList sources{job.jobId};
        QCoro::Task<VideoPostProcessResult> merging =
            videos.applyAdvertisingLayer(job.directorPlan,
                                         sources,
                                         job.modelId,
                                         job.advertisingPlan,
                                         job.prompt,
                                         report,
                                         results);
        const VideoPostProcessResult merged = co_await std::move(merging);
        if (!guard || !isCurrentRun(run))
            co_return std::nullopt;
        results = merged.results;
        update([&] { m_audioReport = merged.audioReport; });
    }
    const std::optional<QList<VideoGenerationResult>> finished = results;
    co_return finished;
}

// Settles a run on the page. Either results is set, possibly to an empty list, or failure must
// hold an exception, because the failure branch rethrows it to classify it.
QCoro::Task<> VideoCreationPageState::endRun(qint64 run,
                                             std::optional<QList<VideoGenerationResult>> results,
                                             std::exception_ptr failure,
                                             bool jobExists,
                                             bool markKeyframesFailed)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!isCurrentRun(run))
        co_return;
    if (results) {
        update([&] {
            m_selectedResult = results->isEmpty() ? std::nullopt : std::optional(results->first());
            m_results = *results;
            m_generating = false;
            m_postProcessing = false;
            m_currentJobId.reset();
            m_activeGeneration.reset();
        });
    } else {
        // Both values are worked out before the update, because shouldKeepPendingAfterError reads
        // m_activeGeneration and the update may clear it.
        const bool keep = shouldKeepPendingAfterError(failure, jobExists);
        const QString message = runFailureMessage(failure, jobExists);
        update([&] {
            m_generating = false;
            m_postProcessing = false;
            m_currentJobId.reset();
            // If the run failed while frames were being made, the status would otherwise stay at
            // "generating" and effectTemplateChoiceEnabled would go on refusing a choice.
            if (markKeyframesFailed && m_keyframeStatus == u"generating")
                m_keyframeStatus = u"failed"_s;
            m_error = message;
            if (!keep)
                m_activeGeneration.reset();
        });
    }
    // Saved after the update, so the draft loses a finished or dropped job and keeps one that can
    // be resumed. Without this a later restore would follow a job that is already settled.
    QCoro::Task<> save = saveDraft();
    co_await std::move(save);
    if (!guard || m_disposed)
        co_return;
    QCoro::Task<> refresh = refreshHistory();
    co_await std::move(refresh);
}

QCoro::Task<VideoCreationPageState::KeyframePair>
VideoCreationPageState::ensureProductKeyframes(ProductVideoDirectorInput directorInput,
                                               Json directorPlan,
                                               qint64 run,
                                               UploadedProductImage productImage,
                                               VideoModelInfo model,
                                               bool force)
{
    // An empty pair is a valid answer: createVideoJob then uses the uploaded product image as the
    // primary image and sends no end image.
    if (!m_frameModel)
        co_return KeyframePair{};
    const TaskOwner::Guard guard = m_tasks.guard();
    const ImageModelInfo frameModel = *m_frameModel;
    const QString signature =
        buildKeyframeSignature(directorPlan, frameModel, productImage, model, m_parameters);
    // An end frame is required only if the video model supports one; otherwise a matching
    // signature and a first frame are enough. With force set, matching frames are made again
    // anyway.
    if (!force && m_keyframeSignature == signature && m_firstKeyframe &&
        (!model.supportsEndFrame() || m_endKeyframe)) {
        const KeyframePair kept{.first = m_firstKeyframe, .last = m_endKeyframe};
        co_return kept;
    }
    if (isCurrentRun(run)) {
        update([&] {
            m_keyframeStatus = u"generating"_s;
            // A forced run clears the old frames before asking for new ones, so a failed attempt
            // leaves none. An unforced run leaves them in place until the replacements are ready.
            if (force) {
                m_firstKeyframe.reset();
                m_endKeyframe.reset();
                m_keyframeSignature.reset();
            }
        });
    }
    VideoService &videos = m_videos;
    AppClock &clock = m_clock;
    const VideoTexts inline_ = texts();
    const QString outputSize = productFrameOutputPreset(m_parameters);
    // A retired run sends nothing more; its failure is not shown.
    const auto stopIfRetired = [&guard, this, run, &inline_] {
        // Throwing sends a retired run out through its caller's error path, where the run check
        // ends it before a message is set. The guard is tested first, so no member is reached
        // through this once the state is gone.
        if (!guard || !isCurrentRun(run))
            throw ApiRequestException(inline_.keyframeFailedMessage());
    };

    const QString firstPrompt = buildProductKeyframePrompt(directorPlan, directorInput, u"first"_s);
    const QString firstRequestId = u"mobile-frame-first-"_s + microsecondsOf(clock.wallTime());
    const QString firstLabel = u"first"_s;
    QCoro::Task<QString> creatingFirst = videos.createKeyframeGeneration(
        frameModel, outputSize, firstPrompt, productImage.key, firstRequestId, firstLabel);
    const QString firstJob = co_await std::move(creatingFirst);
    stopIfRetired();
    QCoro::Task<ProductKeyframe> awaitingFirst = awaitKeyframe(firstJob, firstLabel, run);
    const ProductKeyframe first = co_await std::move(awaitingFirst);

    std::optional<ProductKeyframe> last;
    if (model.supportsEndFrame()) {
        const QString lastLabel = u"last"_s;
        // Up to three candidates are made, and the attempt number goes into both the prompt and
        // the request id. If attempt 0 is too similar to the first frame and attempt 1 is not, the
        // loop ends after two jobs with the second candidate.
        for (int attempt = 0; attempt < 3 && !last; ++attempt) {
            stopIfRetired();
            const QString prompt =
                buildProductKeyframePrompt(directorPlan, directorInput, lastLabel, attempt);
            const QString requestId = u"mobile-frame-last-"_s + QString::number(attempt) + u'-' +
                                      microsecondsOf(clock.wallTime());
            QCoro::Task<QString> creating = videos.createKeyframeGeneration(
                frameModel, outputSize, prompt, productImage.key, requestId, lastLabel);
            const QString job = co_await std::move(creating);
            stopIfRetired();
            QCoro::Task<ProductKeyframe> awaiting = awaitKeyframe(job, lastLabel, run);
            const ProductKeyframe candidate = co_await std::move(awaiting);
            stopIfRetired();
            bool tooSimilar = false;
            try {
                // Both frames are compared by storage key, which awaitKeyframe has checked to be
                // non-empty.
                const QString firstKey = first.storageKey;
                const QString candidateKey = candidate.storageKey;
                QCoro::Task<KeyframeComparison> comparing =
                    videos.compareKeyframes(firstKey, candidateKey);
                tooSimilar = (co_await std::move(comparing)).tooSimilar;
            } catch (const std::logic_error &) {
                throw;
            } catch (...) {
                // Without an answer the candidate is taken.
            }
            if (!tooSimilar)
                last = candidate;
        }
        // Reached when all three candidates were too similar. The new first frame is not on the
        // page yet, so it is dropped along with them.
        if (!last)
            throw ApiRequestException(inline_.keyframesTooSimilarMessage());
    }
    // Frames, signature and status change in one update after all the needed frames exist, so the
    // signature does not get ahead of the frames it describes. The pair is returned even if this
    // is skipped; the callers make their own check.
    if (guard && isCurrentRun(run)) {
        update([&] {
            m_firstKeyframe = first;
            m_endKeyframe = last;
            m_keyframeSignature = signature;
            m_keyframeStatus = u"ready"_s;
        });
    }
    const KeyframePair made{.first = first, .last = last};
    co_return made;
}

// Polls until the job delivers a stored frame, waiting one interval before the first request. A
// failed job, a retired run and a spent time limit all leave the loop for the same throw, which
// carries the service's own message if it gave one.
QCoro::Task<ProductKeyframe>
VideoCreationPageState::awaitKeyframe(QString jobId, QString role, qint64 run)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    VideoService &videos = m_videos;
    AppClock &clock = m_clock;
    // A copy of the shared pointer keeps this run's token in use even if the member later points
    // to another.
    const std::shared_ptr<CancelToken> token = m_runCancel;
    const std::chrono::milliseconds interval = m_pollInterval;
    QString message = texts().keyframeFailedMessage();
    const AppClock::TimePoint started = clock.monotonicNow();
    while (guard && isCurrentRun(run)) {
        QCoro::Task<> pause = clock.wait(interval, token);
        co_await std::move(pause);
        if (!guard || !isCurrentRun(run))
            break;
        // No tolerance here: a failed request ends the keyframe step.
        QCoro::Task<VideoGenerationStatus> polling = videos.loadKeyframeGeneration(jobId);
        const VideoGenerationStatus status = co_await std::move(polling);
        // Success alone is not enough, since the following steps address the frame by its storage
        // key. A success without a key is polled again until the time limit.
        if (status.status == u"succeeded" && !status.results.isEmpty() &&
            !status.results.first().storageKey.value_or(QString()).isEmpty()) {
            const ProductKeyframe frame = ProductKeyframe::fromResult(status.results.first(), role);
            co_return frame;
        }
        if (status.status == u"failed") {
            if (status.error && !status.error->isEmpty())
                message = *status.error;
            break;
        }
        // Checked only after a poll, so a slow answer that brings the frame is still accepted. The
        // monotonic clock keeps changes to the device time out of the measurement.
        if (clock.monotonicNow() - started > kKeyframePatience)
            break;
    }
    throw ApiRequestException(message);
}

QCoro::Task<QString> VideoCreationPageState::createVideoJob(UploadedProductImage productImage,
                                                            KeyframePair keyframes,
                                                            VideoModelInfo model,
                                                            QString prompt,
                                                            VideoJobInputs inputs)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    VideoService &videos = m_videos;
    // Values in inputs win over the page: without parameters there, m_parameters are sent. A
    // missing first keyframe falls back to the uploaded image, and a missing last one leaves the
    // end image unset.
    const VideoGenerationRequest request{
        .model = model,
        .parameters = inputs.parameters ? *inputs.parameters : m_parameters,
        .primaryImageKey = keyframes.first ? keyframes.first->storageKey : productImage.key,
        .endImageKey = keyframes.last ? std::optional(keyframes.last->storageKey) : std::nullopt,
        .prompt = prompt,
        .requestId = u"mobile-video-"_s + microsecondsOf(m_clock.wallTime()),
        .templateId = inputs.templateId,
        .templateTextLines = inputs.templateText};
    QCoro::Task<QString> creating = videos.createGeneration(request);
    const QString jobId = co_await std::move(creating);
    if (guard && !m_disposed && m_dialogContext)
        TaskNotificationsScope::of(m_dialogContext);
    co_return jobId;
}

// Makes keyframes only, without creating a video job or raising m_generating. Its failures go to
// m_keyframeError, so they stay apart from the errors of a full run.
QCoro::Task<> VideoCreationPageState::generateProductKeyframesManually()
{
    if (!m_productImage || !m_selectedModel)
        co_return;
    if (!m_frameModel) {
        update([this] { m_keyframeError = texts().noKeyframeModelMessage(); });
        co_return;
    }
    const TaskOwner::Guard guard = m_tasks.guard();
    // A run number is taken here as well, because ensureProductKeyframes and awaitKeyframe stop as
    // soon as their run is not the current one.
    const qint64 run = beginRun();
    update([this] {
        m_keyframeError.reset();
        m_error.reset();
    });
    std::exception_ptr failure;
    try {
        // The dereference relies on the m_selectedModel test above: currentDirectorInput comes
        // back empty only without a model, and nothing has suspended since.
        const ProductVideoDirectorInput input = *currentDirectorInput();
        const Json plan = buildProductVideoDirectorPlan(input);
        const UploadedProductImage image = *m_productImage;
        const VideoModelInfo model = *m_selectedModel;
        QCoro::Task<KeyframePair> making =
            ensureProductKeyframes(input, plan, run, image, model, true);
        // The returned pair is not needed, as ensureProductKeyframes has already put the frames on
        // the page.
        co_await std::move(making);
        if (!guard || m_disposed)
            co_return;
        scheduleDraftSave();
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Success needs nothing more, because the status is already "ready"; only a failure of the run
    // that is still current is shown.
    if (!failure || !guard || !isCurrentRun(run))
        co_return;
    update([&] {
        m_keyframeStatus = u"failed"_s;
        m_keyframeError = friendlyError(failure);
    });
}
