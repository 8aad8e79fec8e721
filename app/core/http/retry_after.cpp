/*
 * Turns a Retry-After value into milliseconds, trying a number of seconds first and a date second.
 */
#include "core/http/retry_after.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace {

// IMF-fixdate, the form servers send; Qt's RFC 2822 reader takes the older forms.
QDateTime httpDate(const QString &value)
{
    // The C locale reads English day and month names whatever the user's language.
    QDateTime date =
        QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (date.isValid()) {
        // The quoted GMT is matched as mere text, so without this the time would count as local.
        date.setTimeZone(QTimeZone::utc());
        return date;
    }
    return QDateTime::fromString(value, Qt::RFC2822Date);
}

} // namespace

std::optional<std::chrono::milliseconds> retryAfterDelay(const QString &value, const QDateTime &now)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber) {
        if (seconds < 0)
            return std::nullopt;
        // Capped before the multiplication, which could otherwise overflow.
        constexpr qlonglong kLongest = std::numeric_limits<qint64>::max() / 1000;
        return std::chrono::milliseconds(std::min(seconds, kLongest) * 1000);
    }
    const QDateTime date = httpDate(text);
    if (!date.isValid())
        return std::nullopt;
    // A date 90 seconds after now gives 90000.
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(date)));
}
