#pragma once

#include <QString>

class AppStrings;

// How the usage page writes its figures.
namespace UsageFormat {

// 0 as "—", 1,500 as "1.5K", 2,000,000 as "2M".
QString tokens(qint64 n);
// A server time as "YYYY-MM-DD HH:MM UTC", or "YYYY-MM-DD UTC" for a whole day; a text that
// does not parse as it is.
QString utc(const QString &text, bool wholeDay);
// Credits (up to maxFractionDigits decimals) in the credit-pack mode, else "$" and two
// decimals.
QString amount(double usd, bool creditPack, const AppStrings &strings, int maxFractionDigits = 2);
// The chart's axis: "$1.2k", "$12", "$9.50".
QString shortMoney(double usd);

} // namespace UsageFormat
