/*
 * Declares the workflow panel's fixed wordings as getters without parameters. Their bodies come
 * from the table rows that studio_workflow_texts.cpp expands, matched by name, so adding, renaming
 * or removing a text touches both the table and this list.
 */
#pragma once

#include "core/strings/area_texts.h"

// The story workflow panel's texts, its stages' and the record editor's
// (studio_workflow_texts.inc), in the language of the nearest AppStringsScope.
class StudioWorkflowTexts : public AreaTexts<StudioWorkflowTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString member() const;
    QString editCancel() const;
    QString editSave() const;
    QString editAdd() const;
    QString editRemoveItem() const;
    QString editRequired() const;
    QString editNonNegative() const;
    // The choice getters take no stored value, so the caller decides which one belongs to which
    // value. A new choice needs a getter, a row and a case in that mapping.
    QString choiceDialogue() const;
    QString choiceOffscreen() const;
    QString choiceNarration() const;
    QString choiceInnerMonologue() const;
    QString choiceLiveAction() const;
    QString choice2d() const;
    QString choice3d() const;
    QString choiceMixed() const;
    QString choiceDocumentary() const;
    QString choiceCinematic() const;
    QString choiceStylizedRealism() const;
    QString choiceStylized() const;
    QString choiceAnimated() const;
    QString choiceLight() const;
    QString choiceReimagine() const;
    QString choiceKeepNativeAll() const;
    QString choiceKeepAmbience() const;
    QString choiceMuteNative() const;
    QString choiceNativeNoDialogue() const;
    QString choiceAudioReference() const;
    // As with the choices, the caller maps a state to its text; nothing here covers a state that
    // has no getter.
    QString statusQueued() const;
    QString statusRunning() const;
    QString statusSucceeded() const;
    QString statusFailed() const;
    QString statusCancelled() const;
    QString statusAdopted() const;
    QString statusCandidate() const;
    QString operationFailed() const;
    QString reload() const;
    QString continueToStoryboard() const;
    QString continueToFilm() const;
    QString stagePending() const;
    QString filmSection() const;
    QString filmDirtyNotice() const;
    QString filmTakesChanged() const;
    QString filmRoughCut() const;
    QString filmSyncTakes() const;
    QString filmSyncSubtitles() const;
    QString filmSaveTimeline() const;
    QString filmRender() const;
    QString filmNoTimeline() const;
    QString filmMute() const;
    QString filmEditCaption() const;
    QString filmEditClip() const;
    QString filmCaptionField() const;
    QString filmEditClipTitle() const;
    QString filmClipStart() const;
    QString filmClipDuration() const;
    QString filmClipSourceIn() const;
    QString filmClipSourceOut() const;
    QString filmClipGain() const;
    QString filmClipFadeIn() const;
    QString filmClipFadeOut() const;
    // One message for the whole clip form: without a parameter it cannot say which field is wrong.
    QString filmClipInvalid() const;
    QString filmRenderJobs() const;
    QString filmCancelRender() const;
    QString filmRetryRender() const;
    QString filmOutputs() const;
    QString filmDownload() const;
    QString filmInterchange() const;
    QString filmImportOtio() const;
    QString filmExportOtio() const;
    QString filmExportEdl() const;
    QString filmOtioFilter() const;
    QString storyUploadSource() const;
    QString storyChooseModel() const;
    QString storyModelTitle() const;
    QString storyModelClose() const;
    // Takes no value, so if the wording names a size limit, that number stands in the row and must
    // change along with the limit.
    QString storyFileTooLarge() const;
};
