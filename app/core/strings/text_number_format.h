#pragma once

#include <QString>

// Number forms used inside the bilingual texts. Every form is locale-independent: the same
// digits in English and Chinese.
namespace TextNumberFormat {

// Plain decimal with "," between groups of three digits: 1234567 gives "1,234,567".
QString groupedInteger(qint64 value);

// A whole number as that integer; otherwise rounded to two decimals, exact halves of the
// stored value away from zero, then trailing zeros and a bare point dropped: 12.5 gives
// "12.5", 2.999 gives "3", 0.125 gives "0.13".
QString amount(double value);

// The amount form followed by "%"; value is the percentage itself (12.5 gives "12.5%").
QString percent(double value);

// The shortest decimal that reads back as value, never in exponent form: 5 gives "5",
// 0.1 gives "0.1".
QString plainNumber(double value);

// Rounded to exactly two decimals, trailing zeros kept: 4 gives "4.00".
QString twoDecimals(double value);

} // namespace TextNumberFormat
