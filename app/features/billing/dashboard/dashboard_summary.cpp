/*
 * Builds the summary from the server's reply by handing each section to its own type's reader, and
 * counts the running agents from the result.
 */
#include "features/billing/dashboard/dashboard_summary.h"

#include "features/billing/dashboard/dashboard_read.h"

#include <algorithm>

using namespace DashboardRead;

DashboardSummary DashboardSummary::fromJson(const Json &json)
{
    DashboardSummary summary;
    for (const Json &entry : mapList(member(json, "agents"))) {
        DashboardAgent agent = DashboardAgent::fromJson(entry);
        // The id can be checked only after parsing, and the entry is moved into the list once it
        // passes.
        if (!agent.id.isEmpty())
            summary.agents.append(std::move(agent));
    }
    summary.channels = DashboardChannels::fromJson(mapValue(member(json, "channels")));
    summary.tokens = DashboardTokenScopes::fromJson(mapValue(member(json, "tokens")));
    for (const Json &entry : mapList(member(json, "events"))) {
        DashboardEvent event = DashboardEvent::fromJson(entry);
        if (!event.id.isEmpty())
            summary.events.append(std::move(event));
    }
    return summary;
}

qint64 DashboardSummary::activeAgents() const
{
    // Agents that are deploying or in error do not count: running, deploying, running gives 2.
    return std::count_if(agents.cbegin(), agents.cend(), [](const DashboardAgent &agent) {
        return agent.status == u"running";
    });
}
