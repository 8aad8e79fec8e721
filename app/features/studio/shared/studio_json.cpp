/*
 * Looks values up by key and turns a missing or wrongly typed one into a fallback, none or an
 * empty container, so that a record can be read without checking its fields first.
 */
#include "features/studio/shared/studio_json.h"

#include "core/iso_date_time.h"

namespace StudioJson {

qint64 integer(const Json &json, std::string_view key, qint64 fallback)
{
    return JsonRead::optionalInteger(json, key).value_or(fallback);
}

double real(const Json &json, std::string_view key, double fallback)
{
    return optionalReal(json, key).value_or(fallback);
}

// Whole numbers count too, so 2 gives 2.0, but a text such as "1.5" is not converted and gives
// none.
std::optional<double> optionalReal(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<QString> nonEmptyString(const Json &json, std::string_view key)
{
    const QString text = JsonRead::string(json, key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QDateTime> dateTime(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    // Only texts are parsed, so a numeric timestamp gives none.
    if (!value || !value->is_string())
        return std::nullopt;
    return readIsoDateTime(JsonRead::toString(*value));
}

Json map(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json map(const Json &json, std::string_view key)
{
    return JsonRead::object(json, key);
}

// Other entries are dropped, not replaced: [{}, 3, {}] gives two results, so positions may differ
// from the array's.
QList<Json> mapList(const Json &value)
{
    QList<Json> result;
    if (!value.is_array())
        return result;
    for (const Json &entry : value) {
        if (entry.is_object())
            result.append(entry);
    }
    return result;
}

} // namespace StudioJson
