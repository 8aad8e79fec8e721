/*
 * Reads single fields out of a JSON object and refuses a value of the wrong type instead of
 * converting it. Each keyed reader fetches its value, settles null where null is allowed, checks
 * the type and only then converts. The failures share one thrower, so they name the key in the
 * same words.
 */
#include "features/studio/shared/tavvi/tavvi_read.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(std::string_view key, const char *expected)
{
    // The key is a view with its own length and need not end in a zero byte, so the size is passed
    // along.
    throw TavviTypeError(u"\"%1\" is not %2."_s.arg(QString::fromUtf8(key.data(), key.size()),
                                                    QString::fromLatin1(expected)));
}

} // namespace

namespace TavviRead {

QString requiredText(const Json &entry, std::string_view key)
{
    const Json &value = tavviAt(entry, key);
    if (!value.is_string())
        fail(key, "text");
    return value.get<QString>();
}

qint64 requiredInteger(const Json &entry, std::string_view key)
{
    const Json &value = tavviAt(entry, key);
    // A real such as 3.0 is refused too, although its value is whole.
    if (!value.is_number_integer())
        fail(key, "an integer");
    return value.get<qint64>();
}

std::optional<QString> optionalText(const Json &entry, std::string_view key)
{
    const Json &value = tavviAt(entry, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        fail(key, "text");
    return value.get<QString>();
}

QString textOr(const Json &entry, std::string_view key, const QString &fallback)
{
    // Only a missing value gives the fallback; an empty text is returned as it is.
    return optionalText(entry, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const Json &entry, std::string_view key)
{
    const Json &value = tavviAt(entry, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number_integer())
        fail(key, "an integer");
    return value.get<qint64>();
}

QStringList textList(const Json &entry, std::string_view key)
{
    const Json &value = tavviAt(entry, key);
    QStringList result;
    if (value.is_null())
        return result;
    if (!value.is_array())
        fail(key, "a list");
    // Elements are not type-checked: ["a", 5] becomes "a" and "5".
    for (const Json &element : value)
        result.append(asText(element));
    return result;
}

QString asText(const Json &value)
{
    return value.is_string() ? value.get<QString>() : QString::fromUtf8(toJsonBytes(value));
}

} // namespace TavviRead
