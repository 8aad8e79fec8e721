/*
 * Pushes the chosen theme and language into the scopes whenever the controller or the desktop's
 * brightness reports a change. Both signals and the setters end in apply(), which works out
 * everything afresh from the current choices instead of using what a signal carries. Running it
 * once too often therefore repeats the same result.
 */
#include "platform/appearance/appearance_binding.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/appearance/platform_brightness.h"
#include "platform/appearance/vantle_appearance_controller.h"

#include <QApplication>

AppearanceBinding::AppearanceBinding(VantleAppearanceController &controller,
                                     PlatformBrightness &platform,
                                     ThemeScope *themeScope,
                                     AppStringsScope *stringsScope,
                                     QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_platform(&platform)
    , m_themeScope(themeScope)
    , m_stringsScope(stringsScope)
    , m_preferredLanguages([] { return QLocale::system().uiLanguages(); })
{
    connect(&controller, &VantleAppearanceController::changed, this, &AppearanceBinding::apply);
    connect(&platform, &PlatformBrightness::changed, this, &AppearanceBinding::apply);
    // The scopes are set before the constructor returns. The application itself is not restyled
    // yet, because m_appliesToApplication starts false.
    apply();
}

void AppearanceBinding::setPreferredLanguages(PreferredLanguages languages)
{
    m_preferredLanguages = std::move(languages);
    apply();
}

// Passing true restyles the application at once. Passing false only stops later restyling; a style
// already applied stays.
void AppearanceBinding::setAppliesToApplication(bool applies)
{
    m_appliesToApplication = applies;
    apply();
}

// An explicit choice wins over the desktop: light on a dark desktop gives Light, while system on a
// dark desktop gives Dark.
VantleBrightness AppearanceBinding::brightnessFor(AppThemePreference preference,
                                                  VantleBrightness platform)
{
    switch (preference) {
    case AppThemePreference::dark:
        return VantleBrightness::Dark;
    case AppThemePreference::light:
        return VantleBrightness::Light;
    case AppThemePreference::system:
        break;
    }
    return platform;
}

void AppearanceBinding::apply()
{
    if (!m_controller || !m_platform)
        return;
    const VantleBrightness brightness =
        brightnessFor(m_controller->themePreference(), m_platform->brightness());
    const VantleAppTheme theme = VantleAppTheme::standard(brightness);
    if (m_appliesToApplication) {
        // The cast gives null when there is no application object or it is not a QApplication, and
        // the restyling is then skipped.
        if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
            theme.applyTo(*application);
    }
    if (m_themeScope)
        m_themeScope->setTheme(theme);
    if (m_stringsScope) {
        // The list is asked for on every run, so a changed language order shows at the next
        // apply(). An empty function counts as an empty list, which makes the system choice
        // English.
        const QStringList languages = m_preferredLanguages ? m_preferredLanguages() : QStringList();
        m_stringsScope->setStrings(AppStrings::forLocale(
            AppLocalePreferences::resolve(m_controller->localePreference(), languages)));
    }
}
