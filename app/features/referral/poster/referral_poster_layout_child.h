#pragma once

#include "core/json.h"

#include <QString>

// One child of a layout group: an element or another group, by id.
struct ReferralPosterLayoutChild
{
    // "element" or "group".
    QString type = QStringLiteral("element");
    // Cleaned like an element id; a child read with an empty id is dropped by its group.
    QString id;

    static ReferralPosterLayoutChild fromJson(const Json &json);
    Json toJson() const { return Json{{"type", type}, {"id", id}}; }

    bool operator==(const ReferralPosterLayoutChild &) const = default;
};
