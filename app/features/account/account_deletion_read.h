#pragma once

#include "core/json_value_read.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The lenient readers of the account deletion records.
namespace AccountDeletionRead {

// The camel-case value, or the snake-case one when the first is missing or null; nullptr
// when neither is there.
const Json *field(const Json &json, std::string_view camel, std::string_view snake);
// A text that is not blank after trimming, trimmed; fallback for anything else.
QString stringValue(const Json *value, const QString &fallback = {});
std::optional<QString> nullableString(const Json *value);
// A number truncated toward zero, a text read as a decimal integer; 0 otherwise.
qint64 intValue(const Json *value);
// An ISO 8601 text in local time; none for anything else, numbers included.
std::optional<QDateTime> nullableDateValue(const Json *value);
// As nullableDateValue, the epoch instead of none.
QDateTime dateValue(const Json *value);

} // namespace AccountDeletionRead
