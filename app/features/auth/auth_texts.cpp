#include "features/auth/auth_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(AuthTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/auth/auth_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

// Forwarders behind the AppStrings members of the same name, for the sign-in and legal pages
// that still read these texts from the shared table.

QString AppStrings::thirdPartySignInDisclosure() const
{
    return AuthTexts(*this).thirdPartySignInDisclosure();
}

QString AppStrings::thirdPartySharingListLabel() const
{
    return AuthTexts(*this).thirdPartySharingListLabel();
}
