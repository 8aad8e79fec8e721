/*
 * Plain value type for a scene, filled by fromJson and compared member by member, position
 * included.
 */
#pragma once

#include "core/json.h"

#include <QString>

// One scene of a story's script.
struct StudioScriptScene
{
    QString id;
    QString title;
    QString slugline;
    QString summary;
    QString actionText;
    qint64 position = 0;

    static StudioScriptScene fromJson(const Json &json);

    bool operator==(const StudioScriptScene &) const = default;
};
