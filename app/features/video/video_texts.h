/*
 * Gives the product-video screens their wording, with one const method for each text, so a caller
 * asks for a text by name and leaves the language to the table it holds. Tables come by reference
 * from english(), chinese() or forLanguageCode(), and a text comes back as a QString by value.
 * Nearly all the methods share one signature without parameters, and that is what lets
 * bothLanguages() take a pointer to one and read it in two languages. A method that needs a number
 * falls outside that signature.
 */
#pragma once

#include "core/strings/area_texts.h"

// Product videos: its texts (video_texts.inc), in the language of the nearest AppStringsScope.
class VideoTexts : public AreaTexts<VideoTexts>
{
public:
    using AreaTexts::AreaTexts;

    // A text in English, a bar, then in Chinese: the keyword expressions, which hold both.
    static QString bothLanguages(QString (VideoTexts::*text)() const);
    // The fixed tables come back as const references, so a caller neither owns nor deletes them.
    // They serve where the language must not depend on the nearest scope.
    static const VideoTexts &english();
    static const VideoTexts &chinese();
    // Chinese for a language code beginning with "zh" (any letter case), else English.
    static const VideoTexts &forLanguageCode(const QString &languageCode);

    QString createVideosLabel() const;

    // The video page.
    QString videoCreationTitle() const;
    QString recentVideosTooltip() const;
    QString pageIntroText() const;
    QString productImageTitle() const;
    QString productAnalysisTitle() const;
    QString chooseImageToStartMessage() const;
    QString resetLabel() const;
    QString hideVideoSettingsTooltip() const;
    QString showVideoSettingsTooltip() const;
    QString currentVideoTitle() const;
    // A separate text from noVideoModelMessage() further down; a change of wording in one does not
    // reach the other.
    QString noVideoModelNotice() const;
    QString videoPlaceholderText() const;
    QString chooseProductImageLabel() const;
    QString changeImageLabel() const;
    QString chooseFromGalleryLabel() const;
    QString chooseImageFileMessage() const;
    // Takes no argument, so if the wording names a size limit, that figure has to be kept in step
    // by hand with the code that checks the image.
    QString imageTooLargeMessage() const;
    QString uploadFailedMessage() const;
    QString mediaGalleryTitle() const;
    QString fallbackBriefNote() const;
    QString analyzingProductLabel() const;
    QString colorPaletteLabel() const;
    QString targetAudienceLabel() const;
    QString environmentLabel() const;
    QString adConceptLabel() const;
    QString customOptionLabel() const;
    QString customDirectionHint() const;
    QString productNameLabel() const;
    QString optionalSuffix() const;
    QString sellingPointsLabel() const;
    QString brandStyleLabel() const;
    QString creativeDirectionLabel() const;
    QString motionDirectionLabel() const;
    QString subtitleCopyTitle() const;
    QString restoreSuggestionsLabel() const;
    QString subtitleNote() const;
    QString addSubtitleLabel() const;
    QString voiceProfileLabel() const;
    QString voiceAutoLabel() const;
    QString videoSettingsTitle() const;
    QString keyframeModelLabel() const;
    QString durationLabel() const;
    QString audioGenerationLabel() const;
    QString noAudioLabel() const;
    QString modelAudioLabel() const;
    QString modelAudioNote() const;
    QString advancedSettingsLabel() const;
    QString effectTemplateLabel() const;
    QString customProductionLabel() const;
    QString templatesFailedMessage() const;
    QString loadingTemplatesLabel() const;
    QString noTemplatesLabel() const;
    QString playEffectSampleLabel() const;
    QString loadingPromptLabel() const;
    QString promptFailedMessage() const;
    QString templatePromptLabel() const;
    QString templatePromptHelp() const;
    QString effectLineFitHint() const;
    // The count is a parameter, so the wording can change with it, for example between 1 line and
    // 3 lines. The parameter also gives the method another pointer type, so it cannot be passed to
    // bothLanguages().
    QString effectLinesHint(qint64 lines) const;
    // Takes the number to show, not an index to convert: nothing in the declaration says where
    // counting starts, so check the callers before changing it. Like effectLinesHint(), it does
    // not fit bothLanguages().
    QString effectLineLabel(qint64 line) const;

    // The word texts down to beautyVoiceWords() each return one QString, not a list, and fit
    // bothLanguages(). Joined there, an English "a" and a Chinese "b" become "a|b", which a
    // regular expression reads as either one. Neither side may then be empty, since "a|" has an
    // empty alternative that matches any input.
    QString harvestSceneWords() const;
    QString skincareSceneWords() const;
    QString drinkwareSceneWords() const;
    QString lightingSceneWords() const;
    QString productOnlyWords() const;
    QString premiumVoiceWords() const;
    QString techVoiceWords() const;
    QString beautyVoiceWords() const;
    QString narrationPunctuation() const;

    QString overlayContactText() const;
    QString endCardSuggestionLabel() const;
    QString contactSuggestionLabel() const;
    QString productNameSuggestionLabel() const;
    QString benefitSuggestionLabel() const;
    QString productExposureSuggestionLabel() const;

    // One method for each voice, with no lookup from a voice to its label here. The caller makes
    // the choice, so a further voice needs a method here and a case there.
    QString freshFemaleVoiceLabel() const;
    QString warmFemaleVoiceLabel() const;
    QString confidentMaleVoiceLabel() const;
    QString premiumMaleVoiceLabel() const;

    QString videoGenerationFailedMessage() const;
    // Has no parameter for an amount, so the sentence must hold whatever the balance is.
    // insufficientCreditsToFinishMessage() below is a text of its own, not a variant chosen by
    // this one.
    QString insufficientCreditsMessage() const;
    QString billingRequiredMessage() const;
    QString deleteRecordTitle() const;
    QString deleteRecordText() const;

    QString removeSubtitleTooltip() const;
    QString showAdvertisingTextLabel() const;
    QString editStyleLabel() const;
    QString advertisingTextLabel() const;
    QString advertisingTextHelp() const;
    QString aiRecommendedLabel() const;
    QString textPresetLabel() const;
    QString fontLabel() const;
    QString textSizeLabel() const;
    QString positionLabel() const;
    QString alignmentLabel() const;
    QString animationLabel() const;
    QString textColorLabel() const;
    QString outlineColorLabel() const;
    QString showTextBackgroundLabel() const;
    QString backgroundColorLabel() const;
    QString boldLabel() const;
    QString saveLabel() const;

    QString readOnlyMessage() const;
    QString noVideoModelMessage() const;
    QString chooseProductImageMessage() const;
    QString addSubtitleLineMessage() const;
    QString voiceoverTooLongMessage() const;
    QString safeAreaFailedMessage() const;
    QString keyframeFailedMessage() const;
    QString keyframesTooSimilarMessage() const;
    QString noKeyframeModelMessage() const;
    QString audioCopyrightMessage() const;
    QString insufficientCreditsToFinishMessage() const;
    QString generateVideoLabel() const;
    QString resumeVideoLabel() const;
    QString creatingKeyframesLabel() const;
    QString generatingVideoLabel() const;
    QString finishingVideoLabel() const;

    // The cards, the inline player and the preview.
    QString keyframesTitle() const;
    QString keyframesDescription() const;
    QString keyframesStaleWarning() const;
    QString firstFrameLabel() const;
    QString endFrameLabel() const;
    QString updateKeyframesLabel() const;
    QString generateKeyframesLabel() const;
    QString productionDetailsTitle() const;
    QString overlaySafetyReportTitle() const;
    // Passed and failed are two methods rather than one with a flag, so the caller turns the
    // report's result into a label.
    QString reportPassedLabel() const;
    QString reportFailedLabel() const;
    QString audioReportTitle() const;
    QString subtitleTimelineTitle() const;
    QString fullPromptTitle() const;
    QString videoReadyTitle() const;
    QString previewLabel() const;
    QString showVideoSettingsLabel() const;
    QString regenerateLabel() const;
    QString downloadLabel() const;
    QString playVideoLabel() const;
    QString hiddenVideoMessage() const;
    // One text without a state argument, so it cannot switch between playing and paused and has to
    // read correctly in both. The same goes for muteLabel().
    QString playPauseLabel() const;
    QString muteLabel() const;
    QString seekLabel() const;
    QString preparingVideoLabel() const;

    // The history sheet and the media library.
    QString generationTasksTitle() const;
    QString finishedVideosTitle() const;
    QString noVideoHistoryText() const;
    QString noMediaAssetsText() const;
    QString sourceAllLabel() const;
    QString sourceGeneratedLabel() const;
    QString sourceUploadedLabel() const;
    QString layoutListLabel() const;
    QString layoutCardsLabel() const;
    QString layoutCompactLabel() const;
    // The three job labels carry no mapping from a job's state; the caller picks one, so a new
    // state needs a text here and a branch there.
    QString jobCompletedLabel() const;
    QString jobFailedLabel() const;
    QString jobRunningLabel() const;
    QString jobActionsLabel() const;
    // The library image page.
    QString useAsProductImageLabel() const;
};
