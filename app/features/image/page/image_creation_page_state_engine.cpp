/*
 * Drives image generation from the button press to the finished results, either as one job or as a
 * batch of items. generate() opens a new run with its own token and picks the path by scenario:
 * one job per product for merch, one per look for styling, a single job otherwise. Batch items
 * pass through startBatchItem and submitBatchItem, and finishBatch then joins their results. The
 * coroutines share the page's members, so after a wait they check that the page exists and that
 * their token is still current before writing. A retry sends one item through the same submit and
 * finish steps under the existing token.
 */
#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_generation_request.h"
#include "features/image/image_service.h"
#include "features/image/page/image_batch_runner.h"
#include "features/image/page/image_request_parts.h"

#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Gives the batch tasks a coroutine that completes at once, for the case where the page is gone
// when an item's turn comes.
QCoro::Task<> nothingToDo()
{
    co_return;
}

} // namespace

QCoro::Task<> ImageCreationPageState::generate()
{
    // The run functions dereference m_selectedModel without testing it, so they depend on this
    // guard.
    if (!m_selectedModel || !hasRequiredInput() || m_generating || readOnly() || !m_open)
        co_return;
    // The token has to advance before it is read: this run must carry the new value, while older
    // runs still hold the previous one and fail their isCurrent checks.
    advanceToken();
    const qint64 token = m_generationToken;
    // Set before the first wait, so a second call made while this run is in progress returns at
    // the guard above. Old results, items and error are cleared in the same step, and one signal
    // covers them all.
    m_generating = true;
    m_results = {};
    m_batchItems = {};
    m_error.reset();
    Q_EMIT changed();
    // Only the chosen branch is evaluated, so exactly one kind of run starts.
    QCoro::Task<> run = m_scenario == ImageScenario::brandMerch       ? runMerchBatch(token)
                        : m_scenario == ImageScenario::virtualStyling ? runStylingBatch(token)
                                                                      : runSingleJob(token);
    co_await std::move(run);
}

QCoro::Task<> ImageCreationPageState::runSingleJob(qint64 token)
{
    QPointer<ImageCreationPageState> self(this);
    ImageGenerationRequest request;
    request.model = *m_selectedModel;
    request.scenario = m_scenario;
    request.prompt = m_prompt.trimmed();
    request.locale = locale();
    request.count = m_settings.count;
    request.params = paramsWithOutput(m_params, m_outputPreset);
    request.references = generationReferences(m_scenario, m_references, m_settings);
    request.requestId = requestId(imageScenarioWireName(m_scenario));
    request.presetKeys = presetKeysFor(m_scenario, m_settings);
    if (m_scenario == ImageScenario::iconMaker)
        request.scenarioConfig = iconMakerConfig(m_settings);
    // Text-to-image additionally hands over the uploaded references in their original form, next
    // to the converted list set above.
    if (m_scenario == ImageScenario::textToImage)
        request.promptReferences = m_references;

    // The exception is kept instead of being handled in the catch block, so success and failure
    // both pass the token check below and then share the gallery refresh.
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> create = m_images.createGeneration(std::move(request));
        const QString jobId = co_await std::move(create);
        if (!self || !self->isCurrent(token))
            co_return;
        QCoro::Task<ImageGenerationStatus> follow = awaitGeneration(jobId, token);
        const ImageGenerationStatus status = co_await std::move(follow);
        if (!self || !self->isCurrent(token))
            co_return;
        m_results = status.results;
        m_generating = false;
        Q_EMIT changed();
    } catch (...) {
        failure = std::current_exception();
    }
    // The catch block does not check the token, so a failed wait relies on this test. Without it a
    // retired run could clear m_generating or put its error into a newer run.
    if (!self || !self->isCurrent(token))
        co_return;
    if (failure) {
        m_generating = false;
        m_error = friendlyError(failure);
        Q_EMIT changed();
    }
    QCoro::Task<> refresh = refreshGallery();
    co_await std::move(refresh);
}

QCoro::Task<> ImageCreationPageState::runMerchBatch(qint64 token)
{
    QList<ImageBatchItem> items;
    // The product key doubles as the item id. Updates find items by id, so keys must not repeat;
    // toggleValue keeps to that by appending only absent values.
    for (const QString &key : m_settings.merchProducts) {
        ImageBatchItem item;
        item.id = key;
        item.label = m_strings->imageOptionLabel(key);
        item.scenarioConfig = brandMerchConfig(m_settings, key);
        items.append(item);
    }
    // The items are published before the runner starts, because updateBatchItem looks them up in
    // m_batchItems and would otherwise find nothing to change.
    m_batchItems = items;
    Q_EMIT changed();
    QPointer<ImageCreationPageState> self(this);
    // Every item gets this copy of the model, so a different selection made during the batch does
    // not mix models.
    const ImageModelInfo model = *m_selectedModel;
    // The lambda is no coroutine itself; it passes its captures on by value. The test of self
    // covers items whose turn comes after the page was destroyed.
    ImageBatchRunner::ItemTask task = [self, token, model](ImageBatchItem item) {
        return self ? self->startBatchItem(std::move(item), token, model) : nothingToDo();
    };
    QCoro::Task<> run = ImageBatchRunner::runConcurrent(items, kMerchConcurrency, task);
    co_await std::move(run);
    // Only the page's existence is tested here; finishBatch checks the token itself.
    if (!self)
        co_return;
    QCoro::Task<> finish = finishBatch(token);
    co_await std::move(finish);
}

QCoro::Task<> ImageCreationPageState::runStylingBatch(qint64 token)
{
    // The fresh batch id makes the item ids differ between runs. With three looks the ids end in
    // :0, :1 and :2, while the labels count from 1 to 3.
    const QString batchId = uuidV4();
    // Read once, so the loop bound and the count written into each configuration agree even if the
    // setting changes later.
    const qint64 lookCount = m_settings.stylingLookCount;
    QList<ImageBatchItem> items;
    for (qint64 index = 0; index < lookCount; ++index) {
        ImageBatchItem item;
        item.id = batchId + u':' + QString::number(index);
        item.label = texts().lookLabel(index + 1);
        item.scenarioConfig = virtualStylingConfig(m_settings, batchId, lookCount, index);
        items.append(item);
    }
    m_batchItems = items;
    Q_EMIT changed();
    QPointer<ImageCreationPageState> self(this);
    const ImageModelInfo model = *m_selectedModel;
    ImageBatchRunner::ItemTask task = [self, token, model](ImageBatchItem item) {
        return self ? self->startBatchItem(std::move(item), token, model) : nothingToDo();
    };
    QCoro::Task<> run = ImageBatchRunner::runConcurrent(items, kStylingConcurrency, task);
    co_await std::move(run);
    if (!self)
        co_return;
    QCoro::Task<> finish = finishBatch(token);
    co_await std::move(finish);
}

QCoro::Task<>
ImageCreationPageState::startBatchItem(ImageBatchItem item, qint64 token, ImageModelInfo model)
{
    // A retired run starts nothing more: no request after a scenario change or a close.
    if (!isCurrent(token))
        co_return;
    const bool styling = m_scenario == ImageScenario::virtualStyling;
    // A styling item asks for one image because the looks are already separate items. A merch item
    // asks for the full count, so three products with a count of 2 request six images.
    const qint64 count = styling ? 1 : m_settings.count;
    const Json references = styling ? generationReferences(m_scenario, m_references, m_settings)
                                    : storageKeyReferences(m_references);
    // Prompt and references are read when the item starts, whereas its scenario configuration was
    // fixed when the batch was built. An edit made in between therefore reaches only items that
    // have not started.
    QCoro::Task<> submit = submitBatchItem(std::move(item),
                                           count,
                                           token,
                                           std::move(model),
                                           m_prompt.trimmed(),
                                           references,
                                           m_scenario);
    co_await std::move(submit);
}

QCoro::Task<> ImageCreationPageState::submitBatchItem(ImageBatchItem item,
                                                      qint64 count,
                                                      qint64 token,
                                                      ImageModelInfo model,
                                                      QString prompt,
                                                      Json references,
                                                      ImageScenario scenario)
{
    // The retry path comes here without passing startBatchItem, so the token is tested again.
    if (!isCurrent(token))
        co_return;
    QPointer<ImageCreationPageState> self(this);
    const QString id = item.id;
    updateBatchItem(id, {.status = ImageBatchItem::kRunning});
    ImageGenerationRequest request;
    request.model = std::move(model);
    request.scenario = scenario;
    request.prompt = std::move(prompt);
    request.references = std::move(references);
    request.count = count;
    request.params = paramsWithOutput(m_params, m_outputPreset);
    request.requestId = requestId(id);
    request.scenarioConfig = item.scenarioConfig;

    // A failure ends in the item's own status and is not thrown on, so the runner carries on with
    // the other items and finishBatch is still reached.
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> create = m_images.createGeneration(std::move(request));
        const QString jobId = co_await std::move(create);
        if (!self || !self->isCurrent(token))
            co_return;
        updateBatchItem(id, {.jobId = jobId});
        QCoro::Task<ImageGenerationStatus> follow = awaitGeneration(jobId, token);
        const ImageGenerationStatus status = co_await std::move(follow);
        if (!self || !self->isCurrent(token))
            co_return;
        // Clearing the error along with the new status removes a message left by an earlier
        // attempt.
        updateBatchItem(
            id,
            {.status = ImageBatchItem::kSucceeded, .results = status.results, .clearError = true});
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception may surface after the page has gone or the run was retired; the item is marked
    // as failed only if neither happened.
    if (failure && self && self->isCurrent(token))
        updateBatchItem(id, {.status = ImageBatchItem::kFailed, .error = friendlyError(failure)});
}

QCoro::Task<ImageGenerationStatus> ImageCreationPageState::awaitGeneration(QString jobId,
                                                                           qint64 token)
{
    QPointer<ImageCreationPageState> self(this);
    // The predicate holds a guarded pointer and the token by value, so the follower can keep
    // asking after the page is destroyed and simply gets false.
    std::function<bool()> stillCurrent = [self, token] {
        return self && self->isCurrent(token);
    };
    return m_follower.follow(
        std::move(jobId), std::move(stillCurrent), m_generationTicket.token(), texts());
}

QCoro::Task<> ImageCreationPageState::finishBatch(qint64 token)
{
    if (!isCurrent(token))
        co_return;
    QList<ImageGenerationResult> results;
    // Results are joined in item order, not in the order the jobs finished. Items giving 2, 0 and
    // 2 images, the middle one failed, add up to four results.
    for (const ImageBatchItem &item : m_batchItems)
        results.append(item.results);
    m_generating = false;
    m_results = results;
    Q_EMIT changed();
    QCoro::Task<> refresh = refreshGallery();
    co_await std::move(refresh);
}

QCoro::Task<> ImageCreationPageState::retryBatchItem(ImageBatchItem item)
{
    if (!m_selectedModel || m_generating || readOnly() || !m_open)
        co_return;
    // The token is read but not advanced: the retry belongs to the run whose other items are still
    // listed.
    const qint64 token = m_generationToken;
    m_generating = true;
    // Status, results, job id and error are reset without a signal, so the single one below
    // announces the reset item and the busy flag together.
    updateBatchItemWithoutNotify(item.id,
                                 {.status = ImageBatchItem::kCreating,
                                  .results = QList<ImageGenerationResult>(),
                                  .clearJobId = true,
                                  .clearError = true});
    Q_EMIT changed();
    const bool merch = m_scenario == ImageScenario::brandMerch;
    const bool styling = m_scenario == ImageScenario::virtualStyling;
    const Json references = styling ? generationReferences(m_scenario, m_references, m_settings)
                                    : storageKeyReferences(m_references);
    QPointer<ImageCreationPageState> self(this);
    QCoro::Task<> submit = submitBatchItem(std::move(item),
                                           merch ? m_settings.count : 1,
                                           token,
                                           *m_selectedModel,
                                           m_prompt.trimmed(),
                                           references,
                                           m_scenario);
    co_await std::move(submit);
    if (!self)
        co_return;
    // The joined list is rebuilt from all items, which puts the new images at the retried item's
    // place and keeps those of its neighbours.
    QCoro::Task<> finish = finishBatch(token);
    co_await std::move(finish);
}

void ImageCreationPageState::updateBatchItem(const QString &id,
                                             const ImageBatchItem::Change &change)
{
    updateBatchItemWithoutNotify(id, change);
    Q_EMIT changed();
}

// Builds a new list in which each item with this id is replaced by a changed copy. An unknown id
// leaves the contents as they were, and nothing is announced here.
void ImageCreationPageState::updateBatchItemWithoutNotify(const QString &id,
                                                          const ImageBatchItem::Change &change)
{
    QList<ImageBatchItem> items;
    items.reserve(m_batchItems.size());
    for (const ImageBatchItem &item : m_batchItems)
        items.append(item.id == id ? item.copyWith(change) : item);
    m_batchItems = items;
}
