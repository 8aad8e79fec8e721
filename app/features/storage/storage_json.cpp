/*
 * Converts JSON values of uncertain kind into Qt types, giving a fallback or none where a value
 * does not fit. Callers pass a pointer to the value, and the readers treat nullptr like a value of
 * the wrong kind. The number readers take real JSON numbers directly and send everything else
 * through its text form, so a quoted number is accepted too. The plain variants build on the
 * nullable ones and only add a default.
 */
#include "features/storage/storage_json.h"

#include "core/iso_date_time.h"

#include <cmath>
#include <limits>

namespace StorageJson {

namespace {

// A string gives its bare content, any other value its JSON notation: 5 becomes "5" and true
// becomes "true", which the number parsers then reject.
QString textOf(const Json &value)
{
    return value.is_string() ? utf8Text(value.get_ref<const std::string &>())
                             : QString::fromStdString(value.dump());
}

std::optional<qint64> truncated(double number)
{
    // The limit is 2^63, one above the largest qint64, hence >= at the top; -2^63 itself fits,
    // hence < at the bottom. Converting a double outside this range, or NaN, to an integer is
    // undefined behaviour.
    if (!std::isfinite(number) || number >= 9.2233720368547758e18 ||
        number < -9.2233720368547758e18)
        return std::nullopt;
    return qint64(std::trunc(number));
}

// Decimal digits with an optional sign, or a "0x" hexadecimal number, blanks around.
std::optional<qint64> parseInteger(const QString &text)
{
    // The sign is taken off first so that it can stand before a hexadecimal prefix: " -0x1F "
    // leaves "0x1F", parsed as 31 and returned as -31.
    QString trimmed = text.trimmed();
    bool negative = false;
    if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-')) {
        negative = trimmed.startsWith(u'-');
        trimmed.remove(0, 1);
    }
    // toLongLong accepts a sign of its own, so without this test "--5" would pass as 5.
    if (trimmed.isEmpty() || trimmed.startsWith(u'+') || trimmed.startsWith(u'-'))
        return std::nullopt;
    bool ok = false;
    qint64 parsed = 0;
    if (trimmed.startsWith(u"0x", Qt::CaseInsensitive))
        parsed = trimmed.mid(2).toLongLong(&ok, 16);
    else
        parsed = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return negative ? -parsed : parsed;
}

} // namespace

const Json *at(const Json &json, std::string_view key)
{
    return JsonRead::find(json, key);
}

QString stringValue(const Json *value, const QString &fallback)
{
    if (value == nullptr || !value->is_string())
        return fallback;
    const QString text = utf8Text(value->get_ref<const std::string &>()).trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> nullableString(const Json *value)
{
    const QString text = stringValue(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> nullableIntValue(const Json *value)
{
    if (value == nullptr || value->is_null())
        return std::nullopt;
    // An unsigned value above the qint64 maximum would wrap to a negative number, so
    // 9223372036854775808 gives none.
    if (value->is_number_integer())
        return value->is_number_unsigned() &&
                       value->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                   ? std::nullopt
                   : std::optional<qint64>(value->get<qint64>());
    if (value->is_number())
        return truncated(value->get<double>());
    // Only whole numbers pass as text: "12" gives 12 but "12.5" gives none, while the JSON number
    // 12.5 was truncated to 12 above.
    return parseInteger(textOf(*value));
}

std::optional<double> nullableDoubleValue(const Json *value)
{
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    const double parsed = textOf(*value).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

qint64 intValue(const Json *value)
{
    return nullableIntValue(value).value_or(0);
}

bool boolValue(const Json *value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

const Json &mapValue(const Json *value)
{
    // Static because a reference is returned; a local empty map would be gone by the time the
    // caller reads it. In the other case the reference points to the caller's own value and lives
    // only as long as that.
    static const Json empty = Json::object();
    return value != nullptr && value->is_object() ? *value : empty;
}

std::optional<QDateTime> nullableDateValue(const Json *value)
{
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return readIsoDateTime(utf8Text(value->get_ref<const std::string &>()));
}

QDateTime dateValue(const Json *value)
{
    if (std::optional<QDateTime> date = nullableDateValue(value))
        return *date;
    return QDateTime::fromMSecsSinceEpoch(0).toLocalTime();
}

QStringList stringList(const Json *value)
{
    QStringList result;
    if (value == nullptr || !value->is_array())
        return result;
    for (const Json &entry : *value) {
        // Skipped before textOf(), which would turn null into the text "null". For example [" a ",
        // null, 5, ""] gives "a" and "5".
        if (entry.is_null())
            continue;
        const QString text = textOf(entry).trimmed();
        if (!text.isEmpty())
            result.append(text);
    }
    return result;
}

QList<Json> listOfMaps(const Json *value)
{
    QList<Json> result;
    if (value == nullptr || !value->is_array())
        return result;
    for (const Json &entry : *value) {
        if (entry.is_object())
            result.append(entry);
    }
    return result;
}

} // namespace StorageJson
