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
};
