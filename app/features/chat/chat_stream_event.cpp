/*
 * Turns one frame of the answer stream into a ChatStreamEvent. The event name picks the type, and
 * the type decides which of content, response and error is filled from the decoded data. The data
 * itself is kept in the result for every type, so a reader of the other types finds its fields
 * there.
 */
#include "features/chat/chat_stream_event.h"

using namespace Qt::StringLiterals;

namespace {

ChatStreamEventType typeOf(const QString &event)
{
    // Two names, "artifact_ready" and "file_ready", lead to the same type, so readers handle one
    // case.
    static const QHash<QString, ChatStreamEventType> kTypes = {
        {u"pending"_s, ChatStreamEventType::pending},
        {u"heartbeat"_s, ChatStreamEventType::heartbeat},
        {u"run"_s, ChatStreamEventType::run},
        {u"delta"_s, ChatStreamEventType::delta},
        {u"progress"_s, ChatStreamEventType::progress},
        {u"reset"_s, ChatStreamEventType::reset},
        {u"artifact_ready"_s, ChatStreamEventType::artifactReady},
        {u"file_ready"_s, ChatStreamEventType::artifactReady},
        {u"done"_s, ChatStreamEventType::done},
        {u"error"_s, ChatStreamEventType::error},
    };
    // A name that is not in the table, "Delta" with a capital included, becomes unknown instead of
    // failing.
    return kTypes.value(event, ChatStreamEventType::unknown);
}

std::optional<QString> textAt(const Json &data, std::string_view key)
{
    const Json *value = JsonRead::find(data, key);
    // A value of another kind counts as missing: {"content": 5} gives none.
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

} // namespace

ChatStreamEvent ChatStreamEvent::fromFrame(const QString &event,
                                           const std::optional<Json> &object,
                                           const QString &rawData)
{
    ChatStreamEvent result;
    result.type = typeOf(event);
    // Without a decoded object an empty one stands in, so the lookups below find nothing and the
    // reference stays valid.
    result.data = object ? *object : Json::object();
    const Json &data = *result.data;
    switch (result.type) {
    case ChatStreamEventType::delta:
        // The raw data is used only when there is no text: {"content": ""} stays an empty string.
        result.content = textAt(data, "content").value_or(rawData);
        break;
    case ChatStreamEventType::progress:
        // Unlike a delta, a progress event without text leaves content empty; raw data is not
        // shown in its place.
        result.content = textAt(data, "content");
        break;
    case ChatStreamEventType::done:
        result.response = ChatSendResponse::fromJson(data);
        break;
    case ChatStreamEventType::error:
        result.error = textAt(data, "error").value_or(rawData);
        break;
    default:
        break;
    }
    return result;
}
