#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_collection.h"
#include "features/storage/storage_upload_status.h"

#include "core/app_clock.h"
#include "core/http/http_headers.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class AuthSessionController;
class DelegateImageLoader;
class DesktopSectionTab;
class ImageFileCache;
class PullToRefresh;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class StorageArtifactModel;
class StorageArtifactView;
class StorageEmptyState;
class StorageFilterBar;
class StorageLoginRequired;
class StoragePageState;
class StorageService;
class StorageUploadQueueCard;
class StorageUsageCard;
class StorageVisibleArtifactsProxy;

// The cloud artifact store of the current organisation: the nine views as section tabs and,
// in one scroll, the introduction, the usage card, the filters, the notices, the artifacts in
// the chosen layout and the paging. A view over StoragePageState.
class StoragePage : public PageScaffold
{
    Q_OBJECT

public:
    using OpenLogin = std::function<void()>;

    // The session, the service, the cache and the clock outlive the page; a null cache paints
    // every thumbnail as its kind tile.
    StoragePage(AuthSessionController &session,
                StorageService &storage,
                ImageFileCache *imageCache,
                OpenLogin openLogin,
                AppClock &clock = AppClock::system(),
                QWidget *parent = nullptr);
    ~StoragePage() override;

    StoragePageState &state() const { return *m_state; }
    StorageArtifactModel *artifactModel() const { return m_model; }
    StorageVisibleArtifactsProxy *visibleArtifacts() const { return m_visible; }
    StorageArtifactView *artifactView() const { return m_view; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    StorageUploadQueueCard *uploadQueueCard() const { return m_uploadQueue; }
    // Null without an image cache.
    DelegateImageLoader *imageLoader() const { return m_images; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupContent();
    QWidget *buildSignedIn();
    QWidget *buildSections();
    void refresh();
    void refreshTexts();
    void refreshStyle();
    void followReportedContent();
    void refreshUploadQueue();
    void installPrompts();
    // The artifact an item of the view shows, when it is still loaded.
    std::optional<StorageArtifact> artifactAt(const QModelIndex &index) const;
    QCoro::Task<> openMenu(QString artifactId);
    // Thumbnails of the API's own files need the session, as every other request does.
    void refreshImageHeaders();

    AuthSessionController &m_session;
    StorageService &m_storage;
    AppClock &m_clock;
    StoragePageState *m_state = nullptr;
    OpenLogin m_openLogin;
    StorageArtifactModel *m_model = nullptr;
    StorageVisibleArtifactsProxy *m_visible = nullptr;
    DelegateImageLoader *m_images = nullptr;

    QStackedWidget *m_stack = nullptr;
    StorageLoginRequired *m_loginRequired = nullptr;
    QList<DesktopSectionTab *> m_tabs;
    QStackedWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    QLabel *m_intro = nullptr;
    StorageUsageCard *m_usage = nullptr;
    StorageFilterBar *m_filters = nullptr;
    QToolButton *m_upload = nullptr;
    StorageUploadQueueCard *m_uploadQueue = nullptr;
    QWidget *m_replaceCard = nullptr;
    QLabel *m_replaceLabel = nullptr;
    class QProgressBar *m_replaceBar = nullptr;
    QPushButton *m_emptyTrash = nullptr;
    class QCheckBox *m_selectPage = nullptr;
    class StorageBulkActionsCard *m_bulk = nullptr;
    // What the queue card was last built from.
    std::optional<quint64> m_shownQueueRevision;
    QList<StorageUploadStatus> m_shownStatuses;
    bool m_shownUploadsView = false;
    std::optional<QString> m_shownRemovingId;
    QWidget *m_error = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_indexing = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_artifactArea = nullptr;
    StorageArtifactView *m_view = nullptr;
    StorageEmptyState *m_empty = nullptr;
    QWidget *m_paging = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_next = nullptr;
    QList<StorageCollection> m_lastCollections;
    HttpHeaders m_imageHeaders;
    QMetaObject::Connection m_reportedConnection;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
