#pragma once

#include "core/json.h"

#include <QString>

// One step of a help article.
struct HelpStep
{
    QString text;

    static HelpStep fromJson(const Json &json);
};
