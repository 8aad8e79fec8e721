/*
 * Converts the theme choice to its stored text and back, with storageValue() as the single table
 * for both directions.
 */
#include "platform/appearance/app_theme_preference.h"

namespace AppThemePreferences {

QString storageValue(AppThemePreference preference)
{
    switch (preference) {
    case AppThemePreference::system:
        return QStringLiteral("system");
    case AppThemePreference::dark:
        return QStringLiteral("dark");
    case AppThemePreference::light:
        return QStringLiteral("light");
    }
    return QStringLiteral("system");
}

AppThemePreference fromStorage(const std::optional<QString> &text)
{
    if (!text)
        return AppThemePreference::system;
    // Tries each member's own text, so a member missing from kAll would be stored but read back as
    // system.
    for (const AppThemePreference preference : kAll) {
        if (storageValue(preference) == *text)
            return preference;
    }
    return AppThemePreference::system;
}

} // namespace AppThemePreferences
