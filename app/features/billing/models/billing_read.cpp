#include "features/billing/models/billing_read.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>

#include <cmath>

namespace BillingRead {

namespace {

constexpr double kMillisecondsFrom = 100'000'000'000.0;
constexpr double kLargestMilliseconds = 9.0e18;

} // namespace

const Json *member(const Json &json, std::string_view key, std::string_view fallback)
{
    const Json *value = JsonRead::find(json, key);
    if ((!value || value->is_null()) && !fallback.empty())
        value = JsonRead::find(json, fallback);
    return value && !value->is_null() ? value : nullptr;
}

double numberValue(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        return 0;
    // Plain integers and decimals, as a server writes a number into a text.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    const QString text = value->get<QString>();
    if (!number.match(text).hasMatch())
        return 0;
    const double read = text.trimmed().toDouble();
    return std::isfinite(read) ? read : 0;
}

QString text(const Json *value)
{
    return value && value->is_string() ? value->get<QString>() : QString();
}

std::optional<QString> nullableString(const Json *value)
{
    QString read = text(value);
    if (read.isEmpty())
        return std::nullopt;
    return read;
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

std::optional<QDateTime> dateValue(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string()) {
        const QString read = value->get<QString>();
        if (read.isEmpty())
            return std::nullopt;
        return readIsoDateTime(read);
    }
    if (!value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    const double milliseconds = number > kMillisecondsFrom ? number : number * 1000.0;
    // Far beyond any calendar: the conversion to whole milliseconds would overflow.
    if (std::abs(milliseconds) >= kLargestMilliseconds)
        return std::nullopt;
    const QDateTime moment =
        QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(milliseconds)), Qt::UTC);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

bool isTrue(const Json *value)
{
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace BillingRead
