#pragma once

#include "features/billing/dashboard/dashboard_agent.h"
#include "features/billing/dashboard/dashboard_channels.h"
#include "features/billing/dashboard/dashboard_event.h"
#include "features/billing/dashboard/dashboard_token_scopes.h"

#include "core/json.h"

#include <QList>

// The organisation's dashboard: agents, channels, token figures and recent events.
struct DashboardSummary
{
    QList<DashboardAgent> agents;
    DashboardChannels channels;
    DashboardTokenScopes tokens;
    QList<DashboardEvent> events;

    // Agents and events without an id are dropped.
    static DashboardSummary fromJson(const Json &json);

    qint64 activeAgents() const;
};
