/*
 * Passes appearance texts straight through to the preferences store and turns its false result on
 * a failed write into an exception, so a caller cannot overlook it. The store is held by reference
 * and must outlive this object.
 */
#include "platform/appearance/shared_preferences_appearance_store.h"

#include "core/app_exception.h"
#include "core/preferences.h"

SharedPreferencesAppearanceStore::SharedPreferencesAppearanceStore(Preferences &preferences)
    : m_preferences(preferences)
{}

SharedPreferencesAppearanceStore::~SharedPreferencesAppearanceStore() = default;

std::optional<QString> SharedPreferencesAppearanceStore::readString(const QString &key) const
{
    return m_preferences.string(key);
}

void SharedPreferencesAppearanceStore::writeString(const QString &key, const QString &value)
{
    if (!m_preferences.setString(key, value))
        throw AppException(QStringLiteral("Could not write the preference %1").arg(key));
}
