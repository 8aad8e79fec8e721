#pragma once

#include "core/theme/vantle_brightness.h"
#include "platform/appearance/app_locale_preference.h"
#include "platform/appearance/app_theme_preference.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class AppStringsScope;
class PlatformBrightness;
class ThemeScope;
class VantleAppearanceController;

// Keeps a theme scope and a string-table scope on the appearance the user chose, so that
// every open view switches theme and language at once: applies the controller's choices now
// and again on each of its notifications, and the desktop's brightness while the theme
// follows the system. Either scope may be left out; a scope that goes away is skipped.
class AppearanceBinding : public QObject
{
    Q_OBJECT

public:
    using PreferredLanguages = std::function<QStringList()>;

    AppearanceBinding(VantleAppearanceController &controller,
                      PlatformBrightness &platform,
                      ThemeScope *themeScope,
                      AppStringsScope *stringsScope,
                      QObject *parent = nullptr);

    // The user's preferred languages, QLocale::system().uiLanguages() unless replaced.
    void setPreferredLanguages(PreferredLanguages languages);
    // Also restyles the application (palette, style sheet, font) for widgets outside the
    // scopes.
    void setAppliesToApplication(bool applies);

    static VantleBrightness brightnessFor(AppThemePreference preference, VantleBrightness platform);

    // Applies the current choices now.
    void apply();

private:
    QPointer<VantleAppearanceController> m_controller;
    QPointer<PlatformBrightness> m_platform;
    QPointer<ThemeScope> m_themeScope;
    QPointer<AppStringsScope> m_stringsScope;
    PreferredLanguages m_preferredLanguages;
    bool m_appliesToApplication = false;
};
