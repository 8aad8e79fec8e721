/*
 * Turns the JSON of one key into a record, with a lenient reader for each kind of value. The
 * readers take a pointer that may be null and answer a missing or mistyped value with a default,
 * so one bad field does not cost the rest of the record. ApiKeyRecord::fromJson looks the fields
 * up, several under two spellings, and hands each pointer to the reader for its type.
 */
#include "features/developer/keys/api_key_record.h"

#include "core/iso_date_time.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace ApiKeyRead {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Casting a double outside the qint64
// range is undefined, so values from 9.2e18 on, just under the largest qint64, are clamped first;
// NaN and the infinities give 0.
qint64 rounded(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::round(value);
    if (whole >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (whole <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

QString text(const Json *value)
{
    return value && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                       : QString();
}

} // namespace

std::optional<QString> nullableString(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const QString trimmed = text(value).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

ApiKeyStatus statusValue(const Json *value)
{
    const QString status = text(value);
    if (status == u"expired")
        return ApiKeyStatus::expired;
    if (status == u"revoked")
        return ApiKeyStatus::revoked;
    return ApiKeyStatus::active;
}

std::optional<QDateTime> dateValue(const Json *value)
{
    const QString date = text(value);
    if (date.isEmpty())
        return std::nullopt;
    return readIsoDateTime(date);
}

qint64 integerValue(const Json *value)
{
    if (!value)
        return 0;
    // This test has to come before the next one, which is also true for unsigned numbers. Values
    // above the qint64 maximum stop there instead of turning negative.
    if (value->is_number_unsigned())
        return qint64(
            std::min<quint64>(value->get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number())
        return rounded(value->get<double>());
    if (!value->is_string())
        return 0;
    const QString digits = text(value).trimmed();
    bool ok = false;
    // The exact parse comes first because a double cannot hold every integer above 2^53. "12.5"
    // fails here and is read as a double, giving 13.
    const qint64 whole = digits.toLongLong(&ok);
    if (ok)
        return whole;
    const double decimal = digits.toDouble(&ok);
    return ok ? rounded(decimal) : 0;
}

double numberValue(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        return 0;
    bool ok = false;
    const double number = text(value).trimmed().toDouble(&ok);
    return ok ? number : 0;
}

} // namespace ApiKeyRead

ApiKeyRecord ApiKeyRecord::fromJson(const Json &json)
{
    using namespace ApiKeyRead;
    const auto find = [&json](std::string_view key) {
        return JsonRead::find(json, key);
    };
    const auto either = [&json](std::string_view snake, std::string_view camel) {
        return JsonRead::firstPresent(json, {snake, camel});
    };
    ApiKeyRecord record;
    record.id = text(find("id"));
    record.name = text(find("name"));
    record.description = nullableString(find("description"));
    record.displayPrefix = text(either("display_prefix", "displayPrefix"));
    record.status = statusValue(find("status"));
    record.usageCount = integerValue(either("usage_count", "usageCount"));
    record.costMtdUsd = numberValue(either("cost_mtd_usd", "costMtdUsd"));
    record.createdAt = dateValue(either("created_at", "createdAt"));
    record.lastUsedAt = dateValue(either("last_used_at", "lastUsedAt"));
    return record;
}
