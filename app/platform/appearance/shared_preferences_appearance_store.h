#pragma once

#include <QString>

#include <optional>

class Preferences;

// The appearance choices as texts in the preferences store. Stateless: every call goes to
// the store. Virtual so that a test can make reads and writes fail.
class SharedPreferencesAppearanceStore
{
public:
    explicit SharedPreferencesAppearanceStore(Preferences &preferences);
    virtual ~SharedPreferencesAppearanceStore();

    // The stored text, or none when nothing (or something other than a text) is stored.
    virtual std::optional<QString> readString(const QString &key) const;
    // Throws AppException when the preferences file could not be written.
    virtual void writeString(const QString &key, const QString &value);

private:
    Preferences &m_preferences;
};
