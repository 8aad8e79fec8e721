#pragma once

#include "core/strings/area_texts.h"

// The texts of the legal area (legal_texts.inc), in the language of the nearest
// AppStringsScope: LegalTexts::of(widget).legalConsentTitle().
class LegalTexts : public AreaTexts<LegalTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Legal consent and legal documents
    QString legalConsentTitle() const;
    QString legalConsentIntro() const;
    QString legalConsentTermsName() const;
    QString legalConsentPrivacyName() const;
    QString legalConsentOpenEachHint() const;
    QString legalConsentAgreeCheckbox() const;
    QString legalConsentSaveFailed() const;
    QString legalConsentAgreeButton() const;
    QString legalConsentSavingLabel() const;
    QString legalDocumentLoadFailed() const;
};
