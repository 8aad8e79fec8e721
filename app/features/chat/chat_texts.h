/*
 * Gives chat widgets their wording, one accessor for each text, with no state of its own in this
 * class. An accessor returns a QString by value, so a label that was already set keeps its old
 * wording until the widget asks again; ChatImagePreviewPage::refreshTexts does this for its
 * buttons and notice. No accessor takes an argument, so names, counts and times have to be added
 * by the caller.
 */
#pragma once

#include "core/strings/area_texts.h"

// The texts of the chat area (chat_texts.inc), in the language of the nearest
// AppStringsScope: ChatTexts::of(widget).memberModelUnavailable().
class ChatTexts : public AreaTexts<ChatTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Room member models
    QString memberModelUnavailable() const;

    // Answer actions
    QString feedbackThanks() const;
    // Success and failure are separate texts and nothing here chooses between them; the caller
    // picks one once the outcome is known.
    QString feedbackFailed() const;
    QString reportResponseTitle() const;
    QString reportResponseDescription() const;
    QString reportSubmitted() const;
    QString reportFailed() const;

    // Image preview and saving
    QString imageSaved() const;
    // Separate from mediaSaveFailed, so a change to the wording here does not reach the run media
    // texts.
    QString imageSaveFailed() const;
    // The image preview sets this text, previewSaveImage and previewClose both as tooltip and as
    // accessible name. Its buttons show just an icon, so an empty text would leave a button
    // without any name for a screen reader.
    QString previewReport() const;
    QString previewSaveImage() const;
    QString previewClose() const;
    // In the image preview this replaces the picture once the answer is known to be hidden; before
    // that is known, ChatPendingNotice is shown instead.
    QString hiddenResponseNotice() const;

    // Conversation share image
    QString shareFooterLabel() const;
    QString shareQuestionLabel() const;
    QString shareCompleted() const;
    QString shareAiNotice() const;
    QString shareScanToTry() const;
    QString shareSlogan() const;

    // Run media
    QString mediaLoading() const;
    QString mediaLoadFailed() const;
    QString mediaPreparing() const;
    QString mediaPreview() const;
    QString mediaSave() const;
    QString mediaSaved() const;
    QString mediaSaveFailed() const;
    QString mediaPlay() const;
    QString mediaPause() const;
    // Cannot carry a time itself, as it takes no argument; the caller has to join the position to
    // it.
    QString mediaPosition() const;

    // Room controls
    QString roomRefresh() const;
    QString roomMemberModels() const;
    QString roomActiveTasks() const;
    QString roomNoActiveTasks() const;
    QString roomCancelTask() const;
    QString roomCancelRequested() const;
    QString roomQueued() const;
    QString roomRunning() const;

    // Conversation
    QString thinkingPlaceholder() const;
    QString stoppedAnswer() const;
    QString stopFailed() const;
    QString modelNoLongerAvailable() const;
    QString agentAttachmentsUnsupported() const;
    QString modelCannotReadImages() const;
    // Neither this text nor attachmentLimit can be handed a figure. If the wording states one, it
    // must be changed together with the code that enforces it.
    QString attachmentTooLarge() const;
    QString attachmentUnreadable() const;
    QString attachmentLimit() const;
    QString imageGenerationFailed() const;
    QString regenerateFailed() const;
    QString billingRequiredTitle() const;
    QString billingRequiredMessage() const;
    QString openBilling() const;
    QString stopLabel() const;
    QString composerPlaceholder() const;
    QString emptyConversation() const;
    QString loadingConversation() const;
    QString userRole() const;
    QString assistantRole() const;
    QString conversationList() const;

    // Send shortcut
    QString sendShortcutLabel() const;
    QString sendWithEnter() const;
    // Belongs to sendWithEnter, as sendWithShiftEnterDetail belongs to sendWithShiftEnter; pick
    // label and detail from the same pair.
    QString sendWithEnterDetail() const;
    QString sendWithShiftEnter() const;
    QString sendWithShiftEnterDetail() const;
    QString sendShortcutSaveFailed() const;

    // Message bubble
    QString callingTools() const;
    QString hiddenAnswer() const;
    QString thinkingStatus() const;
    // A different text from stopLabel and stopGenerating; rewording one leaves the other two as
    // they are.
    QString stoppingLabel() const;
    QString imageLabel() const;
    QString regenerateLabel() const;
    QString helpfulLabel() const;
    QString notHelpfulLabel() const;
    QString reportLabel() const;
    QString copyLabel() const;
    QString quoteLabel() const;
    QString saveImageLabel() const;
    QString copiedLabel() const;
    QString visibilityPending() const;

    // Conversation view
    QString brandLogoLabel() const;
    QString imageAction() const;
    QString imageSeed() const;
    QString translateAction() const;
    QString translateSeed() const;
    QString modelsAndTasks() const;
    QString addContent() const;
    QString stopGenerating() const;
    QString voiceInput() const;
    QString stopVoiceInput() const;
    QString voiceInputFailed() const;
    QString cameraStartFailed() const;

    // Attachment sheet
    QString voiceConversationTitle() const;
    QString voiceConversationDetail() const;
    QString scanObjectTitle() const;
    QString scanObjectDetail() const;
    // This detail has no title accessor of matching name in this class, unlike the voice, scan and
    // file entries.
    QString attachImageDetail() const;
    QString attachFileTitle() const;
    QString attachFileDetail() const;
    QString removeAttachment() const;

    // Prompt samples
    QString promptSamplesTitle() const;
    QString promptDialogHint() const;
    QString refineTitle() const;
    QString draftTitle() const;
    QString summarizeTitle() const;
    QString findTitle() const;
    // The prompts come in four groups of five: refine, draft, summarize and find, 20 in all. The
    // number is part of the name, so code cannot reach them by index; a sixth prompt needs a new
    // accessor here and a new mention wherever the group is listed.
    QString refinePrompt1() const;
    QString refinePrompt2() const;
    QString refinePrompt3() const;
    QString refinePrompt4() const;
    QString refinePrompt5() const;
    QString draftPrompt1() const;
    QString draftPrompt2() const;
    QString draftPrompt3() const;
    QString draftPrompt4() const;
    QString draftPrompt5() const;
    QString summarizePrompt1() const;
    QString summarizePrompt2() const;
    QString summarizePrompt3() const;
    QString summarizePrompt4() const;
    QString summarizePrompt5() const;
    QString findPrompt1() const;
    QString findPrompt2() const;
    QString findPrompt3() const;
    QString findPrompt4() const;
    QString findPrompt5() const;

    // Model picker
    QString defaultModel() const;
    // Nothing here maps a category value to its text. The caller chooses among these six and
    // decides what to show for any other value.
    QString categoryGeneral() const;
    QString categoryCoding() const;
    QString categoryImage() const;
    QString categoryVideo() const;
    QString categoryAudio() const;
    QString categoryEmbedding() const;
};
