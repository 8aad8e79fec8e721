/*
 * Turns figures and times into the short texts of the usage page; the unit follows from the size
 * of the figure or from the billing mode, and no state is kept.
 */
#include "features/billing/usage/usage_format.h"

#include "core/credit_units.h"
#include "core/iso_date_time.h"
#include "core/strings/app_strings.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace UsageFormat {

namespace {

// value with one decimal, a ".0" dropped.
QString oneDecimal(double value)
{
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(u".0"_s))
        text.chop(2);
    return text;
}

} // namespace

QString tokens(qint64 n)
{
    if (n > 999'999)
        return oneDecimal(double(n) / 1'000'000.0) + u'M';
    if (n > 999)
        return oneDecimal(double(n) / 1000.0) + u'K';
    // Negative counts get the dash as well as zero.
    if (n < 1)
        return u"—"_s;
    return QString::number(n);
}

QString utc(const QString &text, bool wholeDay)
{
    const std::optional<QDateTime> moment = readIsoDateTime(text);
    if (!moment)
        return text;
    // The day itself can change here: 01:30 at an offset of +02:00 is 23:30 UTC on the day before.
    const QDateTime inUtc = moment->toUTC();
    return inUtc.toString(wholeDay ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm"_s) + u" UTC"_s;
}

QString amount(double usd, bool creditPack, const AppStrings &strings, int maxFractionDigits)
{
    if (creditPack)
        return formatCredits(usd, strings.creditsUnit(), maxFractionDigits);
    return u"$"_s + QString::number(usd, 'f', 2);
}

QString shortMoney(double usd)
{
    if (usd >= 1000)
        return u"$"_s + QString::number(usd / 1000.0, 'f', 1) + u'k';
    return u"$"_s + QString::number(usd, 'f', usd >= 10 ? 0 : 2);
}

} // namespace UsageFormat
