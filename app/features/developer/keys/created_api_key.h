#pragma once

#include "core/json.h"

#include <QString>

// The answer to a creation: the full secret, the only time the client sees it. Held only
// until the one-time dialog closes.
struct CreatedApiKey
{
    QString key;

    static CreatedApiKey fromJson(const Json &json);
};
