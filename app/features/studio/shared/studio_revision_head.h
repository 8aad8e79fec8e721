#pragma once

#include "core/json.h"

#include <QString>

// The current revision of one part of a story ("story.plan", "story.full", ...).
struct StudioRevisionHead
{
    QString id;
    qint64 revisionNumber = 0;
    Json content = Json::object();

    static StudioRevisionHead fromJson(const Json &json);

    bool operator==(const StudioRevisionHead &) const = default;
};
