#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// Lenient readers of one value that may be missing (nullptr, as JsonRead::find gives it), for
// records that look a value up first and read it after. None of them throws.
namespace JsonValueRead {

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
// A JSON number without its fraction (toward zero); none for a non-number or one out of range.
std::optional<qint64> truncatedInteger(const Json &number);

} // namespace JsonValueRead
