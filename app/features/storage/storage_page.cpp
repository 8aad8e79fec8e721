/*
 * Connects the storage screen's widgets to a StoragePageState. User input calls into the state,
 * and its changed() signal runs refresh(), which writes contents, visibility and enabled flags
 * back to the widgets. Artifacts go from the state into the model and through the proxy to the
 * view. In the other direction, installPrompts() hands the state callbacks that open dialogs and
 * sheets over this page. Upload progress takes a shorter path that updates a single queue row. The
 * model, proxy and image loader must exist before the widgets are built, and the widgets before
 * the first refresh.
 */
#include "features/storage/storage_page.h"

#include "features/storage/storage_artifact_actions.h"
#include "features/storage/storage_artifact_delegate.h"
#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_artifact_model.h"
#include "features/storage/storage_artifact_view.h"
#include "features/storage/storage_bulk_actions_card.h"
#include "features/storage/storage_collection_chooser.h"
#include "features/storage/storage_dialogs.h"
#include "features/storage/storage_empty_state.h"
#include "features/storage/storage_entries_sheet.h"
#include "features/storage/storage_filter_bar.h"
#include "features/storage/storage_login_required.h"
#include "features/storage/storage_manage_collections_sheet.h"
#include "features/storage/storage_manage_collections_sheet_state.h"
#include "features/storage/storage_membership_sheet.h"
#include "features/storage/storage_membership_sheet_state.h"
#include "features/storage/storage_page_state.h"
#include "features/storage/storage_preview_sheet.h"
#include "features/storage/storage_sharing_sheet.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_upload_file.h"
#include "features/storage/storage_upload_queue_card.h"
#include "features/storage/storage_upload_queue_row.h"
#include "features/storage/storage_usage_card.h"
#include "features/storage/storage_versions_sheet.h"
#include "features/storage/storage_view.h"
#include "features/storage/storage_visible_artifacts_proxy.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/reporting/content_report_flow.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/controls/tech_background.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/external_link.h"
#include "platform/file_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Writes the colour as #AARRGGBB, so a translucent theme colour keeps its alpha inside a style
// sheet.
QString colorName(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// Any number of files of any type; the dialog tells no type, so the extension decides.
QCoro::Task<QList<StorageUploadFile>> pickUploadFiles(QWidget *context)
{
    FileDialogOptions options;
    options.objectName = u"storage-upload-dialog"_s;
    QCoro::Task<QStringList> open = FileDialogs::openFiles(context, std::move(options));
    const QStringList paths = co_await std::move(open);
    QList<StorageUploadFile> files;
    for (const QString &path : paths)
        files.append(StorageUploadFile::fromPath(path));
    co_return files;
}

// Passes a dialog closed without a path on as nullopt, which keeps "nothing chosen" apart from a
// chosen file.
QCoro::Task<std::optional<StorageUploadFile>> pickReplacement(QWidget *context)
{
    FileDialogOptions options;
    options.objectName = u"storage-replace-dialog"_s;
    QCoro::Task<std::optional<QString>> open = FileDialogs::openFile(context, std::move(options));
    const std::optional<QString> path = co_await std::move(open);
    if (!path)
        co_return std::nullopt;
    co_return StorageUploadFile::fromPath(*path);
}

// The suggested name and no type filter.
QCoro::Task<std::optional<QString>> chooseSavePath(QWidget *context, QString suggestedName)
{
    FileDialogOptions options;
    options.objectName = u"storage-save-dialog"_s;
    options.suggestedName = std::move(suggestedName);
    QCoro::Task<std::optional<QString>> save = FileDialogs::saveFile(context, std::move(options));
    co_return co_await std::move(save);
}

} // namespace

StoragePage::StoragePage(AuthSessionController &session,
                         StorageService &storage,
                         ImageFileCache *imageCache,
                         OpenLogin openLogin,
                         AppClock &clock,
                         QWidget *parent)
    : PageScaffold(new PageAppBar, new TechBackground, parent)
    , m_session(session)
    , m_storage(storage)
    , m_clock(clock)
    , m_state(new StoragePageState(session, storage, clock, this))
    , m_openLogin(std::move(openLogin))
{
    setObjectName(u"storage-page"_s);
    // The controller is looked up at the time of each call instead of being stored, so the state
    // gets the one that applies then.
    m_state->setReportedContent([this] { return ContentReportScope::readController(this); });
    m_state->setShowMessage([this](const QString &message) { AppToast::show(this, message); });
    m_state->setPickFiles([this] { return pickUploadFiles(this); });
    installPrompts();
    m_model = new StorageArtifactModel(this);
    m_visible = new StorageVisibleArtifactsProxy(this);
    m_visible->setArtifactModel(m_model);
    // The proxy asks the state through this predicate. It has to be told when the answers may have
    // changed, which followReportedContent() does with refreshReported().
    m_visible->setIsReported(
        [this](const StorageArtifact &artifact) { return m_state->isReported(artifact); });
    // Without a cache there is no loader. buildSections() and refreshImageHeaders() therefore test
    // m_images before they use it.
    if (imageCache)
        m_images = new DelegateImageLoader(*imageCache, this);
    // buildSections() reads m_visible and m_images, so both are set up above.
    setupContent();
    connect(m_state, &StoragePageState::changed, this, [this] { refresh(); });
    // A progress report changes its own row only.
    connect(m_state, &StoragePageState::uploadQueueItemChanged, this, [this](qsizetype index) {
        // An index is valid only for the queue revision the card was built from. If the card shows
        // revision 4 and the queue is at 5, index 2 may be another upload, so the report is
        // dropped and the rebuild in refreshUploadQueue() brings the card up to date.
        if (m_shownQueueRevision != m_state->uploadQueueRevision() ||
            index >= m_state->uploadQueue().size())
            return;
        m_uploadQueue->setRow(int(index),
                              StorageUploadQueueRow::fromItem(m_state->uploadQueue().at(index),
                                                              m_state->removingUploadId()));
    });
    // Both calls need the finished widgets. refreshTexts() ends with refresh(), so the page leaves
    // the constructor filled from the state.
    refreshStyle();
    refreshTexts();
}

// Collects the callbacks through which the state asks the user something or opens a sheet. Most
// capture the page as the parent for what they open. Arguments arrive by value and are moved on,
// because a returned task can run longer than the call that created it.
void StoragePage::installPrompts()
{
    StorageActionPrompts prompts;
    prompts.confirm = [this](QString message, QString label) {
        return StorageDialogs::confirm(this, std::move(message), std::move(label));
    };
    prompts.rename = [this](QString title) {
        return StorageDialogs::rename(this, std::move(title));
    };
    prompts.editDetails = [this](StorageArtifact artifact, bool allowOrganization) {
        return StorageDialogs::editDetails(this, std::move(artifact), allowOrganization);
    };
    prompts.saveFile = [this](QString name) {
        return chooseSavePath(this, std::move(name));
    };
    prompts.pickFile = [this] {
        return pickReplacement(this);
    };
    prompts.report = [this](ContentReportTarget target) {
        return reportAppContent(this, std::move(target));
    };
    prompts.openUrl = [](QString url) {
        return openExternalLink(url);
    };
    prompts.showVersions = [this](StorageArtifact artifact,
                                  QList<StorageArtifactVersionHistory> versions,
                                  StorageActionPrompts::DownloadVersion download) {
        return StorageVersionsSheet::show(
            this, std::move(artifact), std::move(versions), std::move(download));
    };
    prompts.showEntries = [this,
                           storage = &m_storage](StorageArtifact artifact,
                                                 QList<StorageArtifactEntry> entries,
                                                 StorageActionPrompts::DownloadEntry download) {
        return StorageEntriesSheet::show(
            this, std::move(artifact), std::move(entries), *storage, std::move(download));
    };
    prompts.showPreview = [this, storage = &m_storage](StorageArtifact artifact,
                                                       std::function<void()> download) {
        // Read before the artifact is moved into the call below. The order in which arguments are
        // evaluated is not fixed, so asking inside the argument list could look at an artifact
        // that has already been moved from.
        const bool reported = m_state->isReported(artifact);
        return StoragePreviewSheet::show(
            this, std::move(artifact), *storage, std::move(download), reported);
    };
    prompts.chooseCollection = [this](QList<StorageCollection> collections) {
        return StorageCollectionChooser::choose(this, std::move(collections));
    };
    prompts.showManageCollections = [this](std::unique_ptr<ManageCollectionsSheetState> sheet) {
        return StorageManageCollectionsSheet::open(this, std::move(sheet));
    };
    prompts.showMembership = [this](std::unique_ptr<StorageMembershipSheetState> sheet) {
        return StorageMembershipSheet::open(this, std::move(sheet));
    };
    prompts.showSharing = [this, storage = &m_storage, clock = &m_clock](
                              StorageArtifact artifact, StorageCapabilities capabilities) {
        return StorageSharingSheet::open(this, std::move(artifact), capabilities, *storage, *clock);
    };
    m_state->setPrompts(std::move(prompts));
}

// Goes from a view row to the state's artifact by id, not by row number, because the proxy's rows
// need not line up with the state's list. The result is a copy, so it stays valid if the list is
// replaced later.
std::optional<StorageArtifact> StoragePage::artifactAt(const QModelIndex &index) const
{
    const QString id = index.data(StorageArtifactModel::IdRole).toString();
    for (const StorageArtifact &artifact : m_state->artifacts()) {
        if (artifact.id == id)
            return artifact;
    }
    return std::nullopt;
}

// Takes an id by value because the coroutine pauses while the menu is open, and a model index or a
// reference could go stale in that time. An id that is no longer loaded ends it without a menu.
QCoro::Task<> StoragePage::openMenu(QString artifactId)
{
    // The page can be deleted while the menu is open. This pointer is tested after the await,
    // before m_state is touched again.
    const QPointer<StoragePage> self(this);
    std::optional<StorageArtifact> artifact;
    for (const StorageArtifact &loaded : m_state->artifacts()) {
        if (loaded.id == artifactId)
            artifact = loaded;
    }
    if (!artifact)
        co_return;
    // The entries are worked out from the permissions at the moment of opening and do not change
    // while the menu is up.
    const QList<StorageArtifactMenuItem> items =
        StorageArtifactMenu::items(StorageTexts::of(this),
                                   *artifact,
                                   m_state->canReplaceContent(),
                                   m_state->canManageCollections());
    QCoro::Task<std::optional<StorageArtifactAction>> choose =
        chooseStorageArtifactAction(this, items);
    const std::optional<StorageArtifactAction> action = co_await std::move(choose);
    if (!self || !action)
        co_return;
    // The action gets the artifact as copied before the menu opened, even if the list was reloaded
    // meanwhile. It runs detached, so this coroutine ends without waiting for it.
    runDetached(m_state->runAction(*action, *artifact), u"storage action"_s);
}

// The handler behind this connection uses the proxy and the widgets, so it is cut before the base
// classes delete them. For a page that was never shown the connection is empty and disconnecting
// does nothing.
StoragePage::~StoragePage()
{
    disconnect(m_reportedConnection);
}

void StoragePage::setupContent()
{
    m_upload = new QToolButton(this);
    m_upload->setObjectName(u"storage-upload"_s);
    m_upload->setAutoRaise(true);
    m_upload->setIconSize(QSize(20, 20));
    connect(m_upload, &QToolButton::clicked, this, [this] {
        runDetached(m_state->pickAndUpload(), u"storage upload"_s);
    });
    appBar()->addAction(m_upload);
    m_stack = new QStackedWidget;
    // Calling an empty std::function throws, so a page created without a login callback has to
    // check first.
    m_loginRequired = new StorageLoginRequired([this] {
        if (m_openLogin)
            m_openLogin();
    });
    // The order sets the indexes that refresh() uses: 0 for the login request, 1 for the signed-in
    // content.
    m_stack->addWidget(m_loginRequired);
    m_stack->addWidget(buildSignedIn());
    // The constructor passes a TechBackground as the body, which is what makes this static_cast
    // valid.
    static_cast<TechBackground *>(body())->setChild(m_stack);
}

QWidget *StoragePage::buildSignedIn()
{
    QList<QWidget *> tabs;
    // Tabs are created in the order of allStorageViews(), and refresh() and refreshTexts() pair
    // tab i with view i of that same list. Their text is empty until refreshTexts() fills it in.
    for (StorageView view : allStorageViews()) {
        auto *tab = new DesktopSectionTab(
            QString(), view == m_state->view(), [this, view] { m_state->changeView(view); });
        tab->setObjectName(u"storage-view-"_s + storageViewWireValue(view));
        m_tabs.append(tab);
        tabs.append(tab);
    }
    m_content = new QStackedWidget;
    auto *loadingPage = new QWidget;
    loadingPage->setObjectName(u"storage-loading"_s);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(new CircularProgressIndicator(loadingPage), 0, Qt::AlignCenter);
    // Index 0 of the content stack; the scrolling page added below is index 1. refresh() switches
    // between them by these numbers.
    m_content->addWidget(loadingPage);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"storage-scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(buildSections());
    // QScrollArea::setWidget() turns on background filling for its widget, so these two calls must
    // come after it. With filling off, the page's background shows through behind the sections.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->widget()->setAutoFillBackground(false);
    m_pull = new PullToRefresh(m_scroll, [this] { return m_state->reloadAll(); });
    m_content->addWidget(m_pull);
    m_content->setCurrentIndex(1);
    return new DesktopSectionLayout(u"storage-views"_s, tabs, m_content);
}

// Builds the scrolling column from top to bottom in the order of the addWidget() calls. The
// sections are all created once, and refresh() later shows or hides the optional ones, so no
// widget is added or removed while the page runs.
QWidget *StoragePage::buildSections()
{
    auto *sections = new QWidget;
    sections->setObjectName(u"storage-sections"_s);
    auto *column = new QVBoxLayout(sections);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, 24);
    column->setSpacing(kPaddingM);

    m_intro = new QLabel(sections);
    m_intro->setObjectName(u"storage-intro"_s);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    m_usage = new StorageUsageCard(sections);
    column->addWidget(m_usage);
    m_filters = new StorageFilterBar(*m_state, sections);
    column->addWidget(m_filters);
    m_uploadQueue = new StorageUploadQueueCard(
        [this](const StorageUploadQueueRow &row) {
            runDetached(m_state->removeUploadItem(row.id, row.sessionId, row.status),
                        u"storage upload removal"_s);
        },
        sections);
    column->addWidget(m_uploadQueue);
    m_replaceCard = new QFrame(sections);
    m_replaceCard->setObjectName(u"storage-replace-progress"_s);
    auto *replace = new QVBoxLayout(m_replaceCard);
    replace->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    m_replaceLabel = new QLabel(m_replaceCard);
    m_replaceBar = new QProgressBar(m_replaceCard);
    // Progress arrives as a fraction and refresh() scales it to this range, giving steps of a
    // tenth of a percent.
    m_replaceBar->setRange(0, 1000);
    m_replaceBar->setTextVisible(false);
    m_replaceBar->setFixedHeight(6);
    replace->addWidget(m_replaceLabel);
    replace->addWidget(m_replaceBar);
    column->addWidget(m_replaceCard);

    m_error = new QFrame(sections);
    m_error->setObjectName(u"storage-error"_s);
    auto *errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(kPaddingM, kPaddingS, kPaddingS, kPaddingS);
    m_errorIcon = new QLabel(m_error);
    m_errorText = new QLabel(m_error);
    m_errorText->setObjectName(u"storage-error-text"_s);
    m_errorText->setWordWrap(true);
    m_retry = new QPushButton(m_error);
    m_retry->setObjectName(u"storage-retry"_s);
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, [this] { m_state->retry(); });
    errorRow->addWidget(m_errorIcon);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addWidget(m_retry);
    column->addWidget(m_error);

    m_indexing = new QLabel(sections);
    m_indexing->setObjectName(u"storage-indexing"_s);
    m_indexing->setWordWrap(true);
    column->addWidget(m_indexing);
    m_summary = new QLabel(sections);
    m_summary->setObjectName(u"storage-summary"_s);
    column->addWidget(m_summary);

    m_selectPage = new QCheckBox(sections);
    m_selectPage->setObjectName(u"storage-select-page"_s);
    // Passes on a real difference only: if the box already agrees with pageSelected(), there is
    // nothing to toggle.
    connect(m_selectPage, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked != m_state->pageSelected())
            m_state->togglePageSelection(checked);
    });
    column->addWidget(m_selectPage);
    m_bulk = new StorageBulkActionsCard(*m_state, sections);
    column->addWidget(m_bulk);

    m_emptyTrash = new QPushButton(sections);
    m_emptyTrash->setObjectName(u"storage-empty-trash"_s);
    connect(m_emptyTrash, &QPushButton::clicked, this, [this] {
        runDetached(m_state->emptyTrash(), u"storage empty trash"_s);
    });
    column->addWidget(m_emptyTrash, 0, Qt::AlignLeft);

    m_artifactArea = new QWidget(sections);
    auto *area = new QVBoxLayout(m_artifactArea);
    area->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    m_view = new StorageArtifactView(m_artifactArea);
    m_view->setObjectName(u"storage-artifacts"_s);
    m_view->setModel(m_visible);
    // Null when the page has no image cache; the connections below are then left out as well.
    m_view->artifactDelegate()->setImageLoader(m_images);
    if (m_images) {
        connect(m_images,
                &DelegateImageLoader::imageReady,
                m_view,
                [this](const QPersistentModelIndex &index) { m_view->update(index); });
        // A failed image repaints its item too, so the delegate can draw it again in its new
        // condition. The error text is not used here.
        connect(
            m_images,
            &DelegateImageLoader::imageFailed,
            m_view,
            [this](const QPersistentModelIndex &index, const QString &) { m_view->update(index); });
    }
    // Hands over the id instead of the index, since a QModelIndex is not meant to be kept across
    // the wait for the menu.
    connect(m_view, &StorageArtifactView::menuRequested, this, [this](const QModelIndex &index) {
        runDetached(openMenu(index.data(StorageArtifactModel::IdRole).toString()),
                    u"storage menu"_s);
    });
    // The new value comes from the state's selection, not from the view: an id already in
    // selectedIds() is deselected, and one missing from it is selected.
    connect(m_view, &StorageArtifactView::selectionToggled, this, [this](const QModelIndex &index) {
        if (const std::optional<StorageArtifact> artifact = artifactAt(index))
            m_state->toggleArtifactSelection(*artifact,
                                             !m_state->selectedIds().contains(artifact->id));
    });
    connect(
        m_view, &StorageArtifactView::artifactActivated, this, [this](const QModelIndex &index) {
            // Activating an item opens its preview, but only if it has a content address;
            // otherwise the activation has no effect.
            const std::optional<StorageArtifact> artifact = artifactAt(index);
            if (artifact && artifact->contentUrl)
                runDetached(m_state->runAction(StorageArtifactAction::preview, *artifact),
                            u"storage preview"_s);
        });
    area->addWidget(m_view);
    column->addWidget(m_artifactArea);
    m_empty = new StorageEmptyState(sections);
    column->addWidget(m_empty, 1);

    m_paging = new QWidget(sections);
    m_paging->setObjectName(u"storage-paging"_s);
    auto *paging = new QHBoxLayout(m_paging);
    paging->setContentsMargins(0, 0, 0, 0);
    m_previous = new QPushButton(m_paging);
    m_previous->setObjectName(u"storage-previous-page"_s);
    m_pageLabel = new QLabel(m_paging);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = new QPushButton(m_paging);
    m_next->setObjectName(u"storage-next-page"_s);
    // Right-to-left layout puts the icon after the text, so the arrow of the next button sits on
    // the outer side, mirroring the previous button.
    m_next->setLayoutDirection(Qt::RightToLeft);
    // With the width hint ignored and equal stretch, both buttons get the same width whatever the
    // length of their texts, which keeps the page label in the middle.
    for (QPushButton *button : {m_previous, m_next})
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_previous, &QPushButton::clicked, this, [this] { m_state->goToPreviousPage(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_state->goToNextPage(); });
    paging->addWidget(m_previous, 1);
    paging->addWidget(m_pageLabel);
    paging->addWidget(m_next, 1);
    column->addWidget(m_paging);
    column->addStretch(0);
    return sections;
}

// Runs each time the page is shown, not just the first time. The subscription is made once, while
// start() is called again on every show.
void StoragePage::showEvent(QShowEvent *event)
{
    PageScaffold::showEvent(event);
    followReportedContent();
    m_state->start();
}

void StoragePage::followReportedContent()
{
    // A connection that is still empty tests false, so if an earlier attempt gave none, the next
    // show tries again.
    if (m_reportedConnection)
        return;
    m_reportedConnection = ContentReportScope::onChanged(this, [this] {
        // The proxy goes first because refresh() counts its rows to choose between the list and
        // the empty state.
        m_visible->refreshReported();
        refresh();
    });
}

// Keeps the image loader's request headers in line with the session's token and organisation. A
// value the session lacks leaves its header out.
void StoragePage::refreshImageHeaders()
{
    if (!m_images)
        return;
    HttpHeaders headers;
    if (const std::optional<QString> &token = m_session.accessTokenValue())
        headers.set(u"authorization"_s, u"Bearer "_s + *token);
    if (const std::optional<QString> &orgId = m_session.currentOrgIdValue())
        headers.set(u"x-org-id"_s, *orgId);
    // refresh() comes through here on every state change. Without this comparison each of them,
    // even a changed selection, would clear the loader.
    if (headers == m_imageHeaders)
        return;
    m_imageHeaders = headers;
    // The new headers are set before the loader is cleared, so anything requested after the
    // clearing already uses them. Failures are cleared as well, since an image refused under the
    // old headers may load under the new ones.
    m_images->setHeaders(headers);
    m_images->clear();
    m_images->clearFailures();
}

// Writes the whole page from the current state and keeps no record of what changed, so it can be
// called at any time after construction. Image headers come first, so that the repaint further
// down works with the current session.
void StoragePage::refresh()
{
    refreshImageHeaders();
    const StoragePageState &state = *m_state;
    m_stack->setCurrentIndex(state.signedIn() ? 1 : 0);
    const QList<StorageView> views = allStorageViews();
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setSelected(views.at(i) == state.view());

    // Many state changes leave the list alone, so the model is set again only when its input
    // differs. Collections are compared with the copy from the last refresh, because the
    // comparison of artifacts does not cover them.
    if (m_model->artifacts() != state.artifacts() || m_lastCollections != state.collections())
        m_model->setArtifacts(state.artifacts(), state.collections());
    m_lastCollections = state.collections();
    // Counted after the model update and at the proxy, so the figure covers just the rows the view
    // can show.
    const int visible = m_visible->rowCount();

    // Loading with 12 rows on screen keeps them there; loading with none shows the progress page.
    // An error keeps the sections in view, because the message and its retry button are among
    // them.
    const bool onlyProgress = state.loading() && visible == 0 && !state.errorMessage();
    m_content->setCurrentIndex(onlyProgress ? 0 : 1);

    m_usage->setUsage(state.usage(), state.loadingUsage(), state.usageFailed());
    m_filters->refresh();
    m_upload->setVisible(state.signedIn() && state.capabilities().upload);
    m_upload->setEnabled(!state.uploading());
    refreshUploadQueue();
    m_replaceCard->setVisible(state.replaceProgress().has_value());
    // Without a running replacement the value is 0. A fraction of 0.25 becomes 250, and one above
    // 1 is clamped to the full 1000.
    m_replaceBar->setValue(int(std::clamp(state.replaceProgress().value_or(0), 0.0, 1.0) * 1000));
    m_error->setVisible(state.errorMessage().has_value());
    m_errorText->setText(state.errorMessage().value_or(QString()));
    m_indexing->setVisible(state.migrationState() != u"ready");
    const AppStrings &appStrings = strings(this);
    // Page indexes count from 0 and the text from 1, so index 0 reads as page 1.
    m_summary->setText(appStrings.storagePageSummary(state.pageIndex() + 1, visible));
    m_view->setArtifactLayout(state.layout());
    m_artifactArea->setVisible(visible > 0);
    // A failed load says so; "nothing here yet" beside it would tell the opposite.
    m_empty->setVisible(visible == 0 && !state.errorMessage());
    m_emptyTrash->setVisible(state.view() == StorageView::deleted && visible > 0);
    const bool list = state.layout() == StorageLayout::list;
    m_selectPage->setVisible(list && state.hasManageableArtifact());
    {
        // Setting the tick from the state must not come back through the toggled handler as if the
        // user had clicked.
        const QSignalBlocker blocker(m_selectPage);
        m_selectPage->setChecked(state.pageSelected());
    }
    m_selectPage->setEnabled(!state.bulkRunning());
    m_bulk->setVisible(list && !state.selectedIds().isEmpty());
    // isVisibleTo() asks whether the card would show if its parent did. isVisible() would be false
    // while the page itself is hidden, and the card would then miss this refresh.
    if (m_bulk->isVisibleTo(m_bulk->parentWidget()))
        m_bulk->refresh();
    // The selection lives in the delegate, not in the model, so no model signal announces a change
    // to it. The viewport is repainted by hand for that reason.
    m_view->artifactDelegate()->setSelectedIds(state.selectedIds());
    m_view->viewport()->update();
    m_empty->setTrash(state.view() == StorageView::deleted);

    // A single page, with index 0 and no next cursor, needs no paging row. On the last of several
    // pages the row stays and only the next button is disabled.
    m_paging->setVisible(state.pageIndex() > 0 || state.nextCursor().has_value());
    // Both buttons are also disabled while loading, so a second page change cannot be started from
    // here before the first has arrived.
    m_previous->setEnabled(state.pageIndex() > 0 && !state.loading());
    m_next->setEnabled(state.nextCursor().has_value() && !state.loading());
    m_pageLabel->setText(appStrings.historyPage(state.pageIndex() + 1));
}

// Shows the upload card in any view while the queue has items, and in the uploads view also when
// there are only upload statuses. The rows are rebuilt only if one of the inputs of rowsOf()
// changed.
void StoragePage::refreshUploadQueue()
{
    const StoragePageState &state = *m_state;
    const bool uploadsView = state.view() == StorageView::uploads;
    m_uploadQueue->setVisible(!state.uploadQueue().isEmpty() ||
                              (uploadsView && !state.uploadStatuses().isEmpty()));
    // Rebuilt only when more than one item's progress changed; that one comes on its own.
    if (m_shownQueueRevision == state.uploadQueueRevision() &&
        m_shownStatuses == state.uploadStatuses() && m_shownUploadsView == uploadsView &&
        m_shownRemovingId == state.removingUploadId())
        return;
    // These four values record what the rows were built from. An input added to rowsOf() needs its
    // own record and comparison here, or the card would keep old rows. The progress handler in the
    // constructor relies on the revision too.
    m_shownQueueRevision = state.uploadQueueRevision();
    m_shownStatuses = state.uploadStatuses();
    m_shownUploadsView = uploadsView;
    m_shownRemovingId = state.removingUploadId();
    m_uploadQueue->setRows(StorageUploadQueueRow::rowsOf(
        state.uploadQueue(), state.uploadStatuses(), uploadsView, state.removingUploadId()));
}

// Sets the texts that depend on the language alone. Those that also contain a number, the summary
// and the page label, are set by the refresh() at the end.
void StoragePage::refreshTexts()
{
    const AppStrings &appStrings = strings(this);
    const StorageTexts texts(appStrings);
    m_state->setChinese(appStrings.isChinese());
    appBar()->setTitle(appStrings.storageTitle());
    const QList<StorageView> views = allStorageViews();
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setText(StorageLabels::viewLabel(texts, views.at(i)));
    m_intro->setText(texts.introduction());
    m_upload->setToolTip(texts.upload());
    m_replaceLabel->setText(texts.upload());
    m_emptyTrash->setText(texts.emptyTrash());
    m_selectPage->setText(texts.selectPage());
    m_upload->setAccessibleName(texts.upload());
    m_retry->setText(texts.retry());
    m_indexing->setText(texts.indexingNotice());
    m_previous->setText(texts.previousPage());
    m_next->setText(texts.nextPage());
    // Hands the lists over even if they are unchanged, unlike refresh(), so the model is also set
    // again when the texts change.
    m_model->setArtifacts(m_state->artifacts(), m_state->collections());
    refresh();
}

// Applies the theme's fonts, colours and icons without reading the page state. Icons are drawn in
// a fixed colour, so they have to be created again for another theme.
void StoragePage::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_intro->setFont(theme.textTheme.bodyMedium.font());
    m_intro->setStyleSheet(u"color: %1;"_s.arg(colorName(theme.colors.textMuted)));
    m_summary->setFont(theme.textTheme.labelSmall.font());
    m_summary->setStyleSheet(u"color: %1;"_s.arg(colorName(theme.colors.textMuted)));
    // The object name limits the background to the frame itself, and the second rule colours the
    // labels inside it. Both depend on the name given in buildSections().
    m_error->setStyleSheet(
        u"#storage-error { background: %1; border-radius: %2px; } "
        "#storage-error QLabel { color: %3; }"_s.arg(colorName(theme.scheme.errorContainer))
            .arg(kRadiusM)
            .arg(colorName(theme.scheme.onErrorContainer)));
    m_errorIcon->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kAlert, 20, theme.scheme.onErrorContainer).pixmap(20, 20));
    m_indexing->setStyleSheet(
        u"#storage-indexing { background: %1; border-radius: %2px; "
        "padding: 12px; color: %3; }"_s.arg(colorName(theme.scheme.secondaryContainer))
            .arg(kRadiusM)
            .arg(colorName(theme.scheme.onSecondaryContainer)));
    m_upload->setIcon(LucideGlyphs::icon(LucideGlyphs::kUpload, 20, theme.scheme.onSurface));
    m_emptyTrash->setIcon(LucideGlyphs::icon(LucideGlyphs::kTrash, 18, theme.scheme.error));
    // The first arg() call fills %1 and %2 together and the second fills %3, so the radius has to
    // come last.
    m_replaceCard->setStyleSheet(
        u"#storage-replace-progress { background: %1; border: 1px solid %2; border-radius: %3px; }"_s
            .arg(colorName(theme.colors.surfaceRaised), colorName(theme.colors.strokeSubtle))
            .arg(kRadiusM));
    m_previous->setIcon(LucideGlyphs::icon(LucideGlyphs::kPrevious, 18, theme.scheme.onSurface));
    m_next->setIcon(LucideGlyphs::icon(LucideGlyphs::kNext, 18, theme.scheme.onSurface));
    // The items are painted by a delegate, which the style sheets above do not reach, so they need
    // a repaint of their own.
    m_view->viewport()->update();
}
