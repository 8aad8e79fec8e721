#pragma once

#include "features/chat/chat_report_draft.h"
#include "features/chat/voice/voice_conversation_request.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class ReportedContentController;

enum class ChatLoginChoice { dismissed, login, registration };

// What the conversation state asks of its view. Unset hooks do nothing (a list without a
// position counts as near its end; dialogs count as dismissed).
struct ChatPageHooks
{
    // Within 80 pixels of the list's end.
    std::function<bool()> isNearBottom;
    // After the next layout, to the end of the list.
    std::function<void(bool animated)> scrollToBottom;
    // Keeps the end of the list in view while a new image lays out.
    std::function<void()> followBottomAfterLayout;
    std::function<QCoro::Task<ChatLoginChoice>()> askLogin;
    // True when the user chose to open billing.
    std::function<QCoro::Task<bool>()> askBilling;
    std::function<void(const QString &message)> showErrorToast;
    // Reloads the hidden-content list: before a history load, and before a send while the
    // list has not loaded.
    std::function<QCoro::Task<>()> refreshHiddenContent;

    // Answer actions.
    std::function<void(const QString &message)> showSuccessToast;
    // The report dialog; none when cancelled.
    std::function<QCoro::Task<std::optional<ChatReportDraft>>()> askReport;
    // The viewer's hidden-content list; none outside a report scope.
    std::function<ReportedContentController *()> reportedContent;
    // The save dialog of a share image for a suggested name; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> pickShareLocation;
    // Object scanner and live voice: each shows its page and completes when it closed.
    // The scanner's throws when the page cannot be shown.
    std::function<QCoro::Task<>()> openObjectScanner;
    std::function<QCoro::Task<>(VoiceConversationRequest request)> openVoiceConversation;
    std::function<void(const QString &message)> showInfoToast;
};
