/*
 * Converts loosely typed JSON values into integers, decimals, times and credits for the referral
 * records. The integer variants build on one reader and differ in when they use their fallback.
 * Reals, numeric texts and credit amounts pass through one truncating helper that keeps them
 * within qint64.
 */
#include "features/referral/models/referral_read.h"

#include "core/iso_date_time.h"

#include <cmath>
#include <limits>

namespace ReferralRead {

namespace {

// 2.9 gives 2 and -2.9 gives -2. NaN and the infinities give 0.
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

qint64 intValue(const Json *value)
{
    if (!value)
        return 0;
    // The integer test is also true for unsigned values, so these are excluded here and get their
    // own range check below.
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
        return truncated(JsonValueRead::numberInText(value->get<QString>()).value_or(0));
    return 0;
}

qint64 positiveIntValue(const Json *value, qint64 fallback)
{
    const qint64 read = intValue(value);
    return read > 0 ? read : fallback;
}

// The fallback does not cover a present value of the wrong type: a JSON true reads as 0, and 0 is
// returned.
qint64 nonNegativeIntValue(const Json *value, qint64 fallback)
{
    if (!value)
        return fallback;
    const qint64 read = intValue(value);
    return read < 0 ? fallback : read;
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
        return JsonValueRead::numberInText(read);
    }
    return std::nullopt;
}

std::optional<QDateTime> dateTime(const Json *value)
{
    const std::optional<QString> read = JsonValueRead::optionalText(value);
    if (!read)
        return std::nullopt;
    return readIsoDateTime(*read);
}

// Rounding before truncating matters: 0.29 * 100 is slightly below 29 in binary and would
// otherwise lose a credit.
qint64 usdToCredits(double usd)
{
    // std::round takes halves away from zero.
    return truncated(std::round(usd * 100.0));
}

} // namespace ReferralRead
