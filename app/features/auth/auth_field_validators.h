#pragma once

#include <QString>

#include <optional>

class AppStrings;

// The field checks of the sign-in and registration forms: no message for a valid value,
// otherwise the message in texts.
namespace AuthFieldValidators {

// Valid when the trimmed value is not empty and holds an "@".
std::optional<QString> requiredEmail(const AppStrings &texts, const QString &value);
// Valid from 8 characters, spaces included.
std::optional<QString> requiredPassword(const AppStrings &texts, const QString &value);

} // namespace AuthFieldValidators
