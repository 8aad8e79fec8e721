/*
 * Builds the arguments in a fixed order: the exec word and its switches, the agent's overrides,
 * the sandbox choice, the model, the images and, last, the sign to read the prompt from standard
 * input.
 */
#include "features/dev_agent/engine/codex_exec_command.h"

using namespace Qt::StringLiterals;

QStringList CodexExecCommand::arguments(const DevelopmentAgent &agent,
                                        DevelopmentAccess access,
                                        const QString &scratchDirectory,
                                        const std::optional<QString> &model,
                                        const QList<DevelopmentAttachment> &attachments)
{
    QStringList arguments{u"exec"_s};
    // With no prepared home, Codex could otherwise pick up the config in the user's own home.
    if (!agent.codexHome)
        arguments << u"--ignore-user-config"_s;
    arguments << u"--ignore-rules"_s << u"--ephemeral"_s << u"--json"_s;
    arguments << agent.configArguments;
    if (access == DevelopmentAccess::fullAccess) {
        arguments << u"--dangerously-bypass-approvals-and-sandbox"_s << u"--skip-git-repo-check"_s;
    } else {
        // Standard input ends after the prompt, so no approval could be answered while the turn
        // runs.
        arguments << u"--sandbox"_s
                  << (access == DevelopmentAccess::readOnly ? u"read-only"_s : u"workspace-write"_s)
                  << u"-c"_s << u"approval_policy=\"never\""_s;
    }
    const bool workspaceWrite = access == DevelopmentAccess::workspaceWrite;
    if (workspaceWrite)
        arguments << u"--add-dir"_s << scratchDirectory;
    if (model)
        arguments << u"--model"_s << *model;
    for (const DevelopmentAttachment &attachment : attachments) {
        if (attachment.kind == DevelopmentAttachmentKind::image)
            arguments << u"--image"_s << attachment.path;
    }
    if (workspaceWrite) {
        // Excluding TMPDIR does not shut out the scratch directory it names, since --add-dir above
        // grants that folder itself.
        arguments << u"-c"_s << u"sandbox_workspace_write.network_access=false"_s << u"-c"_s
                  << u"sandbox_workspace_write.exclude_slash_tmp=true"_s << u"-c"_s
                  << u"sandbox_workspace_write.exclude_tmpdir_env_var=true"_s;
    }
    // The first word ends the options, so the dash is read as the prompt argument.
    arguments << u"--"_s << u"-"_s;
    return arguments;
}
