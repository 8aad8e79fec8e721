/*
 * Builds the video creation page as a stack of login prompt, loading spinner and workspace, the
 * last being itself a stack of a desktop and a compact layout. One set of cards serves both
 * layouts and moves between them when the width calls for the other. The data lives in
 * VideoCreationPageState: clicks start its tasks detached, its changed signal runs refresh, and
 * refresh writes the state back into the widgets. The gallery choice and the history's deletion
 * can finish after the page has gone, so both check a QPointer first.
 */
#include "features/video/page/video_creation_page.h"

#include "features/video/page/choose_library_image.h"
#include "features/video/page/video_brief_card.h"
#include "features/video/page/video_creative_fields_card.h"
#include "features/video/page/video_effect_templates_panel.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/page/video_history_sheet.h"
#include "features/video/page/video_image_artifact_page.h"
#include "features/video/page/video_keyframe_card.h"
#include "features/video/page/video_message_card.h"
#include "features/video/page/video_panel_resize_handle.h"
#include "features/video/page/video_product_image_card.h"
#include "features/video/page/video_result_card.h"
#include "features/video/page/video_settings_card.h"
#include "features/video/playback/video_playback_inputs.h"
#include "features/video/playback/video_preview_page.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_texts.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kGap = 16;

// The content needs its layout before it comes here, as QScrollArea::setWidget requires. The
// scroll area takes ownership of it.
QScrollArea *scrollOver(QWidget *content, const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidget(content);
    // The content follows the viewport's width, so wrapped labels break their lines instead of
    // running past an edge that has no scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's own surface shows through, in either theme.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches the content's background filling on, so this must come after
    // that call.
    content->setAutoFillBackground(false);
    return scroll;
}

QLabel *wrappedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

// The modal history may outlive the page: a deletion asked after it went does nothing.
QCoro::Task<bool> deleteThrough(QPointer<VideoCreationPageState> state, VideoGenerationJob job)
{
    // The QPointer covers a destroyed state, and isDisposed covers one that has been disposed but
    // still exists. Both arguments are held by value, so they live in the coroutine's frame and
    // not in the closure that started it.
    if (!state || state->isDisposed())
        co_return false;
    QCoro::Task<bool> deleting = state->deleteJob(std::move(job));
    const bool deleted = co_await std::move(deleting);
    co_return deleted;
}

} // namespace

VideoCreationPage::VideoCreationPage(VideoCreationPageState::Inputs inputs, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<VideoCreationPageState>(std::move(inputs)))
{
    setObjectName(u"video-creation-page"_s);
    m_state->setDialogContext(this);

    // The cards start without a parent or a place in any layout. The first refresh, at the end of
    // refreshTexts, runs placeCards, which gives them both.
    m_error = new VideoMessageCard(u"video-creation-error"_s, true);
    m_readOnly = new VideoMessageCard(u"video-creation-read-only"_s, false);
    m_chooseFirst = new VideoMessageCard(u"video-creation-choose-first"_s, false);
    m_templates = new VideoEffectTemplatesPanel(*m_state);
    m_imageCard = new VideoProductImageCard(*m_state);
    connect(m_imageCard, &VideoProductImageCard::chooseRequested, this, [this] {
        runDetached(m_state->chooseImage(), u"video product image"_s);
    });
    connect(m_imageCard, &VideoProductImageCard::galleryRequested, this, [this] {
        runDetached(chooseGalleryImage(), u"video gallery image"_s);
    });
    m_briefCard = new VideoBriefCard(*m_state);
    m_creativeCard = new VideoCreativeFieldsCard(*m_state);
    m_keyframeCard = new VideoKeyframeCard(*m_state);
    m_keyframeCard->setObjectName(u"video-creation-keyframe-card"_s);
    m_results = new QWidget;
    m_results->setObjectName(u"video-creation-results"_s);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(12);
    m_settingsCard = new VideoSettingsCard(*m_state);
    m_generate = new QPushButton;
    m_generate->setObjectName(u"video-creation-generate"_s);
    m_generateSpinner = new CircularProgressIndicator(m_generate);
    static_cast<CircularProgressIndicator *>(m_generateSpinner)->setStrokeWidth(2);
    // The spinner is a plain child at a fixed spot on the left of the button, outside any layout.
    // refreshGenerateButton clears the button's icon while the spinner shows.
    m_generateSpinner->setFixedSize(16, 16);
    m_generateSpinner->move(12, 10);
    connect(m_generate, &QPushButton::clicked, this, [this] {
        // A pending generation is resumed before a new one may start. The button is enabled when
        // either condition holds, so the click has to choose between them in this order.
        if (m_state->resumable())
            runDetached(m_state->resumePendingGeneration(), u"video resume"_s);
        else if (m_state->canGenerate())
            runDetached(m_state->generate(), u"video generation"_s);
    });

    m_bar = new PageAppBar;
    m_historyButton = new QToolButton;
    m_historyButton->setObjectName(u"video-creation-history-button"_s);
    m_historyButton->setAutoRaise(true);
    connect(m_historyButton, &QToolButton::clicked, this, [this] {
        runDetached(openHistory(), u"video history"_s);
    });
    m_bar->addAction(m_historyButton);
    m_body = new QStackedWidget;
    m_login = buildLoginRequired();
    m_body->addWidget(m_login);
    auto *spinnerBox = new QWidget;
    spinnerBox->setObjectName(u"video-creation-loading"_s);
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new CircularProgressIndicator(spinnerBox), 0, Qt::AlignCenter);
    m_spinner = spinnerBox;
    m_body->addWidget(m_spinner);
    // Two stacks are nested here: m_body chooses between login, loading and workspace, and
    // m_workspace chooses between desktop and compact. refresh sets both, so the workspace already
    // has the right layout when it comes into view.
    m_workspace = new QStackedWidget;
    m_workspace->setObjectName(u"video-creation-workspace"_s);
    m_desktop = buildDesktop();
    m_workspace->addWidget(m_desktop);
    m_compact = buildCompact();
    m_workspace->addWidget(m_compact);
    m_body->addWidget(m_workspace);
    auto *scaffold = new PageScaffold(m_bar, m_body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // The signals are connected before initState runs below, so a change announced during it
    // already reaches refresh.
    connect(m_state.get(), &VideoCreationPageState::changed, this, [this] { refresh(); });
    connect(m_state.get(),
            &VideoCreationPageState::previewRequested,
            this,
            [this](const VideoGenerationResult &result) {
                openVideoPreview(this, result, playbackInputs());
            });
    // The session can change at any time, while a load is wanted only for the first sign-in. A
    // running load, models already present or a finished first load each rule out another; the
    // refresh runs in every case.
    connect(&m_state->session(), &AuthSessionController::changed, this, [this] {
        // A sign-in while the page is open loads the workspace it would have loaded.
        if (m_state->session().user() && !m_state->loadingWorkspace() &&
            m_state->videoModels().isEmpty() && !m_firstLoadDone)
            runDetached(m_state->loadWorkspace(), u"video workspace load"_s);
        refresh();
    });
    // refreshTexts has to come before initState, as it hands the state its strings. It ends in a
    // refresh of its own, and the one after initState shows whatever that call changed.
    refreshTexts();
    m_state->initState();
    refresh();
}

VideoCreationPage::~VideoCreationPage()
{
    // The state is disposed while it and the widgets still exist. The page's members are destroyed
    // before the QWidget base deletes the child cards, so a card's destructor must not use the
    // state it refers to.
    m_state->dispose();
}

QWidget *VideoCreationPage::buildLoginRequired()
{
    auto *box = new QWidget;
    box->setObjectName(u"video-creation-login-required"_s);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    m_loginIcon = new QLabel(box);
    m_loginIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loginIcon);
    m_loginTitle = new QLabel(box);
    m_loginTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loginTitle);
    m_loginText = wrappedLabel(box);
    m_loginText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loginText);
    m_loginButton = new QPushButton(box);
    m_loginButton->setObjectName(u"video-creation-login"_s);
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws, so without one the
        // button does nothing.
        if (const std::function<void()> &open = m_state->loginRequested())
            open();
    });
    column->addWidget(m_loginButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Makes the frame of the desktop layout: the settings panel, its resize handle and the column with
// the current video and the history. The shared cards are not added here; placeCards fills
// m_panelColumn, m_leadingColumn and m_footerButtons later.
QWidget *VideoCreationPage::buildDesktop()
{
    auto *desktop = new QWidget;
    desktop->setObjectName(u"video-creation-desktop"_s);
    auto *row = new QHBoxLayout(desktop);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_settingsPanel = new QWidget(desktop);
    m_settingsPanel->setObjectName(u"desktop-video-settings"_s);
    auto *panel = new QVBoxLayout(m_settingsPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto *header = new QWidget(m_settingsPanel);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(kGap, kGap, kGap, 12);
    headerColumn->setSpacing(10);
    m_panelIntro = wrappedLabel(header);
    headerColumn->addWidget(m_panelIntro);
    auto *chips = new QWidget(header);
    auto *chipRow = new WrapLayout(8, chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // Three chips are made for the three step titles in refreshTexts, which indexes its array by
    // chip. More chips here need more titles there.
    for (int step = 0; step < 3; ++step) {
        auto *chip = new QPushButton(chips);
        chip->setObjectName(u"video-creation-step-%1"_s.arg(step + 1));
        chip->setProperty("variant", u"outlined"_s);
        chip->setCheckable(true);
        // A marker, not a control: the step follows the state.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        chipRow->addWidget(chip);
        m_stepChips.append(chip);
    }
    headerColumn->addWidget(chips);
    panel->addWidget(header);
    panel->addWidget(new DesktopDivider(Qt::Horizontal, m_settingsPanel));
    auto *cards = new QWidget;
    m_panelColumn = new QVBoxLayout(cards);
    m_panelColumn->setContentsMargins(kGap, kGap, kGap, kGap);
    m_panelColumn->setSpacing(12);
    panel->addWidget(scrollOver(cards, u"desktop-video-settings-scroll"_s), 1);
    panel->addWidget(new DesktopDivider(Qt::Horizontal, m_settingsPanel));
    auto *footer = new QWidget(m_settingsPanel);
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(kGap, 12, kGap, kGap);
    footerColumn->setSpacing(10);
    auto *modelRow = new QHBoxLayout;
    // The desktop layout has its model field in the footer, outside the scrolling cards. refresh
    // therefore hides the settings card's own model field on desktop, and refreshDesktop keeps
    // this one up to date.
    m_footerModel = VideoSettingsCard::createModelField(*m_state, footer);
    modelRow->addWidget(m_footerModel, 1);
    m_footerSeconds = new QLabel(footer);
    m_footerSeconds->setObjectName(u"desktop-video-seconds"_s);
    modelRow->addWidget(m_footerSeconds);
    footerColumn->addLayout(modelRow);
    m_footerButtons = new QHBoxLayout;
    m_footerButtons->setSpacing(8);
    m_reset = new QPushButton(footer);
    m_reset->setObjectName(u"video-creation-reset"_s);
    m_reset->setProperty("variant", u"outlined"_s);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        runDetached(m_state->resetWorkspace(), u"video reset"_s);
    });
    m_footerButtons->addWidget(m_reset);
    footerColumn->addLayout(m_footerButtons);
    panel->addWidget(footer);
    row->addWidget(m_settingsPanel);

    m_handle = new VideoPanelResizeHandle(desktop);
    // The handle only reports how far it moved. The state works out the width from that and the
    // body's width, and refreshDesktop applies what the state then returns.
    connect(m_handle, &VideoPanelResizeHandle::dragged, this, [this](double dx) {
        m_state->dragSettingsPanel(dx, bodyWidth());
    });
    row->addWidget(m_handle);

    auto *current = new QWidget(desktop);
    current->setObjectName(u"desktop-video-column"_s);
    auto *currentColumn = new QVBoxLayout(current);
    currentColumn->setContentsMargins(0, 0, 0, 0);
    currentColumn->setSpacing(0);
    auto *currentHeader = new QWidget(current);
    auto *headerRow = new QHBoxLayout(currentHeader);
    headerRow->setContentsMargins(12, 12, kGap, 12);
    m_collapse = new QToolButton(currentHeader);
    m_collapse->setObjectName(u"video-creation-settings-toggle"_s);
    m_collapse->setAutoRaise(true);
    connect(
        m_collapse, &QToolButton::clicked, this, [this] { m_state->toggleSettingsCollapsed(); });
    headerRow->addWidget(m_collapse, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_currentTitle = new QLabel(currentHeader);
    titles->addWidget(m_currentTitle);
    m_currentModel = wrappedLabel(currentHeader);
    m_currentModel->setObjectName(u"desktop-video-model-line"_s);
    m_currentModel->setProperty("tone", u"muted"_s);
    titles->addWidget(m_currentModel);
    headerRow->addLayout(titles, 1);
    currentColumn->addWidget(currentHeader);
    currentColumn->addWidget(new DesktopDivider(Qt::Horizontal, current));

    // This block is handed to the embedded history as its leading widget. At first it holds just
    // the placeholder; placeCards inserts the error, the read-only note and the results above it.
    m_currentLeading = new QWidget;
    m_currentLeading->setObjectName(u"desktop-video-current"_s);
    m_leadingColumn = new QVBoxLayout(m_currentLeading);
    m_leadingColumn->setContentsMargins(kGap, kGap, kGap, kGap);
    m_leadingColumn->setSpacing(12);
    m_placeholder = new QWidget(m_currentLeading);
    m_placeholder->setObjectName(u"desktop-video-placeholder"_s);
    m_placeholder->setMinimumHeight(260);
    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    placeholderColumn->addStretch(1);
    auto *spinner = new CircularProgressIndicator(m_placeholder);
    spinner->setFixedSize(32, 32);
    m_placeholderSpinner = spinner;
    // The spinner and the icon share this place, and refreshDesktop shows one of them: the spinner
    // while generating, otherwise the icon.
    placeholderColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_placeholderIcon = new QLabel(m_placeholder);
    m_placeholderIcon->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(m_placeholderIcon);
    m_placeholderText = wrappedLabel(m_placeholder);
    m_placeholderText->setAlignment(Qt::AlignCenter);
    m_placeholderText->setProperty("tone", u"muted"_s);
    placeholderColumn->addWidget(m_placeholderText);
    placeholderColumn->addStretch(1);
    m_leadingColumn->addWidget(m_placeholder);
    // The sheet's own margins frame the leading block.
    m_leadingColumn->setContentsMargins(0, 0, 0, 0);
    // A non-null leading widget makes buildHistory choose the embedded form. The signals it
    // connects are the same as for the modal sheet.
    m_historyPane = buildHistory(m_currentLeading);
    currentColumn->addWidget(m_historyPane, 1);
    row->addWidget(current, 1);
    return desktop;
}

QWidget *VideoCreationPage::buildCompact()
{
    auto *column = new QWidget;
    column->setObjectName(u"video-creation-compact-column"_s);
    column->setMaximumWidth(kCompactMaxWidth);
    m_compactColumn = new QVBoxLayout(column);
    m_compactColumn->setContentsMargins(kGap, kGap, kGap, 32);
    m_compactColumn->setSpacing(12);
    m_compactIntro = wrappedLabel(column);
    m_compactIntro->setProperty("tone", u"muted"_s);
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The column has 100 of 102 stretch parts, so a narrow window gives it nearly the full width.
    // Once it reaches kCompactMaxWidth, the two outer stretches share the rest equally and keep it
    // centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    m_compactScroll = scrollOver(centred, u"video-creation-compact-scroll"_s);
    // Always scrollable, so a pull works on a short page too.
    m_compactScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_compactPull = new PullToRefresh(m_compactScroll, [this]() -> QCoro::Task<> {
        // The pull's task finishes only when the load it started has finished.
        QCoro::Task<> loading = m_state->loadWorkspace();
        co_await std::move(loading);
    });
    m_compactPull->setObjectName(u"video-creation-compact"_s);
    return m_compactPull;
}

// Both the choice of layout and the settings panel's width are measured against the body, not
// against the whole page.
double VideoCreationPage::bodyWidth() const
{
    return m_body->width();
}

QCoro::Task<> VideoCreationPage::chooseGalleryImage()
{
    // Without library images, or while an upload, a generation or a reset is running, the sheet
    // doesn't open at all.
    if (m_state->galleryImages().isEmpty() || m_state->uploadingImage() || m_state->generating() ||
        m_state->resetting())
        co_return;
    // The page may be deleted while the sheet is open, so it is watched through a QPointer.
    const QPointer<VideoCreationPage> self(this);
    QCoro::Task<std::optional<VideoArtifact>> choosing =
        MediaPickSheet::chooseValue<VideoArtifact>(this,
                                                   libraryImageInputs(m_state->videoService(),
                                                                      ImageCacheScope::of(this),
                                                                      m_state->galleryImages(),
                                                                      m_state->galleryCursor(),
                                                                      m_state->galleryHasMore()));
    const std::optional<VideoArtifact> chosen = co_await std::move(choosing);
    // self has to be tested before m_state is touched again, as m_state goes with the page. An
    // empty choice means nothing was picked and leaves the product image as it was.
    if (!self || !chosen)
        co_return;
    QCoro::Task<> using_ = m_state->useGalleryImage(*chosen);
    co_await std::move(using_);
}

// Builds the history for both uses: with a leading widget as the desktop pane, with null as the
// sheet openHistory shows. Opened jobs and artifacts are routed through the page either way, so
// the two behave alike.
VideoHistorySheet *VideoCreationPage::buildHistory(QWidget *leading)
{
    VideoCreationPageState &state = *m_state;
    VideoHistorySheet::Inputs inputs{
        .videos = state.videoService(),
        .placement =
            leading ? VideoHistorySheet::Placement::embedded : VideoHistorySheet::Placement::modal,
        .jobPage = state.historyPage(),
        .artifactPage = state.recentArtifactPage(),
        .currentJobId = state.currentJobId(),
        .deleteJob = [owner = QPointer<VideoCreationPageState>(&state)](
                         VideoGenerationJob job) { return deleteThrough(owner, std::move(job)); },
        .leading = leading,
    };
    auto *sheet = new VideoHistorySheet(std::move(inputs));
    // Only the embedded pane follows the state's pages; refreshDesktop repeats this call for it.
    // The modal sheet works from the pages in its inputs.
    if (leading) {
        sheet->followPages(
            state.historyListsGeneration(), state.historyPage(), state.recentArtifactPage());
    }
    connect(sheet, &VideoHistorySheet::jobOpened, this, [this](const VideoGenerationJob &job) {
        // The state is given the report checks as functions, because they look up the report scope
        // from this widget. One tests the job itself and the other a single result.
        runDetached(m_state->openJob(
                        job,
                        [this](const VideoGenerationJob &entry) {
                            return isContentReported(this, videoJobReportTarget(entry));
                        },
                        [this](const VideoGenerationResult &result) {
                            return isContentReported(this, videoReportTarget(result));
                        }),
                    u"video history job"_s);
    });
    connect(sheet,
            &VideoHistorySheet::videoArtifactOpened,
            this,
            [this](const VideoArtifact &artifact) {
                openVideoPreview(this, artifact.result(), playbackInputs());
            });
    connect(sheet,
            &VideoHistorySheet::imageArtifactOpened,
            this,
            [this](const VideoArtifact &artifact) {
                openVideoImageArtifact(this, *m_state, artifact);
            });
    return sheet;
}

VideoHistorySheet *VideoCreationPage::historySheet() const
{
    return m_historySheet;
}

QCoro::Task<> VideoCreationPage::openHistory()
{
    // The history needs a signed-in user, and a second request is dropped while a sheet is still
    // known.
    if (!m_state->session().user() || m_historySheet)
        co_return;
    VideoHistorySheet *sheet = buildHistory(nullptr);
    // The sheet is remembered before it is shown, so a refresh during its display can pass it the
    // current job's id.
    m_historySheet = sheet;
    QCoro::Task<> shown = VideoHistorySheet::showModal(this, sheet);
    co_await std::move(shown);
}

void VideoCreationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width may call for the other layout and also changes the settings panel's width, so a
    // full refresh follows.
    refresh();
}

VideoPlaybackInputs VideoCreationPage::playbackInputs() const
{
    // The web engine registers its schemes once, at its first view: whichever comes first must
    // bring the captcha's return scheme, or a later captcha loses its callback.
    return VideoPlaybackInputs::over(m_state->videoService(),
                                     m_state->session().config().stripeReturnScheme);
}

// Runs when the page is built and fetches every text, font and icon that doesn't depend on the
// state's progress. Texts that do, such as the generate label, the seconds and the placeholder,
// are set in refresh and its helpers.
void VideoCreationPage::refreshTexts()
{
    const VideoTexts texts = VideoTexts::of(this);
    const AppStrings &table = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_state->setStrings(table);
    // Reported results leave the page as soon as the hidden list changes.
    disconnect(m_reportsConnection);
    m_reportsConnection = ContentReportScope::onChanged(this, [this] { refresh(); });
    m_bar->setTitle(texts.videoCreationTitle());
    m_historyButton->setToolTip(texts.recentVideosTooltip());
    m_historyButton->setAccessibleName(texts.recentVideosTooltip());
    m_historyButton->setIcon(VideoGlyphs::icon(VideoGlyphs::kHistory, 20, theme.scheme.onSurface));
    m_loginIcon->setPixmap(
        VideoGlyphs::icon(VideoGlyphs::kLock, 56, theme.scheme.primary).pixmap(56, 56));
    m_loginTitle->setText(table.loginRequiredTitle());
    m_loginTitle->setFont(theme.textTheme.titleLarge.font());
    m_loginText->setText(table.loginRequiredMessage());
    m_loginButton->setText(table.loginLabel());
    m_readOnly->setText(texts.readOnlyMessage());
    m_chooseFirst->setText(texts.chooseImageToStartMessage());
    m_panelIntro->setText(texts.pageIntroText());
    m_panelIntro->setFont(theme.textTheme.bodySmall.font());
    const QString steps[] = {
        texts.productImageTitle(), texts.productAnalysisTitle(), texts.generateVideoLabel()};
    // The chips count from 1: index 0 gives "1. " and the product image title.
    for (int i = 0; i < m_stepChips.size(); ++i)
        m_stepChips.at(i)->setText(QString::number(i + 1) + u". "_s + steps[i]);
    m_reset->setText(texts.resetLabel());
    m_currentTitle->setText(texts.currentVideoTitle());
    m_currentTitle->setFont(theme.textTheme.titleMedium.font());
    m_placeholderIcon->setPixmap(
        VideoGlyphs::icon(VideoGlyphs::kVideo, 40, theme.scheme.onSurfaceVariant).pixmap(40, 40));
    m_compactIntro->setText(texts.pageIntroText());
    m_compactIntro->setFont(theme.textTheme.bodyMedium.font());
    refresh();
}

// Writes the whole state into the widgets and may be called at any time, as it starts no tasks.
// The order matters: the layout is settled and the cards are placed before their contents are
// refreshed, because the results are built for the layout in m_desktopShown.
void VideoCreationPage::refresh()
{
    const bool signedIn = m_state->session().user().has_value();
    m_historyButton->setVisible(signedIn);
    if (m_historySheet)
        m_historySheet->setCurrentJobId(m_state->currentJobId());
    // The flag goes up at the first refresh that finds a signed-in user and no load running, and
    // refresh never lowers it. A later reload, such as a pull, thus keeps the workspace in view
    // instead of the spinner.
    if (!m_state->loadingWorkspace() && signedIn)
        m_firstLoadDone = true;
    if (!signedIn)
        m_body->setCurrentWidget(m_login);
    else if (m_state->loadingWorkspace() && !m_firstLoadDone)
        m_body->setCurrentWidget(m_spinner);
    else
        m_body->setCurrentWidget(m_workspace);

    const bool desktop = usesDesktopLayout(bodyWidth());
    // Moving the cards reparents every one of them, so it happens only when the layout changes, or
    // the first time, when m_placed is still false.
    if (desktop != m_desktopShown || !m_placed) {
        m_desktopShown = desktop;
        placeCards();
    }
    m_workspace->setCurrentWidget(desktop ? m_desktop : m_compact);

    // With no error the card is given an empty text and hidden, so an old message doesn't linger.
    m_error->setText(m_state->error().value_or(QString()));
    m_error->setVisible(m_state->error().has_value());
    m_readOnly->setVisible(m_state->readOnly());
    m_templates->refresh();
    m_imageCard->refresh();
    const bool picked = m_state->pickedImage().has_value();
    const bool effect = m_state->selectedEffectTemplate().has_value();
    // The brief and the creative fields need a product image and give way to an effect template.
    // They are refreshed only while they show; when they come back, this same pass fills them.
    m_briefCard->setVisible(picked && !effect);
    if (picked && !effect)
        m_briefCard->refresh();
    m_creativeCard->setVisible(picked && !effect);
    if (picked && !effect)
        m_creativeCard->refresh();
    // The keyframe card also needs something to work with: a frame model, or a first keyframe that
    // already exists.
    m_keyframeCard->setVisible(picked && !effect &&
                               (m_state->frameModel() || m_state->firstKeyframe()));
    m_settingsCard->setShowVideoModel(!desktop);
    m_settingsCard->refresh();
    refreshGenerateButton();
    if (desktop)
        refreshDesktop();
    else
        refreshCompact();
}

// Moves the shared cards into the layout named by m_desktopShown. Every card is first detached
// from its old layout, then added in the new order, so the method can run for either direction and
// for the first placing.
void VideoCreationPage::placeCards()
{
    m_placed = true;
    QVBoxLayout *column = m_desktopShown ? m_panelColumn : m_compactColumn;
    // This list is only the settings column. On desktop the error, the read-only note, the results
    // and the generate button go elsewhere, while in the compact list below they are part of the
    // one column.
    const QList<QWidget *> desktopPanel{m_templates,
                                        m_imageCard,
                                        m_chooseFirst,
                                        m_briefCard,
                                        m_keyframeCard,
                                        m_creativeCard,
                                        m_settingsCard};
    const QList<QWidget *> compact{m_compactIntro,
                                   m_error,
                                   m_readOnly,
                                   m_templates,
                                   m_imageCard,
                                   m_briefCard,
                                   m_keyframeCard,
                                   m_creativeCard,
                                   m_settingsCard,
                                   m_generate,
                                   m_results};
    // Layouts keep their stretch last: take it out, add the cards in order, put it back.
    if (QLayoutItem *stretch = column->count() ? column->itemAt(column->count() - 1) : nullptr;
        stretch && stretch->spacerItem()) {
        // takeAt hands the item over to the caller, so it is deleted here. Left in place, the
        // stretch would sit above the cards added after it, and each switch would add another one.
        column->takeAt(column->count() - 1);
        delete stretch;
    }
    // Out of their old layouts first, so none is in two.
    for (QWidget *widget : compact + desktopPanel)
        widget->setParent(m_workspace);
    // At this point the cards are plain children of m_workspace, not pages of it. Each addWidget
    // or insertWidget below gives its card a new parent along with its place.
    if (m_desktopShown) {
        for (QWidget *widget : desktopPanel)
            m_panelColumn->addWidget(widget);
        // The fixed positions 0 to 2 keep the placeholder last in the leading block, since it
        // never leaves that column.
        m_leadingColumn->insertWidget(0, m_error);
        m_leadingColumn->insertWidget(1, m_readOnly);
        m_leadingColumn->insertWidget(2, m_results);
        m_footerButtons->addWidget(m_generate, 1);
        m_chooseFirst->show();
        // The compact intro has no place on desktop. It is parked, hidden, under the compact page,
        // so it isn't left loose over the workspace; m_chooseFirst gets the same treatment in the
        // other branch.
        m_compactIntro->setParent(m_compact);
        m_compactIntro->hide();
    } else {
        for (QWidget *widget : compact)
            m_compactColumn->addWidget(widget);
        m_compactIntro->show();
        m_chooseFirst->setParent(m_desktop);
        m_chooseFirst->hide();
    }
    // The stretch takes up the spare height, so a short list of cards stays at the top.
    column->addStretch(1);
}

void VideoCreationPage::refreshGenerateButton()
{
    const QString label = m_state->generateControlLabel();
    m_generate->setText(label);
    m_generate->setAccessibleName(label);
    const bool generating = m_state->generating();
    m_generateSpinner->setVisible(generating);
    // The icon is left out while generating, because the spinner is drawn on the button itself.
    m_generate->setIcon(
        generating
            ? QIcon()
            : VideoGlyphs::icon(VideoGlyphs::kSparkles, 16, ThemeScope::of(this).scheme.onPrimary));
    m_generate->setEnabled(m_state->resumable() || m_state->canGenerate());
}

// Fills what exists only on desktop, and sets again what refreshCompact may have hidden. refresh
// calls it after the cards are placed and their common contents are done.
void VideoCreationPage::refreshDesktop()
{
    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const AppStrings &table = strings(this);
    const bool collapsed = m_state->settingsCollapsed();
    m_settingsPanel->setVisible(!collapsed);
    m_handle->setVisible(!collapsed);
    // The width is asked for anew each time, so the panel follows both a drag of the handle and a
    // resized window.
    m_settingsPanel->setFixedWidth(int(m_state->settingsPanelWidthIn(bodyWidth())));
    const int step = m_state->stepIndex();
    for (int i = 0; i < m_stepChips.size(); ++i) {
        QPushButton *chip = m_stepChips.at(i);
        const bool selected = i == step;
        chip->setChecked(selected);
        // The unselected chips get an empty sheet, which removes the colours from an earlier
        // selection and returns them to the outlined variant.
        chip->setStyleSheet(
            selected ? u"QPushButton { background: %1; color: %2; border-color: %1; }"_s.arg(
                           theme.scheme.primaryContainer.name(QColor::HexArgb),
                           theme.scheme.onPrimaryContainer.name(QColor::HexArgb))
                     : QString());
    }
    m_chooseFirst->setVisible(!m_state->pickedImage());
    // The compact layout hides these two until there is something to set up, so they must be shown
    // again after a switch.
    m_settingsCard->setVisible(true);
    m_generate->setVisible(true);
    VideoSettingsCard::refreshModelField(m_footerModel, *m_state);
    const QString seconds = table.secondsLabel(m_state->durationSeconds());
    m_footerSeconds->setText(seconds);
    m_reset->setEnabled(m_state->resetEnabled());

    const QString toggle =
        collapsed ? texts.showVideoSettingsTooltip() : texts.hideVideoSettingsTooltip();
    m_collapse->setToolTip(toggle);
    m_collapse->setAccessibleName(toggle);
    m_collapse->setIcon(VideoGlyphs::icon(
        collapsed ? VideoGlyphs::kShowPanel : VideoGlyphs::kHidePanel, 18, theme.scheme.onSurface));
    // The footer and this line use the same seconds text; a model labelled "A" would read as "A ·
    // " and then that text. Without a model a notice takes the line's place.
    if (const std::optional<VideoModelInfo> &model = m_state->selectedModel())
        m_currentModel->setText(model->label + u" · "_s + seconds);
    else
        m_currentModel->setText(texts.noVideoModelNotice());

    const bool generating = m_state->generating();
    m_placeholderSpinner->setVisible(generating);
    m_placeholderIcon->setVisible(!generating);
    m_placeholderText->setText(m_state->placeholderText());
    // The state leaves out results for which this check returns true, so a reported video goes at
    // the next refresh. If none are left, the placeholder shows even though the state may still
    // hold results.
    const QList<VideoGenerationResult> shown =
        m_state->shownResults([this](const VideoGenerationResult &result) {
            return isContentReported(this, videoReportTarget(result));
        });
    refreshResults(shown);
    m_placeholder->setVisible(shown.isEmpty());
    // The state's pages and their generation are passed on at every desktop refresh, so the pane
    // hears of a reloaded list without a signal of its own.
    m_historyPane->followPages(
        m_state->historyListsGeneration(), m_state->historyPage(), m_state->recentArtifactPage());
    m_historyPane->setCurrentJobId(m_state->currentJobId());
}

// Fills the compact column, which starts with little more than the templates and the image card.
// The settings appear with an image or an effect template, the generate button only with an image.
void VideoCreationPage::refreshCompact()
{
    const bool picked = m_state->pickedImage().has_value();
    m_settingsCard->setVisible(picked || m_state->selectedEffectTemplate().has_value());
    m_generate->setVisible(picked);
    QList<VideoGenerationResult> shown = m_state->results();
    // With no fresh results the selected one is shown alone, so a job opened from the history
    // still has a card.
    if (shown.isEmpty() && m_state->selectedResult())
        shown.append(*m_state->selectedResult());
    refreshResults(shown);
}

// Brings the result cards in line with the list at the least cost. Equal lists in the same layout
// change nothing, an equal number of results updates the cards in place, and anything else
// rebuilds them all.
void VideoCreationPage::refreshResults(const QList<VideoGenerationResult> &results)
{
    if (results == m_shownResults && m_resultsDesktop == m_desktopShown)
        return;
    // A card is built for one layout, so a switch forces a rebuild even for the same results.
    // Going from 2 results to 2 others keeps both cards, while going from 2 to 3 deletes both and
    // makes three.
    const bool rebuild =
        results.size() != m_shownResults.size() || m_resultsDesktop != m_desktopShown;
    m_shownResults = results;
    m_resultsDesktop = m_desktopShown;
    if (!rebuild) {
        // m_resultCards has one card per entry of m_shownResults in the same order, so index i is
        // valid here because the sizes were found equal.
        for (int i = 0; i < results.size(); ++i)
            m_resultCards.at(i)->setResult(results.at(i));
        return;
    }
    qDeleteAll(m_resultCards);
    m_resultCards.clear();
    for (int i = 0; i < results.size(); ++i) {
        VideoResultCard::Options options;
        options.desktop = m_desktopShown;
        options.playback = playbackInputs();
        options.showSettings = [this] {
            // The state offers a toggle only, so the check is needed: without it, asking for the
            // settings while they are open would close them.
            if (m_state->settingsCollapsed())
                m_state->toggleSettingsCollapsed();
        };
        auto *card = new VideoResultCard(*m_state, results.at(i), i, std::move(options), m_results);
        m_resultsColumn->addWidget(card);
        card->show();
        m_resultCards.append(card);
    }
    // Setting this after a rebuild is enough, as the list can't become empty or stop being empty
    // without a change in its size.
    m_results->setVisible(!results.isEmpty());
}
