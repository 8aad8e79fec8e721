/*
 * Turns a failed key request into one line for the user, trying the most specific source first.
 * Two error codes are handled apart, because one takes its text from AppStrings and the other
 * needs figures from the body; the rest are looked up in a table. A code missing from the table is
 * treated like no code at all and falls through to the failure's own message.
 */
#include "features/developer/api_key_error_message.h"
#include "features/developer/developer_texts.h"

#include "core/api/api_request_exception.h"
#include "core/strings/app_strings.h"
#include "features/developer/keys/api_key_error.h"

using namespace Qt::StringLiterals;

QString apiKeyErrorMessage(const AppStrings &strings, const ApiRequestException &failure)
{
    const DeveloperTexts texts(strings);
    const std::optional<QString> code = ApiKeyError::code(failure.body());
    using Text = QString (DeveloperTexts::*)() const;
    // Holds member pointers, not finished texts: the table is built once, while each call may
    // bring strings in another language.
    static const QList<std::pair<QString, Text>> kMessages{
        {u"no_organization"_s, &DeveloperTexts::keyErrorNoOrganization},
        {u"api_key_create_forbidden"_s, &DeveloperTexts::keyErrorCreateForbidden},
        {u"api_key_revoke_forbidden"_s, &DeveloperTexts::keyErrorRevokeForbidden},
        {u"api_key_name_required"_s, &DeveloperTexts::keyErrorNameRequired},
        {u"api_key_not_found"_s, &DeveloperTexts::keyErrorNotFound},
        {u"api_key_list_failed"_s, &DeveloperTexts::keyErrorListFailed},
        {u"api_key_create_failed"_s, &DeveloperTexts::keyErrorCreateFailed},
        {u"api_key_revoke_failed"_s, &DeveloperTexts::keyErrorRevokeFailed},
        {u"api_key_platform_scope_not_allowed"_s, &DeveloperTexts::keyErrorPlatformScope},
    };
    if (code == u"unauthorized")
        return strings.loginRequiredMessage();
    if (code == u"resource_limit_exceeded")
        return strings.apiKeyLimitReached(ApiKeyError::detailText(failure.body(), "used"),
                                          ApiKeyError::detailText(failure.body(), "limit"));
    if (code) {
        for (const auto &[known, text] : kMessages) {
            if (*code == known)
                return (texts.*text)();
        }
    }
    // A blank message counts as none; any other is returned untrimmed.
    if (!failure.message().trimmed().isEmpty())
        return failure.message();
    return texts.keyErrorGeneral();
}
