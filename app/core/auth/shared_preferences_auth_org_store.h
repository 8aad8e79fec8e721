#pragma once

#include <QString>

#include <optional>

class Preferences;

// The organisation the user last worked in, one text under "auth.current_org_id".
class SharedPreferencesAuthOrgStore
{
public:
    explicit SharedPreferencesAuthOrgStore(Preferences &preferences);

    static QString key();

    // None when nothing (or something other than a text) is stored.
    std::optional<QString> readString() const;
    // False when the preferences file could not be written; the value still holds for
    // this run.
    bool writeString(const QString &orgId);
    bool removeString();

private:
    Preferences &m_preferences;
};
