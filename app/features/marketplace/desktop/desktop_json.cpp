/*
 * Looks up keys in the desktop records and turns type mismatches into DesktopTypeError. Each
 * reader goes through valueOrNull, which makes a missing key and an explicit null look alike; the
 * reader then decides whether null is acceptable, and fail builds the message naming the key.
 */
#include "features/marketplace/desktop/desktop_json.h"

#include "features/marketplace/desktop/desktop_type_error.h"

#include <limits>

namespace {

[[noreturn]] void fail(std::string_view key, const char *expected)
{
    throw DesktopTypeError(QStringLiteral("\"%1\" is missing or not %2")
                               .arg(QLatin1StringView(key.data(), qsizetype(key.size())),
                                    QLatin1StringView(expected)));
}

} // namespace

namespace DesktopJson {

const Json &valueOrNull(const Json &json, std::string_view key)
{
    // Static, so the reference returned for a missing key stays valid. Otherwise the reference
    // points into json and lasts only as long as that does.
    static const Json null;
    const Json *value = JsonRead::find(json, key);
    return value ? *value : null;
}

QString requiredText(const Json &json, std::string_view key)
{
    const Json &value = valueOrNull(json, key);
    if (!value.is_string())
        fail(key, "text");
    return value.get<QString>();
}

std::optional<QString> optionalText(const Json &json, std::string_view key)
{
    const Json &value = valueOrNull(json, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        fail(key, "text");
    return value.get<QString>();
}

qint64 requiredInteger(const Json &json, std::string_view key)
{
    const Json &value = valueOrNull(json, key);
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // Clamped, since a plain cast would turn 18446744073709551615 into -1. As a size, the
        // clamped value is then refused by canInstall as too large.
        return number > std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(number);
    }
    // Floating-point numbers fail here too, even a whole one such as 5.0.
    if (!value.is_number_integer())
        fail(key, "an integer");
    return value.get<qint64>();
}

const Json &requiredArray(const Json &json, std::string_view key)
{
    const Json &value = valueOrNull(json, key);
    if (!value.is_array())
        fail(key, "an array");
    return value;
}

} // namespace DesktopJson
