#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The lenient readers of the billing records. Unlike JsonRead's key lists, a second key is
// read only when the first is absent or null: a first value of the wrong type is still the
// one taken (and reads as the default).
namespace BillingRead {

// The value under key, else under fallback when the first is absent or null; nullptr when
// neither holds a value.
const Json *member(const Json &json, std::string_view key, std::string_view fallback = {});

// A number unchanged; a text read as an integer or decimal number; anything else 0.
double numberValue(const Json *value);
// A string member, else the empty text.
QString text(const Json *value);
// A non-empty text, else none.
std::optional<QString> nullableString(const Json *value);
// An object, else an empty one.
Json mapValue(const Json *value);
// The object entries of an array, in order; anything else an empty list.
QList<Json> listValue(const Json *value);
// A non-empty ISO 8601 text, or a number: above 100,000,000,000 milliseconds since the epoch,
// else seconds; truncated to whole milliseconds, in UTC. Anything else none.
std::optional<QDateTime> dateValue(const Json *value);
// Only the boolean true.
bool isTrue(const Json *value);

} // namespace BillingRead
