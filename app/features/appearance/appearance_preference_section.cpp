/*
 * Shows the theme and the language as tiles that cycle through their choices, with the update
 * check row below. A tap calls the stored change callback and leaves m_theme and m_locale as they
 * are. The new value comes back through setPreferences, which stores it and refreshes both tiles.
 * forController closes this loop for a VantleAppearanceController: its setters take the taps and
 * its changed signal brings the values back.
 */
#include "features/appearance/appearance_preference_section.h"

#include "core/debug_printer.h"
#include "core/strings/app_strings_scope.h"
#include "features/appearance/appearance_texts.h"
#include "features/appearance/preference_tile.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/version/app_version_check_tile.h"

#include <QVBoxLayout>

#include <exception>

namespace {

// The order here is the order of the taps: light, dark, system, then light again. The values are
// integers because PreferenceTile knows no enumerations; refresh casts them back.
const QList<int> kThemeCycle{
    int(AppThemePreference::light), int(AppThemePreference::dark), int(AppThemePreference::system)};
const QList<int> kLocaleCycle{int(AppLocalePreference::system),
                              int(AppLocalePreference::english),
                              int(AppLocalePreference::chinese)};

// Runs set and prints a std::exception instead of letting it out. The callers run inside a click
// signal, and Qt does not support exceptions passing through signal delivery. An exception of
// another type still gets through.
template <typename Setter> void applyReporting(Setter &&set)
{
    try {
        set();
    } catch (const std::exception &error) {
        debugPrint(QStringLiteral("Could not save desktop appearance preferences: %1")
                       .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace

AppearancePreferenceSection::AppearancePreferenceSection(AppThemePreference theme,
                                                         AppLocalePreference locale,
                                                         ThemeChange onThemeChange,
                                                         LocaleChange onLocaleChange,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_locale(locale)
    , m_onThemeChange(std::move(onThemeChange))
    , m_onLocaleChange(std::move(onLocaleChange))
{
    setObjectName(QStringLiteral("appearance-preference-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_themeTile = new PreferenceTile(SettingsGlyphs::Glyph::theme, this);
    m_themeTile->setObjectName(QStringLiteral("appearance-theme-tile"));
    m_languageTile = new PreferenceTile(SettingsGlyphs::Glyph::language, this);
    m_languageTile->setObjectName(QStringLiteral("appearance-language-tile"));
    layout->addWidget(m_themeTile);
    layout->addWidget(m_languageTile);
    layout->addWidget(new AppVersionCheckTile(this));
    // This writes to both tiles, so it has to come after they are created.
    refresh();
}

AppearancePreferenceSection *
AppearancePreferenceSection::forController(VantleAppearanceController &controller, QWidget *parent)
{
    // The pointer turns null when the controller is destroyed, so a tap on a section that outlives
    // it does nothing.
    QPointer<VantleAppearanceController> target(&controller);
    auto *section = new AppearancePreferenceSection(
        controller.themePreference(),
        controller.localePreference(),
        [target](AppThemePreference theme) {
            if (target)
                applyReporting([&] { target->setThemePreference(theme); });
        },
        [target](AppLocalePreference locale) {
            if (target)
                applyReporting([&] { target->setLocalePreference(locale); });
        },
        parent);
    // The section is the context object, so the connection ends with it and the captured raw
    // pointer is not used afterwards.
    connect(&controller, &VantleAppearanceController::changed, section, [section, target] {
        if (target)
            section->setPreferences(target->themePreference(), target->localePreference());
    });
    return section;
}

void AppearancePreferenceSection::setPreferences(AppThemePreference theme,
                                                 AppLocalePreference locale)
{
    // The change callbacks are not called from here, so a value passed in by the owner is not sent
    // back as a new change.
    m_theme = theme;
    m_locale = locale;
    refresh();
}

QString AppearancePreferenceSection::themeLabel(const QWidget *context,
                                                AppThemePreference preference)
{
    const AppStrings &texts = strings(context);
    switch (preference) {
    case AppThemePreference::system:
        return texts.themeSystemLabel();
    case AppThemePreference::dark:
        return texts.themeDarkLabel();
    case AppThemePreference::light:
        return texts.themeLightLabel();
    }
    // Reached only by a value outside the enumeration, which gets the system label.
    return texts.themeSystemLabel();
}

QString AppearancePreferenceSection::localeLabel(const QWidget *context,
                                                 AppLocalePreference preference)
{
    switch (preference) {
    case AppLocalePreference::english:
        return AppearanceTexts::of(context).englishLanguageName();
    case AppLocalePreference::chinese:
        return AppearanceTexts::of(context).chineseLanguageName();
    // The system choice borrows the theme's system label below, so both tiles word it the same
    // way. A value outside the enumeration ends there too.
    case AppLocalePreference::system:
        break;
    }
    return strings(context).themeSystemLabel();
}

void AppearancePreferenceSection::refresh()
{
    // Title and value label both depend on the language, so each refresh sets the full content
    // again, whether the values or the texts changed.
    const AppStrings &texts = strings(this);
    m_themeTile->setContent(texts.themeLabel(),
                            themeLabel(this, m_theme),
                            kThemeCycle,
                            int(m_theme),
                            [this](int option) {
                                // The tile receives this wrapper, which is never empty, so its own
                                // check for a missing callback cannot notice an empty
                                // m_onThemeChange. The check has to be made here.
                                if (m_onThemeChange)
                                    m_onThemeChange(AppThemePreference(option));
                            });
    m_languageTile->setContent(texts.languageLabel(),
                               localeLabel(this, m_locale),
                               kLocaleCycle,
                               int(m_locale),
                               [this](int option) {
                                   if (m_onLocaleChange)
                                       m_onLocaleChange(AppLocalePreference(option));
                               });
}
