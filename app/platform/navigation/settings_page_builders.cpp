/*
 * Keeps the builders in a list searched by destination; insert() keeps destinations unique, so the
 * first match is the only one.
 */
#include "platform/navigation/settings_page_builders.h"

void SettingsPageBuilders::insert(SettingsDestination destination, Builder builder)
{
    for (auto &entry : m_entries) {
        if (entry.first == destination) {
            // Assigning in place keeps the order: inserting help, usage and help again still lists
            // help, usage.
            entry.second = std::move(builder);
            return;
        }
    }
    m_entries.append({destination, std::move(builder)});
}

bool SettingsPageBuilders::contains(SettingsDestination destination) const
{
    // An entry with an empty builder counts as absent here, though destinations() and size() still
    // include it.
    return bool(builder(destination));
}

SettingsPageBuilders::Builder SettingsPageBuilders::builder(SettingsDestination destination) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == destination)
            return entry.second;
    }
    return {};
}

QList<SettingsDestination> SettingsPageBuilders::destinations() const
{
    QList<SettingsDestination> destinations;
    for (const auto &entry : m_entries)
        destinations.append(entry.first);
    return destinations;
}
