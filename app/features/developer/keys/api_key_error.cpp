/*
 * Searches a failed request's body for its error code and for named details, both at the top level
 * and inside an "error" object. The order differs: code tries "error" first, detail the top level.
 * A missing body or one that is no object gives no result.
 */
#include "features/developer/keys/api_key_error.h"

using namespace Qt::StringLiterals;

namespace ApiKeyError {

namespace {

std::optional<QString> nonEmptyText(const Json *value)
{
    // The type is tested before get_ref, which throws when the value is no string.
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

const Json *present(const Json &object, std::string_view name)
{
    const Json *value = JsonRead::find(object, name);
    return value && !value->is_null() ? value : nullptr;
}

} // namespace

std::optional<QString> code(const std::optional<Json> &body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const Json *error = JsonRead::find(*body, "error");
    if (std::optional<QString> text = nonEmptyText(error))
        return text;
    if (error && error->is_object()) {
        // Only an absent or null "code" lets the inner "error" step in. A code of another type,
        // such as 42, yields no text, and the search goes on to the body's own "code".
        const Json *inner = present(*error, "code");
        if (!inner)
            inner = JsonRead::find(*error, "error");
        if (std::optional<QString> text = nonEmptyText(inner))
            return text;
    }
    return nonEmptyText(JsonRead::find(*body, "code"));
}

// The result points into body and must not be used after body is changed or gone.
const Json *detail(const std::optional<Json> &body, std::string_view name)
{
    if (!body || !body->is_object())
        return nullptr;
    // A null counts as absent, so {"limit":null,"error":{"limit":5}} gives 5 for "limit".
    if (const Json *value = present(*body, name))
        return value;
    const Json *error = JsonRead::find(*body, "error");
    if (error && error->is_object())
        return present(*error, name);
    return nullptr;
}

QString detailText(const std::optional<Json> &body, std::string_view name)
{
    const Json *value = detail(body, name);
    if (!value)
        return u"?"_s;
    // Strings are taken directly because dump would put quotes around them; a number such as 5
    // gives "5" through dump.
    if (value->is_string())
        return utf8Text(value->get_ref<const std::string &>());
    return QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace ApiKeyError
