/*
 * Turns a message, its presentation and the page's inputs into plain values that say what a bubble
 * shows. The order matters: hiding is settled first and replaces the presentation, thinking is
 * judged from what is then shown, and the status row, box and actions build on those results.
 */
#include "features/chat/view/chat_bubble_facts.h"

#include "features/chat/chat_message.h"

using namespace Qt::StringLiterals;

namespace {

// Gives nothing when the metadata is missing or not an object, or when the key is absent or holds
// something other than a string; a number is not converted.
std::optional<QString> metadataText(const ChatMessage &message, const char *key)
{
    if (!message.metadata || !message.metadata->is_object())
        return std::nullopt;
    const auto found = message.metadata->find(key);
    if (found == message.metadata->end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

ChatBubbleFacts ChatBubbleFacts::of(const ChatMessage &message,
                                    const ChatMessagePresentation &presentation,
                                    const ChatBubbleInputs &inputs,
                                    const QString &thinkingPlaceholder,
                                    const QString &hiddenNotice)
{
    ChatBubbleFacts facts;
    const bool assistant = message.role == ChatMessageRole::assistant;
    facts.isUser = message.role == ChatMessageRole::user;
    // The user's own messages are never hidden, whatever the input says.
    facts.hidden = !facts.isUser && inputs.isHidden;
    if (facts.hidden) {
        // The empty copy text also turns copying off, and images and error keep their empty
        // defaults, so none of the hidden content reaches the bubble.
        facts.presentation = {.text = hiddenNotice, .copyText = {}, .toolStatus = {}};
    } else {
        facts.presentation = presentation;
        facts.images = message.imageUrls();
        facts.error = message.error;
    }
    const ChatMessagePresentation &shown = facts.presentation;
    // A view: a long answer is not copied to be trimmed at every update.
    const bool blank = QStringView(shown.text).trimmed().isEmpty();
    facts.thinking =
        message.isStreaming && !shown.toolStatus && (blank || shown.text == thinkingPlaceholder);
    facts.runId = metadataText(message, "agentic_run_id");
    facts.roomId = metadataText(message, "agentic_room_id");
    facts.showStatus = !facts.hidden && !facts.isUser && message.isStreaming &&
                       (facts.runId || inputs.hasRunStartedAt || inputs.canStop);
    // A run reports its own activity, possibly empty. Without a run, "streaming" appears once
    // there is text or a tool status.
    if (facts.runId)
        facts.statusActivity = metadataText(message, "activity").value_or(QString());
    else if (!facts.thinking)
        facts.statusActivity = u"streaming"_s;
    if (message.metadata && message.metadata->is_object()) {
        const auto progress = message.metadata->find("progress");
        if (progress != message.metadata->end() && progress->is_object())
            facts.statusProgress = *progress;
    }
    facts.runStatus = metadataText(message, "status").value_or(QString());
    facts.callingTools = message.isStreaming && shown.toolStatus.has_value();
    facts.omitStatusText = facts.callingTools && !facts.runId;
    // A thinking answer without images or an error gets a box only if no status row is shown, so
    // the waiting state does not appear twice.
    facts.showBox = (!shown.text.isEmpty() && !facts.thinking) ||
                    (facts.thinking && !facts.showStatus) || !facts.images.isEmpty() ||
                    facts.error.has_value();
    // An error decides between the two: a failed answer can offer retry, one without an error can
    // offer regenerate, never both.
    facts.canRetry = !facts.hidden && assistant && facts.error && inputs.canRetry;
    facts.canRegenerate = !facts.hidden && assistant && !facts.error && inputs.canRegenerate;
    facts.canCopy = !shown.copyText.isEmpty();
    // Uses canCopy from above; an answer without text to copy can still be rated if it belongs to
    // a run.
    facts.canRate =
        assistant && !facts.hidden && (facts.canCopy || facts.runId) && inputs.canRateAndReport;
    facts.showActions = !message.isStreaming &&
                        (facts.canRetry || facts.canRegenerate || facts.canCopy || facts.canRate);
    facts.showRunMedia = !facts.hidden && facts.runId && facts.roomId && !message.isStreaming &&
                         facts.runStatus == u"completed";
    return facts;
}
