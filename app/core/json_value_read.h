#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// Lenient readers of one value that may be missing (nullptr, as JsonRead::find gives it), for
// records that look a value up first and read it after: nullptr (a member missing or null) and
// a value of the wrong type read alike. None of them throws.
namespace JsonValueRead {

// The value under key, else under fallback when the first is absent or null; nullptr when
// neither holds a value or json is no object. Unlike JsonRead's key lists, a first value of
// the wrong type is still the one taken (and reads as the default).
const Json *member(const Json &json, std::string_view key, std::string_view fallback = {});

// The text when it is a text (empty included), otherwise empty.
QString text(const Json *value);
// The text when it is a non-empty text, otherwise none.
std::optional<QString> optionalText(const Json *value);
// A text as it is; none as the empty text; any other value as its JSON text.
QString textForm(const Json *value);
// True only for the value true.
bool isTrue(const Json *value);
// A copy when it is a map, otherwise an empty map.
Json mapValue(const Json *value);
// The map entries of a list, in order; an empty list for anything else.
QList<Json> mapList(const Json *value);
// A number unchanged; a text parsed as a finite decimal number (an integer when it has no
// point or exponent); none otherwise.
std::optional<Json> numberValue(const Json *value);
// As numberValue, as a double; 0 for none.
double numberOrZero(const Json *value);
// A number as a server writes one into a text, by numberValue's rule; none for anything else
// and for what is too large to hold.
std::optional<double> numberInText(const QString &text);
// A JSON number without its fraction (toward zero); none for a non-number or one out of range.
std::optional<qint64> truncatedInteger(const Json &number);

} // namespace JsonValueRead
