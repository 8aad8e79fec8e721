/*
 * Formats a calendar date in ICU's medium style, with Qt supplying the locale name and the
 * instant; an invalid date gives an empty string.
 */
#include "core/strings/medium_date.h"

#include <QDateTime>
#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

QString mediumDateText(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    // ICU can fail to create a format and return null; Qt's short form then stands in.
    if (!format)
        return locale.toString(date, QLocale::ShortFormat);
    // The calendar day as given: noon of that day in UTC, formatted in UTC.
    format->setTimeZone(*icu::TimeZone::getGMT());
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    format->format(UDate(noon.toMSecsSinceEpoch()), text);
    // Both sides hold UTF-16 units, and QString copies them before text is destroyed.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}
