/*
 * Turns kinds, statuses, failures and values into display texts in the language of the
 * TavviStrings object. The tavviError() overloads reduce an exception, a bare code or a JSON value
 * to a Failure; message() then ranks it by kind and status, and codeMessage() looks up what is
 * left by its code. Input that no rule knows ends in a general text, so callers can pass on codes
 * they have never seen. The methods towards the end pair a text row with the values to fill in.
 */
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/api/api_request_exception.h"
#include "core/file_system_exception.h"
#include "core/format_exception.h"
#include "core/json_value_read.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "core/strings/app_strings.h"

#include <QStringView>

#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(TavviStrings, name, english, chinese)
// Rows with values have a macro of their own, because their methods are written out below with
// typed parameters and name their row in fill(). Both macros must be defined before the .inc file
// is included, since its rows expand through them, and are undefined right after so that they do
// not reach the code below.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/studio/tavvi/tavvi_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

// What the message of a failure depends on: the kind of a request failure, its HTTP status and
// the code, none when the code is no text.
struct TavviStrings::Failure
{
    // Only an ApiRequestException gives billing or request. Format errors, file errors, bare codes
    // and JSON values stay at other, so the rules for 401 and 422 in message() cannot apply to
    // them.
    enum class Kind { other, billing, request };

    Kind kind = Kind::other;
    // Stays empty without an HTTP status; an empty optional equals no number, so comparing it with
    // 401 or 422 is then false.
    std::optional<int> status;
    std::optional<QString> code;
};

namespace {

// The code of a request failure: the error body's "detail" (else its "error") when the body is
// a map. A scope change while downloading carries its code as the message alone; every other
// failure without a map body reads as its text form, which no code equals.
std::optional<QString> requestCode(const ApiRequestException &failure)
{
    if (failure.body() && failure.body()->is_object()) {
        const Json *code = JsonValueRead::member(*failure.body(), "detail", "error");
        // The code may be something other than text, such as a list of details. It then counts as
        // no code: a 422 still gets the validation text from its status, while a 500 ends in the
        // general one.
        if (code && code->is_string())
            return code->get<QString>();
        return std::nullopt;
    }
    // The message counts as the code only when there is no status code, so a server reply with the
    // same wording does not pass for a scope change.
    if (!failure.statusCode() && failure.message() == u"download_scope_changed")
        return failure.message();
    return failure.toString();
}

} // namespace

// The order is the order of the stages: script is at position 0 and export at position 4.
QStringList TavviStrings::tavviStages() const
{
    return {stageScript(), stageCharacters(), stageStoryboard(), stageVideo(), stageExport()};
}

// The Chinese text comes first. Both parameters have the same type, so swapped arguments compile
// and show only as the wrong language.
QString TavviStrings::tavviText(const QString &chinese, const QString &english) const
{
    return isChinese() ? chinese : english;
}

QString TavviStrings::tavviKind(const QString &kind) const
{
    using Label = QString (TavviStrings::*)() const;
    // The table holds pointers to the text methods, not texts. It can therefore be one constant
    // for all objects, while the call through this picks the language of the object asked.
    static constexpr struct
    {
        QStringView kind;
        Label label;
    } kLabels[] = {
        {u"audio", &TavviStrings::kindAudio},
        {u"bundle", &TavviStrings::kindBundle},
        {u"repair_audio", &TavviStrings::kindRepairAudio},
        {u"jianying", &TavviStrings::kindJianying},
        {u"story", &TavviStrings::kindStory},
        {u"image", &TavviStrings::kindImage},
        {u"video", &TavviStrings::kindVideo},
        {u"export", &TavviStrings::kindExport},
        {u"subtitles", &TavviStrings::kindSubtitles},
    };
    // The comparison is exact, case included. A null, empty or unlisted kind falls through to
    // kindOther().
    for (const auto &entry : kLabels) {
        if (!kind.isNull() && kind == entry.kind)
            return (this->*entry.label)();
    }
    return kindOther();
}

// Works like tavviKind(), with its own table and fallback: "queued" gives statusQueued(), while
// "Queued" or an empty status gives statusNone().
QString TavviStrings::tavviStatus(const QString &status) const
{
    using Label = QString (TavviStrings::*)() const;
    static constexpr struct
    {
        QStringView status;
        Label label;
    } kLabels[] = {
        {u"paused", &TavviStrings::statusPaused},
        {u"queued", &TavviStrings::statusQueued},
        {u"submitting", &TavviStrings::statusSubmitting},
        {u"running", &TavviStrings::statusRunning},
        {u"succeeded", &TavviStrings::statusSucceeded},
        {u"failed", &TavviStrings::statusFailed},
        {u"needs_reconciliation", &TavviStrings::statusNeedsReconciliation},
    };
    for (const auto &entry : kLabels) {
        if (!status.isNull() && status == entry.status)
            return (this->*entry.label)();
    }
    return statusNone();
}

// Character is the fallback and not a tested value, so an empty or unknown kind is described as a
// character too.
QString TavviStrings::tavviReferenceDescription(const QString &kind) const
{
    if (kind == u"scene")
        return referenceScene();
    if (kind == u"creature")
        return referenceCreature();
    if (kind == u"prop")
        return referenceProp();
    return referenceCharacter();
}

// Opens the pointer by rethrowing it, since the exception inside cannot be reached otherwise, and
// passes it to the overload below. Something thrown that is not a std::exception gets the general
// text.
QString TavviStrings::tavviError(const std::exception_ptr &failure) const
{
    // Needed before the rethrow: std::rethrow_exception() on a null pointer is undefined
    // behaviour.
    if (!failure)
        return errorGeneral();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &exception) {
        return tavviError(exception);
    } catch (...) {
        return errorGeneral();
    }
}

// Sorts the failure by its dynamic type, so it must be passed by reference to the original object;
// a copy as std::exception would lose the type. The outer try covers reading the code and choosing
// the text, so an exception thrown there still gives the caller a message instead of a second
// failure.
QString TavviStrings::tavviError(const std::exception &failure) const
{
    try {
        Failure read;
        if (const auto *request = dynamic_cast<const ApiRequestException *>(&failure)) {
            // A billing failure is also an ApiRequestException, so the outer test accepts both and
            // this second cast tells them apart.
            read.kind = dynamic_cast<const ApiBillingRequiredException *>(request)
                            ? Failure::Kind::billing
                            : Failure::Kind::request;
            read.status = request->statusCode();
            read.code = requestCode(*request);
        } else if (const auto *format = dynamic_cast<const FormatException *>(&failure)) {
            // The message of a FormatException is taken as a code: one thrown with
            // "required_fields" ends in errorRequiredFields(), one with a free sentence in
            // errorGeneral().
            read.code = format->message();
        } else if (const auto *file = dynamic_cast<const FileSystemException *>(&failure)) {
            // An incomplete copy out of the media cache carries its code as the message.
            read.code = file->message();
        } else {
            // The text form of a failure of no known kind, which no code equals.
            read.code = u"Exception: "_s + QString::fromUtf8(failure.what());
        }
        return message(read);
    } catch (...) {
        return errorGeneral();
    }
}

// A bare code has no status and the kind other, so only the rules on the code itself apply.
QString TavviStrings::tavviError(const QString &code) const
{
    Failure read;
    read.code = code;
    return message(read);
}

// JSON null, a number or a map leaves the code empty, which message() answers with the general
// text.
QString TavviStrings::tavviError(const Json &value) const
{
    Failure read;
    if (value.is_string())
        read.code = value.get<QString>();
    return message(read);
}

// The order of the tests is the ranking. Billing wins over any status, and 401 wins over any code.
// The style code comes before 422, so a 422 with "episode_style_server_upgrade_required" gets its
// own text, while a 422 with "shot_scene_required" gets errorValidation() and never reaches the
// table in codeMessage().
QString TavviStrings::message(const Failure &failure) const
{
    // This text comes from the application's general strings, not from this area's rows, so the
    // language has to be picked by hand here.
    if (failure.kind == Failure::Kind::billing)
        return (isChinese() ? AppStrings::chinese() : AppStrings::english())
            .billingRequiredMessage();
    if (failure.kind == Failure::Kind::request && failure.status == 401)
        return errorSessionExpired();
    // This test does not ask for the kind request, so the code has the same effect when it arrives
    // alone through the text or JSON overload.
    if (failure.code == u"episode_style_server_upgrade_required")
        return errorEpisodeStyleUnsupported();
    if (failure.kind == Failure::Kind::request && failure.status == 422)
        return errorValidation();
    return failure.code ? codeMessage(*failure.code) : errorGeneral();
}

// Tries the two story prefixes first, then the table of exact codes.
QString TavviStrings::codeMessage(const QString &code) const
{
    // These codes are open-ended, so they are matched by prefix: "story_schema_invalid:scenes"
    // gives errorStoryUnusable() whatever follows the colon. Only "story_response_unusable_closed"
    // gives errorStoryClosed(). Other story codes, such as "story_checkpoint_unavailable", match
    // neither prefix and go on to the table.
    if (code.startsWith(u"story_response_") || code.startsWith(u"story_schema_invalid:"))
        return code == u"story_response_unusable_closed" ? errorStoryClosed()
                                                         : errorStoryUnusable();

    using Message = QString (TavviStrings::*)() const;
    // Several codes are the server's own "detail" sentences, compared as they stand.
    static constexpr struct
    {
        // Compared in full and with case, so a sentence must match the server's wording to the
        // letter; a changed full stop is enough to end in the general text. Several codes may
        // point to one message, as the three for errorVersionChanged() do.
        QStringView code;
        Message message;
    } kMessages[] = {
        {u"gateway_http_502", &TavviStrings::errorGateway502},
        {u"gateway_http_402", &TavviStrings::errorGatewayBilling},
        {u"uncertain_request_closed", &TavviStrings::errorUncertainClosed},
        {u"Shared production settings are locked while episode tasks are active",
         &TavviStrings::errorSharedLocked},
        {u"Wait for this episode task before editing", &TavviStrings::errorEpisodeBusy},
        {u"Episode version changed; reload before starting a task",
         &TavviStrings::errorVersionChanged},
        {u"episode_version_not_found", &TavviStrings::errorVersionChanged},
        {u"invalid_media_selection", &TavviStrings::errorVersionChanged},
        {u"Task already started; queued cancellation is unavailable",
         &TavviStrings::errorAlreadyStarted},
        {u"Only a confirmed failed subtitle task can be retried",
         &TavviStrings::errorSubtitleRetry},
        {u"Finish or reconcile the current job before retrying", &TavviStrings::errorSubtitleRetry},
        {u"subtitle_burn_unavailable", &TavviStrings::errorSubtitleBurn},
        {u"download_scope_changed", &TavviStrings::tavviWorkspaceChanged},
        {u"media_download_incomplete", &TavviStrings::errorDownloadIncomplete},
        {u"media_download_range_invalid", &TavviStrings::errorDownloadIncomplete},
        {u"Job not found", &TavviStrings::errorUnavailable},
        {u"Project not found", &TavviStrings::errorUnavailable},
        {u"story_checkpoint_unavailable", &TavviStrings::errorCheckpointUnavailable},
        {u"story_recovery_wrong_state", &TavviStrings::errorRecoveryWrongState},
        {u"story_recovery_project_changed", &TavviStrings::errorRecoveryProjectChanged},
        {u"unsupported_visual_style", &TavviStrings::errorUnsupportedStyle},
        {u"shot_characters_required", &TavviStrings::errorShotCharacters},
        {u"shot_scene_required", &TavviStrings::errorShotScene},
        {u"shot_character_binding_invalid", &TavviStrings::errorShotCharacterBinding},
        {u"shot_scene_binding_invalid", &TavviStrings::errorShotSceneBinding},
        {u"reference_model_required", &TavviStrings::errorReferenceModel},
        {u"too_many_character_references", &TavviStrings::errorTooManyReferences},
        {u"generation_capabilities_unavailable", &TavviStrings::errorCapabilities},
        {u"reference_image_unavailable", &TavviStrings::errorReferenceUnavailable},
        {u"reference_image_invalid", &TavviStrings::errorReferenceInvalid},
        {u"reference_image_too_large", &TavviStrings::errorReferenceTooLarge},
        {u"reference_identity_or_style_changed", &TavviStrings::errorReferenceChanged},
        {u"Generate current shot reference images first", &TavviStrings::errorShotImagesFirst},
        {u"Wait for current generation before review", &TavviStrings::errorWaitBeforeReview},
        {u"workflow_cancelled", &TavviStrings::errorWorkflowCancelled},
        {u"reported_content_hidden", &TavviStrings::errorReportedHidden},
        {u"required_fields", &TavviStrings::errorRequiredFields},
        {u"project_save_conflict", &TavviStrings::errorSaveConflict},
        {u"Project changed; reload before saving", &TavviStrings::errorProjectChanged},
        {u"Selected shots need completed videos", &TavviStrings::errorSelectedShots},
        {u"Selected shot not found", &TavviStrings::errorSelectedShots},
        {u"Workflow not found", &TavviStrings::errorWorkflowNotFound},
        {u"Workflow already finished", &TavviStrings::errorWorkflowFinished},
        {u"workflow_stopped", &TavviStrings::errorWorkflowStopped},
        {u"Transitions must match selected shot order", &TavviStrings::errorTransitions},
        {u"No videos to export", &TavviStrings::tavviNoVideos},
        {u"Captions exceed video duration", &TavviStrings::errorCaptionsTooLong},
        {u"Select a completed export of the current shots", &TavviStrings::tavviStaleExport},
        {u"Finish or reconcile the current job before starting another",
         &TavviStrings::errorWaitCurrentTask},
        {u"Wait for the active job before editing", &TavviStrings::errorWaitCurrentTask},
        {u"Organization already has three active tasks", &TavviStrings::errorTaskLimit},
        {u"submission_result_unknown_do_not_retry", &TavviStrings::errorCheckUsage},
        {u"result_invalid_reconcile_in_kestrin", &TavviStrings::errorCheckUsage},
        {u"import_too_large", &TavviStrings::errorImportTooLarge},
    };
    // The first equal entry wins, so a second entry with the same code would never be reached.
    for (const auto &entry : kMessages) {
        if (code == entry.code)
            return (this->*entry.message)();
    }
    return errorGeneral();
}

// Gives two exception types of the player their own texts and leaves the rest to tavviError(), so
// a request failure during a preview reads the same as elsewhere.
QString TavviStrings::tavviPreviewError(const std::exception_ptr &failure) const
{
    if (!failure)
        return errorGeneral();
    try {
        std::rethrow_exception(failure);
    } catch (const MissingHandlerException &) {
        return previewPlayerMissing();
    } catch (const PlatformChannelException &) {
        return previewCannotOpen();
    } catch (...) {
        // Inside this handler std::current_exception() refers to the exception being handled, so
        // its type is kept for the casts in tavviError().
        return tavviError(std::current_exception());
    }
}

QString TavviStrings::tavviGalleryError(TavviGalleryFailure failure) const
{
    // There is no default case, so a compiler can warn when a new enumerator is not handled. The
    // return after the switch serves unexpected and any value outside the enumerators.
    switch (failure) {
    case TavviGalleryFailure::accessDenied:
        return galleryDenied();
    case TavviGalleryFailure::notEnoughSpace:
        return galleryNoSpace();
    case TavviGalleryFailure::unsupportedFormat:
        return galleryUnsupported();
    case TavviGalleryFailure::unexpected:
        break;
    }
    return galleryUnexpected();
}

// From here on, the methods that call fill() name one row and pass its values in the order of
// their parameters. Many neighbouring parameters share a type, so swapped values compile and show
// only in the finished text.
QString TavviStrings::submitBatch(qint64 count) const
{
    return fill(AreaTextRow::submitBatch, count);
}

QString TavviStrings::submitImageModel(const QString &model) const
{
    return fill(AreaTextRow::submitImageModel, model);
}

QString TavviStrings::submitVideoModel(const QString &model) const
{
    return fill(AreaTextRow::submitVideoModel, model);
}

QString TavviStrings::submitResolution(const QString &resolution) const
{
    return fill(AreaTextRow::submitResolution, resolution);
}

// Credits and unit arrive as finished text; number format and rounding are up to the caller.
QString TavviStrings::priceCatalogRate(const QString &credits, const QString &unit) const
{
    return fill(AreaTextRow::priceCatalogRate, credits, unit);
}

QString TavviStrings::priceTokens(const QString &input, const QString &output) const
{
    return fill(AreaTextRow::priceTokens, input, output);
}

QString
TavviStrings::deckShot(const QString &name, const QString &image, const QString &video) const
{
    return fill(AreaTextRow::deckShot, name, image, video);
}

QString TavviStrings::deckCaption(qint64 number) const
{
    return fill(AreaTextRow::deckCaption, number);
}

QString TavviStrings::actionExportClips(qint64 count) const
{
    return fill(AreaTextRow::actionExportClips, count);
}

QString TavviStrings::actionCombineClips(qint64 count) const
{
    return fill(AreaTextRow::actionCombineClips, count);
}

// The number of shots stands between the two results: 3 images and 2 videos for 8 shots are passed
// as 3, 8, 2.
QString TavviStrings::actionProgress(qint64 images, qint64 shots, qint64 videos) const
{
    return fill(AreaTextRow::actionProgress, images, shots, videos);
}

QString TavviStrings::moreNext(const QString &stage) const
{
    return fill(AreaTextRow::moreNext, stage);
}

QString TavviStrings::deskEpisode(qint64 number) const
{
    return fill(AreaTextRow::deskEpisode, number);
}

QString TavviStrings::deskManageEpisodesCount(qint64 count) const
{
    return fill(AreaTextRow::deskManageEpisodesCount, count);
}

// Groups come first here, but second in deskEpisodeProgress() below. The seconds are text the
// caller has already formatted, unlike the two counts.
QString TavviStrings::deskEpisodeFigures(qint64 groups, qint64 shots, const QString &seconds) const
{
    return fill(AreaTextRow::deskEpisodeFigures, groups, shots, seconds);
}

QString TavviStrings::deskEpisodeProgress(qint64 storyboards, qint64 groups, qint64 videos) const
{
    return fill(AreaTextRow::deskEpisodeProgress, storyboards, groups, videos);
}

QString TavviStrings::progressStep(const QString &step, qint64 done, qint64 total) const
{
    return fill(AreaTextRow::progressStep, step, done, total);
}

// Returns the same text that codeMessage() gives for "reported_content_hidden", so a notice shown
// directly and a failure from the server read alike.
QString TavviStrings::reportedHidden() const
{
    return errorReportedHidden();
}

QString TavviStrings::messagesCredits(const QString &credits) const
{
    return fill(AreaTextRow::messagesCredits, credits);
}

QString TavviStrings::shotSeconds(const QString &seconds) const
{
    return fill(AreaTextRow::shotSeconds, seconds);
}

QString TavviStrings::settingsBatch(qint64 count) const
{
    return fill(AreaTextRow::settingsBatch, count);
}

// The total stands between the two outcomes: 5 succeeded and 1 failed out of 8 are passed as 5, 8,
// 1.
QString TavviStrings::settingsBatchStatus(qint64 succeeded, qint64 total, qint64 failed) const
{
    return fill(AreaTextRow::settingsBatchStatus, succeeded, total, failed);
}

QString TavviStrings::exportCompleted(qint64 candidates, qint64 shots) const
{
    return fill(AreaTextRow::exportCompleted, candidates, shots);
}

// This method and exportSelectedMany() use separate rows and neither looks at the count, so the
// caller must pick the one that fits the number.
QString TavviStrings::exportSelectedOne(qint64 count) const
{
    return fill(AreaTextRow::exportSelectedOne, count);
}

QString TavviStrings::exportSelectedMany(qint64 count) const
{
    return fill(AreaTextRow::exportSelectedMany, count);
}

// As with the selection texts, the caller chooses between this and submitExportMany(); a count of
// 4 passed here would still use the row for one.
QString TavviStrings::submitExportOne(qint64 count, const QString &audio) const
{
    return fill(AreaTextRow::submitExportOne, count, audio);
}

QString TavviStrings::submitExportMany(qint64 count, const QString &audio) const
{
    return fill(AreaTextRow::submitExportMany, count, audio);
}

QString TavviStrings::junctionAuto(const QString &mode) const
{
    return fill(AreaTextRow::junctionAuto, mode);
}

// Both values are text and are passed on as they stand; nothing is converted to megabytes here.
QString TavviStrings::mediaDownloaded(const QString &megabytes, const QString &ofTotal) const
{
    return fill(AreaTextRow::mediaDownloaded, megabytes, ofTotal);
}

QString TavviStrings::relationshipsHeading(qint64 count) const
{
    return fill(AreaTextRow::relationshipsHeading, count);
}

QString TavviStrings::relationshipsSharedShots(qint64 count) const
{
    return fill(AreaTextRow::relationshipsSharedShots, count);
}

// The order of from and to carries the direction, and all three values are strings, so a swap
// would silently reverse the relationship shown.
QString TavviStrings::relationshipsDirected(const QString &from,
                                            const QString &to,
                                            const QString &label) const
{
    return fill(AreaTextRow::relationshipsDirected, from, to, label);
}

// The label comes before the count here, while importEpisodeRange() below takes the count first.
QString TavviStrings::importCharacters(const QString &label, qint64 count) const
{
    return fill(AreaTextRow::importCharacters, label, count);
}

QString TavviStrings::importQueueCount(qint64 count) const
{
    return fill(AreaTextRow::importQueueCount, count);
}

QString TavviStrings::importEpisodeRange(qint64 count, const QString &range) const
{
    return fill(AreaTextRow::importEpisodeRange, count, range);
}

QString TavviStrings::importEpisodesKept(qint64 count) const
{
    return fill(AreaTextRow::importEpisodesKept, count);
}

// Finished batches come first and the total second: 2 of 5 is passed as 2, 5.
QString TavviStrings::importBatches(qint64 completed, qint64 batches) const
{
    return fill(AreaTextRow::importBatches, completed, batches);
}

QString TavviStrings::importAttention(qint64 count) const
{
    return fill(AreaTextRow::importAttention, count);
}

QString TavviStrings::importBatchEpisode(qint64 episode) const
{
    return fill(AreaTextRow::importBatchEpisode, episode);
}

QString TavviStrings::importAssigned(const QString &labels) const
{
    return fill(AreaTextRow::importAssigned, labels);
}

QString TavviStrings::importCategoryLimit(qint64 limit) const
{
    return fill(AreaTextRow::importCategoryLimit, limit);
}

QString TavviStrings::importSavedEpisodes(qint64 count) const
{
    return fill(AreaTextRow::importSavedEpisodes, count);
}

QString TavviStrings::importSkipped(qint64 count) const
{
    return fill(AreaTextRow::importSkipped, count);
}

QString TavviStrings::importSkippedOnSave(qint64 count) const
{
    return fill(AreaTextRow::importSkippedOnSave, count);
}

// The second value is the number of failures, not a total: 6 repaired and 2 failed are passed as
// 6, 2.
QString TavviStrings::deliveryRepairCounts(qint64 done, qint64 failed) const
{
    return fill(AreaTextRow::deliveryRepairCounts, done, failed);
}
