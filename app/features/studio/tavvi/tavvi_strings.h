/*
 * Gives the studio's screens their display texts as methods of one object, obtained through the
 * AreaTexts base, so that a page asks for a text by method name and never picks a language itself.
 * Plain getters return a fixed text, and getters with parameters build a sentence around values
 * the caller supplies. Job kinds, statuses, stages, asset kinds and failures go the other way: a
 * public lookup takes the raw value, and the wordings behind it are private, so callers can't
 * bypass the fallback. The class declares no data members of its own, and its methods are const,
 * so calls need no particular order.
 */
#pragma once

#include "features/studio/tavvi/tavvi_gallery_failure.h"

#include "core/json.h"
#include "core/strings/area_texts.h"

#include <QString>
#include <QStringList>

#include <exception>

// The texts of the short-drama studio (tavvi_texts.inc): Chinese exactly when built from the
// Chinese table, English for any other table and outside every AppStringsScope.
// TavviStrings::of(widget).tavviTitle().
class TavviStrings : public AreaTexts<TavviStrings>
{
public:
    using AreaTexts::AreaTexts;

    // The result is returned by value. A string that a widget has stored therefore stays in the
    // language it was fetched in, and has to be fetched again if another table comes into use.
    QString tavviTitle() const;
    QString tavviDescription() const;
    QString tavviCreate() const;
    QString tavviEmpty() const;
    QString tavviImport() const;
    QString tavviRequired() const;
    QString tavviName() const;
    QString tavviRatio() const;
    QString tavviStyle() const;
    QString tavviScript() const;
    QString tavviSave() const;
    QString tavviAnalyze() const;
    QString tavviReferenceImageModel() const;
    QString tavviPreview() const;
    QString tavviShare() const;
    QString tavviVersions() const;
    QString tavviNoVideos() const;
    QString tavviExportHint() const;
    QString tavviCaptionExport() const;
    QString tavviSubtitles() const;
    QString tavviTranscribe() const;
    QString tavviCaptionInvalid() const;
    QString tavviStaleExport() const;
    // Takes no amount, so the cost of a particular job can't reach this text. Figures go through
    // priceCatalogRate or priceTokens instead.
    QString tavviGenerationCost() const;
    QString tavviTaskSaved() const;
    QString tavviReadOnly() const;
    QString tavviWorkspaceChanged() const;
    // The projects list's refresh tooltip, progress label and further-page button.
    QString tavviRefresh() const;
    QString tavviLoading() const;
    QString tavviLoadMore() const;
    // The five stage labels, indexed by the workspace stage 0 to 4.
    QStringList tavviStages() const;

    // The confirmation of a job submission and its catalogue price.
    QString submitRecreateCleared() const;
    QString submitSelectEveryShot() const;
    // The count arrives as an integer, so callers don't turn it into digits first. Compare the
    // parameters for credits and seconds elsewhere in this class, which are text and must be
    // formatted before the call.
    QString submitBatch(qint64 count) const;
    QString submitProduction() const;
    // The model is shown text supplied by the caller. The parameters of this method,
    // submitVideoModel and submitResolution have the same type, so passing a resolution where a
    // model belongs still compiles.
    QString submitImageModel(const QString &model) const;
    QString submitVideoModel(const QString &model) const;
    QString submitResolution(const QString &resolution) const;
    QString submitProductionBilling() const;
    QString submitCast() const;
    QString submitAsr() const;
    QString submitAgain() const;
    QString submitAudio() const;
    QString submitCaptionBurn() const;
    // Both parameters are texts, amount first and unit second, and a swapped call compiles. The
    // unit is itself translated: priceUnitSecond or priceUnitImage can supply it. Take it from the
    // same object as this call, otherwise one line may mix two languages.
    QString priceCatalogRate(const QString &credits, const QString &unit) const;
    QString priceUnitSecond() const;
    QString priceUnitImage() const;
    // Input comes before output. Both are preformatted texts, so the compiler can't notice an
    // exchange, and the user would read the two rates the wrong way round.
    QString priceTokens(const QString &input, const QString &output) const;

    // The first text for the Chinese table, the second otherwise.
    QString tavviText(const QString &chinese, const QString &english) const;
    // The label of a job kind; a null or unknown kind gives the general task label.
    QString tavviKind(const QString &kind) const;
    // The label of a job status; a null status (a shot without a job) gives "Not generated".
    QString tavviStatus(const QString &status) const;
    // What a reference image of an asset kind keeps; any other kind reads as a character's.
    QString tavviReferenceDescription(const QString &kind) const;

    // The one user message of a studio failure. Never throws: an unknown value gives the
    // general text. Server messages are never shown as they come.
    QString tavviError(const std::exception_ptr &failure) const;
    // Takes the exception by reference, which keeps its dynamic type. Catch by reference before
    // calling: catching a derived exception by value as std::exception slices it, and only the
    // base part would arrive here. In a catch (...) block, where there is no object to name,
    // std::current_exception() gives the argument for the exception_ptr overload.
    QString tavviError(const std::exception &failure) const;
    // A plain text, such as a job's "error" field, is its own code.
    QString tavviError(const QString &code) const;
    // A JSON text is its own code; any other JSON value matches no code.
    QString tavviError(const Json &value) const;

    // A failure of the media preview: the player's channel first, then tavviError.
    QString tavviPreviewError(const std::exception_ptr &failure) const;
    // Selects by a TavviGalleryFailure value, not by an exception or an error code, so gallery
    // failures have their own entry point beside tavviError. The wordings are the private gallery
    // texts further down; a value added to the included header needs a wording to go with it.
    QString tavviGalleryError(TavviGalleryFailure failure) const;

    // The built-in visual styles' labels, in their fixed order.
    QString styleEasternFantasy() const;
    QString styleAnime() const;
    QString styleUrbanCinematic() const;
    QString styleHistoricalDrama() const;

    // The material import's failures and its discard confirmation.
    QString importCannotPersist() const;
    QString importInvalidPending() const;
    QString importInvalidResponse() const;
    QString importTaskNotFound() const;
    QString importDiscardTitle() const;
    QString importDiscardText() const;
    QString importDiscardCancel() const;
    QString importDiscard() const;

    // The workspace page: its frame, decks, action bar, sheet and desktop layout.
    QString frameTaskHistory() const;
    QString frameAssistant() const;
    QString frameProjectSettings() const;
    QString frameEditScript() const;
    QString frameDone() const;
    QString frameScopedChanged() const;
    QString deckCreationSettings() const;
    QString deckHidden() const;
    QString deckUntitled() const;
    QString deckNoContent() const;
    QString deckNoShots() const;
    QString deckNeedsRegeneration() const;
    // Three texts in a row: the name, then the image part, then the video part. Nothing but the
    // order tells them apart, so an exchanged image and video would compile and be shown under the
    // wrong heading.
    QString deckShot(const QString &name, const QString &image, const QString &video) const;
    QString deckExportPreview() const;
    QString deckReexport() const;
    QString deckSelectClips() const;
    QString deckCaption(qint64 number) const;
    QString deckEpisodeTitle() const;
    QString deckShared() const;
    QString deckAddCreature() const;
    QString deckAddAsset() const;
    QString deckAnalyzeFirst() const;
    QString actionConfirmCast() const;
    QString actionGenerateImage() const;
    QString actionGenerateVideo() const;
    // Exporting and combining have separate texts that both take a count. The caller decides which
    // action applies, because the count alone doesn't select one here.
    QString actionExportClips(qint64 count) const;
    QString actionCombineClips(qint64 count) const;
    QString actionMore() const;
    QString actionGenerationSettings() const;
    // The shot count sits between the two results, not at the end. With 3 images, 8 shots and 2
    // videos the call is actionProgress(3, 8, 2). All three are qint64, so actionProgress(3, 2, 8)
    // compiles as well and would report 2 shots.
    QString actionProgress(qint64 images, qint64 shots, qint64 videos) const;
    QString moreStepByStep() const;
    QString moreCreationSettingsLine() const;
    QString moreDelivery() const;
    QString moreDeliveryLine() const;
    // The stage is passed as a text, not as its index. A caller that holds stage 2 looks up the
    // label first, for instance with tavviStages().at(2), and has to keep the index within 0 to 4,
    // since QStringList::at requires a valid position.
    QString moreNext(const QString &stage) const;
    QString deskFilesImport() const;
    QString deskCharacters() const;
    QString deskScenes() const;
    QString deskCreatures() const;
    QString deskVideo() const;
    QString deskCollapse() const;
    QString deskExpand() const;
    QString deskOverview() const;
    QString deskManageEpisodes() const;
    QString deskWorkflow() const;
    QString deskMaterials() const;
    QString deskEpisodes() const;
    QString deskAddAnEpisode() const;
    QString deskProjectTasks() const;
    QString deskEpisode(qint64 number) const;
    // The variant of deskManageEpisodes that carries a number. The two are separate texts, so a
    // change of wording in one has to be repeated in the other.
    QString deskManageEpisodesCount(qint64 count) const;
    QString deskWorkspaceActions() const;
    QString deskAddEpisode() const;
    QString deskSaveEpisodes() const;
    // Seconds come as text while the other figures are integers, so the caller decides on rounding
    // and decimals. A length of 7.5 can be shown as it is, where a qint64 parameter would cut it
    // to 7.
    QString deskEpisodeFigures(qint64 groups, qint64 shots, const QString &seconds) const;
    // Here the group count is the middle argument, whereas deskEpisodeFigures takes it first. For
    // 4 storyboards, 6 groups and 1 video the call is deskEpisodeProgress(4, 6, 1). Copying the
    // argument order from the line above would compile and show wrong progress.
    QString deskEpisodeProgress(qint64 storyboards, qint64 groups, qint64 videos) const;
    QString deskNoScript() const;
    QString deskOpenEditor() const;
    QString shotGroupTitle() const;
    // Step-by-step production: the progress line, the commands' questions and notices.
    QString progressUncertain() const;
    QString progressEnded() const;
    QString progressStopped() const;
    QString progressComplete() const;
    QString progressImagesReview() const;
    QString progressVideosReview() const;
    QString progressPausedRunning() const;
    QString progressPaused() const;
    // The finished amount precedes the total, so 3 of 8 is passed as (step, 3, 8). The step is a
    // text for display, and the caller should fetch it from the same language as this object.
    QString progressStep(const QString &step, qint64 done, qint64 total) const;
    QString endProductionTitle() const;
    QString endProductionBody() const;
    // One title serves both reviews, and the body carries the difference. The caller has to pair
    // it with approveImagesBody or approveVideosBody according to what is being approved, since
    // the title can't reveal a wrong choice.
    QString approveTitle() const;
    QString approveImagesBody() const;
    QString approveVideosBody() const;
    QString cancelQueuedTitle() const;
    QString cancelQueuedBody() const;
    QString closeUncertainTitle() const;
    QString closeUncertainBody() const;
    QString retrySubtitlesTitle() const;
    QString retrySubtitlesBody() const;
    // The recovery dialog takes its title, body and confirming button from three texts.
    // recoverRestored and recoverClosed are two distinct outcome notices, so the caller must know
    // which outcome occurred before it shows one.
    QString recoverCloseTitle() const;
    QString recoverCloseBody() const;
    QString recoverCloseConfirm() const;
    QString recoverRestored() const;
    QString recoverClosed() const;
    // The notice of reported media, also the refusal of a review with hidden media.
    QString reportedHidden() const;
    // The workspace messages banner.
    QString messagesCredits(const QString &credits) const;
    QString controlApproveImages() const;
    QString controlApproveVideos() const;
    QString controlContinue() const;
    QString controlPause() const;
    QString controlReject() const;
    QString recoverAnalysis() const;
    // The report dialog's description for a storyboard shot.
    QString reportShotDescription() const;
    // Episode and version switches, and the shared card pieces.
    QString episodeSwitchTitle() const;
    QString episodeSwitchBody() const;
    QString versionPicker() const;
    QString versionNew() const;
    QString versionSwitchTitle() const;
    QString versionChangeBody() const;
    QString posterNotGenerated() const;
    QString posterUnavailable() const;
    QString textReported() const;
    QString graphZoomOut() const;
    QString graphZoomIn() const;
    QString graphResetView() const;
    QString graphExportPng() const;
    QString graphDenseHint() const;
    QString graphName() const;
    QString graphFileName() const;
    QString graphExportFailed() const;
    QString scriptEditBook() const;
    QString scriptImportMaterials() const;
    QString scriptAssistant() const;
    QString scriptImport() const;
    QString scriptExpand() const;
    QString settingsModel() const;
    QString settingsResolution() const;
    QString settingsSubtitles() const;
    QString settingsSubtitlesLine() const;
    QString settingsProductionNote() const;
    QString toolsHistory() const;
    QString toolsFinalized() const;
    QString toolsFinalize() const;
    QString historyTitle() const;
    QString historyEmpty() const;
    QString historyRestore() const;
    QString historyCancel() const;
    QString bookTitle() const;
    QString bookExport() const;
    QString bookNote() const;
    QString bookApply() const;
    // The image library of an asset.
    QString libraryTitle() const;
    QString libraryExplanation() const;
    QString libraryUpload() const;
    QString libraryReload() const;
    QString libraryCurrentCover() const;
    QString librarySetCover() const;
    QString libraryRemove() const;
    // The character relationships page.
    QString relationshipsNoCharacters() const;
    QString relationshipsFocus() const;
    QString relationshipsAllCharacters() const;
    QString relationshipsHeading(qint64 count) const;
    QString relationshipsNone() const;
    QString relationshipsSharedShots(qint64 count) const;
    QString relationshipsFromScript() const;
    QString relationshipsEdit() const;
    QString relationshipsDelete() const;
    QString relationshipsFrom() const;
    QString relationshipsTo() const;
    QString relationshipsLabel() const;
    QString relationshipsDescription() const;
    QString relationshipsSave() const;
    QString relationshipsApply() const;
    // A directed relationship's row: the two names, an arrow, the colon and the label.
    QString
    relationshipsDirected(const QString &from, const QString &to, const QString &label) const;
    // The characters, scenes and creatures stage.
    QString assetType() const;
    QString assetAdd() const;
    QString assetName() const;
    QString assetGender() const;
    // These gender texts are labels for display and depend on the table in use. Don't store or
    // compare them as values: a label saved under the Chinese table would not equal the one
    // returned under the English table.
    QString genderFemale() const;
    QString genderMale() const;
    QString genderNonBinary() const;
    QString genderUnspecified() const;
    QString assetDescription() const;
    QString assetImagePrompt() const;
    QString assetProfile() const;
    QString profileAge() const;
    QString profileAliases() const;
    QString profilePersonality() const;
    QString profileAppearance() const;
    QString profileBackground() const;
    QString profileType() const;
    QString profileTime() const;
    QString profileWeather() const;
    QString profileAtmosphere() const;
    QString profileCategory() const;
    QString profileMaterial() const;
    QString profileColor() const;
    QString profileSize() const;
    QString profileBreed() const;
    QString referenceGenerate() const;
    QString referenceRegenerate() const;
    QString referenceView() const;
    QString assetDelete() const;
    // Takes no arguments, so it can't say where the asset is used. A caller that wants to name the
    // place has to show it separately.
    QString assetInUse() const;
    QString adoptLookTitle() const;
    QString adoptLookBody() const;
    // The character tools.
    QString toolsCostumes() const;
    QString toolsVoice() const;
    QString costumePicker() const;
    QString costumeAdd() const;
    QString costumeNew() const;
    QString costumeName() const;
    QString costumeScene() const;
    QString costumeDescription() const;
    QString costumePrompt() const;
    QString costumeGenerateReference() const;
    QString costumeReferenceFirst() const;
    QString costumeGenerateLook() const;
    QString costumeDelete() const;
    QString costumeDeleteBody() const;
    QString costumeDeleteCancel() const;
    QString costumeDeleteConfirm() const;
    QString costumeUseForLook() const;
    QString costumeAdopted() const;
    QString costumeAdopt() const;
    QString costumePrevious() const;
    QString voiceUnavailable() const;
    QString voiceModel() const;
    QString voiceId() const;
    QString voiceText() const;
    QString voiceStoryboardFirst() const;
    QString voiceGenerate() const;
    QString voiceBilling() const;
    // The storyboard, video and export stages and the shot transitions.
    QString shotNew() const;
    QString shotCleared() const;
    QString shotName() const;
    QString shotPrompt() const;
    QString shotFraming() const;
    QString shotCast() const;
    QString shotNoCast() const;
    QString shotLocation() const;
    QString shotStartState() const;
    QString shotEndState() const;
    QString shotDuration() const;
    // The duration is preformatted text, as in deskEpisodeFigures. Use the same rounding in both
    // places, or a shot and its episode will appear to disagree.
    QString shotSeconds(const QString &seconds) const;
    QString shotImage() const;
    QString shotVideo() const;
    QString shotEditGroup() const;
    QString shotViewImage() const;
    QString shotPlayVideo() const;
    QString shotReport() const;
    QString shotMoveUp() const;
    QString shotMoveDown() const;
    QString shotDelete() const;
    QString takeImage() const;
    QString takeVideo() const;
    QString shotAdd() const;
    QString settingsBatch(qint64 count) const;
    // The total is the second argument, between the successes and the failures. For a batch of 10
    // with 6 succeeded and 1 failed the call is settingsBatchStatus(6, 10, 1). The other 3 are
    // neither succeeded nor failed, and their number isn't passed.
    QString settingsBatchStatus(qint64 succeeded, qint64 total, qint64 failed) const;
    QString settingsBatchPaused() const;
    QString settingsSkipCompleted() const;
    QString exportNone() const;
    QString exportCurrent() const;
    QString exportDialogue() const;
    QString exportOriginal() const;
    QString exportSwitchTitle() const;
    QString exportSwitchBody() const;
    QString exportAddSubtitles() const;
    QString exportAddSubtitlesLine() const;
    // Candidates come first and shots second, both as qint64. The two numbers count different
    // things, so an exchange gives a plausible but wrong sentence.
    QString exportCompleted(qint64 candidates, qint64 shots) const;
    QString exportNotGenerated() const;
    QString exportShot() const;
    // Singular and plural are separate methods, and the choice is left to the caller: a count of 1
    // belongs to the One form, 5 to the Many form. Both still take the count, so calling the wrong
    // form compiles and merely reads badly.
    QString exportSelectedOne(qint64 count) const;
    QString exportSelectedMany(qint64 count) const;
    // Has the same One and Many split as the selection texts above, so both places should decide
    // by the same test. The audio argument is a ready text, which submitKeepAudio, submitMixAudio
    // or submitReplaceAudio can supply.
    QString submitExportOne(qint64 count, const QString &audio) const;
    QString submitExportMany(qint64 count, const QString &audio) const;
    QString submitKeepAudio() const;
    QString submitMixAudio() const;
    QString submitReplaceAudio() const;
    QString submitExportAsr() const;
    QString deliverySaveTitle() const;
    QString deliverySaveBody() const;
    QString junctionHeading() const;
    QString junctionReset() const;
    QString junctionIntro() const;
    QString junctionClosing() const;
    QString junctionTransition() const;
    // The mode is a translated name placed into this text, such as the result of junctionCut,
    // junctionDissolve or junctionFade, and not an internal mode value. An untranslated value
    // would appear on screen as it stands.
    QString junctionAuto(const QString &mode) const;
    QString junctionCut() const;
    QString junctionDissolve() const;
    QString junctionFade() const;
    // The Option texts form a second set beside junctionCut, junctionDissolve and junctionFade.
    // The sets are independent, so a new transition needs an entry in each, and rewording one
    // leaves the other unchanged.
    QString junctionCutOption() const;
    QString junctionDissolveOption() const;
    QString junctionFadeOption() const;
    QString junctionManual() const;
    QString junctionMatchedState() const;
    QString junctionTimeJump() const;
    QString junctionDialogue() const;
    QString junctionSceneChange() const;
    QString junctionMontage() const;
    QString junctionScript() const;
    QString junctionContinuous() const;
    QString junctionDuration() const;
    // The media page.
    QString mediaPreparing() const;
    // Both parameters are texts, so converting bytes to megabytes and rounding are the caller's
    // work. The amount so far comes first and the part about the total second.
    QString mediaDownloaded(const QString &megabytes, const QString &ofTotal) const;
    QString mediaHidden() const;
    QString mediaCannotDisplay() const;
    QString mediaFileReady() const;
    QString mediaCachingInterrupted() const;
    QString mediaSave() const;
    QString mediaShare() const;
    QString mediaSavedToPhotos() const;
    QString mediaAudioFailed() const;
    QString mediaVideoFailed() const;
    QString mediaPlay() const;
    QString mediaPause() const;

private:
    // Only declared here, so the header shows nothing of how a failure is represented, and its
    // fields can change without touching code that includes this class. Being private, it can't be
    // named by callers, who pass exceptions, codes or JSON to tavviError instead.
    struct Failure;

    // Takes Failure by reference, for which the incomplete type above is enough. Code that builds
    // a Failure needs the full definition first.
    QString message(const Failure &failure) const;
    // Works from the code alone, where message takes a whole Failure. Anything besides the code
    // that should influence the wording therefore has to be handled outside this method.
    QString codeMessage(const QString &code) const;

    // The five stage labels are private and reach callers through tavviStages, where position is
    // the only link to a stage. Inserting a label at position 1 would move the old entries 1 to 4
    // up to 2 to 5 and put a wrong name on each, so the list and the workspace's stage numbers
    // must change together.
    QString stageScript() const;
    QString stageCharacters() const;
    QString stageStoryboard() const;
    QString stageVideo() const;
    QString stageExport() const;

    // Labels behind tavviKind. kindOther is the general task label for a null or unknown kind, so
    // a newly introduced job kind doesn't fail: it is shown as a general task until it gets a
    // label and a case of its own.
    QString kindAudio() const;
    QString kindBundle() const;
    QString kindRepairAudio() const;
    QString kindJianying() const;
    QString kindStory() const;
    QString kindImage() const;
    QString kindVideo() const;
    QString kindExport() const;
    QString kindSubtitles() const;
    QString kindOther() const;

    // Labels behind tavviStatus. statusNone stands for the absence of a job, which is the null
    // status, and should not be used for a job that exists but hasn't started; queued, submitting
    // and paused have labels of their own.
    QString statusPaused() const;
    QString statusQueued() const;
    QString statusSubmitting() const;
    QString statusRunning() const;
    QString statusSucceeded() const;
    QString statusFailed() const;
    QString statusNeedsReconciliation() const;
    QString statusNone() const;

    // Descriptions behind tavviReferenceDescription. The character text doubles as the fallback,
    // so a new asset kind would be described as a character until it gets its own text.
    QString referenceScene() const;
    QString referenceCreature() const;
    QString referenceProp() const;
    QString referenceCharacter() const;

    // The wordings behind tavviError. None takes an argument, so details of a failure, such as a
    // server message, can't slip into the sentence through a parameter. A new wording has no
    // effect by itself: it must also be selected for some code or failure, or the user keeps
    // seeing errorGeneral.
    QString errorSessionExpired() const;
    QString errorEpisodeStyleUnsupported() const;
    QString errorValidation() const;
    QString errorStoryClosed() const;
    QString errorStoryUnusable() const;
    QString errorGateway502() const;
    QString errorGatewayBilling() const;
    QString errorUncertainClosed() const;
    QString errorSharedLocked() const;
    QString errorEpisodeBusy() const;
    QString errorVersionChanged() const;
    QString errorAlreadyStarted() const;
    QString errorSubtitleRetry() const;
    QString errorSubtitleBurn() const;
    QString errorDownloadIncomplete() const;
    QString errorUnavailable() const;
    QString errorCheckpointUnavailable() const;
    QString errorRecoveryWrongState() const;
    QString errorRecoveryProjectChanged() const;
    QString errorUnsupportedStyle() const;
    QString errorShotCharacters() const;
    QString errorShotScene() const;
    QString errorShotCharacterBinding() const;
    QString errorShotSceneBinding() const;
    QString errorReferenceModel() const;
    QString errorTooManyReferences() const;
    QString errorCapabilities() const;
    QString errorReferenceUnavailable() const;
    QString errorReferenceInvalid() const;
    QString errorReferenceTooLarge() const;
    QString errorReferenceChanged() const;
    QString errorShotImagesFirst() const;
    QString errorWaitBeforeReview() const;
    QString errorWorkflowCancelled() const;
    // A separate text from the public reportedHidden: that one is called directly by a page, this
    // one is private and is there for failures. Rewording one doesn't change the other.
    QString errorReportedHidden() const;
    QString errorRequiredFields() const;
    QString errorSaveConflict() const;
    QString errorProjectChanged() const;
    QString errorSelectedShots() const;
    QString errorWorkflowNotFound() const;
    QString errorWorkflowFinished() const;
    QString errorWorkflowStopped() const;
    QString errorTransitions() const;
    QString errorCaptionsTooLong() const;
    QString errorWaitCurrentTask() const;
    QString errorTaskLimit() const;
    QString errorCheckUsage() const;
    QString errorImportTooLarge() const;
    // The general text for a value that matches nothing more specific. It must make sense after
    // any studio action, so keep it free of details that hold for only one of them.
    QString errorGeneral() const;

    // Wordings specific to the media preview. tavviPreviewError looks at the player's own failures
    // first and leaves the remainder to tavviError, so texts that make sense outside the player
    // belong with the error texts above.
    QString previewPlayerMissing() const;
    QString previewCannotOpen() const;

    // Wordings for tavviGalleryError. They are private, so a page passes the failure value and
    // doesn't choose the sentence.
    QString galleryDenied() const;
    QString galleryNoSpace() const;
    QString galleryUnsupported() const;
    QString galleryUnexpected() const;

public:
    QString assistantTitle() const;
    QString assistantConversation() const;
    QString assistantNewConversation() const;
    QString assistantCheckHistory() const;
    QString assistantApplyResponse() const;
    QString assistantApplyTarget() const;
    QString assistantInstructions() const;
    QString assistantSend() const;
    QString assistantStopWaiting() const;
    QString assistantCurrentEpisode() const;
    QString assistantNextEpisode() const;
    QString assistantFullBook() const;
    QString assistantReview() const;
    QString assistantProfile() const;
    QString assistantImagePrompt() const;
    QString assistantCostumePrompt() const;
    QString assistantGroupPrompt() const;
    QString assistantConfirmTitle() const;
    QString assistantConfirmText() const;
    QString assistantConfirmCancel() const;
    QString assistantConfirmApply() const;
    QString assistantApplied() const;
    // The Quick and Prompt texts match by ending: polish, expand, continue and review. Add a new
    // action to both sets and pair them by that ending, so that the label and the prompt used for
    // it mean the same thing.
    QString assistantQuickPolish() const;
    QString assistantQuickExpand() const;
    QString assistantQuickContinue() const;
    QString assistantQuickReview() const;
    // The prompts are translated like the labels, so their language follows the table in use. Code
    // that receives one shouldn't recognize an action by comparing this text.
    QString assistantPromptPolish() const;
    QString assistantPromptExpand() const;
    QString assistantPromptContinue() const;
    QString assistantPromptReview() const;
    // The material import screen.
    QString importTitle() const;
    QString importCancelUpload() const;
    QString importCancelParsing() const;
    QString importReviewNote() const;
    QString importFiles() const;
    QString importUploading() const;
    QString importFilesHint() const;
    QString importQueueReplace() const;
    QString importQueueChoose() const;
    QString importPreview() const;
    QString importFileCategory() const;
    QString importSkip() const;
    QString importReplace() const;
    QString importConfirmCategory() const;
    QString importSection() const;
    QString importRole() const;
    QString importScene() const;
    QString importProp() const;
    QString importCreature() const;
    QString importEpisodesNote() const;
    QString importBatchesProgress() const;
    QString importJobCancelling() const;
    QString importJobReconciling() const;
    QString importJobRunning() const;
    QString importJobCompleted() const;
    QString importJobCancelled() const;
    QString importAttentionSave() const;
    QString importBatchFailed() const;
    QString importBatchUncertain() const;
    QString importBatchRecover() const;
    QString importBatchRetry() const;
    QString importNext() const;
    QString importStatusCancelling() const;
    QString importStatusProcessing() const;
    QString importStatusChecking() const;
    QString importStatusUnavailable() const;
    QString importSubmitting() const;
    QString importParse() const;
    QString importRecover() const;
    QString importRefresh() const;
    QString importResume() const;
    QString importReviewUnfinished() const;
    QString importSavePartial() const;
    QString importSaveFree() const;
    QString importDiscardPending() const;
    QString importBack() const;
    QString importTooLarge() const;
    // The separator depends on the language, so use it instead of a fixed comma when joining
    // labels. Three labels need it twice, which QStringList::join does, without one at the end.
    QString importLabelSeparator() const;
    QString importUploadCancelled() const;
    QString importCharacters(const QString &label, qint64 count) const;
    QString importQueueCount(qint64 count) const;
    // The count and the range are separate arguments and have to agree. An unbroken range from
    // episode 3 to 7 holds 7 - 3 + 1 = 5 episodes, not 4. The range is a text the caller has
    // already composed.
    QString importEpisodeRange(qint64 count, const QString &range) const;
    QString importEpisodesKept(qint64 count) const;
    // Completed batches come first and the number of all batches second, so 2 of 5 is
    // importBatches(2, 5).
    QString importBatches(qint64 completed, qint64 batches) const;
    QString importAttention(qint64 count) const;
    QString importBatchEpisode(qint64 episode) const;
    // Takes one text rather than a list. Several labels must be joined first, with
    // importLabelSeparator from the same object.
    QString importAssigned(const QString &labels) const;
    // The limit is passed in, so the number shown can follow the limit the caller enforces. Pass
    // that same value instead of a second copy of it. importTooLarge has no such parameter.
    QString importCategoryLimit(qint64 limit) const;
    QString importSavedAssets() const;
    QString importSavedEpisodes(qint64 count) const;
    QString importBatchesUnfinished() const;
    QString importSkipped(qint64 count) const;
    // Separate from importSkipped although both take only a count. The caller picks the text by
    // situation, because the number can't tell the two apart.
    QString importSkippedOnSave(qint64 count) const;
    // The delivery page.
    QString deliveryNote() const;
    QString deliveryAction() const;
    QString deliveryInventory() const;
    QString deliveryExportCsv() const;
    QString deliveryExportJson() const;
    QString deliveryRepairNote() const;
    QString deliveryDraftRoot() const;
    QString deliveryDraftRootHint() const;
    QString deliveryDraftSource() const;
    QString deliveryCurrentShots() const;
    QString deliveryDraftNote() const;
    QString deliveryAdopt() const;
    QString deliveryAdopted() const;
    // The second number is the failures, not the total as in importBatches. After 4 repairs that
    // worked and 1 that failed the call is deliveryRepairCounts(4, 1), not (4, 5).
    QString deliveryRepairCounts(qint64 done, qint64 failed) const;
    // The task history.
    QString taskEpisodeFilter() const;
    QString taskAllEpisodes() const;
    QString taskAllVersions() const;
    QString taskNoMatches() const;
    // Returns the caption alone, as there is no parameter for the identifier. The same goes for
    // taskRequestId, and the page places the values beside them.
    QString taskId() const;
    QString taskRequestId() const;
    QString taskWaiting() const;
    QString taskRetrySubtitles() const;
    QString taskPrevious() const;
    QString taskNext() const;

    // Speech and the final audio track.
    QString speechTitle() const;
    QString speechNoModel() const;
    QString speechModel() const;
    QString speechVoice() const;
    QString speechText() const;
    QString speechGenerate() const;
    QString speechTrack() const;
    QString speechKeepOriginal() const;
    QString speechPreview() const;
    QString speechMix() const;
    QString speechNote() const;

    // Subtitles and captions.
    QString captionsIntro() const;
    QString captionsSaveSrt() const;
    QString captionStart() const;
    QString captionEnd() const;
    QString captionText() const;
    QString captionRemove() const;
    // The shot group editor.
    QString groupBlocking() const;
    QString groupSpace() const;
    QString groupAxis() const;
    QString groupMovement() const;
    QString groupDescription() const;
    QString groupDialogue() const;
    // A separate text from shotFraming, although both label framing. A change of terminology has
    // to be made in both, or the shot and its group editor will use different words.
    QString groupFraming() const;
    QString groupCameraPosition() const;
    QString groupCameraMovement() const;
    QString groupDelete() const;
    QString groupAdd() const;
    QString groupApply() const;
};
