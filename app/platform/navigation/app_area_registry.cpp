/*
 * Keeps the area descriptors in registration order and answers lookups by scanning them. The lists
 * it returns hold pointers into that store, so they must not outlive the registry.
 */
#include "platform/navigation/app_area_registry.h"

#include <algorithm>

void AppAreaRegistry::add(AppArea area)
{
    for (AppArea &existing : m_areas) {
        if (existing.id == area.id) {
            // Overwritten in place, so the area keeps its position, and pointers given out earlier
            // now show the new descriptor.
            existing = std::move(area);
            return;
        }
    }
    m_areas.push_back(std::move(area));
}

const AppArea *AppAreaRegistry::find(const QString &id) const
{
    for (const AppArea &area : m_areas) {
        if (area.id == id)
            return &area;
    }
    return nullptr;
}

const AppArea *AppAreaRegistry::findSettings(SettingsDestination destination) const
{
    for (const AppArea &area : m_areas) {
        if (area.settings && area.settings->destination == destination)
            return &area;
    }
    return nullptr;
}

QList<const AppArea *> AppAreaRegistry::areas() const
{
    QList<const AppArea *> all;
    for (const AppArea &area : m_areas)
        all.append(&area);
    return all;
}

QList<const AppArea *> AppAreaRegistry::railAreas(bool signedIn,
                                                  const AuthSessionController &session) const
{
    QList<const AppArea *> entries;
    for (const AppArea &area : m_areas) {
        // signedIn picks which of the two flags counts; an area may set both.
        if (area.rail && (signedIn ? area.rail->signedIn : area.rail->signedOut) &&
            area.visibleTo(session))
            entries.append(&area);
    }
    // Stable, so equal orders keep their registration order: A, B and C with orders 2, 1, 1 come
    // out as B, C, A.
    std::ranges::stable_sort(entries, {}, [](const AppArea *area) { return area->rail->order; });
    return entries;
}

QList<const AppArea *> AppAreaRegistry::settingsAreas() const
{
    QList<const AppArea *> entries;
    for (const AppArea &area : m_areas) {
        if (area.settings)
            entries.append(&area);
    }
    std::ranges::stable_sort(
        entries, {}, [](const AppArea *area) { return area->settings->order; });
    return entries;
}

bool AppAreaRegistry::settingsAllowed(SettingsDestination destination,
                                      const AuthSessionController &session) const
{
    // An area must pass both its own visibility check and the rights of its settings row.
    const AppArea *area = findSettings(destination);
    return !area ||
           (area->visibleTo(session) && appAreaRightsAllow(area->settings->rights, session));
}

SettingsPageBuilders
AppAreaRegistry::settingsPageBuilders(std::function<QWidget *(const AppArea &area)> build) const
{
    SettingsPageBuilders builders;
    for (const AppArea *area : settingsAreas()) {
        // Nothing is built yet: each entry calls build when it is itself called, and holds a
        // pointer to its area until then. Rights are not checked here; settingsAllowed() answers
        // for them.
        builders.insert(area->settings->destination, [build, area] { return build(*area); });
    }
    return builders;
}
