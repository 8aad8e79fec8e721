#pragma once

#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_activity.h"
#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/engine/development_attachment.h"

#include <QCoroTask>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CancelToken;

// Everything one turn of the coding agent is run with.
struct DevelopmentAgentRun
{
    // Asks the user whether a command may run outside the sandbox: the command, its working
    // directory and reason when known, and the end of the turn (cancelled once it ends, so the
    // question can withdraw itself).
    using ApproveCommand = std::function<QCoro::Task<bool>(QString command,
                                                           std::optional<QString> directory,
                                                           std::optional<QString> reason,
                                                           std::shared_ptr<CancelToken> turnEnd)>;
    // Sends a follow-up message into the running turn; true when the agent took it.
    using Steer = std::function<QCoro::Task<bool>(QString text, QList<DevelopmentAttachment>)>;

    DevelopmentAgent agent;
    // The snapshot copy of the project, or the project itself with full access.
    QString workingDirectory;
    // The run's own temporary folder: the agent's TMPDIR.
    QString scratchDirectory;
    QString task;
    std::function<void(const DevelopmentActivity &)> onActivity;
    std::function<void(const QString &reply)> onReply;
    // Earlier turns of the chat, or empty.
    QString context;
    DevelopmentAccess access = DevelopmentAccess::workspaceWrite;
    ApproveCommand approveCommand;
    // Staged copies.
    QList<DevelopmentAttachment> attachments;
    std::optional<QString> model;
    // Told once when follow-up messages can be sent, and once (none) when that ends.
    std::function<void(std::optional<Steer>)> onSteer;
    // Where the variables the agent may keep come from.
    QProcessEnvironment application = QProcessEnvironment::systemEnvironment();
};
