#pragma once

#include "core/json.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The readers every agent-room answer goes through: objects and lists of objects are read
// leniently, required texts and dates strictly.
namespace AgenticJson {

inline constexpr char kProjectionFailed[] = "agentic_chat_projection_failed";

// Throws ApiRequestException "agentic_chat_projection_failed".
[[noreturn]] void projectionFailed();

// A copy of the value when it is an object, else an empty object.
Json record(const Json *value);
Json record(const Json &parent, std::string_view key);
// The object elements of the value when it is a list, else none.
QList<Json> records(const Json *value);
QList<Json> records(const Json &parent, std::string_view key);

// The non-empty text under key, else "agentic_chat_projection_failed".
QString requiredString(const Json &object, std::string_view key);
// requiredString parsed as an ISO 8601 date and time; FormatException when it does not parse.
QDateTime requiredDate(const Json &object, std::string_view key);
// Parses an ISO 8601 date and time; invalid when it does not parse.
QDateTime parseDate(const QString &text);
// The text under key, none when absent or null, ChatTypeError when it is another kind.
std::optional<QString> optionalText(const Json &object, std::string_view key);

// "completed", "failed", "canceled", "reconciliation_required".
bool isTerminalRunStatus(const QString &status);

// The object the UTF-8 text holds as JSON, none for anything else.
std::optional<Json> decodeJsonObject(QByteArrayView utf8);

} // namespace AgenticJson
