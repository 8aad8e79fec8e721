#pragma once

#include <QDateTime>
#include <QString>

// The number, money and date forms of the billing page, the same in both languages.
namespace BillingFormat {

// A whole value as its integer, otherwise two decimals without trailing zeros; the integer
// digits grouped by three with ",": 1234.5 gives "1,234.5", -50 gives "-50".
QString formatNumber(double value);
// Two decimals; "$" before them for US dollars (also an empty currency), else the currency
// in capitals and a blank: "EUR 10.00".
QString money(double amount, const QString &currency = QStringLiteral("usd"));
// The local date as yyyy-MM-dd.
QString formatDate(const QDateTime &moment);
// The local date and the 24-hour time: yyyy-MM-dd HH:mm.
QString formatDateTime(const QDateTime &moment);

} // namespace BillingFormat
