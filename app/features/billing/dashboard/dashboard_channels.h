#pragma once

#include "core/json.h"

// How many of the organisation's channels are online.
struct DashboardChannels
{
    qint64 total = 0;
    qint64 online = 0;

    static DashboardChannels fromJson(const Json &json);
};
