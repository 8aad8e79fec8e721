/*
 * Keeps the entries sorted while recording, whatever order they arrive in.
 */
#include "features/dev_agent/engine/development_activity_log.h"

#include <algorithm>

void DevelopmentActivityLog::record(const DevelopmentActivity &activity)
{
    // Finds the first order not below the new one: among 0, 2, 5, a 2 replaces the second entry
    // and a 3 goes before 5.
    const auto at = std::lower_bound(
        m_entries.begin(),
        m_entries.end(),
        activity.order,
        [](const DevelopmentActivity &entry, qint64 order) { return entry.order < order; });
    if (at != m_entries.end() && at->order == activity.order)
        *at = activity;
    else
        m_entries.insert(at, activity);
}
