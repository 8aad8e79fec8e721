#pragma once

#include "core/strings/area_texts.h"

// The texts of the sign-in area (auth_texts.inc), in the language of the nearest
// AppStringsScope: AuthTexts::of(widget).thirdPartySignInDisclosure().
class AuthTexts : public AreaTexts<AuthTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Sign-in page: disclosure and data-sharing link
    QString thirdPartySignInDisclosure() const;
    QString thirdPartySharingListLabel() const;

    // Sign-in flows: the session could not be kept in the system keyring
    QString keyringSaveFailed() const;
};
