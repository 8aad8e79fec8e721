#pragma once

#include "core/strings/area_texts.h"

// The texts of the account page and the organisation menu (account_texts.inc), in the
// language of the nearest AppStringsScope: AccountTexts::of(widget).changePhotoLabel().
class AccountTexts : public AreaTexts<AccountTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString deleteAccountLabel() const;
    QString deleteAccountSubtitle() const;
    QString changePhotoLabel() const;
    QString uploadingPhotoLabel() const;
    QString avatarTypeInvalid() const;
    QString avatarTooLarge() const;
    QString avatarUpdateFailed() const;
    QString avatarUpdated() const;
    QString switchOrganizationLabel() const;
    QString settingsQuotasLabel() const;
    QString settingsAuditLogLabel() const;
};
