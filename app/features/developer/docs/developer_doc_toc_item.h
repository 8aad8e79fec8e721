#pragma once

#include "core/json.h"

#include <QString>

// One heading of a documentation page: level 2 or 3.
struct DeveloperDocTocItem
{
    int level = 0;
    QString text;

    static DeveloperDocTocItem fromJson(const Json &json);
    bool operator==(const DeveloperDocTocItem &) const = default;
};
