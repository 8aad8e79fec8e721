/*
 * Works out what kind of thing a rating or report is about, and reads the feedback answer. The
 * target type comes from the message's metadata, and anything missing or of the wrong kind falls
 * back to a plain chat message or an unrated, unreported result.
 */
#include "features/chat/chat_feedback_result.h"

using namespace Qt::StringLiterals;

QString chatFeedbackTargetTypeName(ChatFeedbackTargetType type)
{
    switch (type) {
    case ChatFeedbackTargetType::chatMessage:
        return u"chat_message"_s;
    case ChatFeedbackTargetType::imageGeneration:
        return u"image_generation"_s;
    case ChatFeedbackTargetType::agenticRun:
        return u"agentic_run"_s;
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return u"chat_message"_s;
}

ChatFeedbackTargetType chatFeedbackTargetTypeOf(const ChatMessage &message)
{
    if (!message.metadata || !message.metadata->is_object())
        return ChatFeedbackTargetType::chatMessage;
    // Tested before the job id, so a message carrying both counts as an agent run.
    const Json *run = JsonRead::find(*message.metadata, "agentic_run_id");
    if (run && run->is_string())
        return ChatFeedbackTargetType::agenticRun;
    const Json *job = JsonRead::find(*message.metadata, "job_id");
    // A job id alone is not enough: message "m1" with job "j1" stays a chat message, while message
    // "j1" with job "j1" is the image job's own.
    if (job && job->is_string() && utf8Text(job->get_ref<const std::string &>()) == message.id)
        return ChatFeedbackTargetType::imageGeneration;
    return ChatFeedbackTargetType::chatMessage;
}

ChatFeedbackResult ChatFeedbackResult::fromJson(const Json &json)
{
    ChatFeedbackResult result;
    if (!json.is_object())
        return result;
    if (const Json *rating = JsonRead::find(json, "rating"); rating && rating->is_string())
        result.rating = chatFeedbackRatingFrom(utf8Text(rating->get_ref<const std::string &>()));
    // Other kinds, such as the number 1, leave the flag false; the text " TRUE " sets it.
    if (const Json *reported = JsonRead::find(json, "reported")) {
        if (reported->is_boolean())
            result.reported = reported->get<bool>();
        else if (reported->is_string())
            result.reported =
                utf8Text(reported->get_ref<const std::string &>()).trimmed().toLower() == u"true";
    }
    return result;
}
