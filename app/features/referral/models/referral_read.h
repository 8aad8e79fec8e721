#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The lenient readers of the referral records. Every reader takes a JSON null like a missing
// value. A second key is read only when the first is absent or null: a first value of the
// wrong type is still the one taken (and reads as the default).
namespace ReferralRead {

// The value under key, else under fallback when the first is absent or null; nullptr when
// neither holds a value or json is no object.
const Json *member(const Json &json, std::string_view key, std::string_view fallback = {});

// An object, else an empty one.
Json mapValue(const Json *value);
// The object entries of an array, in order; anything else an empty list.
QList<Json> listValue(const Json *value);
// An integer itself; a real or a numeric text truncated toward zero (held in range); else 0.
qint64 intValue(const Json *value);
// The integer reading when above 0, else fallback.
qint64 positiveIntValue(const Json *value, qint64 fallback);
// fallback when missing; else the integer reading, or fallback when that is negative.
qint64 nonNegativeIntValue(const Json *value, qint64 fallback);
// A number itself; a numeric text; anything else 0.
double numberValue(const Json *value);
// None when missing; a number; a non-empty numeric text; anything else none.
std::optional<double> nullableNumValue(const Json *value);
// A string member, else the empty text.
QString text(const Json *value);
// A non-empty text, else none.
std::optional<QString> optionalText(const Json *value);
// A non-empty ISO 8601 text that parses, else none.
std::optional<QDateTime> dateTime(const Json *value);
// Only the JSON value true.
bool isTrue(const Json *value);

// Dollars to whole credits at 100 a dollar, halves away from zero.
qint64 usdToCredits(double usd);

} // namespace ReferralRead
