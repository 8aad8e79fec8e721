#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

// One documentation page with its Markdown body.
struct DeveloperDocPage
{
    QStringList slug;
    QString slugPath;
    QString href;
    QString title;
    QString section;
    QString sectionLabel;
    // Kept as the server gives it; nothing is ordered by it.
    int order = 0;
    QString body;
    // Shown in English because the requested language has no translation.
    bool localeFallback = false;

    static DeveloperDocPage fromJson(const Json &json);
};
