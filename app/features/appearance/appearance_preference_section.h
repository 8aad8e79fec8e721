#pragma once

#include "platform/appearance/app_locale_preference.h"
#include "platform/appearance/app_theme_preference.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class PreferenceTile;
class VantleAppearanceController;

// The appearance part of the settings: the theme tile (light, dark, system), the language
// tile (system, English, Chinese) and the update check row. It shows the values it is given;
// the owner passes new ones after each change.
class AppearancePreferenceSection : public QWidget
{
    Q_OBJECT

public:
    using ThemeChange = std::function<void(AppThemePreference)>;
    using LocaleChange = std::function<void(AppLocalePreference)>;

    AppearancePreferenceSection(AppThemePreference theme,
                                AppLocalePreference locale,
                                ThemeChange onThemeChange,
                                LocaleChange onLocaleChange,
                                QWidget *parent = nullptr);

    // A section that changes controller and follows it. A failed write is reported through
    // the debug printer; the value then shows with the next rebuild.
    static AppearancePreferenceSection *forController(VantleAppearanceController &controller,
                                                      QWidget *parent = nullptr);

    void setPreferences(AppThemePreference theme, AppLocalePreference locale);

    // The label of a choice in the language of the table in scope of context. English and
    // Chinese keep their own names in both languages.
    static QString themeLabel(const QWidget *context, AppThemePreference preference);
    static QString localeLabel(const QWidget *context, AppLocalePreference preference);

    PreferenceTile *themeTile() const { return m_themeTile; }
    PreferenceTile *languageTile() const { return m_languageTile; }

private:
    void refresh();

    AppThemePreference m_theme;
    AppLocalePreference m_locale;
    ThemeChange m_onThemeChange;
    LocaleChange m_onLocaleChange;
    PreferenceTile *m_themeTile = nullptr;
    PreferenceTile *m_languageTile = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
