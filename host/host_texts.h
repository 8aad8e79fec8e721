#pragma once

#include "core/strings/area_texts.h"

// The texts of the host's own windows (host_texts.inc), in the language of the table the host
// was given: HostTexts(strings).browserSignInWaitingTitle().
class HostTexts : public AreaTexts<HostTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Window buttons
    QString windowMinimizeLabel() const;
    QString windowMaximizeLabel() const;
    QString windowRestoreLabel() const;

    // Browser sign-in
    QString browserSignInWaitingTitle() const;
    QString browserSignInWaitingMessage() const;
    QString browserSignInCancelLabel() const;
};
