/*
 * Defines the LegalTexts getters by including the area's text list with two row macros set, then
 * lets AppStrings members of the same names return those texts.
 */
#include "features/legal/legal_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(LegalTexts, name, english, chinese)
// Both macros must be defined before the include and are removed after it, so another list can
// define its own.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/legal/legal_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

// Forwarders behind the AppStrings members of the same name, for the sign-in and legal pages
// that still read these texts from the shared table.

QString AppStrings::legalConsentTitle() const
{
    // The forwarders all work this way: a temporary LegalTexts over this table returns the text by
    // value, so nothing refers to the temporary afterwards.
    return LegalTexts(*this).legalConsentTitle();
}

QString AppStrings::legalConsentIntro() const
{
    return LegalTexts(*this).legalConsentIntro();
}

QString AppStrings::legalConsentTermsName() const
{
    return LegalTexts(*this).legalConsentTermsName();
}

QString AppStrings::legalConsentPrivacyName() const
{
    return LegalTexts(*this).legalConsentPrivacyName();
}

QString AppStrings::legalConsentOpenEachHint() const
{
    return LegalTexts(*this).legalConsentOpenEachHint();
}

QString AppStrings::legalConsentAgreeCheckbox() const
{
    return LegalTexts(*this).legalConsentAgreeCheckbox();
}

QString AppStrings::legalConsentSaveFailed() const
{
    return LegalTexts(*this).legalConsentSaveFailed();
}

QString AppStrings::legalConsentAgreeButton() const
{
    return LegalTexts(*this).legalConsentAgreeButton();
}

QString AppStrings::legalConsentSavingLabel() const
{
    return LegalTexts(*this).legalConsentSavingLabel();
}

// LegalDocumentPage reads this text from LegalTexts directly, not through here.
QString AppStrings::legalDocumentLoadFailed() const
{
    return LegalTexts(*this).legalDocumentLoadFailed();
}
