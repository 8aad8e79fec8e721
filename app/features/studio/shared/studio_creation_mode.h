#pragma once

#include "core/json.h"

#include <QString>

// One way of starting a studio project, as the server offers it.
struct StudioCreationMode
{
    QString key;
    QString displayName;
    QString description;
    QString releaseStatus;
    qint64 modeVersion = 1;

    static StudioCreationMode fromJson(const Json &json);

    bool operator==(const StudioCreationMode &) const = default;
};
