/*
 * Implements the lenient JSON readers that the records of this area build on. The value readers
 * take the pointer that find returns, null for a missing key, and answer an unusable value with an
 * empty result or the caller's fallback. The integer readers first parse with numberValue and then
 * cut off the fraction with truncatedInteger.
 */
#include "features/video/video_json.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace VideoStudio::VideoJson {

const Json *firstPresent(const Json &json, std::string_view first, std::string_view second)
{
    const Json *value = find(json, first);
    if (value != nullptr && !value->is_null())
        return value;
    return find(json, second);
}

QStringList stringList(const Json *value)
{
    QStringList texts;
    if (value == nullptr || !value->is_array())
        return texts;
    for (const Json &entry : *value)
        texts.append(textForm(&entry));
    return texts;
}

std::optional<Json> number(const Json *value)
{
    // The JSON text of a flag, a list or a map never reads as a number: only texts parse.
    return numberValue(value);
}

std::optional<qint64> wholeNumber(const Json *value)
{
    const std::optional<Json> parsed = number(value);
    return parsed ? truncatedInteger(*parsed) : std::nullopt;
}

qint64 intValue(const Json *value, qint64 fallback)
{
    return nullableInt(value).value_or(fallback);
}

std::optional<qint64> nullableInt(const Json *value)
{
    const std::optional<Json> parsed = numberValue(value);
    return parsed ? truncatedInteger(*parsed) : std::nullopt;
}

std::optional<QDateTime> dateValue(const Json *value)
{
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return readIsoDateTime(text(value));
}

Json objectMap(const Json *value)
{
    Json map = Json::object();
    if (value == nullptr || !value->is_object())
        return map;
    // Only the top level is filtered: {"a":null,"b":{"c":null}} becomes {"b":{"c":null}}.
    for (const auto &[key, entry] : value->items()) {
        if (!entry.is_null())
            map[key] = entry;
    }
    return map;
}

QList<Json> objectMapList(const Json *value)
{
    QList<Json> maps;
    if (value == nullptr || !value->is_array())
        return maps;
    // A non-map keeps its place as an empty map, so indexes still match the source list.
    for (const Json &entry : *value)
        maps.append(objectMap(&entry));
    return maps;
}

QString hexColor(const Json *value, const QString &fallback)
{
    static const QRegularExpression kHex(u"^#[0-9A-F]{6}$"_s);
    if (value == nullptr || value->is_null())
        return fallback;
    // Trimming and upper-casing come before the match because the pattern accepts capitals only: "
    // #ff8800 " gives "#FF8800", while the short "#F80" gives the fallback, which is returned
    // unchecked.
    const QString candidate = textForm(value).trimmed().toUpper();
    return kHex.match(candidate).hasMatch() ? candidate : fallback;
}

} // namespace VideoStudio::VideoJson
