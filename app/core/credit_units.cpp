#include "core/credit_units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr double kCreditsPerUsd = 100.0;
constexpr int kMaximumFractionDigits = 100;
// A double has at most 1074 fraction digits, so this precision gives its exact expansion.
constexpr int kExactPrecision = 1100;

// The value with exactly fractionDigits fraction digits, a tie rounded away from zero.
// printf and std::format round the binary value too, but send exact ties to even, so
// 0.125 would read 0.12 there; here it reads 0.13, and 1.005 (stored just below) 1.00.
std::string fixedText(double value, int fractionDigits)
{
    // Sign, 309 integer digits, the point and the fraction digits.
    std::array<char, 1 + 309 + 1 + kExactPrecision + 8> buffer{};
    const auto result = std::to_chars(buffer.data(),
                                      buffer.data() + buffer.size(),
                                      std::fabs(value),
                                      std::chars_format::fixed,
                                      kExactPrecision);
    std::string digits(buffer.data(), result.ptr);
    const std::size_t point = digits.find('.');
    const bool roundUp = digits[point + 1 + std::size_t(fractionDigits)] >= '5';
    digits.resize(fractionDigits == 0 ? point : point + 1 + std::size_t(fractionDigits));
    if (roundUp) {
        auto position = digits.rbegin();
        for (; position != digits.rend(); ++position) {
            if (*position == '.')
                continue;
            if (*position != '9') {
                ++*position;
                break;
            }
            *position = '0';
        }
        if (position == digits.rend())
            digits.insert(digits.begin(), '1');
    }
    // -0.001 at two digits is a zero amount, not a negative one.
    const bool zero =
        std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
    if (std::signbit(value) && !zero)
        digits.insert(digits.begin(), '-');
    return digits;
}

QString plainNumber(double value, int fractionDigits = 2)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    fractionDigits = std::clamp(fractionDigits, 0, kMaximumFractionDigits);
    if (fractionDigits == 0 || std::trunc(value) == value)
        return QString::fromStdString(fixedText(value, 0));
    std::string text = fixedText(value, fractionDigits);
    // Only the fraction loses its trailing zeros, and the point with them when none remain.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return QString::fromStdString(text);
}

QString groupedNumber(double value, int fractionDigits)
{
    const QString plain = plainNumber(value, fractionDigits);
    const qsizetype point = plain.indexOf(u'.');
    QString integerPart = point < 0 ? plain : plain.left(point);
    const bool negative = integerPart.startsWith(u'-');
    if (negative)
        integerPart.remove(0, 1);
    for (qsizetype position = integerPart.size() - 3; position > 0; position -= 3)
        integerPart.insert(position, u',');
    QString text = negative ? QStringLiteral("-") + integerPart : integerPart;
    if (point >= 0)
        text += plain.mid(point);
    return text;
}

} // namespace

double creditsToUsd(double credits)
{
    return credits / kCreditsPerUsd;
}

double usdToCredits(double usd)
{
    return usd * kCreditsPerUsd;
}

QString editableCredits(double usd)
{
    return plainNumber(usdToCredits(usd), 2);
}

QString
formatCredits(double usd, const QString &unitLabel, int maximumFractionDigits, bool showUnit)
{
    const QString amount = groupedNumber(usdToCredits(usd), maximumFractionDigits);
    return showUnit ? amount + u' ' + unitLabel : amount;
}
