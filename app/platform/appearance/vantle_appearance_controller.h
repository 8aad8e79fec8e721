#pragma once

#include "platform/appearance/app_locale_preference.h"
#include "platform/appearance/app_theme_preference.h"

#include <QObject>

#include <memory>

class Preferences;
class SharedPreferencesAppearanceStore;

// The theme and language the user chose, kept in the preferences under "appearance.theme"
// and "appearance.locale" (the host reads the theme entry before its first frame). The root
// loads it before building the window and rebuilds theme and strings on every changed().
class VantleAppearanceController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kThemeKey = QStringLiteral("appearance.theme");
    static inline const QString kLocaleKey = QStringLiteral("appearance.locale");

    explicit VantleAppearanceController(Preferences &preferences, QObject *parent = nullptr);
    explicit VantleAppearanceController(std::unique_ptr<SharedPreferencesAppearanceStore> store,
                                        QObject *parent = nullptr);
    ~VantleAppearanceController() override;

    AppThemePreference themePreference() const { return m_themePreference; }
    AppLocalePreference localePreference() const { return m_localePreference; }
    bool isLoaded() const { return m_loaded; }

    // Reads the theme, then the locale, and notifies once. A failing read is rethrown:
    // what was read before it stays applied, nothing is notified and isLoaded stays false
    // (the locale is not read when the theme read fails).
    void load();
    // A different value is taken at once, written, then notified. A failing write is
    // rethrown after the value changed in memory, without a notification. An equal value
    // does nothing.
    void setThemePreference(AppThemePreference preference);
    void setLocalePreference(AppLocalePreference preference);

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<SharedPreferencesAppearanceStore> m_store;
    AppThemePreference m_themePreference = AppThemePreference::system;
    AppLocalePreference m_localePreference = AppLocalePreference::system;
    bool m_loaded = false;
};
