/*
 * Turns a decoded error body into a short code and a text to show. An "error" that is plain text
 * and an "error" object with fields of its own are both understood, and fields on the body itself
 * come after them. message() asks errorCode() first, so the consent codes win over any text the
 * server sent.
 */
#include "core/api/api_error_payload.h"

namespace {

const Json *present(const Json &object, std::string_view key)
{
    // A null counts as absent, so {"code": null, "type": "x"} goes on to "type".
    const Json *value = JsonRead::find(object, key);
    return value && !value->is_null() ? value : nullptr;
}

std::optional<QString> nonEmptyText(const Json *value)
{
    if (value && value->is_string() && !value->get<std::string>().empty())
        return JsonRead::toString(*value);
    return std::nullopt;
}

} // namespace

namespace ApiErrorPayload {

std::optional<QString> errorCode(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;
    const Json *error = JsonRead::find(body, "error");
    // A plain text is taken even when empty, and the body's own "code" is then not read.
    if (error && error->is_string())
        return JsonRead::toString(*error);
    if (error && error->is_object()) {
        const Json *code = present(*error, "code");
        // "type" stands in only for an absent "code": with {"code": 7, "type": "x"} the 7 is
        // chosen, is no text, and the nested "error" is tried next.
        if (std::optional<QString> text = nonEmptyText(code ? code : present(*error, "type")))
            return text;
        if (std::optional<QString> text = nonEmptyText(present(*error, "error")))
            return text;
    }
    return nonEmptyText(present(body, "code"));
}

std::optional<QString> message(const Json &body)
{
    const std::optional<QString> code = errorCode(body);
    // An empty optional equals none of these texts, so a body without a code falls through to the
    // search below.
    if (code == u"ai_sharing_unavailable")
        return QStringLiteral(
            "AI sharing information is temporarily unavailable. Please try again later.");
    if (code == u"ai_sharing_consent_failed")
        return QStringLiteral("Could not save your AI sharing preference. Please try again.");
    if (code == u"ai_sharing_disclosure_changed")
        return QStringLiteral("AI sharing information has changed. Please try again to review it.");
    if (code == u"ai_sharing_consent_required")
        return QStringLiteral("Please review and allow AI data sharing before using this feature.");
    if (!body.is_object())
        return std::nullopt;

    if (const Json *error = JsonRead::find(body, "error"); error && error->is_object()) {
        // The first key present decides: an empty or non-text "message" hides "code" and "error"
        // here, and the search moves on to the body's own fields.
        for (const char *key : {"message", "code", "error"}) {
            if (const Json *value = present(*error, key)) {
                if (std::optional<QString> text = nonEmptyText(value))
                    return text;
                break;
            }
        }
    }
    for (const char *key : {"message", "error", "reason"}) {
        const Json *value = present(body, key);
        if (!value)
            continue;
        // An empty text counts; anything else that is not a text ends the search.
        if (value->is_string())
            return JsonRead::toString(*value);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ApiErrorPayload
