#pragma once

#include "core/utf8_text.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string_view>

// The one JSON type of the program: it keeps key order and tells integers from reals.
using Json = nlohmann::ordered_json;

// Lets a QString be written into a Json and read back as UTF-8 text.
template <> struct nlohmann::adl_serializer<QString>
{
    static void to_json(Json &json, const QString &text) { json = text.toStdString(); }
    static void from_json(const Json &json, QString &text)
    {
        text = utf8Text(json.get_ref<const std::string &>());
    }
};

// Lenient readers: a missing or mistyped value gives an empty text, zero, false or an
// empty list, never an exception. The overloads taking several keys accept the first
// one present with the right type, for fields the server sends in camel case or snake case.
namespace JsonRead {

using Keys = std::initializer_list<std::string_view>;

// The value under key when json is an object that holds it, else nullptr.
const Json *find(const Json &json, std::string_view key);
// The value under key when json is an object that holds it, else null.
const Json &entry(const Json &json, std::string_view key);
// The value under the first of keys that json holds and that is not null, else nullptr. Its
// type is the caller's to check: a mistyped first value is still the one taken. (The typed
// readers over keys below take the first value of their type instead, so they skip nulls too.)
const Json *firstPresent(const Json &json, Keys keys);

QString string(const Json &json, std::string_view key);
QString string(const Json &json, Keys keys);
std::optional<QString> optionalString(const Json &json, std::string_view key);

// Integers; a real number is truncated toward zero when it fits.
qint64 integer(const Json &json, std::string_view key);
qint64 integer(const Json &json, Keys keys);
std::optional<qint64> optionalInteger(const Json &json, std::string_view key);

double number(const Json &json, std::string_view key);
double number(const Json &json, Keys keys);

bool boolean(const Json &json, std::string_view key);
bool boolean(const Json &json, Keys keys);

// The object or array under key, else an empty one of that kind.
const Json &object(const Json &json, std::string_view key);
const Json &object(const Json &json, Keys keys);
const Json &array(const Json &json, std::string_view key);
const Json &array(const Json &json, Keys keys);

// The text entries of the array under key; entries of other types are skipped.
QStringList stringList(const Json &json, std::string_view key);

// The value itself read as text, number or flag (for array entries and top-level values).
QString toString(const Json &value);
qint64 toInteger(const Json &value);
double toNumber(const Json &value);
bool toBoolean(const Json &value);

// Reads every object entry of an array with T::fromJson.
template <typename T> QList<T> records(const Json &list)
{
    QList<T> result;
    if (!list.is_array())
        return result;
    for (const Json &entry : list) {
        if (entry.is_object())
            result.append(T::fromJson(entry));
    }
    return result;
}

// As records, dropping the entries whose id is empty.
template <typename T> QList<T> recordsWithId(const Json &list)
{
    QList<T> result = records<T>(list);
    result.removeIf([](const T &record) { return record.id.isEmpty(); });
    return result;
}

} // namespace JsonRead

// The deepest nesting of arrays and objects parseJson accepts.
constexpr int kJsonMaxDepth = 512;

// Parses text as JSON; nullopt for anything malformed (no exception escapes), and for
// arrays and objects nested deeper than kJsonMaxDepth. Every answer and file the program
// reads comes through here.
std::optional<Json> parseJson(QByteArrayView text);
// Compact UTF-8 text of a value.
QByteArray toJsonBytes(const Json &json);
