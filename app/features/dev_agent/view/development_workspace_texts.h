/*
 * Declares the texts of the workspace as methods, looked up through an object such as the one
 * DevelopmentWorkspaceTexts::of(widget) returns. Methods without parameters get their bodies from
 * the entries of the .inc list, while those with parameters are written out in the .cpp file and
 * fill their values into the text. A new text therefore needs a declaration here and an entry of
 * the same name in the list, and with values also a body of its own.
 */
#pragma once

#include "core/strings/area_texts.h"

// The AI development workspace view: its texts (development_workspace_texts.inc), in the
// language of the nearest AppStringsScope.
class DevelopmentWorkspaceTexts : public AreaTexts<DevelopmentWorkspaceTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The frame.
    QString pageTitle() const;
    QString signInToContinue() const;
    QString loadingModels() const;
    QString openProjectHint() const;
    QString projectsSection() const;
    // WorkspaceLoadingIndicator sets this as its accessible name; it paints only the ring and the
    // dots.
    QString working() const;

    // A turn's status.
    QString statusInterrupted() const;
    QString statusSteered() const;
    QString statusPreparing() const;
    QString statusQueued() const;
    QString statusThinking() const;
    // The caller splits the duration: 125 seconds are passed as 2 and 5. Nothing here carries
    // surplus seconds over into minutes.
    QString workedForMinutes(qint64 minutes, qint64 seconds) const;
    // Takes the seconds as they are; choosing between this and workedForMinutes is left to the
    // caller.
    QString workedForSeconds(qint64 seconds) const;
    QString gatewayLabel() const;

    // A turn's activity.
    QString recentActivityOnly() const;
    QString activityRunning() const;
    QString activityCommandFailed() const;
    QString activityRan() const;
    QString activityCreated() const;
    QString activityEdited() const;
    QString activityRemoved() const;
    QString activityCalling() const;
    QString activityCallFailed() const;
    QString activityCalled() const;

    // The composer.
    QString composerHint() const;
    QString addAttachments() const;
    QString removeAttachment() const;
    QString voiceInput() const;
    QString stopVoiceInput() const;
    QString voiceInputFailed() const;
    QString accessPermissions() const;
    QString accessWorkspaceWrite() const;
    QString accessWorkspaceWriteClaude() const;
    QString accessWorkspaceWriteCodex() const;
    QString accessReadOnly() const;
    QString accessReadOnlyDescription() const;
    QString accessFull() const;
    QString accessFullDescription() const;
    QString planModels() const;
    QString recommendedModel() const;
    // Takes no name; defaultModelNamed is the variant that fills one in.
    QString defaultModel() const;
    // name is the catalogue's display name of the default model.
    QString defaultModelNamed(const QString &name) const;
    QString retryLoadingModels() const;
    QString send() const;
    QString paste() const;
    // The review panel and the confirmation before applying.
    QString changedFile(const QString &count) const;
    // The count arrives as finished text, so number formatting belongs to the caller. So does the
    // choice between changedFile and changedFiles, as neither looks at the value.
    QString changedFiles(const QString &count) const;
    QString binaryFile() const;
    QString reviewGitDiff() const;
    // The diff view's context menu.
    QString copyDiff() const;
    QString applyChanges() const;
    QString discardProposal() const;
    QString applyTitle() const;
    // The project name is handed to the text unchanged, without trimming or shortening.
    QString applyBody(const QString &projectName) const;
    QString applyCancel() const;

    // The project sidebar.
    QString sidebarNewChat() const;
    QString recentProjects() const;
    QString openProject() const;
    QString newProject() const;
    QString chooseCodex() const;
    QString managePlugins() const;
    QString noRecentProjects() const;
    QString collapseProject() const;
    QString expandProject() const;
    QString projectActions() const;
    QString removeProjectRecord() const;
    QString chatWorking() const;
    QString changesToReview() const;
    QString showMoreChats() const;
    QString showLessChats() const;

    // Mention and skill suggestions.
    QString mentionAdd() const;
    QString mentionProjectFiles() const;
    QString mentionSearching() const;
    QString mentionNoMatches() const;
    QString skillsHeading() const;
    QString skillsLoadFailed() const;
    QString skillsLoading() const;
    QString skillsNoMatches() const;
};
