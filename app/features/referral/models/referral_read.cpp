#include "features/referral/models/referral_read.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ReferralRead {

namespace {

// A number written into a text: optional sign, digits with an optional fraction, exponent.
std::optional<double> parsedNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double read = text.trimmed().toDouble();
    if (!std::isfinite(read))
        return std::nullopt;
    return read;
}

qint64 truncated(double number)
{
    if (!std::isfinite(number))
        return 0;
    // Beyond the range of qint64 the cast is undefined: hold it at the ends.
    constexpr double kLimit = 9.2e18;
    if (number >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (number <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(number));
}

} // namespace

const Json *member(const Json &json, std::string_view key, std::string_view fallback)
{
    const Json *value = JsonRead::find(json, key);
    if ((!value || value->is_null()) && !fallback.empty())
        value = JsonRead::find(json, fallback);
    return value && !value->is_null() ? value : nullptr;
}

Json mapValue(const Json *value)
{
    return value && value->is_object() ? *value : Json::object();
}

QList<Json> listValue(const Json *value)
{
    QList<Json> entries;
    if (!value || !value->is_array())
        return entries;
    for (const Json &entry : *value) {
        if (entry.is_object())
            entries.append(entry);
    }
    return entries;
}

qint64 intValue(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(number);
    }
    if (value->is_number())
        return truncated(value->get<double>());
    if (value->is_string())
        return truncated(parsedNumber(value->get<QString>()).value_or(0));
    return 0;
}

qint64 positiveIntValue(const Json *value, qint64 fallback)
{
    const qint64 read = intValue(value);
    return read > 0 ? read : fallback;
}

qint64 nonNegativeIntValue(const Json *value, qint64 fallback)
{
    if (!value)
        return fallback;
    const qint64 read = intValue(value);
    return read < 0 ? fallback : read;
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
        return parsedNumber(value->get<QString>()).value_or(0);
    return 0;
}

std::optional<double> nullableNumValue(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        const QString read = value->get<QString>();
        if (read.isEmpty())
            return std::nullopt;
        return parsedNumber(read);
    }
    return std::nullopt;
}

QString text(const Json *value)
{
    return value && value->is_string() ? value->get<QString>() : QString();
}

std::optional<QString> optionalText(const Json *value)
{
    QString read = text(value);
    if (read.isEmpty())
        return std::nullopt;
    return read;
}

std::optional<QDateTime> dateTime(const Json *value)
{
    const std::optional<QString> read = optionalText(value);
    if (!read)
        return std::nullopt;
    return readIsoDateTime(*read);
}

bool isTrue(const Json *value)
{
    return value && value->is_boolean() && value->get<bool>();
}

qint64 usdToCredits(double usd)
{
    // std::round takes halves away from zero.
    return truncated(std::round(usd * 100.0));
}

} // namespace ReferralRead
