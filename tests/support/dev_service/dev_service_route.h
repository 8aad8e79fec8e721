#pragma once

#include "fake_response.h"
#include "fake_route_match.h"

#include <QList>
#include <QString>

// One route of a development service fixture file.
struct DevServiceRoute
{
    // The fixture folder the file is in ("chat" for chat/rooms.json); empty at the top.
    QString area;
    QString method;
    // Ends in "*" for a prefix route.
    QString path;
    FakeRouteMatch match;
    // Answered in turn, the last one repeating; one for a plain route.
    QList<FakeResponse> responses;
};
