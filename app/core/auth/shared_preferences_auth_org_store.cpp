/*
 * Keeps one organisation id in Preferences; reading, writing and removing all use key(), so they
 * address the same entry, and no copy is held here.
 */
#include "core/auth/shared_preferences_auth_org_store.h"

#include "core/preferences.h"

SharedPreferencesAuthOrgStore::SharedPreferencesAuthOrgStore(Preferences &preferences)
    : m_preferences(preferences)
{}

QString SharedPreferencesAuthOrgStore::key()
{
    return QStringLiteral("auth.current_org_id");
}

std::optional<QString> SharedPreferencesAuthOrgStore::readString() const
{
    return m_preferences.string(key());
}

bool SharedPreferencesAuthOrgStore::writeString(const QString &orgId)
{
    return m_preferences.setString(key(), orgId);
}

bool SharedPreferencesAuthOrgStore::removeString()
{
    return m_preferences.remove(key());
}
