#pragma once

#include "features/dev_agent/engine/development_attachment.h"

#include <QString>

// One file or folder of a project's mention index.
struct MentionEntry
{
    // Absolute path, own name, folder / image / file; never bytes.
    DevelopmentAttachment attachment;
    // Below the project folder, "/" between components.
    QString relativePath;
};
