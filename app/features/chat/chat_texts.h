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

    // Conversation
    QString thinkingPlaceholder() const;
    QString stoppedAnswer() const;
    QString stopFailed() const;
    QString modelNoLongerAvailable() const;
    QString agentAttachmentsUnsupported() const;
    QString modelCannotReadImages() const;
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
    QString sendWithEnterDetail() const;
    QString sendWithShiftEnter() const;
    QString sendWithShiftEnterDetail() const;
    QString sendShortcutSaveFailed() const;
};
