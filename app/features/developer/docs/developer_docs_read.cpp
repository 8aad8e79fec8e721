/*
 * Reads JSON values without failing on a wrong type: each reader tests the type before it converts
 * and otherwise gives a default. member answers a failed lookup with a shared null, so calls nest,
 * as in stringValue(member(json, "title")), with no check in between. Numbers and numeric texts
 * end in roundedInt, which confines them to the range of int.
 */
#include "features/developer/docs/developer_docs_read.h"

#include <cmath>
#include <limits>

namespace DeveloperDocsRead {

namespace {

int roundedInt(double value)
{
    // NaN and the infinities have no int value, and casting them would be undefined.
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    // The limits are applied before the cast, which is undefined for a double outside int's range:
    // 3e9 gives 2147483647.
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

} // namespace

const Json &member(const Json &object, const char *key)
{
    // Static because a reference to it is returned. A found member is likewise a reference into
    // object, which must outlive the result.
    static const Json kNull;
    if (!object.is_object())
        return kNull;
    const auto found = object.find(key);
    return found == object.end() ? kNull : *found;
}

QString stringValue(const Json &value, const QString &fallback)
{
    if (!value.is_string())
        return fallback;
    const QString text = QString::fromStdString(value.get<std::string>());
    return text.isEmpty() ? fallback : text;
}

QStringList stringList(const Json &value)
{
    QStringList texts;
    if (!value.is_array())
        return texts;
    for (const Json &element : value) {
        if (element.is_string())
            texts.append(QString::fromStdString(element.get<std::string>()));
    }
    return texts;
}

QList<Json> listValue(const Json &value)
{
    QList<Json> objects;
    if (!value.is_array())
        return objects;
    for (const Json &element : value) {
        if (element.is_object())
            objects.append(element);
    }
    return objects;
}

int intValue(const Json &value)
{
    if (value.is_number_integer()) {
        const auto number = value.get<long long>();
        return roundedInt(double(number));
    }
    if (value.is_number())
        return roundedInt(value.get<double>());
    if (!value.is_string())
        return 0;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok)
        return roundedInt(double(integer));
    // Reached only when the text is no whole number: "2.5" fails above, is read here and rounds to
    // 3.
    const double decimal = text.toDouble(&ok);
    return ok ? roundedInt(decimal) : 0;
}

} // namespace DeveloperDocsRead
