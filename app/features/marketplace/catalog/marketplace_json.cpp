/*
 * Reads fields out of loosely shaped JSON without failing on a wrong type: a reader checks the
 * type first and falls back to null, an empty value or a default. The keyed readers go through
 * value(), where a missing key and a non-object look alike, so nested lookups can be chained
 * without checks in between.
 */
#include "features/marketplace/catalog/marketplace_json.h"

using namespace Qt::StringLiterals;

namespace MarketplaceJson {

namespace {

// value() returns a reference, so the null it hands out for a miss has to outlive the call.
const Json kNull;

// What a JSON value reads as when it is turned into text: strings without their quotes.
QString textForm(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    return QString::fromStdString(value.dump());
}

} // namespace

// The result points into json or at kNull, so json must live as long as the result is used.
const Json &value(const Json &json, std::string_view key)
{
    if (!json.is_object())
        return kNull;
    const auto found = json.find(key);
    return found == json.end() ? kNull : *found;
}

QString text(const Json &json, std::string_view key)
{
    const Json &found = value(json, key);
    return found.is_string() ? found.get<QString>() : QString();
}

std::optional<QString> nullableText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    QString trimmed = value.get<QString>().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> nullableText(const Json &json, std::string_view key)
{
    return nullableText(value(json, key));
}

bool onlyTrue(const Json &json, std::string_view key)
{
    const Json &found = value(json, key);
    return found.is_boolean() && found.get<bool>();
}

bool notFalse(const Json &json, std::string_view key)
{
    const Json &found = value(json, key);
    // A value of another type, such as the text "false" or the number 0, still counts as true.
    return !(found.is_boolean() && !found.get<bool>());
}

Json mapValue(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

QList<Json> mapList(const Json &value)
{
    QList<Json> maps;
    if (!value.is_array())
        return maps;
    for (const Json &entry : value) {
        if (entry.is_object())
            maps.append(entry);
    }
    return maps;
}

QStringList stringList(const Json &value)
{
    QStringList texts;
    if (!value.is_array())
        return texts;
    for (const Json &entry : value) {
        if (!entry.is_string())
            continue;
        QString trimmed = entry.get<QString>().trimmed();
        if (!trimmed.isEmpty())
            texts.append(std::move(trimmed));
    }
    return texts;
}

std::optional<double> nullableNum(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    // Booleans, arrays and objects get here too, but their dumped text does not parse and gives
    // nullopt. The string " 12.5 " gives 12.5, and an empty string is absent rather than 0.
    const double parsed = textForm(value).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

double numValue(const Json &value)
{
    return nullableNum(value).value_or(0.0);
}

QString normalizeModelType(const QString &type)
{
    if (type.isEmpty() || type == u"text"_s)
        return u"chat"_s;
    return type;
}

} // namespace MarketplaceJson
