#pragma once

#include <QString>

#include <array>
#include <optional>

// The user's theme choice; the order is the stored order of the members.
enum class AppThemePreference { system, dark, light };

namespace AppThemePreferences {

inline constexpr std::array<AppThemePreference, 3> kAll{
    AppThemePreference::system, AppThemePreference::dark, AppThemePreference::light};

// The text kept in the preferences: "system", "dark", "light".
QString storageValue(AppThemePreference preference);
// The member whose stored text equals text exactly; system for any other text and for none.
AppThemePreference fromStorage(const std::optional<QString> &text);

} // namespace AppThemePreferences
