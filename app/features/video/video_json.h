#pragma once

#include "core/json.h"
#include "core/json_value_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace VideoStudio {

// The video studio's own lenient readers, used by every record of the area. They are not
// JsonRead: numbers also come from numeric texts, any value has a text form, and maps drop
// their null entries where a record says so. None of them throws.
namespace VideoJson {

// The value under key, or nullptr when json is not an object or lacks it (null is a value).
using JsonRead::find;
// The value under first unless it is absent or null, else the value under second (or nullptr).
// Unlike the image studio's, a null under second is given as it is.
const Json *firstPresent(const Json &json, std::string_view first, std::string_view second);

// Texts, flags, maps, lists and numbers: read as the image studio reads them.
using namespace JsonValueRead;

// The text form of every element of a list; an empty list for anything else.
QStringList stringList(const Json *value);
// A number unchanged; any other value's text form parsed as numberValue does; else none.
std::optional<Json> number(const Json *value);
// number truncated toward zero, else none.
std::optional<qint64> wholeNumber(const Json *value);
// numberValue truncated toward zero, else fallback.
qint64 intValue(const Json *value, qint64 fallback = 0);
// numberValue truncated toward zero, else none.
std::optional<qint64> nullableInt(const Json *value);
// A text in ISO 8601, in local time; else none.
std::optional<QDateTime> dateValue(const Json *value);
// A map without its null entries; an empty map for anything else.
Json objectMap(const Json *value);
// Every element of a list through objectMap (a non-map becomes an empty map).
QList<Json> objectMapList(const Json *value);
// The value's text form trimmed and upper-cased when it reads "#RRGGBB", else fallback.
QString hexColor(const Json *value, const QString &fallback);

} // namespace VideoJson

} // namespace VideoStudio
