#pragma once

#include "core/json.h"
#include "core/json_value_read.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace ImageStudio {

// The image studio's lenient readers, shared by every record of the area. They differ from
// JsonRead on purpose: integers also come from numeric texts, and numbers keep their kind (an
// integer stays an integer, a real a real). A value of the wrong kind never throws.
namespace ImageJson {

// The value under key, or nullptr when json is not an object or lacks it (null is a value).
using JsonRead::find;
// The value under the first key present and not null; an empty text counts as present. Unlike
// the video studio's, a null under second also gives nullptr.
const Json *firstPresent(const Json &json, std::string_view first, std::string_view second);

// Texts, flags, maps, lists and numbers: read as the video studio reads them.
using namespace JsonValueRead;

// A number truncated to its integer part; any other value's text form parsed as a decimal
// integer; fallback when that fails or the value is missing. Unlike the video studio's, a
// decimal text such as "2.9" is no integer.
qint64 intValue(const Json *value, qint64 fallback = 0);

} // namespace ImageJson

} // namespace ImageStudio
