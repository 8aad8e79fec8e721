/*
 * Reads one agent from a JSON object, looking up the token count under two spellings of its key
 * and each text under one.
 */
#include "features/billing/dashboard/dashboard_agent.h"

#include "features/billing/dashboard/dashboard_read.h"

using namespace DashboardRead;

DashboardAgent DashboardAgent::fromJson(const Json &json)
{
    return {.id = text(member(json, "id")),
            .name = text(member(json, "name")),
            .framework = text(member(json, "framework")),
            .model = text(member(json, "model")),
            .status = text(member(json, "status")),
            .tokensUsed = integer(member(json, "tokensUsed", "tokens_used"))};
}
