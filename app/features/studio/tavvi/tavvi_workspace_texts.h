#pragma once

#include "core/strings/area_texts.h"

// The questions of the workspace state (tavvi_workspace_texts.inc), beside the studio's own
// TavviStrings.
class TavviWorkspaceTexts : public AreaTexts<TavviWorkspaceTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString confirmCancel() const;
    QString confirmAccept() const;
    QString refreshTitle() const;
    QString refreshBody() const;
    QString leaveTitle() const;
    QString leaveBody() const;
};
