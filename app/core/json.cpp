/*
 * Reads JSON values without throwing on missing or mistyped fields, and guards parsing and
 * writing. The keyed readers look fields up through find and then convert or fall back to a
 * neutral value; those taking several keys go through findFirst, which passes over values of the
 * wrong type. Returned pointers and references lead into the caller's Json or to static fallbacks,
 * so that Json must outlive their use. parseJson checks nesting before it parses, which bounds the
 * depth of the values it hands out.
 */
#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace JsonRead {

namespace {

// A function-local static, so the reference handed out as a fallback never dangles.
const Json &emptyObject()
{
    static const Json value = Json::object();
    return value;
}

const Json &emptyArray()
{
    static const Json value = Json::array();
    return value;
}

// The first value among keys that passes accept.
template <typename Accept> const Json *findFirst(const Json &json, Keys keys, Accept accept)
{
    // The order of keys decides, not the order in the JSON. For keys a, b and isText,
    // {"a":null,"b":"x"} gives "x", but {"a":"","b":"x"} gives the empty text, as that is a string
    // too.
    for (std::string_view key : keys) {
        const Json *value = find(json, key);
        if (value && accept(*value))
            return value;
    }
    return nullptr;
}

bool isText(const Json &value)
{
    return value.is_string();
}

bool isNumber(const Json &value)
{
    return value.is_number();
}

bool isBoolean(const Json &value)
{
    return value.is_boolean();
}

bool isObject(const Json &value)
{
    return value.is_object();
}

bool isArray(const Json &value)
{
    return value.is_array();
}

} // namespace

// The pointer leads into json and holds only while json is alive and unchanged.
const Json *find(const Json &json, std::string_view key)
{
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

const Json *firstPresent(const Json &json, Keys keys)
{
    return findFirst(json, keys, [](const Json &value) { return !value.is_null(); });
}

const Json &entry(const Json &json, std::string_view key)
{
    // A default-made Json is null; being static, it can be returned by reference.
    static const Json none;
    const Json *found = find(json, key);
    return found ? *found : none;
}

QString toString(const Json &value)
{
    if (!value.is_string())
        return {};
    return utf8Text(value.get_ref<const std::string &>());
}

qint64 toInteger(const Json &value)
{
    // Checked first: nlohmann counts unsigned values as integers too.
    if (value.is_number_unsigned()) {
        // Values above 9223372036854775807 give 0 rather than wrapping to a negative number.
        const auto unsignedValue = value.get<quint64>();
        return unsignedValue > quint64(std::numeric_limits<qint64>::max()) ? 0
                                                                           : qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // The fraction is dropped toward zero, so -2.7 gives -2. The range test must come before
        // the cast, because converting a double that does not fit is undefined behaviour.
        const double real = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (std::isfinite(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0)
            return qint64(real);
    }
    return 0;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
double toNumber(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// Only a real JSON boolean counts; 1 and "true" both give false.
bool toBoolean(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

QString string(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    return value ? toString(*value) : QString();
}

QString string(const Json &json, Keys keys)
{
    const Json *value = findFirst(json, keys, isText);
    return value ? toString(*value) : QString();
}

// Tells a missing or mistyped field (nullopt) from one holding an empty text, which string cannot.
std::optional<QString> optionalString(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toString(*value);
}

qint64 integer(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    return value ? toInteger(*value) : 0;
}

// The first number ends the search even when it does not fit a qint64; the result is then 0, not
// the next key's value.
qint64 integer(const Json &json, Keys keys)
{
    const Json *value = findFirst(json, keys, isNumber);
    return value ? toInteger(*value) : 0;
}

// nullopt means no number was there; a number too large for qint64 still gives 0.
std::optional<qint64> optionalInteger(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return toInteger(*value);
}

double number(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    return value ? toNumber(*value) : 0.0;
}

double number(const Json &json, Keys keys)
{
    const Json *value = findFirst(json, keys, isNumber);
    return value ? toNumber(*value) : 0.0;
}

bool boolean(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    return value && toBoolean(*value);
}

bool boolean(const Json &json, Keys keys)
{
    const Json *value = findFirst(json, keys, isBoolean);
    return value && toBoolean(*value);
}

// On a hit the result refers into json, so passing a temporary leaves the reference dangling once
// the full expression ends.
const Json &object(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    return value && value->is_object() ? *value : emptyObject();
}

const Json &object(const Json &json, Keys keys)
{
    const Json *value = findFirst(json, keys, isObject);
    return value ? *value : emptyObject();
}

const Json &array(const Json &json, std::string_view key)
{
    const Json *value = find(json, key);
    return value && value->is_array() ? *value : emptyArray();
}

const Json &array(const Json &json, Keys keys)
{
    const Json *value = findFirst(json, keys, isArray);
    return value ? *value : emptyArray();
}

QStringList stringList(const Json &json, std::string_view key)
{
    QStringList result;
    // array falls back to an empty array, so a missing or mistyped field simply gives no rounds.
    for (const Json &entry : array(json, key)) {
        if (entry.is_string())
            result.append(toString(entry));
    }
    return result;
}

} // namespace JsonRead

namespace {

// Whether arrays and objects nest deeper than limit, brackets inside strings not counted. The
// parser itself loops, but copying, comparing and writing a value recurse once per level, so
// an answer of a few hundred thousand brackets would overflow the stack there.
bool nestsDeeperThan(QByteArrayView text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escape covers one byte: in "\\" the second backslash is used up, so the quote
            // after it closes the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Stops at the first bracket past the limit: with limit 2, "[[[" returns on the third.
            // Bracket kinds are not matched here.
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            // An unmatched one is the parser's to refuse.
            depth = std::max(0, depth - 1);
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parseJson(QByteArrayView text)
{
    // Every level takes at least one byte: shorter text cannot be too deep.
    if (text.size() > kJsonMaxDepth && nestsDeeperThan(text, kJsonMaxDepth))
        return std::nullopt;
    // No callback and no exceptions: malformed text comes back as a discarded value, which must be
    // tested for before use.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray toJsonBytes(const Json &json)
{
    // Replace rather than throw on invalid UTF-8 that slipped into a string.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}
