#include "features/video/video_json.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace VideoStudio::VideoJson {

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
    integral = !point && !exponent;
    return i == text.size();
}

std::optional<Json> parsedNumber(const QString &form)
{
    const QString trimmed = form.trimmed();
    bool integral = false;
    if (!isDecimalNumber(trimmed, integral))
        return std::nullopt;
    if (integral) {
        bool ok = false;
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

} // namespace

const Json *find(const Json &json, std::string_view key)
{
    if (!json.is_object())
        return nullptr;
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

const Json *firstPresent(const Json &json, std::string_view first, std::string_view second)
{
    const Json *value = find(json, first);
    if (value != nullptr && !value->is_null())
        return value;
    return find(json, second);
}

QString textForm(const Json *value)
{
    if (value == nullptr)
        return {};
    if (value->is_string())
        return utf8Text(value->get_ref<const std::string &>());
    return QString::fromStdString(value->dump());
}

QString text(const Json *value)
{
    return value != nullptr && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                                  : QString();
}

std::optional<QString> optionalText(const Json *value)
{
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

bool isTrue(const Json *value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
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

QStringList stringList(const Json *value)
{
    QStringList texts;
    if (value == nullptr || !value->is_array())
        return texts;
    for (const Json &entry : *value)
        texts.append(textForm(&entry));
    return texts;
}

Json mapValue(const Json *value)
{
    return value != nullptr && value->is_object() ? *value : Json::object();
}

std::optional<Json> numberValue(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number())
        return *value;
    if (!value->is_string())
        return std::nullopt;
    return parsedNumber(text(value));
}

std::optional<Json> number(const Json *value)
{
    if (value != nullptr && value->is_number())
        return *value;
    if (value != nullptr && value->is_null())
        return std::nullopt;
    return parsedNumber(textForm(value));
}

std::optional<qint64> truncatedInteger(const Json &number)
{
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
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<qint64>::min()) ||
        whole >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> wholeNumber(const Json *value)
{
    const std::optional<Json> parsed = number(value);
    return parsed ? truncatedInteger(*parsed) : std::nullopt;
}

qint64 intValue(const Json *value, qint64 fallback)
{
    return nullableInt(value).value_or(fallback);
}

std::optional<qint64> nullableInt(const Json *value)
{
    const std::optional<Json> parsed = numberValue(value);
    return parsed ? truncatedInteger(*parsed) : std::nullopt;
}

std::optional<QDateTime> dateValue(const Json *value)
{
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return readIsoDateTime(text(value));
}

Json objectMap(const Json *value)
{
    Json map = Json::object();
    if (value == nullptr || !value->is_object())
        return map;
    for (const auto &[key, entry] : value->items()) {
        if (!entry.is_null())
            map[key] = entry;
    }
    return map;
}

QList<Json> objectMapList(const Json *value)
{
    QList<Json> maps;
    if (value == nullptr || !value->is_array())
        return maps;
    for (const Json &entry : *value)
        maps.append(objectMap(&entry));
    return maps;
}

QString hexColor(const Json *value, const QString &fallback)
{
    static const QRegularExpression kHex(u"^#[0-9A-F]{6}$"_s);
    if (value == nullptr || value->is_null())
        return fallback;
    const QString candidate = textForm(value).trimmed().toUpper();
    return kHex.match(candidate).hasMatch() ? candidate : fallback;
}

} // namespace VideoStudio::VideoJson
