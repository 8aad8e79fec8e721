/*
 * Turns one JSON event into the struct that the events card draws. Values that may be missing are
 * kept as optionals, so that the caption code can choose another text and the page can leave out a
 * chip.
 */
#include "features/billing/dashboard/dashboard_event.h"

#include "features/billing/dashboard/dashboard_read.h"

using namespace DashboardRead;

DashboardEvent DashboardEvent::fromJson(const Json &json)
{
    // The model and tokens are read from this nested map, not from the event itself.
    const Json values = mapValue(member(json, "messageValues"));
    return {.id = text(member(json, "id")),
            .message = optionalText(member(json, "message")),
            .messageTemplate = optionalText(member(json, "messageTemplate", "message_template")),
            .model = optionalText(member(values, "model")),
            .tokens = optionalInteger(member(values, "tokens")),
            .level = text(member(json, "level")),
            .channel = optionalText(member(json, "channel")),
            .scope = text(member(json, "scope")),
            .createdAt = time(member(json, "created_at", "createdAt"))};
}
