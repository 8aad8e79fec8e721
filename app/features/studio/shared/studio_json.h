#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The lenient readers of the studio's records. Texts, integers and flags come from JsonRead;
// these add the optional values and the copies of maps and lists the records keep.
namespace StudioJson {

// The integer under key (a real cut toward zero), else fallback.
qint64 integer(const Json &json, std::string_view key, qint64 fallback);
// The number under key as a real, else fallback.
double real(const Json &json, std::string_view key, double fallback);
// The number under key as a real, else none.
std::optional<double> optionalReal(const Json &json, std::string_view key);
// The text under key when it is not empty, else none.
std::optional<QString> nonEmptyString(const Json &json, std::string_view key);
// The ISO 8601 date or date-time under key in local time, else none.
std::optional<QDateTime> dateTime(const Json &json, std::string_view key);
// A copy of the value when it is an object, else an empty object.
Json map(const Json &value);
Json map(const Json &json, std::string_view key);
// Copies of the object entries of the value when it is an array, in order; else none.
QList<Json> mapList(const Json &value);

// Every object entry of the array under key read with T::fromJson, entries without an id kept.
template <typename T> QList<T> records(const Json &json, std::string_view key)
{
    return JsonRead::records<T>(JsonRead::array(json, key));
}

} // namespace StudioJson
