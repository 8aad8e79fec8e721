/*
 * Formats a server's date-time text for a locale, parsing it first and returning the input when
 * that fails.
 */
#include "features/developer/support/support_date.h"

#include "core/iso_date_time.h"

QString supportDate(const QLocale &locale, const QString &text)
{
    const std::optional<QDateTime> moment = readIsoDateTime(text);
    if (!moment)
        return text;
    return locale.toString(moment->date(), QLocale::ShortFormat) + u' ' +
           locale.toString(moment->time(), QLocale::ShortFormat);
}
