#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace ImageStudio {

// The image studio's own lenient readers, shared by every record of the area. They differ
// from JsonRead on purpose: integers also come from numeric texts, and numbers keep their kind
// (an integer stays an integer, a real a real). A value of the wrong kind never throws.
namespace ImageJson {

// The value under key, or nullptr when json is not an object or lacks it (null is a value).
const Json *find(const Json &json, std::string_view key);
// The value under the first key present and not null; an empty text counts as present.
const Json *firstPresent(const Json &json, std::string_view first, std::string_view second);

// The text when it is a non-empty text, otherwise none.
std::optional<QString> nullableString(const Json *value);
// The text when it is a text (empty included), otherwise empty.
QString text(const Json *value);
// A number truncated to its integer part; any other value's text form parsed as a decimal
// integer; fallback when that fails or the value is missing.
qint64 intValue(const Json *value, qint64 fallback = 0);
// A number unchanged; a text parsed as an integer or a decimal number; none otherwise.
std::optional<Json> numberValue(const Json *value);
// A copy when it is a map, otherwise an empty map.
Json mapValue(const Json *value);
// The map entries of a list, in order; an empty list for anything else.
QList<Json> mapList(const Json *value);
// True only for the value true.
bool isTrue(const Json *value);

} // namespace ImageJson

} // namespace ImageStudio
