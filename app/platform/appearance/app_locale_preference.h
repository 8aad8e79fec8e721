#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The user's language choice; the order is the stored order of the members.
enum class AppLocalePreference { system, english, chinese };

namespace AppLocalePreferences {

inline constexpr std::array<AppLocalePreference, 3> kAll{
    AppLocalePreference::system, AppLocalePreference::english, AppLocalePreference::chinese};

// The text kept in the preferences: "system", "en", "zh".
QString storageValue(AppLocalePreference preference);
// The member whose stored text equals text exactly; system for any other text and for none.
AppLocalePreference fromStorage(const std::optional<QString> &text);

// The locale the application speaks, "en" or "zh". System walks the user's preferred
// languages in order and takes the first one the application supports; none supported
// gives English.
QLocale resolve(AppLocalePreference preference, const QStringList &preferredLanguages);
// resolve() with QLocale::uiLanguages().
QLocale resolve(AppLocalePreference preference);

} // namespace AppLocalePreferences
