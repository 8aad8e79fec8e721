/*
 * Checks one form value at a time, returning the message to show or nullopt when the value passes.
 */
#include "features/auth/auth_field_validators.h"

#include "core/strings/app_strings.h"

namespace {

constexpr qsizetype kMinimumPasswordLength = 8;

} // namespace

namespace AuthFieldValidators {

std::optional<QString> requiredEmail(const AppStrings &texts, const QString &value)
{
    const QString email = value.trimmed();
    if (email.isEmpty() || !email.contains(u'@'))
        return texts.invalidEmailMessage();
    return std::nullopt;
}

std::optional<QString> requiredPassword(const AppStrings &texts, const QString &value)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() < kMinimumPasswordLength)
        return texts.passwordTooShortMessage();
    return std::nullopt;
}

} // namespace AuthFieldValidators
