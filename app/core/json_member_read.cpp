/*
 * Reads a single JSON member leniently: member() does the lookup, and the other readers turn the
 * pointer it gives into a map, list, text, flag or number. Each reader that takes a pointer tests
 * for nullptr before the type, so a lookup's result can be passed straight in.
 */
#include "core/json_member_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace JsonMemberRead {

const Json *member(const Json &json, std::string_view key, std::string_view fallback)
{
    // An empty fallback counts as no second key, so a member whose name is empty cannot be the
    // fallback.
    if (fallback.empty())
        return JsonRead::firstPresent(json, {key});
    return JsonRead::firstPresent(json, {key, fallback});
}

Json mapValue(const Json *value)
{
    return value && value->is_object() ? *value : Json::object();
}

QList<Json> listValue(const Json *value)
{
    QList<Json> entries;
    if (value && value->is_array())
        std::copy_if(value->begin(),
                     value->end(),
                     std::back_inserter(entries),
                     [](const Json &entry) { return entry.is_object(); });
    return entries;
}

QString text(const Json *value)
{
    return value && value->is_string() ? value->get<QString>() : QString();
}

std::optional<QString> optionalText(const Json *value)
{
    QString read = text(value);
    return read.isEmpty() ? std::nullopt : std::optional<QString>(std::move(read));
}

bool isTrue(const Json *value)
{
    return value && value->is_boolean() && value->get<bool>();
}

double numberValue(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? number : 0;
    }
    if (value->is_string())
        return numberInText(value->get<QString>()).value_or(0);
    return 0;
}

std::optional<double> numberInText(const QString &text)
{
    // Takes "5.", ".5" and "-2e3", but not "." or "0x10", since a digit is required and the
    // pattern spans the whole text.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double read = text.trimmed().toDouble();
    // "1e999" fits the pattern but overflows to infinity, so it ends here.
    if (!std::isfinite(read))
        return std::nullopt;
    return read;
}

} // namespace JsonMemberRead
