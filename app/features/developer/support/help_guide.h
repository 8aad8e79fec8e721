#pragma once

#include "core/json.h"
#include "features/developer/support/help_recording.h"

#include <QList>
#include <QString>

// One how-to video guide; two or more recordings are variants.
struct HelpGuide
{
    QString id;
    QString title;
    QString summary;
    QList<HelpRecording> recordings;

    static HelpGuide fromJson(const Json &json);
};
