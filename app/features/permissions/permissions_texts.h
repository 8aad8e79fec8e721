/*
 * Gives the permissions page its wording: labels for the permissions, texts for their statuses,
 * and messages for waiting and failure. The inherited constructors let a caller holding an
 * AppStrings build the texts directly, as PermissionsModule does for the area's title, while a
 * widget goes through the scope lookup.
 */
#pragma once

#include "core/strings/area_texts.h"

// The texts of the system permissions page (permissions_texts.inc), in the language of the
// nearest AppStringsScope: PermissionsTexts::of(widget).systemPermissionsTitle().
class PermissionsTexts : public AreaTexts<PermissionsTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString systemPermissionsTitle() const;
    QString permissionsReadFailed() const;
    QString permissionNotificationsLabel() const;
    QString permissionCameraLabel() const;
    QString permissionMicrophoneLabel() const;
    QString permissionPhotosLabel() const;
    QString permissionPhotoSaveLabel() const;
    QString permissionSpeechLabel() const;
    QString permissionStatusGranted() const;
    QString permissionStatusLimited() const;
    QString permissionStatusDenied() const;
    QString permissionStatusNotDetermined() const;
    QString permissionStatusRestricted() const;
    QString permissionStatusNotDeclared() const;
    QString permissionStatusPicker() const;
    QString permissionStatusNotRequired() const;
    // PermissionManagementPage::statusText also reads a status it does not know as unavailable, so
    // this wording has to suit that case too.
    QString permissionStatusUnavailable() const;
    QString permissionCheckingLabel() const;
    QString openAppSystemSettingsLabel() const;
    QString openingSystemSettingsLabel() const;
    QString permissionsAvailabilityNote() const;
    QString permissionRequestFailed() const;
    QString openSystemSettingsFailed() const;
};
