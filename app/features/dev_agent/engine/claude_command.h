#pragma once

#include "features/dev_agent/engine/claude_development_config.h"
#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/engine/development_attachment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Claude's print mode with stream-JSON input and output: its command line, with the settings
// that set the gateway credential, the permissions and the sandbox of each access level, and
// the one input line that carries the prompt and the images.
class ClaudeCommand
{
public:
    // What follows the agent's own arguments; model is the chosen one or the default.
    static QStringList arguments(const DevelopmentAgent &agent,
                                 const ClaudeDevelopmentConfig &config,
                                 DevelopmentAccess access,
                                 const QString &model,
                                 const QString &scratchDirectory,
                                 const QList<DevelopmentAttachment> &attachments);
    // "--plugin-dir" per directory, then no MCP servers but the plugins'; none for no plugins.
    static QStringList pluginArguments(const QStringList &pluginDirectories);
    // The JSON line (without its line feed). Throws DevelopmentFileSystemException when an
    // image cannot be read.
    static QByteArray input(const QString &prompt, const QList<DevelopmentAttachment> &attachments);
    // The media type an image is sent with, from its path's extension.
    static QString imageMediaType(const QString &path);
    // text in single quotes that /bin/sh reads back unchanged.
    static QString shellQuoted(const QString &text);
};
