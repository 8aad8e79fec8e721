#pragma once

#include "core/json.h"
#include "features/developer/support/help_chapter.h"

#include <QList>
#include <QString>

// One recorded variant of a help video.
struct HelpRecording
{
    QString id;
    // Paths on the API origin.
    QString source;
    QString captions;
    QList<HelpChapter> chapters;

    static HelpRecording fromJson(const Json &json);
};
