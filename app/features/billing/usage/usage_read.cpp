/*
 * Reads an integer from a JSON value of uncertain kind, with the caller's fallback when none can
 * be had.
 */
#include "features/billing/usage/usage_read.h"

#include <cmath>

namespace UsageRead {

qint64 intValue(const Json *value, qint64 fallback)
{
    if (!value)
        return fallback;
    if (value->is_number_integer())
        return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
    if (value->is_number()) {
        const double number = value->get<double>();
        // Keeps the cast below within qint64, whose limit is about 9.22e18; NaN and the infinities
        // give the fallback too.
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            return fallback;
        return qint64(std::trunc(number));
    }
    if (value->is_string()) {
        bool ok = false;
        const qint64 read = value->get<QString>().toLongLong(&ok, 10);
        return ok ? read : fallback;
    }
    return fallback;
}

} // namespace UsageRead
