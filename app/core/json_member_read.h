#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// Lenient readers of one member's value, for records that find a member once and read it
// as they need: nullptr (a member missing or null) and a value of the wrong type read alike.
// Unlike JsonRead's key lists, a second key is read only when the first is absent or null: a
// first value of the wrong type is still the one taken (and reads as the default).
namespace JsonMemberRead {

// The value under key, else under fallback when the first is absent or null; nullptr when
// neither holds a value or json is no object.
const Json *member(const Json &json, std::string_view key, std::string_view fallback = {});

// An object, else an empty one.
Json mapValue(const Json *value);
// The object entries of an array, in order; anything else an empty list.
QList<Json> listValue(const Json *value);
// A string, else the empty text.
QString text(const Json *value);
// A non-empty text, else none.
std::optional<QString> optionalText(const Json *value);
// Only the boolean true.
bool isTrue(const Json *value);
// A number; a text that numberInText reads; anything else 0.
double numberValue(const Json *value);

// A number as a server writes one into a text: a sign, digits with a fraction, an exponent,
// spaces around; none for anything else and for what is too large to hold.
std::optional<double> numberInText(const QString &text);

} // namespace JsonMemberRead
