#pragma once

#include "core/json.h"

#include <QString>
#include <chrono>

// One chapter mark of a help video.
struct HelpChapter
{
    QString title;
    std::chrono::milliseconds offset{0};

    static HelpChapter fromJson(const Json &json);
};
