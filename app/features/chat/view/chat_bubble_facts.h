#pragma once

#include "features/chat/view/chat_message_presentation.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

struct ChatMessage;

// Which of a bubble's callbacks the conversation gives it, and the page's view of the message.
struct ChatBubbleInputs
{
    // Reported by the user: only the hidden notice is shown.
    bool isHidden = false;
    // Set for the live answer only.
    bool hasRunStartedAt = false;
    bool canStop = false;
    bool canRetry = false;
    bool canRegenerate = false;
    // Both rating and reporting are given.
    bool canRateAndReport = false;
};

// What a bubble shows, decided from its message and inputs before anything is laid out, so
// the decisions are tested apart from the drawing.
struct ChatBubbleFacts
{
    bool isUser = false;
    bool hidden = false;
    ChatMessagePresentation presentation;
    QList<QString> images;
    std::optional<QString> error;
    // The answer is still empty, or still the thinking placeholder.
    bool thinking = false;
    std::optional<QString> runId;
    std::optional<QString> roomId;
    bool showStatus = false;
    // What the run status line is made of (AppStrings::chatRunStatus); activity empty is none.
    QString statusActivity;
    Json statusProgress;
    QString runStatus;
    // The status text is left out of the status row (a classic answer calling tools).
    bool omitStatusText = false;
    bool callingTools = false;
    bool showBox = false;
    bool canRetry = false;
    bool canRegenerate = false;
    bool canCopy = false;
    bool canRate = false;
    bool showActions = false;
    bool showRunMedia = false;

    // presentation is the message's own, computed once per message value; hiddenNotice and
    // thinkingPlaceholder are in the view's language.
    static ChatBubbleFacts of(const ChatMessage &message,
                              const ChatMessagePresentation &presentation,
                              const ChatBubbleInputs &inputs,
                              const QString &thinkingPlaceholder,
                              const QString &hiddenNotice);
};
