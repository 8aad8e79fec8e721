/*
 * Reads a JSON value that may be missing and answers with a default or none when the type does not
 * fit. Numbers go through numberValue(), which keeps a JSON number as it is and parses a text
 * strictly; numberOrZero() and numberInText() build on it, so the three agree on which texts are
 * numbers. truncatedInteger() then narrows a JSON number to 64 bits.
 */
#include "core/json_value_read.h"

#include <cmath>
#include <limits>

namespace JsonValueRead {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An optional sign, digits with at most one point (a digit on one side at least) and an
// optional exponent. Rules out "inf", "NaN", hexadecimal and everything else toDouble takes.
bool isDecimalNumber(QStringView text, bool &integral)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i]))
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    // Catches an empty text, a lone sign and a lone point, none of which holds a digit.
    if (digits == 0)
        return false;
    bool exponent = false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        exponent = true;
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // "12" is integral; "12.0" and "1e3" are not, although their values are whole. The earlier
    // returns leave the flag untouched.
    integral = !point && !exponent;
    // Leftover characters fail the text: for "12px" the scan stops at 2 of 4.
    return i == text.size();
}

} // namespace

const Json *member(const Json &json, std::string_view key, std::string_view fallback)
{
    if (fallback.empty())
        return JsonRead::firstPresent(json, {key});
    return JsonRead::firstPresent(json, {key, fallback});
}

QString text(const Json *value)
{
    return value != nullptr && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                                  : QString();
}

std::optional<QString> optionalText(const Json *value)
{
    // Tests the stored bytes for emptiness, so an empty text becomes none without being converted.
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

QString textForm(const Json *value)
{
    if (value == nullptr)
        return {};
    if (value->is_string())
        return utf8Text(value->get_ref<const std::string &>());
    // Gives the number 3 as "3" and true as "true"; texts returned above, so they get no JSON
    // quotes.
    return QString::fromStdString(value->dump());
}

bool isTrue(const Json *value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

Json mapValue(const Json *value)
{
    return value != nullptr && value->is_object() ? *value : Json::object();
}

QList<Json> mapList(const Json *value)
{
    QList<Json> maps;
    if (value == nullptr || !value->is_array())
        return maps;
    for (const Json &entry : *value) {
        if (entry.is_object())
            maps.append(entry);
    }
    return maps;
}

std::optional<Json> numberValue(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number())
        return *value;
    if (!value->is_string())
        return std::nullopt;
    // Trimmed first, because isDecimalNumber() accepts no spaces.
    const QString trimmed = text(value).trimmed();
    bool integral = false;
    if (!isDecimalNumber(trimmed, integral))
        return std::nullopt;
    if (integral) {
        bool ok = false;
        // Digits beyond 64 bits, such as "9223372036854775808", fail here and go on to the double
        // below, which keeps the magnitude but not each digit.
        const qint64 parsed = trimmed.toLongLong(&ok);
        if (ok)
            return Json(parsed);
    }
    bool ok = false;
    const double parsed = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return Json(parsed);
}

double numberOrZero(const Json *value)
{
    const std::optional<Json> number = numberValue(value);
    if (!number)
        return 0;
    const double read = number->get<double>();
    // Needed although parsed texts are already finite: numberValue() hands a JSON number back
    // unchecked.
    return std::isfinite(read) ? read : 0;
}

std::optional<double> numberInText(const QString &text)
{
    const Json value(text);
    const std::optional<Json> number = numberValue(&value);
    return number ? std::optional(number->get<double>()) : std::nullopt;
}

std::optional<qint64> truncatedInteger(const Json &number)
{
    // Comes before the integer test, which is also true for unsigned values and would let one
    // above the signed maximum wrap to a negative number.
    if (number.is_number_unsigned()) {
        const quint64 unsignedValue = number.get<quint64>();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (number.is_number_integer())
        return number.get<qint64>();
    if (!number.is_number_float())
        return std::nullopt;
    const double whole = std::trunc(number.get<double>());
    // The maximum, 2^63 - 1, rounds up to 2^63 as a double, so the upper bound is excluded; the
    // minimum, -2^63, is exact and allowed. A value of -2.7 has become -2 by now.
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<qint64>::min()) ||
        whole >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(whole);
}

} // namespace JsonValueRead
