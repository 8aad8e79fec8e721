#include "core/strings/text_number_format.h"

#include <charconv>
#include <cmath>

namespace TextNumberFormat {

namespace {

// Room for any finite double in fixed notation (up to 309 integer digits).
constexpr int kBufferSize = 400;

template <typename... Format> QString toChars(double value, Format... format)
{
    char buffer[kBufferSize];
    const auto result = std::to_chars(buffer, buffer + kBufferSize, value, format...);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A negative value that rounds to zero reads as zero.
    if (text.startsWith(u'-') && text.count(u'0') + text.count(u'.') == text.size() - 1)
        text.remove(0, 1);
    return text;
}

// True when value lies exactly half-way between two hundredths. Such a value is m/200 with
// m odd; to be a binary double it must also be m'/8 with m' odd, and scaling by 8 is exact.
bool isHundredthTie(double value)
{
    const double eighths = value * 8;
    return std::isfinite(eighths) && std::trunc(eighths) == eighths &&
           std::fabs(std::fmod(eighths, 2.0)) == 1.0;
}

} // namespace

QString groupedInteger(qint64 value)
{
    QString text = QString::number(value);
    const int firstDigit = value < 0 ? 1 : 0;
    for (int i = text.size() - 3; i > firstDigit; i -= 3)
        text.insert(i, u',');
    return text;
}

QString amount(double value)
{
    if (!std::isfinite(value))
        return plainNumber(value);
    if (std::trunc(value) == value)
        return toChars(value, std::chars_format::fixed);

    QString text;
    if (isHundredthTie(value)) {
        // to_chars breaks exact ties to even; these have exactly three decimals ending in 5,
        // and the hundredths digit is 2 or 7 (x.125, x.375, ...), so bumping it never carries.
        text = toChars(value, std::chars_format::fixed, 3);
        text.chop(1);
        const QChar last = text.back();
        text.back() = QChar(last.unicode() + 1);
    } else {
        text = toChars(value, std::chars_format::fixed, 2);
    }
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString percent(double value)
{
    return amount(value) + u'%';
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    return toChars(value, std::chars_format::fixed);
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace TextNumberFormat
