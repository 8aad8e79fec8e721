/*
 * Builds the preview page of one job's result and mirrors a TavviMediaPageState into widgets. The
 * state holds the loading, download, sharing and player status; the page forwards button presses
 * to it and redraws on its changed() signal. Two nested stacks choose what is seen: refresh()
 * picks between the hidden notice, the changed workspace notice and the content, and refreshMain()
 * picks the view inside the content. Work starts at the first show event, not in the constructor,
 * and the destructor disposes of the state while the widgets still exist.
 */
#include "features/studio/tavvi/tavvi_media_page.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_media_image_view.h"
#include "features/studio/tavvi/tavvi_media_page_state.h"
#include "features/studio/tavvi/tavvi_media_player_view.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDocumentIcon = 48;
// The progress bar's steps between empty and full.
constexpr int kProgressSteps = 1000;

// Created without a parent; the stack or layout that receives the label takes ownership.
QLabel *centredText(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(VantleToken::kPaddingXl);
    return label;
}

// The save dialog over page for the file at path; nothing once the page is gone.
QCoro::Task<> shareFrom(QPointer<TavviMediaPage> page, QString path)
{
    if (!page)
        co_return;
    QCoro::Task<> shared =
        shareTavviFile(page, TavviShareFile{.path = path}, QString(), page->saveDialog());
    co_await std::move(shared);
}

} // namespace

TavviMediaPage::TavviMediaPage(std::shared_ptr<TavviService> service,
                               AuthSessionController &auth,
                               QString orgId,
                               QString projectId,
                               TavviJob job,
                               TavviMediaPageOptions options,
                               QWidget *parent)
    : QWidget(parent), m_service(std::move(service)), m_options(std::move(options))
{
    setObjectName(u"tavvi-media-page"_s);
    // Has to exist before buildContent(), which hands it to the player view, and before the report
    // button, which keeps a pointer to it.
    m_state = std::make_unique<TavviMediaPageState>(
        TavviMediaPageState::Dependencies{
            .service = *m_service,
            .api = m_service->apiClient(),
            .auth = auth,
            .lifecycle = m_options.lifecycle ? *m_options.lifecycle : AppLifecycle::instance(),
            .photoLibrary = m_service->photoLibrary(),
        },
        std::move(orgId),
        std::move(projectId),
        std::move(job));
    // The callbacks below can be called by work that outlasts the page, so they hold a QPointer
    // and not a plain pointer.
    const QPointer<TavviMediaPage> self(this);
    m_state->setUi({
        .toast =
            [self](AppToastTone tone, const QString &text) {
                if (self)
                    AppToast::show(self, text, AppToastOptions{.tone = tone});
            },
        .share = [self](QString path) { return shareFrom(self, std::move(path)); },
        .makePlayer = {},
    });

    m_appBar = new PageAppBar;
    TavviMediaPageState *state = m_state.get();
    // The target is read from the state whenever the button asks, so it is not fixed at
    // construction.
    m_report = new ContentReportButton([state] { return state->reportTarget(); },
                                       [this] { closeAfterReport(); });
    m_report->setObjectName(u"tavvi-report-preview"_s);
    m_appBar->addAction(m_report);

    m_body = new QStackedWidget;
    m_hiddenPage = new QWidget;
    m_hiddenSpinner = new CircularProgressIndicator;
    m_hiddenText = centredText(u"tavvi-media-hidden"_s);
    auto *hiddenColumn = new QVBoxLayout(m_hiddenPage);
    hiddenColumn->addStretch(1);
    hiddenColumn->addWidget(m_hiddenSpinner, 0, Qt::AlignCenter);
    hiddenColumn->addWidget(m_hiddenText);
    hiddenColumn->addStretch(1);
    m_body->addWidget(m_hiddenPage);
    m_changedText = centredText(u"tavvi-media-changed"_s);
    m_body->addWidget(m_changedText);
    m_content = buildContent();
    m_body->addWidget(m_content);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageScaffold(m_appBar, m_body, this));

    // Connected after all widgets are built, since refresh() writes to the widgets of every
    // branch.
    connect(m_state.get(), &TavviMediaPageState::changed, this, &TavviMediaPage::refresh);
    followScopes();
    // Fills in the texts and picks the first view; until this call the labels and buttons are
    // empty.
    refresh();
}

TavviMediaPage::~TavviMediaPage()
{
    // The player leaves the stage before the widgets go.
    m_state->dispose();
}

// Builds all views once and leaves their texts empty; refresh() and refreshMain() fill them and
// switch between them, so a state change creates no widgets.
QWidget *TavviMediaPage::buildContent()
{
    auto *content = new QWidget;
    m_progress = new QProgressBar;
    m_progress->setObjectName(u"tavvi-media-progress"_s);
    m_progress->setTextVisible(false);

    // Views are chosen by pointer, not by index, so the order in which they are added matters only
    // for the one current at first.
    m_main = new QStackedWidget;
    m_loadingText = centredText(u"tavvi-media-loading"_s);
    m_main->addWidget(m_loadingText);

    m_errorBox = new QWidget;
    m_errorText = centredText(u"tavvi-media-error"_s);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"tavvi-media-retry"_s);
    // A click handler cannot wait for a coroutine, so this and the other buttons start theirs as
    // detached tasks with a name.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"tavvi media preview"_s);
    });
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->addStretch(1);
    errorColumn->addWidget(m_errorText);
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_main->addWidget(m_errorBox);

    m_image = new TavviMediaImageView;
    m_image->setObjectName(u"tavvi-media-image"_s);
    m_main->addWidget(m_image);
    m_imageFailed = centredText(u"tavvi-media-image-failed"_s);
    m_main->addWidget(m_imageFailed);

    m_document = new QWidget;
    m_documentIcon = new QLabel;
    m_documentIcon->setAlignment(Qt::AlignCenter);
    m_documentText = centredText(u"tavvi-media-file-ready"_s);
    auto *documentColumn = new QVBoxLayout(m_document);
    documentColumn->addStretch(1);
    documentColumn->addWidget(m_documentIcon);
    documentColumn->addWidget(m_documentText);
    documentColumn->addStretch(1);
    m_main->addWidget(m_document);

    m_playerView = new TavviMediaPlayerView(*m_state);
    m_main->addWidget(m_playerView);
    // An empty view for the moments when there is neither a file, a player, an error nor a load to
    // show.
    m_nothing = new QWidget;
    m_main->addWidget(m_nothing);

    m_cacheRow = new QWidget;
    m_cacheText = new QLabel;
    m_cacheText->setObjectName(u"tavvi-media-cache-interrupted"_s);
    m_cacheText->setWordWrap(true);
    m_cacheRetry = new QPushButton;
    m_cacheRetry->setObjectName(u"tavvi-media-cache-retry"_s);
    // Repeats the local copy alone and not the whole load, so it is separate from the retry button
    // of the error view.
    connect(m_cacheRetry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->cacheMedia().result(), u"tavvi media copy"_s);
    });
    auto *cacheLine = new QHBoxLayout(m_cacheRow);
    cacheLine->setContentsMargins(0, 0, 0, 0);
    cacheLine->addWidget(m_cacheText, 1);
    cacheLine->addWidget(m_cacheRetry);

    m_actions = new QWidget;
    m_save = new QPushButton;
    m_save->setObjectName(u"tavvi-media-save"_s);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Save and share use the same state method and differ in this flag.
        runDetached(m_state->share(true), u"tavvi media save"_s);
    });
    m_share = new QPushButton;
    m_share->setObjectName(u"tavvi-media-share"_s);
    connect(m_share, &QPushButton::clicked, this, [this] {
        runDetached(m_state->share(false), u"tavvi media share"_s);
    });
    auto *actionLine = new QHBoxLayout(m_actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    actionLine->setSpacing(VantleToken::kPaddingS);
    actionLine->addStretch(1);
    actionLine->addWidget(m_save);
    actionLine->addWidget(m_share);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(VantleToken::kPaddingL,
                               VantleToken::kPaddingS,
                               VantleToken::kPaddingL,
                               VantleToken::kPaddingL);
    column->setSpacing(VantleToken::kPaddingM);
    column->addWidget(m_progress);
    // The main view takes all spare height; the bar and the two rows keep their own.
    column->addWidget(m_main, 1);
    column->addWidget(m_cacheRow);
    column->addWidget(m_actions);
    return content;
}

// Shows the page on the navigator around context and finishes when the pushed route's task does.
// Where there is no navigator, it returns before creating a page.
QCoro::Task<> TavviMediaPage::open(QWidget *context,
                                   std::shared_ptr<TavviService> service,
                                   AuthSessionController &auth,
                                   QString orgId,
                                   QString projectId,
                                   TavviJob job)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        co_return;
    auto *page = new TavviMediaPage(
        std::move(service), auth, std::move(orgId), std::move(projectId), std::move(job));
    QCoro::Task<AppNavigator::Result> shown =
        navigator->push(AppRoute::page(page, u"tavvi-media"_s));
    co_await std::move(shown);
}

void TavviMediaPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for example after being hidden, but the state may start
    // once.
    if (!m_state->started()) {
        m_state->start();
        m_state->followDependencies();
    }
}

// Passes the strings and the report controller on to the state when they differ from the last ones
// seen. Both are compared by address, so calling this again without a change does nothing.
void TavviMediaPage::followScopes()
{
    const AppStrings &table = strings(this);
    if (&table != m_strings) {
        m_strings = &table;
        m_state->setStrings(table);
    }
    ReportedContentController *reports = ContentReportScope::controllerOf(this);
    if (reports != m_reports) {
        m_reports = reports;
        m_state->setReports(reports);
    }
}

void TavviMediaPage::closeAfterReport()
{
    // The report flow resumes after its dialog: the page may have been closed meanwhile.
    AppNavigator *navigator = AppNavigator::of(this);
    // Pops only while this page is the current one; otherwise pop() would close whatever page is
    // on top instead.
    if (navigator && navigator->isCurrent(this))
        navigator->pop();
}

// Rewrites the whole page from the state, so it can be called at any time and in any number. The
// first case that applies wins: hidden content, then a changed workspace, then the content itself.
void TavviMediaPage::refresh()
{
    const TavviStrings texts = TavviStrings::of(this);
    const TavviMediaPageState &state = *m_state;
    m_appBar->setTitle(texts.tavviPreview());
    const bool hidden = state.hidden();
    // Set before the early returns, so the button also disappears when the content is hidden.
    m_report->setVisible(!hidden && state.validScope());
    if (hidden) {
        const bool listLoading = state.hiddenLoading();
        // While the list of hidden content is still loading it is not known whether this result is
        // on it, so a spinner stands in for the notice.
        m_hiddenSpinner->setVisible(listLoading);
        m_hiddenText->setVisible(!listLoading);
        m_hiddenText->setText(texts.mediaHidden());
        m_body->setCurrentWidget(m_hiddenPage);
        return;
    }
    if (state.scopeChanged()) {
        m_changedText->setText(texts.tavviWorkspaceChanged());
        m_body->setCurrentWidget(m_changedText);
        return;
    }
    m_body->setCurrentWidget(m_content);

    const bool busy = state.loading() || state.sharing() || state.downloading();
    m_progress->setVisible(busy);
    // A share needs a known total, which also rules out a division by zero. With 3 of 12 MB
    // received the bar stands at 0.25 * 1000 = 250.
    if (state.downloading() && state.total() > 0) {
        m_progress->setRange(0, kProgressSteps);
        const double share = double(state.received()) / double(state.total());
        // The bound keeps the bar in range should more bytes arrive than were announced.
        m_progress->setValue(int(qBound(0.0, share, 1.0) * kProgressSteps));
    } else {
        // An empty range makes QProgressBar show a moving busy indicator, used for loading,
        // sharing and downloads of unknown size.
        m_progress->setRange(0, 0);
    }
    refreshMain();

    const TavviMediaKind kind = state.kind();
    // Shown when playback is available but the local copy failed. Without a player this row stays
    // hidden.
    m_cacheRow->setVisible(kind != TavviMediaKind::image && state.downloadError() &&
                           state.player());
    m_cacheText->setText(texts.mediaCachingInterrupted());
    m_cacheRetry->setText(strings(this).retryLabel());
    m_cacheRetry->setEnabled(!state.downloading());

    // A player is enough once loading has ended, so a video offers its buttons before its local
    // copy is complete.
    m_actions->setVisible(state.file() || (!state.loading() && state.player()));
    // The photo library takes images and videos, so audio and documents get the share button
    // alone, under another label.
    const bool savable = kind == TavviMediaKind::image || kind == TavviMediaKind::video;
    m_save->setVisible(savable);
    m_save->setText(texts.mediaSave());
    // Both buttons are locked during either action, so a second one cannot start from here.
    m_save->setEnabled(!state.sharing());
    m_share->setText(savable ? texts.mediaShare() : texts.tavviShare());
    m_share->setEnabled(!state.sharing());
}

// Picks the view inside the content. The order of the tests matters: loading comes before the
// error, so a retry replaces an old error message at once.
void TavviMediaPage::refreshMain()
{
    const TavviStrings texts = TavviStrings::of(this);
    const TavviMediaPageState &state = *m_state;
    const TavviMediaKind kind = state.kind();
    m_retry->setText(strings(this).retryLabel());
    if (state.loading()) {
        m_loadingText->setText(
            TavviMediaPageState::loadingText(texts, state.received(), state.total()));
        m_main->setCurrentWidget(m_loadingText);
    } else if (state.error()) {
        m_errorText->setText(texts.tavviPreviewError(state.error()));
        m_main->setCurrentWidget(m_errorBox);
    } else if (kind == TavviMediaKind::image && state.file()) {
        // refresh() runs on every state change, such as download progress. Decoding again each
        // time would be slow, and setImage() would reset the user's zoom and position.
        if (*state.file() != m_imagePath) {
            m_imagePath = *state.file();
            QImageReader reader(m_imagePath);
            // Applies the orientation stored in the file, so photos taken sideways appear upright.
            reader.setAutoTransform(true);
            m_image->setImage(reader.read());
        }
        m_imageFailed->setText(texts.mediaCannotDisplay());
        // A failed read leaves a null image, which selects the message instead. Its path is
        // remembered as well, so the file is not tried again until the path changes.
        m_main->setCurrentWidget(m_image->image().isNull() ? static_cast<QWidget *>(m_imageFailed)
                                                           : m_image);
    } else if (kind == TavviMediaKind::document && state.file()) {
        // The icon is drawn anew on each refresh and so takes the primary colour of the theme in
        // force.
        const VantleAppTheme &theme = ThemeScope::of(this);
        m_documentIcon->setPixmap(
            LucideGlyphs::icon(LucideGlyphs::kFile, kDocumentIcon, theme.scheme.primary)
                .pixmap(kDocumentIcon, kDocumentIcon));
        m_documentText->setText(texts.mediaFileReady());
        m_main->setCurrentWidget(m_document);
    } else if (state.player()) {
        m_main->setCurrentWidget(m_playerView);
    } else {
        m_main->setCurrentWidget(m_nothing);
    }
}
