#include "features/image/image_json.h"

#include <cmath>
#include <limits>

namespace ImageStudio::ImageJson {

namespace {

// The value's text form: a text as it is, anything else as its JSON text.
QString textForm(const Json &value)
{
    if (value.is_string())
        return utf8Text(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

// An optional sign and decimal digits, nothing else besides surrounding spaces.
std::optional<qint64> parseDecimalInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        const bool sign = i == 0 && (c == u'-' || c == u'+') && trimmed.size() > 1;
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<qint64> truncated(double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<qint64>::min()) ||
        whole >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(whole);
}

} // namespace

const Json *find(const Json &json, std::string_view key)
{
    if (!json.is_object())
        return nullptr;
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

const Json *firstPresent(const Json &json, std::string_view first, std::string_view second)
{
    const Json *value = find(json, first);
    if (value != nullptr && !value->is_null())
        return value;
    value = find(json, second);
    return value != nullptr && !value->is_null() ? value : nullptr;
}

std::optional<QString> nullableString(const Json *value)
{
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

QString text(const Json *value)
{
    return value != nullptr && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                                  : QString();
}

qint64 intValue(const Json *value, qint64 fallback)
{
    if (value == nullptr)
        return fallback;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const quint64 unsignedValue = value->get<quint64>();
        return unsignedValue > quint64(std::numeric_limits<qint64>::max()) ? fallback
                                                                           : qint64(unsignedValue);
    }
    if (value->is_number_float())
        return truncated(value->get<double>()).value_or(fallback);
    return parseDecimalInteger(textForm(*value)).value_or(fallback);
}

std::optional<Json> numberValue(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number())
        return *value;
    if (!value->is_string())
        return std::nullopt;
    const QString form = textForm(*value);
    if (const std::optional<qint64> integer = parseDecimalInteger(form))
        return Json(*integer);
    const QString trimmed = form.trimmed();
    // Only digits, a point, an exponent and signs: QString::toDouble would also take "inf".
    for (const QChar c : trimmed) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' &&
            c != u'e' && c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double parsed = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return Json(parsed);
}

Json mapValue(const Json *value)
{
    return value != nullptr && value->is_object() ? *value : Json::object();
}

QList<Json> mapList(const Json *value)
{
    QList<Json> maps;
    if (value == nullptr || !value->is_array())
        return maps;
    for (const Json &entry : *value) {
        if (entry.is_object())
            maps.append(entry);
    }
    return maps;
}

bool isTrue(const Json *value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

} // namespace ImageStudio::ImageJson
