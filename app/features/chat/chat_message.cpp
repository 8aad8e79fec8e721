/*
 * Builds message records from JSON and derives changed copies and image addresses from them.
 * Reading puts a substitute where a field is unusable: a generated id, the assistant role, the
 * current time. The parts are stored unchecked, so the code that walks them tests their shape
 * itself. The two functions at the end translate a feedback rating from and to its text.
 */
#include "features/chat/chat_message.h"

#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

QDateTime parsedDate(const Json *value)
{
    if (value == nullptr || !value->is_string())
        return {};
    const QString text = utf8Text(value->get_ref<const std::string &>());
    if (text.isEmpty())
        return {};
    // A text that neither format accepts leaves an invalid date, which fromJson replaces with the
    // current time.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed;
}

} // namespace

QString ChatMessage::fallbackId()
{
    // Shared by all callers in the process and atomic, so two threads cannot draw the same number.
    // The suffix also keeps ids apart when the system clock is set back.
    static std::atomic<quint64> counter{0};
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    return u"message-%1-%2"_s.arg(QString::number(micros), QString::number(++counter));
}

ChatMessage ChatMessage::fromJson(const Json &json)
{
    ChatMessage message;
    const Json *id = JsonRead::find(json, "id");
    // An empty id counts as none: several messages sharing "" would hide together.
    if (id != nullptr && id->is_string() && !id->get<std::string>().empty())
        message.id = utf8Text(id->get_ref<const std::string &>());
    else
        message.id = fallbackId();

    const QString role = JsonRead::string(json, "role");
    // Any other role text leaves the member's default, assistant.
    if (role == u"user")
        message.role = ChatMessageRole::user;
    else if (role == u"system")
        message.role = ChatMessageRole::system;

    message.content = JsonRead::string(json, "content");
    message.createdAt = parsedDate(JsonRead::find(json, "created_at"));
    if (!message.createdAt.isValid())
        message.createdAt = QDateTime::currentDateTime();

    if (const Json *metadata = JsonRead::find(json, "metadata"); metadata && metadata->is_object())
        message.metadata = *metadata;

    // The first key with a non-null value wins: a null under "content_parts" still lets
    // "contentParts" be tried. Whatever is found is kept, even if it is not an array.
    for (const std::string_view key :
         {std::string_view("content_parts"), std::string_view("contentParts")}) {
        const Json *parts = JsonRead::find(json, key);
        if (parts != nullptr && !parts->is_null()) {
            message.contentParts = *parts;
            break;
        }
    }
    return message;
}

ChatMessage ChatMessage::copyWith(const Changes &changes) const
{
    ChatMessage copy = *this;
    // An optional holding an empty string still replaces the old text; only an unset one keeps it.
    if (changes.content)
        copy.content = *changes.content;
    if (changes.createdAt)
        copy.createdAt = *changes.createdAt;
    if (changes.error)
        copy.error = *changes.error;
    if (changes.isStreaming)
        copy.isStreaming = *changes.isStreaming;
    if (changes.metadata)
        copy.metadata = *changes.metadata;
    return copy;
}

QList<QString> ChatMessage::imageUrls() const
{
    QList<QString> urls;
    if (!contentParts || !contentParts->is_array())
        return urls;
    for (const Json &part : *contentParts) {
        // The object test comes first, so stray texts or numbers in the array are skipped without
        // a key lookup.
        if (!part.is_object() || JsonRead::string(part, "type") != u"image")
            continue;
        const QString url = JsonRead::string(part, "url").trimmed();
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}

std::optional<ChatFeedbackRating> chatFeedbackRatingFrom(const QString &value)
{
    if (value == u"up")
        return ChatFeedbackRating::up;
    if (value == u"down")
        return ChatFeedbackRating::down;
    return std::nullopt;
}

QString chatFeedbackRatingName(ChatFeedbackRating rating)
{
    return rating == ChatFeedbackRating::up ? u"up"_s : u"down"_s;
}
