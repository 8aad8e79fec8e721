/*
 * Reads a history entry leniently: a missing or non-text field falls back to another key or a
 * default.
 */
#include "features/chat/assistant_session_summary.h"

#include "features/chat/agentic_json.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> textAt(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

} // namespace

AssistantSessionSummary AssistantSessionSummary::fromJson(const Json &json)
{
    AssistantSessionSummary summary;
    // The fallback applies only when "session_id" is missing or not text; an empty text there is
    // kept and "id" is ignored.
    summary.id = textAt(json, "session_id").value_or(textAt(json, "id").value_or(QString()));
    const QString title = textAt(json, "title").value_or(QString());
    summary.title = title.isEmpty() ? u"New chat"_s : title;
    summary.preview =
        textAt(json, "preview").value_or(textAt(json, "first_message").value_or(QString()));
    const QString updated = textAt(json, "updated_at").value_or(QString());
    if (!updated.isEmpty())
        summary.updatedAt = AgenticJson::parseDate(updated);
    // A default QDateTime is invalid, so this one test covers both a missing and an unreadable
    // date.
    if (!summary.updatedAt.isValid())
        summary.updatedAt = QDateTime::currentDateTime();
    return summary;
}
