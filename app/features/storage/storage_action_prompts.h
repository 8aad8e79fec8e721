#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_details_draft.h"
#include "features/storage/storage_artifact_entry.h"
#include "features/storage/storage_artifact_version_history.h"
#include "features/storage/storage_capabilities.h"
#include "features/storage/storage_collection.h"
#include "features/storage/storage_upload_file.h"

#include "core/reporting/content_report_target.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ManageCollectionsSheetState;
class StorageMembershipSheetState;

// What the artifact actions ask of the page around the state: dialogs, sheets, pickers and
// the browser. The page fills them with its views; tests with their own answers. A missing
// one answers as a cancelled dialog.
struct StorageActionPrompts
{
    // The destructive confirmation: true only for the action's button.
    std::function<QCoro::Task<bool>(QString message, QString actionLabel)> confirm;
    // The new title, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString title)> rename;
    std::function<QCoro::Task<std::optional<StorageArtifactDetailsDraft>>(
        StorageArtifact artifact, bool allowOrganizationScope)>
        editDetails;
    // The path chosen in the save dialog, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> saveFile;
    // One file for a replacement, or none.
    std::function<QCoro::Task<std::optional<StorageUploadFile>>()> pickFile;
    // The shared report flow; true when a report was submitted.
    std::function<QCoro::Task<bool>(ContentReportTarget target)> report;
    // Opens an address in the browser; false when it was refused.
    std::function<bool(QString url)> openUrl;
    // The sheets; each completes when it closes.
    using DownloadVersion = std::function<void(StorageArtifactVersionHistory version)>;
    std::function<QCoro::Task<>(StorageArtifact artifact,
                                QList<StorageArtifactVersionHistory> versions,
                                DownloadVersion download)>
        showVersions;
    using DownloadEntry = std::function<void(StorageArtifactEntry entry)>;
    std::function<QCoro::Task<>(
        StorageArtifact artifact, QList<StorageArtifactEntry> entries, DownloadEntry download)>
        showEntries;
    // The collection a bulk change applies to, or none.
    std::function<QCoro::Task<std::optional<StorageCollection>>(QList<StorageCollection>)>
        chooseCollection;
    // The collection sheets over the state they are given, which goes when they close; each
    // completes then.
    std::function<QCoro::Task<>(std::unique_ptr<ManageCollectionsSheetState> sheet)>
        showManageCollections;
    std::function<QCoro::Task<>(std::unique_ptr<StorageMembershipSheetState> sheet)> showMembership;
    // The sharing sheet of the artifact; completes when it closes.
    std::function<QCoro::Task<>(StorageArtifact artifact, StorageCapabilities capabilities)>
        showSharing;
    // download is empty without the right to download.
    std::function<QCoro::Task<>(StorageArtifact artifact, std::function<void()> download)>
        showPreview;
};
