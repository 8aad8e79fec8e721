#pragma once

#include "core/json.h"

#include <QString>

// A reference to one documentation page: in lists, the sidebar and as previous or next page.
struct DeveloperDocListItem
{
    QString slugPath;
    QString href;
    QString title;
    QString section;
    QString sectionLabel;

    static DeveloperDocListItem fromJson(const Json &json);
    bool operator==(const DeveloperDocListItem &) const = default;
};
