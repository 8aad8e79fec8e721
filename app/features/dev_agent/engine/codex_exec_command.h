#pragma once

#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/engine/development_attachment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of the Codex CLI's one-shot exec mode (one JSON event per output line,
// the prompt on standard input).
class CodexExecCommand
{
public:
    // What follows the agent's own arguments.
    static QStringList arguments(const DevelopmentAgent &agent,
                                 DevelopmentAccess access,
                                 const QString &scratchDirectory,
                                 const std::optional<QString> &model,
                                 const QList<DevelopmentAttachment> &attachments);
};
