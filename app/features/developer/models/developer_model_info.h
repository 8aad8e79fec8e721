#pragma once

#include "core/json.h"

#include <QString>

// One model of the catalogue, with the name shown for it worked out once, when read.
struct DeveloperModelInfo
{
    QString name;
    QString displayName;
    QString modelType = QStringLiteral("chat");
    qint64 maxTokens = 0;

    // Of several keys the first present and not null is read; numbers read as their text.
    static DeveloperModelInfo fromJson(const Json &json);

    bool operator==(const DeveloperModelInfo &) const = default;
};
