/*
 * Declares the storage texts as one method per text, each returning it in the language the object
 * was made with. Code inside a widget gets an object through of(), while code without one, such as
 * the sharing state, passes a language flag. Plain texts get their bodies from storage_texts.inc
 * through the macros in storage_texts.cpp, so a declaration here and its entry there have to carry
 * the same name. Texts that take values have bodies written out in that file.
 */
#pragma once

#include "core/strings/area_texts.h"

// The artifact store: its texts (storage_texts.inc), in the language of the nearest
// AppStringsScope.
class StorageTexts : public AreaTexts<StorageTexts>
{
public:
    using AreaTexts::AreaTexts;
    // Without an argument the texts are English. Being explicit, it keeps a bare bool from turning
    // into a StorageTexts unnoticed.
    explicit StorageTexts(bool chinese = false)
        : AreaTexts(chinese ? AppStrings::chinese() : AppStrings::english())
    {}

    QString viewAll() const;
    QString viewMine() const;
    QString viewOrganization() const;
    QString viewShared() const;
    QString viewUploads() const;
    QString viewWorkspace() const;
    QString viewFavorites() const;
    QString viewArchived() const;
    QString viewDeleted() const;
    QString sortUpdated() const;
    QString sortName() const;
    QString sortType() const;
    QString sortSize() const;
    QString sortSource() const;
    QString sortAscending() const;
    QString sortDescending() const;
    QString layoutBlock() const;
    QString layoutGrid() const;
    QString layoutList() const;
    QString sourceUpload() const;
    QString sourceChat() const;
    QString sourceStudio() const;
    QString sourceMedia() const;
    QString sourceMarketplace() const;
    QString sourceCad() const;
    QString sourceAgent() const;
    QString sourceOther() const;
    QString loginRequiredTitle() const;
    QString loginRequiredText() const;
    QString loginButton() const;
    QString introduction() const;
    QString retry() const;
    QString indexingNotice() const;
    QString previousPage() const;
    QString nextPage() const;
    QString searchHint() const;
    QString clearSearch() const;
    QString collectionsLabel() const;
    QString allCollections() const;
    QString sortBy() const;
    QString itemsPerPage() const;
    // The count goes into the text's row through fill(), so this one has a body of its own.
    QString perPage(qint64 count) const;
    // The values are passed in the order name, count, which the row's markers have to match.
    QString collectionOption(const QString &name, qint64 count) const;
    QString layoutLabel() const;
    QString usageUnavailable() const;
    QString usageCalculating() const;
    QString unlimited() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    QString trashEmptyTitle() const;
    // The sharing sheet shows this for a failed load, a failed action and an access limit that is
    // not a positive whole number.
    QString actionFailed() const;
    QString replacementKindMismatch() const;
    QString catalogUnavailable() const;
    QString quotaExceeded() const;
    QString fileUploadFailed() const;
    // Also the queue's label for an upload in the status "uploading", so a new wording changes
    // both places.
    QString upload() const;
    QString uploadQueueTitle() const;
    // This and the four status texts below, apart from the queue's title, are chosen by
    // uploadStatusLabel().
    QString uploadQueued() const;
    QString uploadProcessing() const;
    // Stands for the service's status "pending", not for one called scanning.
    QString uploadScanning() const;
    QString uploadRejected() const;
    QString uploadFailed() const;
    QString removeUpload() const;
    QString fileUploaded() const;
    QString fileUploadedScanning() const;
    QString menu() const;
    QString actionReport() const;
    QString actionPreview() const;
    QString actionDownload() const;
    QString actionOpenSource() const;
    QString actionBrowseFiles() const;
    QString actionFavorite() const;
    QString actionUnfavorite() const;
    QString actionReplace() const;
    QString actionVersions() const;
    QString actionShare() const;
    QString actionDetails() const;
    QString actionCollections() const;
    QString actionRename() const;
    QString actionArchive() const;
    QString actionRestore() const;
    QString actionDelete() const;
    QString cancel() const;
    QString save() const;
    QString deleteConfirm() const;
    QString emptyTrash() const;
    QString emptyTrashConfirm() const;
    QString replacementUploaded() const;
    QString fileSaved() const;
    QString artifactTitleLabel() const;
    QString descriptionLabel() const;
    QString tagsLabel() const;
    QString tagsHint() const;
    QString accessLabel() const;
    QString accessPrivate() const;
    QString accessOrganization() const;
    QString noVersionHistory() const;
    QString currentVersion() const;
    // Serves as both tooltip and accessible name of a sheet's close button, which shows only an
    // icon.
    QString close() const;
    QString noEntries() const;
    QString previewUnavailable() const;
    QString hiddenAfterReport() const;
    QString clearSelection() const;
    QString setCollections() const;
    QString selectPage() const;
    QString selectArtifact() const;
    QString manageCollections() const;
    QString collectionName() const;
    QString collectionType() const;
    QString personalCollection() const;
    QString organizationCollection() const;
    QString createCollection() const;
    QString collectionCreated() const;
    QString noCollections() const;
    QString deleteCollection() const;
    QString createShareLink() const;
    QString requirePasscode() const;
    // Also written into the copied text in front of a new link's passcode, so it has to read well
    // outside the sheet.
    QString passcodeLabel() const;
    QString maxAccessLabel() const;
    QString allowDownload() const;
    QString inviteByEmail() const;
    QString emailLabel() const;
    QString accessScopeLabel() const;
    QString scopeUser() const;
    QString scopeTenant() const;
    QString existingAccess() const;
    QString noExistingAccess() const;
    QString existingLinks() const;
    QString noActiveLinks() const;
    QString revoke() const;
    // Takes the place of the date wherever an expiry is not set.
    QString noExpiry() const;
    QString expiresAt() const;
    // Shown after a new link and after an invitation that the service did not report as direct.
    QString shareCreated() const;
    // Shown in place of shareCreated() when the result of an invitation is marked direct.
    QString accessGranted() const;
    QString chooseDate() const;
    QString chooseTime() const;
    QString hourLabel() const;
    QString minuteLabel() const;
    QString confirmChoice() const;
    // The status of an upload as the queue shows it; an unknown status as it is.
    QString uploadStatusLabel(const QString &status) const;
    // "2 completed, 1 failed."
    QString bulkResult(qint64 completed, qint64 failed) const;
};
