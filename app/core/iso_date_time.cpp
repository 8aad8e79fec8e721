/*
 * Reads ISO 8601 text into local time and writes valid moments as UTC, so a round trip keeps the
 * instant.
 */
#include "core/iso_date_time.h"

std::optional<QDateTime> readIsoDateTime(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QString writeIsoDateTime(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}
