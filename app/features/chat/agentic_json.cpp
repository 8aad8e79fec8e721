/*
 * Reads fields out of JSON with two degrees of strictness. The record readers turn a missing or
 * wrong kind into something empty, while requiredString, requiredDate and optionalText throw, each
 * kind of failure with its own exception type. Results are copies, so they do not depend on the
 * source staying alive.
 */
#include "features/chat/agentic_json.h"

#include "features/chat/chat_type_error.h"

#include "core/api/api_request_exception.h"
#include "core/format_exception.h"

using namespace Qt::StringLiterals;

namespace AgenticJson {

void projectionFailed()
{
    throw ApiRequestException(QString::fromLatin1(kProjectionFailed));
}

Json record(const Json *value)
{
    return value != nullptr && value->is_object() ? *value : Json::object();
}

Json record(const Json &parent, std::string_view key)
{
    // An absent key ends as an empty object, so lookups can be chained without checks.
    return record(JsonRead::find(parent, key));
}

QList<Json> records(const Json *value)
{
    QList<Json> result;
    if (value == nullptr || !value->is_array())
        return result;
    // Other elements are skipped, so positions can shift: [{"a":1}, 3, {}] gives two objects.
    for (const Json &entry : *value) {
        if (entry.is_object())
            result.append(entry);
    }
    return result;
}

QList<Json> records(const Json &parent, std::string_view key)
{
    return records(JsonRead::find(parent, key));
}

QString requiredString(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    if (value == nullptr || !value->is_string() || value->get<std::string>().empty())
        projectionFailed();
    // projectionFailed does not return, so value is a non-empty text here.
    return utf8Text(value->get_ref<const std::string &>());
}

QDateTime parseDate(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed;
}

QDateTime requiredDate(const Json &object, std::string_view key)
{
    const QString text = requiredString(object, key);
    const QDateTime parsed = parseDate(text);
    // A missing or empty text has already thrown in requiredString; this failure means a text that
    // is no date.
    if (!parsed.isValid())
        throw FormatException(u"Invalid date format: %1"_s.arg(text));
    return parsed;
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    // Null counts as absent, but an empty text is returned as it is, unlike in requiredString.
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw ChatTypeError(u"\"%1\" is not text"_s.arg(QLatin1StringView(key.data(), key.size())));
    return utf8Text(value->get_ref<const std::string &>());
}

bool isTerminalRunStatus(const QString &status)
{
    // AgenticRunState::applyEvent also tests event types against this list, so a status added here
    // becomes an event type that ends a run.
    return status == u"completed" || status == u"failed" || status == u"canceled" ||
           status == u"reconciliation_required";
}

std::optional<Json> decodeJsonObject(QByteArrayView utf8)
{
    std::optional<Json> decoded = parseJson(utf8);
    // Valid JSON of another kind, such as [1], gives none just as unparsable text does.
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    return decoded;
}

} // namespace AgenticJson
