/*
 * Reads a moment from either a text or a number and gives none for values it cannot turn into a
 * valid date.
 */
#include "features/billing/models/billing_read.h"

#include "core/iso_date_time.h"

#include <cmath>

namespace BillingRead {

namespace {

// 1,700,000,000 lies below this and is taken as seconds, 1,700,000,000,000 above it as
// milliseconds; both give the same moment.
constexpr double kMillisecondsFrom = 100'000'000'000.0;
constexpr double kLargestMilliseconds = 9.0e18;

} // namespace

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
    // Negative numbers are below the threshold too and so count as seconds: -86400 is one day
    // before the epoch.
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

} // namespace BillingRead
