#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// The lenient readers of the storage records and service. They never throw; a reader gives
// none only where its name says so. Each takes the value itself, or nullptr when the key is
// absent.
namespace StorageJson {

// The value under key when json is a map holding it, else nullptr.
const Json *at(const Json &json, std::string_view key);

// The trimmed text when it is a text that is not blank, else fallback.
QString stringValue(const Json *value, const QString &fallback = QString());
// The trimmed text when it is a text that is not blank, else none.
std::optional<QString> nullableString(const Json *value);
// A number truncated; any other value read as an integer text; none when that fails.
std::optional<qint64> nullableIntValue(const Json *value);
// A number as a real; any other value read as a real text; none when that fails.
std::optional<double> nullableDoubleValue(const Json *value);
// As nullableIntValue, with 0 for none.
qint64 intValue(const Json *value);
// True only for the JSON value true.
bool boolValue(const Json *value);
// The map itself, else an empty map.
const Json &mapValue(const Json *value);
// An ISO 8601 text as an instant in local time; none for anything else.
std::optional<QDateTime> nullableDateValue(const Json *value);
// nullableDateValue, else the epoch in local time.
QDateTime dateValue(const Json *value);
// The non-null elements of a list as trimmed texts, blank ones dropped.
QStringList stringList(const Json *value);
// The elements of a list that are maps.
QList<Json> listOfMaps(const Json *value);

// Every map entry of a list read with T::fromJson, those with an empty id dropped.
template <typename T> QList<T> records(const Json *value)
{
    QList<T> result;
    for (const Json &entry : listOfMaps(value)) {
        T record = T::fromJson(entry);
        if (!record.id.isEmpty())
            result.append(std::move(record));
    }
    return result;
}

} // namespace StorageJson
