#pragma once

#include "features/dev_agent/engine/development_activity.h"

#include <QList>

// The activities of one turn, ordered by their order numbers. Recording an activity whose
// order is already held replaces that entry, so a running command or tool turns into its
// finished form in place.
class DevelopmentActivityLog
{
public:
    void record(const DevelopmentActivity &activity);

    const QList<DevelopmentActivity> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<DevelopmentActivity> m_entries;
};
