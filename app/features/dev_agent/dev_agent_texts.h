#pragma once

#include "core/strings/area_texts.h"

// The coding agent: its texts (dev_agent_texts.inc), in the language of the nearest
// AppStringsScope.
class DevAgentTexts : public AreaTexts<DevAgentTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString aiDevelopmentLabel() const;

    // Staging a turn's attachments.
    QString attachmentCountLimit() const;
    QString attachmentUnsupported() const;
    QString attachmentInsideTemporary() const;
    QString attachmentNotRegularFile() const;
    QString attachmentSizeLimit() const;

    // Running the agent.
    QString codexDidNotComplete() const;
    QString claudeDidNotComplete() const;
    QString appServerStopped() const;
    QString appServerRefused() const;

    // Project snapshots and proposals.
    QString projectMissing() const;
    QString projectHoldsTemporary() const;
    QString gitFailed() const;
    QString nestedRepository() const;
    QString previousProposalUnavailable() const;
    QString modelUnavailable() const;
    QString readOnlyChanged() const;
    QString patchTooLarge() const;
    QString proposalDiscarded() const;
    QString projectMoved() const;
    QString patchMismatch() const;

    // Preparing the agent's tools.
    QString setupTimedOut() const;
    // label is the same in both languages.
    QString installingTool(const QString &label) const;
    QString npmRequired() const;
    QString pluginListFailed() const;
    QString authorizeInBrowser(const QString &label) const;
    QString verificationCode(const QString &code) const;
    QString checkingAuthorization() const;
    QString installFailed(const QString &label) const;
    QString nodeMissing() const;
    QString cliNotVerified() const;
    QString connectingCli() const;
    QString connectFailed() const;
    // label is the organisation's name, else its id.
    QString accountMismatch(const QString &label) const;
    QString organizationMismatch(const QString &label) const;
    QString authorizationExpired() const;
    QString noDevelopmentModels() const;
    QString nodeTooOld() const;
    QString noClaudeModels() const;
    QString claudeNotVerified() const;
    QString noCodexModels() const;
    QString codexNotVerified() const;

    // Plugin commands; runtime is "Codex" or "Claude Code" in both languages.
    QString pluginManagementUnsupported(const QString &runtime) const;
    QString pluginTimedOut(const QString &runtime) const;
    QString pluginDownloadFailed(const QString &runtime) const;
    QString codexWithoutPluginCommands() const;
    QString pluginOperationFailed(const QString &runtime) const;

    // The plugin management dialog.
    QString pluginsDialogTitle() const;
    QString pluginsClaudeNote() const;
    QString pluginsCodexNote() const;
    QString marketplaceSource() const;
    QString marketplaceSourceHelp() const;
    QString addMarketplace() const;
    QString updatingPlugins() const;
    QString refreshPlugins() const;
    QString noPlugins() const;
    QString pluginInstalledEnabled() const;
    QString pluginInstalledDisabled() const;
    QString pluginAvailable() const;
    QString disablePlugin(const QString &id) const;
    QString enablePlugin(const QString &id) const;
    QString uninstallPlugin(const QString &id) const;
    QString installPlugin(const QString &id) const;
    QString closePlugins() const;
    QString couldNotStartTool(const QString &tool) const;
    QString pluginFilesUnavailable() const;
    QString marketplaceSourceInvalid() const;
    QString accountChanged() const;

    // The page: projects, chats and their history, the model catalogue and the run settings.
    QString recentProjectsNotSaved() const;
    QString projectChatsNotLoaded() const;
    QString projectChatsNotSaved() const;
    // program is the program's file name.
    QString programNotStarted(const QString &program) const;
    QString accountOrWorkspaceChanged() const;
    QString modelNotSaved() const;
    QString accessNotSaved() const;

    // Turns, command approval and the terminal hint.
    QString reviewAttachedFiles() const;
    QString workspaceChangedSendAgain() const;
    QString messageNotCompleted() const;
    QString fullAccessFinished() const;
    QString noCodeChanges() const;
    QString approvalTitle() const;
    QString approvalBody() const;
    QString approvalDecline() const;
    QString approvalAllowOnce() const;
    QString checkFailedCommandInTerminal() const;
    QString openTerminal() const;
    // folder is where the terminal would have opened.
    QString terminalNotOpened(const QString &folder) const;

    // The composer's attachments and paste.
    QString attachmentFiles() const;
    QString attachmentImages() const;
    QString attachmentFolder() const;
    QString filePickerFailed() const;
    QString pastedImagesSizeLimit() const;
    // number counts the images pasted while the page exists.
    QString pastedImageName(int number) const;
    // The project pickers and applying a proposal.
    QString openProjectAccept() const;
    QString useThisFolder() const;
    QString changesApplied() const;
};
