#pragma once

#include "core/strings/area_texts.h"

// The texts of AI data-sharing consent (consent_texts.inc), in the language of the nearest
// AppStringsScope: ConsentTexts::of(widget).aiSharingDialogTitle().
class ConsentTexts : public AreaTexts<ConsentTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The disclosure above the recipients
    QString aiSharingIntro() const;
    QString aiSharingClosing() const;

    // The consent dialog
    QString aiSharingDialogTitle() const;
    QString aiSharingRecipientsLabel() const;
    QString aiSharingSummary() const;
    QString aiSharingDetailsToggle() const;
    QString aiSharingNote() const;
    QString aiSharingNotNowLabel() const;
    QString aiSharingAllowLabel() const;

    // The sharing list page
    QString aiSharingListTitle() const;
    QString fullPrivacyPolicyLabel() const;
    QString aiSharingLoadFailed() const;
    QString aiSharingSignInToManage() const;
    QString aiSharingStatusAllowed() const;
    QString aiSharingStatusRevoked() const;
    QString aiSharingStatusNotAllowed() const;
    QString aiSharingAllowedAtLabel() const;
    QString aiSharingRevokedAtLabel() const;
    QString labelSeparator() const;
    QString aiSharingWithdrawFailed() const;
    QString aiSharingSavingLabel() const;
    QString aiSharingWithdrawLabel() const;

    // The data-sharing disclosures
    QString ssoSharingTitle() const;
    QString ssoSharingLoadFailed() const;
    QString pushSharingTitle() const;
    QString pushSharingLoadFailed() const;
    QString recipientDataLabel() const;
    QString recipientPurposeLabel() const;
    QString recipientProtectionLabel() const;
    QString recipientWebsiteLabel() const;
};
