#pragma once

#include "features/dev_agent/engine/development_activity_kind.h"

#include <QString>
#include <QtGlobal>

// One entry of a run's activity log. An entry with the order of one already recorded for the
// same turn replaces it: that is how a running command is later shown as completed.
struct DevelopmentActivity
{
    // Numbered from 0 within the run.
    qint64 order = 0;
    DevelopmentActivityKind kind = DevelopmentActivityKind::command;
    // The command line, tool, message, file path or diagnostic line.
    QString title;
    // Command output and exit status, or tool arguments and error, as JSON text.
    QString details;
    bool running = false;
    bool failed = false;
};
