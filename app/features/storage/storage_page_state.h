#pragma once

#include "features/storage/storage_action_prompts.h"
#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_action.h"
#include "features/storage/storage_capabilities.h"
#include "features/storage/storage_collection.h"
#include "features/storage/storage_layout.h"
#include "features/storage/storage_sort_direction.h"
#include "features/storage/storage_sort_field.h"
#include "features/storage/storage_upload_file.h"
#include "features/storage/storage_upload_queue_item.h"
#include "features/storage/storage_upload_status.h"
#include "features/storage/storage_usage.h"
#include "features/storage/storage_view.h"

#include "core/app_clock.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AuthSessionController;
class ReportedContentController;
class StorageService;

// What the storage page shows: one listing page of the organisation's artifacts with its view,
// search, collection, sort and paging, the usage and the collections. Every load remembers its
// request number and organisation; only the newest load of the same organisation may write.
// A sign-out or a switch to another organisation clears what belonged to the old one.
class StoragePageState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSearchDebounce{350};
    static constexpr int kDefaultPageSize = 24;
    static inline const QList<int> kPageSizes{24, 48, 96};

    // The hidden-content controller in scope when a load starts, or null.
    using ReportedContent = std::function<ReportedContentController *()>;
    using ShowMessage = std::function<void(const QString &message)>;
    // Asks the user for files to upload; none when the pick was cancelled.
    using PickFiles = std::function<QCoro::Task<QList<StorageUploadFile>>()>;

    static constexpr std::chrono::milliseconds kScanPollInterval{3000};
    static constexpr int kScanPollAttempts = 200;
    static constexpr std::chrono::milliseconds kUploadStatusRepoll{5000};

    // The session, the service and the clock outlive the state.
    StoragePageState(AuthSessionController &session,
                     StorageService &storage,
                     AppClock &clock = AppClock::system(),
                     QObject *parent = nullptr);
    ~StoragePageState() override;

    void setReportedContent(ReportedContent reportedContent);
    void setShowMessage(ShowMessage showMessage);
    void setPickFiles(PickFiles pickFiles);
    void setPrompts(StorageActionPrompts prompts);
    // The language of the failure texts.
    void setChinese(bool chinese);

    // Takes the organisation as it is now, follows the session and, when signed in, loads.
    void start();

    bool signedIn() const;
    StorageView view() const { return m_view; }
    const QString &searchText() const { return m_searchText; }
    const QList<StorageArtifact> &artifacts() const { return m_artifacts; }
    const QList<StorageCollection> &collections() const { return m_collections; }
    const StorageCapabilities &capabilities() const { return m_capabilities; }
    const std::optional<StorageUsage> &usage() const { return m_usage; }
    const std::optional<QString> &collectionId() const { return m_collectionId; }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    int pageIndex() const { return m_pageIndex; }
    int pageSize() const { return m_pageSize; }
    StorageSortField sortField() const { return m_sortField; }
    StorageSortDirection sortDirection() const { return m_sortDirection; }
    StorageLayout layout() const { return m_layout; }
    const QList<std::optional<QString>> &pageCursors() const { return m_pageCursors; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const QString &migrationState() const { return m_migrationState; }
    const std::optional<QString> &loadedOrgId() const { return m_loadedOrgId; }
    const QSet<QString> &selectedIds() const { return m_selectedIds; }
    bool loading() const { return m_loading; }
    bool loadingUsage() const { return m_loadingUsage; }
    bool usageFailed() const { return m_usageFailed; }
    bool uploading() const { return m_uploading; }
    const QList<StorageUploadQueueItem> &uploadQueue() const { return m_uploadQueue; }
    const QList<StorageUploadStatus> &uploadStatuses() const { return m_uploadStatuses; }
    const QSet<QString> &pollingArtifactIds() const { return m_pollingArtifactIds; }
    const std::optional<QString> &removingUploadId() const { return m_removingUploadId; }
    bool uploadStatusRepollPending() const { return m_uploadStatusTimer.isActive(); }
    // Counts the changes of the queue other than one item's status and progress, which
    // uploadQueueItemChanged() tells.
    quint64 uploadQueueRevision() const { return m_uploadQueueRevision; }
    // The share of a replacement uploaded so far; none while none runs.
    const std::optional<double> &replaceProgress() const { return m_replaceProgress; }
    // What the menus offer: uploads allowed and none running.
    bool canReplaceContent() const { return m_capabilities.upload && !m_uploading; }
    int loadRequest() const { return m_loadRequest; }
    bool searchDebouncePending() const { return m_searchDebounce.isActive(); }

    QCoro::Task<> loadArtifacts();
    QCoro::Task<> loadUsage();
    QCoro::Task<> loadCollections();
    // The listing, the usage, the collections and the upload sessions side by side; done
    // when all are.
    QCoro::Task<> reloadAll();

    // Picks files and uploads them one after another, each with its row in the queue; done
    // when the batch and its closing reloads are.
    QCoro::Task<> pickAndUpload();
    // Replaces the queue item with a copy of the new status and progress (and message, when
    // one is given).
    void updateUploadQueueItem(const QString &id,
                               const QString &status,
                               double progress,
                               const std::optional<QString> &reason = std::nullopt);
    // Waits for the security scan of a stored artifact, polling it; one poll per artifact.
    // It stops when the page goes or orgId is no longer the current organisation.
    QCoro::Task<> pollPendingUpload(QString artifactId, std::optional<QString> orgId);
    // The server's upload sessions; re-polled while the Uploads view shows a pending one.
    QCoro::Task<> loadUploadStatuses();
    // Removes a queue or server row, withdrawing its server session where it has one.
    QCoro::Task<> removeUploadItem(QString id, std::optional<QString> sessionId, QString status);

    // Handlers of the page's controls; each starts what it needs on its own.
    void searchChanged(const QString &text);
    void submitSearch();
    void clearSearch();
    void changeView(StorageView view);
    void setCollectionFilter(const std::optional<QString> &collectionId);
    void setSortField(StorageSortField field);
    void toggleSortDirection();
    void setPageSize(int pageSize);
    void setLayout(StorageLayout layout);
    void goToNextPage();
    void goToPreviousPage();
    void retry();

    // Whether the artifact still belongs to the view, the collection and the search text.
    bool artifactMatchesCurrentFilters(const StorageArtifact &artifact) const;
    // Replaces the loaded entries of the artifact, or removes them when it no longer matches.
    void replaceArtifactInList(const StorageArtifact &artifact);
    // Whether the user reported the artifact; everything counts as reported until the hidden
    // list has loaded.
    bool isReported(const StorageArtifact &artifact) const;
    QList<StorageArtifact> visibleArtifacts() const;
    QStringList collectionNames(const StorageArtifact &artifact) const;
    bool canManageCollections() const;
    // The loaded collections the user may change, in list order.
    QList<StorageCollection> manageableCollections() const;
    void showMessage(const QString &message);
    QString friendlyError(const QString &message) const;

    bool bulkRunning() const { return m_bulkRunning; }
    // The loaded artifacts whose ids are selected, in page order.
    QList<StorageArtifact> selectedArtifacts() const;
    // Whether every loaded artifact the user may manage is selected (and there is one).
    bool pageSelected() const;
    bool hasManageableArtifact() const;
    // Selection changes; ignored while a bulk run goes on, and for artifacts the user may not
    // manage.
    void toggleArtifactSelection(const StorageArtifact &artifact, bool selected);
    void togglePageSelection(bool selected);
    void clearSelection();
    // The bulk actions over the selection, one request at a time; a failure never stops a
    // run, and afterwards the selection holds the failed ids.
    QCoro::Task<> bulkFavorite();
    QCoro::Task<> bulkLifecycle();
    QCoro::Task<> bulkDelete();
    QCoro::Task<> bulkRestore();
    QCoro::Task<> bulkCollections();

    // Whether the user is an admin of the current organisation, who may create the
    // organisation's collections.
    bool canCreateOrganizationCollections() const;
    // The manage-collections sheet over the page's list; done when it closes.
    QCoro::Task<> manageCollections();
    // The membership sheet of the artifact, or the manager when no collection is manageable.
    QCoro::Task<> manageArtifactCollections(StorageArtifact artifact);

    // One action of an artifact's menu, or of a tap on it; its failure ends as a toast.
    QCoro::Task<> runAction(StorageArtifactAction action, StorageArtifact artifact);
    // Behind a confirmation: purges Trash, empties the list and reloads the usage.
    QCoro::Task<> emptyTrash();
    // Drops the loaded artifacts with the id; the selection stays.
    void removeArtifact(const QString &artifactId);
    // The updated artifact in place of the loaded one, or gone when it left the view.
    void replaceArtifact(const StorageArtifact &artifact);
    // What a report from the menu sends; hidden under the same key as the card's target.
    static ContentReportTarget actionReportTarget(const StorageArtifact &artifact);
    // The name the save dialog proposes for a version without a file name of its own.
    static QString versionFileName(const StorageArtifact &artifact,
                                   const StorageArtifactVersionHistory &version);
    // The cache key of an entry's download.
    static QString entryCacheKey(const StorageArtifact &artifact,
                                 const StorageArtifactEntry &entry);

Q_SIGNALS:
    void changed();
    // Emitted before changed() when only the item at index changed its status or progress.
    void uploadQueueItemChanged(qsizetype index);

private:
    void handleAuthChanged();
    void clearAccountData();
    void resetPaginationState();
    bool canCommit(int request, const std::optional<QString> &orgId) const;
    std::optional<QString> currentOrgId() const;
    void reloadListing();
    void emitChanged() { Q_EMIT changed(); }
    // The queue is about to be replaced.
    void replaceUploadQueue(QList<StorageUploadQueueItem> queue);
    QCoro::Task<> reloadListingAndUsage();
    // What a batch has done so far, for its closing toast.
    struct BatchCount
    {
        int completed = 0;
        int failed = 0;
        bool scanPending = false;
    };
    // Uploads one item of a batch, unless it was removed before its turn.
    QCoro::Task<> uploadQueued(QString id, BatchCount *count);
    QCoro::Task<> performAction(StorageArtifactAction action, StorageArtifact artifact);
    // Runs operation on each artifact of the selection's snapshot.
    using BulkOperation = std::function<QCoro::Task<>(StorageArtifact artifact)>;
    QCoro::Task<> runBulk(BulkOperation operation);
    // A bulk run of call on each id, which takes the artifacts off the page.
    QCoro::Task<> runBulkRemoval(QCoro::Task<> (StorageService::*call)(QString));
    QCoro::Task<> deleteArtifact(StorageArtifact artifact);
    // The manage-collections sheet's callbacks.
    QCoro::Task<StorageCollection> createCollectionFor(QString name, QString ownerType);
    QCoro::Task<bool> deleteCollectionFor(StorageCollection collection);
    // A membership change of the sheet; false (and a toast) when it failed.
    QCoro::Task<bool> changeMembership(QString artifactId, QString collectionId, bool add);
    void applyMembership(StorageArtifact artifact,
                         const QString &collectionId,
                         bool add,
                         const QStringList &memberIds);
    QCoro::Task<> manageSharing(StorageArtifact artifact);
    // "This artifact will move to Trash ..." behind "Delete"; false without a dialog.
    QCoro::Task<bool> confirmMoveToTrash();
    QCoro::Task<> renameArtifact(StorageArtifact artifact);
    QCoro::Task<> editDetails(StorageArtifact artifact);
    QCoro::Task<> replaceContent(StorageArtifact artifact);
    QCoro::Task<> download(StorageArtifact artifact);
    QCoro::Task<> downloadUrl(QString cacheKey, QString url, QString fileName);
    QCoro::Task<> showVersions(StorageArtifact artifact);
    QCoro::Task<> browseFiles(StorageArtifact artifact);
    QCoro::Task<> preview(StorageArtifact artifact);
    // A download a sheet starts and does not wait for; its failure is a toast.
    void startDownload(QCoro::Task<> download);
    void showFailure(const std::exception_ptr &failure);

    AuthSessionController &m_session;
    StorageService &m_storage;
    AppClock &m_clock;
    ReportedContent m_reportedContent;
    ShowMessage m_showMessage;
    PickFiles m_pickFiles;
    StorageActionPrompts m_prompts;
    std::optional<double> m_replaceProgress;
    bool m_chinese = false;
    bool m_started = false;

    QString m_searchText;
    AppClock::Timer m_searchDebounce;
    StorageView m_view = StorageView::all;
    QList<StorageArtifact> m_artifacts;
    QList<StorageCollection> m_collections;
    StorageCapabilities m_capabilities;
    std::optional<StorageUsage> m_usage;
    std::optional<QString> m_collectionId;
    std::optional<QString> m_nextCursor;
    int m_pageIndex = 0;
    int m_pageSize = kDefaultPageSize;
    StorageSortField m_sortField = StorageSortField::updated;
    StorageSortDirection m_sortDirection = StorageSortDirection::descending;
    StorageLayout m_layout = StorageLayout::block;
    QList<std::optional<QString>> m_pageCursors{std::nullopt};
    std::optional<QString> m_errorMessage;
    QString m_migrationState = QStringLiteral("ready");
    std::optional<QString> m_loadedOrgId;
    QSet<QString> m_selectedIds;
    bool m_loading = false;
    bool m_loadingUsage = false;
    bool m_usageFailed = false;
    bool m_uploading = false;
    bool m_bulkRunning = false;
    int m_loadRequest = 0;
    QList<StorageUploadQueueItem> m_uploadQueue;
    quint64 m_uploadQueueRevision = 0;
    // Where the last updated item was: progress reports come for one item many times.
    qsizetype m_lastUpdatedItem = 0;
    QList<StorageUploadStatus> m_uploadStatuses;
    QSet<QString> m_pollingArtifactIds;
    std::optional<QString> m_removingUploadId;
    AppClock::Timer m_uploadStatusTimer;

    QMetaObject::Connection m_sessionConnection;
    TaskOwner m_tasks;
};
