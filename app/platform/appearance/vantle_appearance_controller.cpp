/*
 * Keeps the two choices in memory and mirrors them to the store as texts. load() fills both from
 * the store; each setter changes memory, writes, then notifies, so listeners that read back during
 * changed() find the new value already stored.
 */
#include "platform/appearance/vantle_appearance_controller.h"

#include "platform/appearance/shared_preferences_appearance_store.h"

VantleAppearanceController::VantleAppearanceController(Preferences &preferences, QObject *parent)
    : VantleAppearanceController(std::make_unique<SharedPreferencesAppearanceStore>(preferences),
                                 parent)
{}

VantleAppearanceController::VantleAppearanceController(
    std::unique_ptr<SharedPreferencesAppearanceStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{}

// Defined here, where the store's type is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
VantleAppearanceController::~VantleAppearanceController() = default;

void VantleAppearanceController::load()
{
    m_themePreference = AppThemePreferences::fromStorage(m_store->readString(kThemeKey));
    m_localePreference = AppLocalePreferences::fromStorage(m_store->readString(kLocaleKey));
    // Set only after both reads, since either may throw. The signal follows even when the values
    // equal the defaults.
    m_loaded = true;
    Q_EMIT changed();
}

void VantleAppearanceController::setThemePreference(AppThemePreference preference)
{
    if (preference == m_themePreference)
        return;
    m_themePreference = preference;
    // A throw here leaves the function before changed() is emitted.
    m_store->writeString(kThemeKey, AppThemePreferences::storageValue(preference));
    Q_EMIT changed();
}

void VantleAppearanceController::setLocalePreference(AppLocalePreference preference)
{
    if (preference == m_localePreference)
        return;
    m_localePreference = preference;
    m_store->writeString(kLocaleKey, AppLocalePreferences::storageValue(preference));
    Q_EMIT changed();
}
