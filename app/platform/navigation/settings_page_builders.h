#pragma once

#include "platform/navigation/settings_destination.h"

#include <QList>

#include <functional>
#include <utility>

class QWidget;

// The root's map from settings destination to page builder, in insertion order. A builder
// makes a fresh page each time it is called; the caller takes ownership.
class SettingsPageBuilders
{
public:
    using Builder = std::function<QWidget *()>;

    // A second builder for the same destination replaces the first in its place.
    void insert(SettingsDestination destination, Builder builder);

    bool contains(SettingsDestination destination) const;
    // Empty when there is no builder for destination.
    Builder builder(SettingsDestination destination) const;
    QList<SettingsDestination> destinations() const;
    int size() const { return int(m_entries.size()); }

private:
    QList<std::pair<SettingsDestination, Builder>> m_entries;
};
