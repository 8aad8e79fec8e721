/*
 * Turns JSON values of varying types into integers, texts and times for the dashboard records.
 * Numbers and numeric texts meet in rounded(), which keeps the result within qint64.
 */
#include "features/billing/dashboard/dashboard_read.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace DashboardRead {

namespace {

qint64 rounded(double number)
{
    if (!std::isfinite(number))
        return 0;
    const double whole = std::round(number);
    // Just below the largest qint64, so the cast cannot overflow; 1e19 becomes the maximum
    // instead.
    constexpr double kLimit = 9.2e18;
    if (std::abs(whole) >= kLimit)
        return whole < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return qint64(whole);
}

} // namespace

qint64 integer(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
    if (value->is_number())
        return rounded(value->get<double>());
    if (!value->is_string())
        return 0;
    // Whole numbers are tried first, as a double would lose digits beyond 2^53.
    const QString read = value->get<QString>().trimmed();
    bool ok = false;
    const qint64 whole = read.toLongLong(&ok);
    if (ok)
        return whole;
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(read).hasMatch())
        return 0;
    return rounded(read.toDouble());
}

std::optional<qint64> optionalInteger(const Json *value)
{
    // Only a missing value is absent; a text such as "n/a" still gives 0.
    if (!value)
        return std::nullopt;
    return integer(value);
}

std::optional<QString> optionalText(const Json *value)
{
    const QString read = text(value).trimmed();
    if (read.isEmpty())
        return std::nullopt;
    return read;
}

std::optional<QDateTime> time(const Json *value)
{
    const QString read = text(value);
    if (read.isEmpty())
        return std::nullopt;
    return readIsoDateTime(read);
}

} // namespace DashboardRead
