/*
 * Builds the video history: a library of artifacts and a list of generation jobs, each with its
 * pager, stacked in one scroll area. VideoHistorySheetState holds the pages, filters, expansion
 * and error; the controls act on it, and its changed signal leads to refresh, which copies it into
 * the models and widgets. The list views report a row and an action, which the models turn back
 * into a job or artifact to open, report, download or delete. A modal closes before an item opens,
 * while an embedded pane stays and takes new pages from its owner through followPages.
 */
#include "features/video/page/video_history_sheet.h"

#include "features/reporting/content_report_flow.h"
#include "features/storage/storage_artifact_actions.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/page/video_history_artifact_model.h"
#include "features/video/page/video_history_job_model.h"
#include "features/video/page/video_history_list_view.h"
#include "features/video/page/video_message_card.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_texts.h"

#include "core/detached_task.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/choice_chip.h"
#include "platform/controls/collapsible_history_header.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/controls/wrap_layout.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kPadding = 16;
// The modal's own "Close" row under the sheet.
constexpr int kModalCloseRow = 72;

// The order of both lists is shared: glyphs in buildLibrarySection and labels in refreshTexts are
// matched to them by position, so a new entry or another order has to be made there too.
const QStringList kSources{u"all"_s, u"generated"_s, u"uploaded"_s};
const QStringList kLayouts{u"list"_s, u"comfortable"_s, u"compact"_s};

VideoHistoryDelegate::Layout layoutOf(const QString &mode)
{
    if (mode == u"comfortable")
        return VideoHistoryDelegate::Layout::comfortable;
    if (mode == u"compact")
        return VideoHistoryDelegate::Layout::compact;
    // The fallback for every other mode, so an unknown string still gives a usable layout.
    return VideoHistoryDelegate::Layout::list;
}

QLabel *emptyLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setProperty("tone", u"muted"_s);
    label->setContentsMargins(4, 12, 4, 12);
    return label;
}

} // namespace

VideoHistorySheet::VideoHistorySheet(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_unique<VideoHistorySheetState>(inputs.videos,
                                                       inputs.placement,
                                                       std::move(inputs.jobPage),
                                                       std::move(inputs.artifactPage)))
    , m_currentJobId(std::move(inputs.currentJobId))
    , m_leading(inputs.placement == Placement::embedded ? inputs.leading : nullptr)
{
    const bool modal = inputs.placement == Placement::modal;
    setObjectName(modal ? u"video-creation-history"_s : u"video-creation-history-pane"_s);
    m_state->setDeleteJob(std::move(inputs.deleteJob));
    // Hands over a lookup instead of the controller itself, since the nearest scope can change
    // with the sheet's place. A sheet already gone answers null.
    m_state->setReportedController([self = QPointer<VideoHistorySheet>(this)] {
        return self ? ContentReportScope::readController(self) : nullptr;
    });
    // refresh() writes to widgets that are built further down, so the state must not emit this
    // signal before they exist.
    connect(m_state.get(), &VideoHistorySheetState::changed, this, [this] { refresh(); });

    auto *content = new QWidget;
    content->setObjectName(u"video-creation-history-content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    // Set for the embedded pane alone. The content widget becomes its parent and so deletes it
    // along with the sheet.
    if (m_leading) {
        m_leading->setParent(content);
        column->addWidget(m_leading);
        column->addSpacing(16);
    }
    m_error = new VideoMessageCard(u"video-creation-history-error"_s, true, content);
    column->addWidget(m_error);
    column->addWidget(buildLibrarySection());
    column->addSpacing(12);
    column->addWidget(buildJobSection());
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"video-creation-history-scroll"_s);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The pull awaits the state's refresh, so its own task does not end before the new pages are
    // in or the refresh has failed.
    m_pull = new PullToRefresh(m_scroll, [this]() -> QCoro::Task<> {
        QCoro::Task<> refreshing = m_state->refresh();
        co_await std::move(refreshing);
    });
    m_pull->setObjectName(u"video-creation-history-pull"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (modal) {
        layout->addWidget(buildModalHeader());
        layout->addWidget(new DesktopDivider(Qt::Horizontal, this));
    }
    layout->addWidget(m_pull, 1);
    // Comes last, once both sections stand: it gives the new widgets their texts and ends in the
    // first refresh(), which needs the models, lists and pagers.
    refreshTexts();
}

VideoHistorySheet::~VideoHistorySheet() = default;

QWidget *VideoHistorySheet::buildModalHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(kPadding, 4, 4, 8);
    row->setSpacing(8);
    m_titleIcon = new QLabel(header);
    row->addWidget(m_titleIcon);
    m_title = new QLabel(header);
    row->addWidget(m_title, 1);
    m_close = new QToolButton(header);
    m_close->setObjectName(u"video-creation-history-close"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { closeModal(); });
    row->addWidget(m_close);
    return header;
}

QWidget *VideoHistorySheet::buildLibrarySection()
{
    // The modal gets a collapsible header, the embedded pane a plain title with a refresh button.
    // The members of the other form stay unset, which is why refresh() tests m_artifactHeader and
    // m_refresh first and refreshTexts() goes by the placement.
    const bool modal = placement() == Placement::modal;
    auto *section = new QWidget;
    section->setObjectName(u"video-creation-artifact-history"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (modal) {
        m_artifactHeader = new CollapsibleHistoryHeader(section);
        m_artifactHeader->setToggleKey(u"video-creation-artifact-history-toggle"_s);
        connect(m_artifactHeader, &CollapsibleHistoryHeader::toggleRequested, this, [this] {
            m_state->setArtifactsExpanded(!m_state->artifactsExpanded());
        });
        column->addWidget(m_artifactHeader);
    } else {
        auto *row = new QHBoxLayout;
        m_libraryTitle = new QLabel(section);
        row->addWidget(m_libraryTitle, 1);
        m_refresh = new QToolButton(section);
        m_refresh->setObjectName(u"video-creation-history-refresh"_s);
        m_refresh->setAutoRaise(true);
        connect(m_refresh, &QToolButton::clicked, this, [this] {
            // A click handler cannot await, so the coroutine is handed to runDetached to run on by
            // itself.
            runDetached(m_state->refresh(), u"video history refresh"_s);
        });
        row->addWidget(m_refresh);
        column->addLayout(row);
    }

    m_libraryBody = new QWidget(section);
    auto *body = new QVBoxLayout(m_libraryBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    auto *controls = new QWidget(m_libraryBody);
    auto *chips = new WrapLayout(8);
    for (const QString &source : kSources) {
        auto *chip = new ChoiceChip(QString(), controls);
        chip->setObjectName(u"video-creation-artifact-source-"_s + source);
        // The state decides which chip is checked: refresh() sets the mark on each of them, so the
        // chip just clicked and the one it replaces both end up showing the filter in force.
        connect(chip, &ChoiceChip::toggled, this, [this, source] {
            m_state->setSourceFilter(source);
            refresh();
        });
        m_sourceChips.append(chip);
        chips->addWidget(chip);
    }
    const QList<char32_t> glyphs{
        VideoGlyphs::kLayoutList, VideoGlyphs::kLayoutCards, VideoGlyphs::kLayoutCompact};
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (int i = 0; i < kLayouts.size(); ++i) {
        const QString mode = kLayouts.at(i);
        auto *button = new ChoiceChip(QString(), controls);
        button->setIconOnly(glyphs.at(i));
        button->setObjectName(u"video-creation-artifact-view-"_s + mode);
        connect(button, &ChoiceChip::toggled, this, [this, mode] {
            m_state->setArtifactViewMode(mode);
            refresh();
        });
        m_layoutButtons.append(button);
        if (modal)
            buttons->addWidget(button);
        else
            chips->addWidget(button);
    }
    // Modal: the chips wrap on the left, the layouts stand on the right; embedded: all wrap.
    auto *controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->addLayout(chips, 1);
    // The embedded pane put its buttons among the chips, so this layout is empty there and has no
    // parent to delete it. The buttons themselves belong to controls and stay.
    if (modal)
        controlRow->addLayout(buttons);
    else
        delete buttons;
    body->addWidget(controls);

    m_artifacts = new VideoHistoryArtifactModel(this);
    m_artifactList = new VideoHistoryListView(VideoHistoryDelegate::Kind::artifacts, m_libraryBody);
    m_artifactList->setObjectName(u"video-creation-artifact-list"_s);
    // The pane's cards are 148 or 212 px high whatever their width; the modal's follow the aspect
    // ratio.
    m_artifactList->setFixedCellHeights(!modal);
    m_artifactList->setModel(m_artifacts);
    connect(m_artifactList, &VideoHistoryListView::openRequested, this, [this](int row) {
        openArtifact(row);
    });
    connect(m_artifactList,
            &VideoHistoryListView::actionRequested,
            this,
            [this](int row, const QString &action) { runArtifactAction(row, action); });
    body->addWidget(m_artifactList);
    m_artifactEmpty = emptyLabel(u"video-creation-artifact-history-empty"_s, m_libraryBody);
    body->addWidget(m_artifactEmpty);
    m_artifactPager = new HistoryPaginationBar(m_libraryBody);
    m_artifactPager->setBackKey(u"video-creation-artifact-history-previous"_s);
    m_artifactPager->setForwardKey(u"video-creation-artifact-history-next"_s);
    connect(m_artifactPager, &HistoryPaginationBar::backRequested, this, [this] {
        m_state->previousArtifactPage();
    });
    connect(m_artifactPager, &HistoryPaginationBar::forwardRequested, this, [this] {
        runDetached(m_state->nextArtifactPage(), u"video library page"_s);
    });
    body->addWidget(m_artifactPager);
    column->addWidget(m_libraryBody);
    return section;
}

QWidget *VideoHistorySheet::buildJobSection()
{
    auto *section = new QWidget;
    section->setObjectName(u"video-creation-job-history"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The jobs can be collapsed in both placements, unlike the library, so this header is set in
    // either case and needs no null test later.
    m_jobHeader = new CollapsibleHistoryHeader(section);
    m_jobHeader->setToggleKey(u"video-creation-history-toggle"_s);
    connect(m_jobHeader, &CollapsibleHistoryHeader::toggleRequested, this, [this] {
        m_state->setJobsExpanded(!m_state->jobsExpanded());
    });
    column->addWidget(m_jobHeader);
    m_jobBody = new QWidget(section);
    auto *body = new QVBoxLayout(m_jobBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_jobs = new VideoHistoryJobModel(this);
    m_jobList = new VideoHistoryListView(VideoHistoryDelegate::Kind::jobs, m_jobBody);
    m_jobList->setObjectName(u"video-creation-job-list"_s);
    m_jobList->setModel(m_jobs);
    connect(
        m_jobList, &VideoHistoryListView::openRequested, this, [this](int row) { openJob(row); });
    connect(m_jobList,
            &VideoHistoryListView::actionRequested,
            this,
            [this](int row, const QString &action) { runJobAction(row, action); });
    body->addWidget(m_jobList);
    m_jobEmpty = emptyLabel(u"video-creation-history-empty"_s, m_jobBody);
    body->addWidget(m_jobEmpty);
    m_jobPager = new HistoryPaginationBar(m_jobBody);
    m_jobPager->setBackKey(u"video-creation-history-previous"_s);
    m_jobPager->setForwardKey(u"video-creation-history-next"_s);
    connect(m_jobPager, &HistoryPaginationBar::backRequested, this, [this] {
        m_state->previousJobPage();
    });
    connect(m_jobPager, &HistoryPaginationBar::forwardRequested, this, [this] {
        runDetached(m_state->nextJobPage(), u"video history page"_s);
    });
    body->addWidget(m_jobPager);
    column->addWidget(m_jobBody);
    return section;
}

int VideoHistorySheet::modalHeightFor(int windowHeight)
{
    // Takes a share of the window, capped so that the sheet and the close row together stay within
    // the modal's maximum. The outer bound comes last and wins: the result is never below 200 px,
    // even in a very low window.
    const int share = int(std::lround(windowHeight * kHeightShare));
    return std::max(200, std::min(share, AppModalSheet::kMaxHeight - kModalCloseRow));
}

QCoro::Task<> VideoHistorySheet::showModal(QWidget *context, VideoHistorySheet *sheet)
{
    const QWidget *window = context ? context->window() : nullptr;
    // The height has to be fixed before the modal opens, as sizeHint() then reports it. Without a
    // context the modal's maximum stands in for the window's height.
    sheet->setFixedHeight(modalHeightFor(window ? window->height() : AppModalSheet::kMaxHeight));
    AppModalOptions options;
    options.isScrollControlled = true;
    options.useSafeArea = true;
    options.showDragHandle = true;
    options.clipContent = true;
    QCoro::Task<std::optional<QVariant>> shown =
        showAppModal<QVariant>(context, sheet, std::move(options));
    // Ends when the modal is closed; a value it was closed with is dropped, since what the user
    // opened leaves through the signals.
    co_await std::move(shown);
}

QSize VideoHistorySheet::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // setFixedHeight makes both limits equal. The hint from the layout follows the content, so
    // without this it would not carry the height chosen in showModal.
    if (minimumHeight() == maximumHeight())
        hint.setHeight(minimumHeight());
    return hint;
}

void VideoHistorySheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A modal fetches once, at its first showing; hiding it and showing it again starts nothing.
    // The embedded pane never starts a refresh here.
    if (m_firstShown || placement() != Placement::modal)
        return;
    m_firstShown = true;
    // After the first frame, and only while the sheet is still there.
    QMetaObject::invokeMethod(
        this,
        [this] { runDetached(m_state->refresh(), u"video history refresh"_s); },
        Qt::QueuedConnection);
}

void VideoHistorySheet::followPages(quint64 listsGeneration,
                                    const VideoHistoryPage &jobs,
                                    const MediaArtifactPage &artifacts)
{
    // The generation tells whether the owner has new lists. If calls bring 5, 5 and 6, the first
    // just records 5, the second returns here and the third replaces the pages. A modal ignores
    // them all.
    if (placement() != Placement::embedded || m_followedGeneration == listsGeneration)
        return;
    const bool first = !m_followedGeneration;
    m_followedGeneration = listsGeneration;
    // The first call hands in the lists the sheet was made with.
    if (!first)
        m_state->setPages(jobs, artifacts);
}

void VideoHistorySheet::setCurrentJobId(const std::optional<QString> &id)
{
    if (id == m_currentJobId)
        return;
    // Kept here as well as in the model, because refresh() hands the id to the model again after
    // each setJobs.
    m_currentJobId = id;
    m_jobs->setActiveJobId(id);
}

void VideoHistorySheet::closeModal()
{
    if (placement() != Placement::modal)
        return;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}

void VideoHistorySheet::openJob(int row)
{
    if (row < 0 || row >= m_jobs->rowCount())
        return;
    // A copy, since job() returns a reference into the model's list, which may be replaced while
    // the sheet closes or the signal is being handled.
    const VideoGenerationJob job = m_jobs->job(row);
    // The modal leaves first (deleted later), so what opens is not under it.
    closeModal();
    Q_EMIT jobOpened(job);
}

void VideoHistorySheet::openArtifact(int row)
{
    if (row < 0 || row >= m_artifacts->rowCount())
        return;
    const VideoArtifact artifact = m_artifacts->artifact(row);
    closeModal();
    if (artifact.isImage())
        Q_EMIT imageArtifactOpened(artifact);
    else
        Q_EMIT videoArtifactOpened(artifact);
}

void VideoHistorySheet::runJobAction(int row, const QString &action)
{
    if (row < 0 || row >= m_jobs->rowCount())
        return;
    const VideoGenerationJob job = m_jobs->job(row);
    if (action == u"report")
        report(videoJobReportTarget(job));
    else if (action == u"menu")
        runDetached(chooseJobAction(job), u"video history menu"_s);
}

void VideoHistorySheet::runArtifactAction(int row, const QString &action)
{
    if (row < 0 || row >= m_artifacts->rowCount())
        return;
    const VideoArtifact artifact = m_artifacts->artifact(row);
    // These strings must match the ones the delegate gives its buttons; others are ignored, and so
    // is a download without a URL. A preview takes the same path as a click on the item, so a
    // modal closes for it too.
    if (action == u"report")
        report(videoReportTarget(artifact.result()));
    else if (action == u"preview")
        openArtifact(row);
    else if (action == u"download" && artifact.downloadUrl)
        openExternalUrl(*artifact.downloadUrl);
}

void VideoHistorySheet::report(ContentReportTarget target)
{
    // One report at a time, as the report button ignores presses while it sends.
    if (m_reporting)
        return;
    m_reporting = true;
    const QPointer<VideoHistorySheet> self(this);
    ContentReportFlow flow;
    // The target is settled at the press, so rows that change while the flow runs do not alter
    // what is reported.
    flow.targetBuilder = [target] {
        return target;
    };
    // The lambda captures nothing and takes the pointer and the flow as parameters: parameters
    // live in the coroutine's frame, while captures would go with the lambda object as soon as the
    // task is first suspended.
    runDetached(
        [](QPointer<VideoHistorySheet> sheet, ContentReportFlow flow) -> QCoro::Task<> {
            QWidget *context = sheet;
            try {
                QCoro::Task<bool> running = runContentReportFlow(context, std::move(flow));
                co_await std::move(running);
            } catch (...) {
                // Cleared on failure too, or no further report could start from this sheet. The
                // sheet may have been deleted during the wait, hence the test; the exception then
                // travels on to the detached task.
                if (sheet)
                    sheet->m_reporting = false;
                throw;
            }
            if (sheet)
                sheet->m_reporting = false;
        }(self, std::move(flow)),
        u"video history report"_s);
}

// The job is taken by value so that it lasts across the waits, however the list changes meanwhile.
QCoro::Task<> VideoHistorySheet::chooseJobAction(VideoGenerationJob job)
{
    const QPointer<VideoHistorySheet> self(this);
    const VideoTexts texts = VideoTexts::of(this);
    // The row's menu: the storage page's popover menu, with the two actions a job has.
    QList<StorageArtifactMenuItem> items{
        {StorageArtifactAction::preview, texts.previewLabel(), VideoGlyphs::kPreview},
        {StorageArtifactAction::deleteArtifact, texts.deleteRecordTitle(), VideoGlyphs::kDelete}};
    QCoro::Task<std::optional<StorageArtifactAction>> choosing =
        chooseStorageArtifactAction(this, std::move(items));
    const std::optional<StorageArtifactAction> action = co_await std::move(choosing);
    // Either the sheet was deleted while the menu was open, and no member may be touched any more,
    // or the menu was closed without a choice.
    if (!self || !action)
        co_return;
    if (*action == StorageArtifactAction::deleteArtifact) {
        QCoro::Task<> deleting = m_state->deleteJob(job);
        co_await std::move(deleting);
        co_return;
    }
    // Rows may have moved while the menu was open, so the job is looked up again by value. If no
    // equal job is listed now, indexOf gives -1 and nothing opens.
    const int row = int(m_jobs->jobs().indexOf(job));
    if (row >= 0)
        openJob(row);
}

void VideoHistorySheet::followImageCache()
{
    ImageFileCache *cache = ImageCacheScope::of(this);
    // The loader is made once, and not before the sheet stands under an image cache; until then
    // the cards show placeholders. refreshTexts() calls this on each run, so a later place can
    // still supply the cache.
    if (m_loader || !cache)
        return;
    m_loader = new DelegateImageLoader(*cache, this);
    m_artifactList->historyDelegate()->setImageLoader(m_loader);
    // A finished picture repaints its own item alone. The persistent index follows that item when
    // rows move and turns invalid when the model is reset, so a late picture does not repaint a
    // wrong row.
    connect(m_loader,
            &DelegateImageLoader::imageReady,
            m_artifactList,
            [this](const QPersistentModelIndex &index) { m_artifactList->update(index); });
}

// Takes in what depends on the sheet's surroundings: strings, theme, image cache and report scope.
// It may run many times, as each run replaces what the last one set, and it ends in refresh() so
// that the content follows.
void VideoHistorySheet::refreshTexts()
{
    followImageCache();
    const VideoTexts texts = VideoTexts::of(this);
    const AppStrings &table = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_state->setStrings(table);
    // In a new place the nearest scope may be another one.
    disconnect(m_reportsConnection);
    // With the old connection left in place, one change in the reports would run refresh() once
    // for each earlier call of this method.
    m_reportsConnection = ContentReportScope::onChanged(this, [this] { refresh(); });
    if (placement() == Placement::modal) {
        // The modal paints its own surface; the embedded pane lets the background behind it show
        // through.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, theme.scheme.surface);
        setPalette(colours);
        m_titleIcon->setPixmap(
            VideoGlyphs::icon(VideoGlyphs::kHistory, 20, theme.scheme.onSurface).pixmap(20, 20));
        m_title->setText(texts.recentVideosTooltip());
        m_title->setFont(theme.textTheme.titleMedium.font());
        m_close->setToolTip(table.closeLabel());
        m_close->setAccessibleName(table.closeLabel());
        m_close->setIcon(VideoGlyphs::icon(VideoGlyphs::kClose, 18, theme.scheme.onSurface));
        m_artifactHeader->setTitle(texts.finishedVideosTitle());
    } else {
        m_libraryTitle->setText(texts.mediaGalleryTitle());
        m_libraryTitle->setFont(theme.textTheme.titleSmall.font());
        m_refresh->setToolTip(table.refreshLabel());
        m_refresh->setAccessibleName(table.refreshLabel());
        m_refresh->setIcon(VideoGlyphs::icon(VideoGlyphs::kRestore, 18, theme.scheme.onSurface));
    }
    m_jobHeader->setTitle(texts.generationTasksTitle());
    const QStringList sources{
        texts.sourceAllLabel(), texts.sourceGeneratedLabel(), texts.sourceUploadedLabel()};
    for (int i = 0; i < m_sourceChips.size(); ++i)
        m_sourceChips.at(i)->setText(sources.at(i));
    const QStringList layouts{
        texts.layoutListLabel(), texts.layoutCardsLabel(), texts.layoutCompactLabel()};
    for (int i = 0; i < m_layoutButtons.size(); ++i) {
        m_layoutButtons.at(i)->setText(layouts.at(i));
        m_layoutButtons.at(i)->setToolTip(layouts.at(i));
    }
    m_jobEmpty->setText(texts.noVideoHistoryText());
    m_artifactEmpty->setText(placement() == Placement::modal ? texts.noVideoHistoryText()
                                                             : texts.noMediaAssetsText());
    m_jobList->setAccessibleName(texts.generationTasksTitle());
    m_artifactList->setAccessibleName(placement() == Placement::modal ? texts.finishedVideosTitle()
                                                                      : texts.mediaGalleryTitle());
    refresh();
}

// Writes out the whole state instead of tracking what changed, so callers need not say what they
// altered. An unchanged job list costs little, because setJobs drops equal lists, and the library
// is given a layout only when it differs.
void VideoHistorySheet::refresh()
{
    const VideoHistorySheetState &state = *m_state;
    const bool modal = placement() == Placement::modal;
    m_error->setText(state.errorText().value_or(QString()));
    m_error->setVisible(state.errorText().has_value());

    if (m_artifactHeader)
        m_artifactHeader->setExpanded(state.artifactsExpanded());
    if (m_refresh)
        m_refresh->setEnabled(!state.refreshing());
    // The pane's library cannot be collapsed, so the expanded flag counts for the modal alone.
    m_libraryBody->setVisible(!modal || state.artifactsExpanded());
    for (int i = 0; i < m_sourceChips.size(); ++i)
        m_sourceChips.at(i)->showChecked(kSources.at(i) == state.sourceFilter());
    for (int i = 0; i < m_layoutButtons.size(); ++i)
        m_layoutButtons.at(i)->showChecked(kLayouts.at(i) == state.artifactViewMode());
    // The predicate tells the state which items have been reported. It builds the target just as
    // the report action does; the two must agree, or a reported item would not be recognised here.
    const QList<VideoArtifact> artifacts =
        state.visibleArtifacts([this](const VideoArtifact &artifact) {
            return isContentReported(this, videoReportTarget(artifact.result()));
        });
    const VideoHistoryDelegate::Layout layout = layoutOf(state.artifactViewMode());
    if (m_artifactList->historyLayout() != layout)
        m_artifactList->setHistoryLayout(layout);
    m_artifacts->setArtifacts(artifacts);
    m_artifactList->setVisible(!artifacts.isEmpty());
    m_artifactEmpty->setVisible(artifacts.isEmpty());
    const MediaArtifactPage &library = state.artifactPage();
    const bool libraryMore = VideoHistorySheetState::hasMore(library.hasMore, library.nextCursor);
    // One single page needs no bar: index 0 with nothing after it hides it. On a last page further
    // on the bar stays, so that the user can go back. The index counts from 0 and the shown number
    // from 1, so index 2 reads as page 3.
    m_artifactPager->setVisible(state.artifactPageIndex() > 0 || libraryMore);
    m_artifactPager->setPage(state.artifactPageIndex() + 1);
    m_artifactPager->setCanGoBack(state.artifactPageIndex() > 0);
    m_artifactPager->setCanGoForward(libraryMore);
    m_artifactPager->setLoading(state.loadingArtifacts() || state.refreshing());

    m_jobHeader->setExpanded(state.jobsExpanded());
    m_jobBody->setVisible(state.jobsExpanded());
    const QList<VideoGenerationJob> jobs = state.visibleJobs([this](const VideoGenerationJob &job) {
        return isContentReported(this, videoJobReportTarget(job));
    });
    m_jobs->setJobs(jobs);
    // Needed for the first refresh above all: the model starts without an id, while m_currentJobId
    // came in with the inputs. Later calls with the same id return at once.
    m_jobs->setActiveJobId(m_currentJobId);
    m_jobList->setVisible(!jobs.isEmpty());
    m_jobEmpty->setVisible(jobs.isEmpty());
    const VideoHistoryPage &page = state.jobPage();
    const bool jobsMore = VideoHistorySheetState::hasMore(page.hasMore, page.nextCursor);
    m_jobPager->setVisible(state.jobPageIndex() > 0 || jobsMore);
    m_jobPager->setPage(state.jobPageIndex() + 1);
    m_jobPager->setCanGoBack(state.jobPageIndex() > 0);
    m_jobPager->setCanGoForward(jobsMore);
    m_jobPager->setLoading(state.loadingJobs() || state.refreshing());
}
