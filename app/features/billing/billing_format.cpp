#include "features/billing/billing_format.h"

using namespace Qt::StringLiterals;

namespace BillingFormat {

QString formatNumber(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    QString grouped;
    for (qsizetype index = 0; index < integer.size(); ++index) {
        if (index > 0 && (integer.size() - index) % 3 == 0)
            grouped += u',';
        grouped += integer[index];
    }
    // "-0" after rounding a tiny negative value away is plain zero.
    const bool zero = grouped == u"0" && fraction.isEmpty();
    return (negative && !zero ? u"-"_s : QString()) + grouped + fraction;
}

QString money(double amount, const QString &currency)
{
    const QString fixed = QString::number(amount, 'f', 2);
    const QString code = currency.trimmed().toUpper();
    if (!code.isEmpty() && code != u"USD")
        return code + u' ' + fixed;
    return u'$' + fixed;
}

QString formatDate(const QDateTime &moment)
{
    return moment.toLocalTime().toString(u"yyyy-MM-dd"_s);
}

QString formatDateTime(const QDateTime &moment)
{
    return moment.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

} // namespace BillingFormat
