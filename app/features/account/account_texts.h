/*
 * Gives the account page and the organisation menu their wording, one getter for each text. The
 * widgets build an AccountTexts where they need it, either from a widget through of() or from an
 * AppStrings they already hold, and ask it for the strings. They set them again on each refresh,
 * so it is a short-lived helper and not something to keep in a member.
 */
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
    // The avatar upload reports its refusals with these: a file name without an accepted image
    // ending, then a file above the size limit.
    QString avatarTypeInvalid() const;
    QString avatarTooLarge() const;
    // Covers the other ways an upload ends badly: an empty or unreadable file, or an exception
    // from the picker or the upload.
    QString avatarUpdateFailed() const;
    QString avatarUpdated() const;
    // Used three times for one control: tooltip and accessible name of the rail button, and
    // heading of the menu it opens.
    QString switchOrganizationLabel() const;
    QString settingsQuotasLabel() const;
    QString settingsAuditLogLabel() const;
    QString memberQuotasTitle() const;
    QString usageLimitTitle() const;
    QString quotasUnavailable() const;
    QString quotasIntroPersonal() const;
    QString quotasIntro() const;
    QString myLimitTitle() const;
    QString orgQuotaTitle() const;
    QString noQuotaCycle() const;
    QString myUsageHeading() const;
    QString membersHeading() const;
    QString noMembers() const;
    QString llmUsedLabel() const;
    QString llmQuotaLabel() const;
    QString computeUsedLabel() const;
    QString computeQuotaLabel() const;
    QString computeExplanation() const;
    QString frozenLabel() const;
    QString activityLabel() const;
    QString editLabel() const;
    QString quotaFieldLabel() const;
    QString hardCapLabel() const;
    QString computeFieldLabel() const;
    QString computeHardCapLabel() const;
    QString storageFieldLabel() const;
    QString storageHardCapLabel() const;
    QString pauseSpendingLabel() const;
    QString frozenSwitchLabel() const;
    QString quotaExplanationPersonal() const;
    QString quotaExplanation() const;
    QString tagsFieldLabel() const;
    QString clearLimitsHint() const;
    QString clearLimitsLabel() const;
    QString invalidNumber() const;
    QString saveQuotaFailed() const;
    QString cancelLabel() const;
    QString saveLabel() const;
    QString totalThisCycle() const;
    QString byDayTitle() const;
    QString byModelTitle() const;
    QString auditActionQuotaSet() const;
    QString auditActionMemberFreeze() const;
    QString auditActionRoleChange() const;
    QString auditActionMemberRemove() const;
    QString auditActionMemberInvite() const;
    QString auditActionMemberAccept() const;
    QString auditActionMemberTag() const;
    QString auditActionUnknown() const;
    QString auditStatusLabel() const;
    QString auditTagsLabel() const;
    QString auditAlertThresholdLabel() const;
    QString auditNoneValue() const;
    QString auditOnValue() const;
    QString auditOffValue() const;
    QString auditActionFilterLabel() const;
    QString auditAllActions() const;
    QString auditNoEvents() const;
    QString auditLoadMore() const;
    QString auditLoading() const;
    QString auditActorLabel() const;
    QString auditSystemActor() const;
    QString auditTargetLabel() const;
    QString auditNoFieldChanges() const;
};
