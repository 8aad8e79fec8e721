/*
 * Turns loosely typed JSON fields into Qt values, with a missing field or a wrong type becoming a
 * default instead of an error. The pointer that field picks goes straight into the other readers,
 * so each of them accepts nullptr and checks the type before it reads.
 */
#include "features/account/account_deletion_read.h"

#include "core/iso_date_time.h"

#include <cmath>
#include <limits>

namespace AccountDeletionRead {

const Json *field(const Json &json, std::string_view camel, std::string_view snake)
{
    const Json *value = JsonRead::find(json, camel);
    // Only a missing or null value falls through to the second key; a blank text under the first
    // one still wins.
    if (!value || value->is_null())
        value = JsonRead::find(json, snake);
    return value;
}

QString stringValue(const Json *value, const QString &fallback)
{
    if (!value || !value->is_string())
        return fallback;
    const QString text = value->get<QString>().trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> nullableString(const Json *value)
{
    QString text = stringValue(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

qint64 intValue(const Json *value)
{
    if (!value)
        return 0;
    // An unsigned value above the qint64 maximum is clamped to it, as a plain cast would turn it
    // negative.
    if (value->is_number_integer())
        return value->is_number_unsigned()
                   ? qint64(std::min<quint64>(value->get<quint64>(),
                                              std::numeric_limits<qint64>::max()))
                   : value->get<qint64>();
    if (value->is_number_float()) {
        // 2.9 gives 2 and -2.9 gives -2. The test below is negated because a comparison with NaN
        // is false, which sends NaN to 0 as well.
        const double number = std::trunc(value->get<double>());
        // Outside qint64 (or not a number) there is no integer to give.
        if (!(std::abs(number) < 9.2e18))
            return 0;
        return qint64(number);
    }
    if (value->is_string()) {
        bool ok = false;
        // The whole text has to be an integer: " 42 " gives 42, while "42.5" gives 0.
        const qint64 parsed = value->get<QString>().trimmed().toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    return 0;
}

std::optional<QDateTime> nullableDateValue(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return readIsoDateTime(value->get<QString>());
}

QDateTime dateValue(const Json *value)
{
    return nullableDateValue(value).value_or(QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
}

} // namespace AccountDeletionRead
