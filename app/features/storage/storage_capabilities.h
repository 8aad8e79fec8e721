#pragma once

#include "core/json.h"

// What the organisation's storage allows; all false until a listing says otherwise.
struct StorageCapabilities
{
    bool upload = false;
    bool directShare = false;
    bool linkShare = false;

    static StorageCapabilities fromJson(const Json &json);

    bool operator==(const StorageCapabilities &) const = default;
};
