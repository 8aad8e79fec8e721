/*
 * Assembles the image studio page around one state object and keeps its widgets in step with it.
 * The body switches between a login prompt, a spinner and the signed-in workspace, where a rail of
 * scenarios sits beside the editor and results cards. Clicks on the rail go to the state, whose
 * changed signal leads back to refresh. refreshTexts sets wording and colours, starts the state
 * and ends in refresh, so the widgets have to exist before it runs.
 */
#include "features/image/page/image_creation_page.h"

#include "features/image/image_scenario.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_editor_card.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_history_page.h"
#include "features/image/page/image_icon_preview.h"
#include "features/image/page/image_results_card.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// This is the rail's order. m_tabs is filled from it, and refreshTexts and refresh pair the two
// lists by index, so they must keep the same length and order.
const QList<ImageScenario> kScenarios{ImageScenario::textToImage,
                                      ImageScenario::productReshoot,
                                      ImageScenario::expandImage,
                                      ImageScenario::varyImage,
                                      ImageScenario::iconMaker,
                                      ImageScenario::brandMerch,
                                      ImageScenario::virtualStyling};

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// newly added scenario. The last return covers a value that matches no case.
char32_t scenarioGlyph(ImageScenario scenario)
{
    switch (scenario) {
    case ImageScenario::textToImage:
        return ImageGlyphs::kSparkles;
    case ImageScenario::productReshoot:
        return ImageGlyphs::kCamera;
    case ImageScenario::expandImage:
        return ImageGlyphs::kExpand;
    case ImageScenario::varyImage:
        return ImageGlyphs::kShuffle;
    case ImageScenario::iconMaker:
        return ImageGlyphs::kShapes;
    case ImageScenario::brandMerch:
        return ImageGlyphs::kShoppingBag;
    case ImageScenario::virtualStyling:
        return ImageGlyphs::kShirt;
    }
    return ImageGlyphs::kImage;
}

// Auto-fill makes the label paint its Window colour, which colourCard sets later from the theme;
// without it the card would show text but no fill.
QLabel *messageCard(const QString &name, QWidget *parent)
{
    auto *card = new QLabel(parent);
    card->setObjectName(name);
    card->setWordWrap(true);
    card->setMargin(12);
    card->setAutoFillBackground(true);
    return card;
}

void colourCard(QLabel *card, const QColor &fill, const QColor &ink)
{
    // Starts from the card's current palette, so roles other than the fill and the text colour
    // keep their values.
    QPalette colours = card->palette();
    colours.setColor(QPalette::Window, fill);
    colours.setColor(QPalette::WindowText, ink);
    card->setPalette(colours);
}

} // namespace

ImageCreationPage::ImageCreationPage(ImageCreationPageState::Inputs inputs,
                                     std::function<void()> openLogin,
                                     QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_unique<ImageCreationPageState>(std::move(inputs)))
    , m_openLogin(std::move(openLogin))
{
    setObjectName(u"image-creation-page"_s);
    // Set before refreshTexts starts the state at the end of this constructor, so the context is
    // there from the first load on.
    m_state->setDialogContext(this);
    m_bar = new PageAppBar;
    m_history = new QPushButton;
    m_history->setObjectName(u"image-creation-history-button"_s);
    m_history->setFlat(true);
    m_bar->addAction(m_history);
    connect(m_history, &QPushButton::clicked, this, [this] {
        runDetached(ImageHistoryPage::open(this, *m_state), u"image history"_s);
    });
    // All three bodies are built once and refresh only picks the one to show, so the editor's
    // widgets stay in place while the login prompt is up.
    m_body = new QStackedWidget;
    m_login = buildLoginRequired();
    m_body->addWidget(m_login);
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new CircularProgressIndicator(spinnerBox), 0, Qt::AlignCenter);
    m_spinner = spinnerBox;
    m_spinner->setObjectName(u"image-creation-loading"_s);
    m_body->addWidget(m_spinner);
    m_signedIn = buildSignedInBody();
    m_body->addWidget(m_signedIn);
    auto *scaffold = new PageScaffold(m_bar, m_body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // These connections come before refreshTexts starts the state, so changes and messages raised
    // during the start reach the page.
    connect(m_state.get(), &ImageCreationPageState::changed, this, [this] { refresh(); });
    connect(
        m_state.get(),
        &ImageCreationPageState::toastRequested,
        this,
        [this](const QString &message) { AppToast::show(this, message, AppToastTone::success); });
    connect(
        m_state.get(),
        &ImageCreationPageState::noticeRequested,
        this,
        [this](const QString &message, AppToastTone tone) { AppToast::show(this, message, tone); });
    // A session change starts a load only with a user present, no models loaded and no load
    // running, so further changes during a load don't start a second one. refresh runs in either
    // case, which is what brings up the login prompt after a sign-out.
    connect(&m_state->session(), &AuthSessionController::changed, this, [this] {
        if (!m_state->session().userId().isEmpty() && !m_state->modelsLoaded() &&
            !m_state->loading())
            runDetached(m_state->loadWorkspace(), u"image workspace load"_s);
        refresh();
    });
    refreshTexts();
}

ImageCreationPage::~ImageCreationPage()
{
    // The destructor's body runs before the members are destroyed, so the state is told to close
    // while it and the page's child widgets still exist.
    m_state->close();
}

QWidget *ImageCreationPage::buildLoginRequired()
{
    // Only the structure is made here; refreshTexts supplies the wording and the title's font.
    auto *box = new QWidget;
    box->setObjectName(u"image-creation-login-required"_s);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    m_loginTitle = new QLabel(box);
    m_loginTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loginTitle);
    m_loginButton = new QPushButton(box);
    m_loginButton->setObjectName(u"image-creation-login"_s);
    m_loginButton->setDefault(true);
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        // An empty callback is allowed and leaves the button without effect.
        if (m_openLogin)
            m_openLogin();
    });
    column->addWidget(m_loginButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *ImageCreationPage::buildSignedInBody()
{
    QList<QWidget *> rail;
    m_railHeading = new QLabel;
    m_railHeading->setWordWrap(true);
    rail.append(m_railHeading);
    for (ImageScenario scenario : kScenarios) {
        // The tabs start untitled, unselected and with a grey icon. refreshTexts and refresh fill
        // these in before the constructor returns.
        auto *tab = new DesktopSectionTab(
            QString(),
            false,
            [this, scenario] {
                // A click on the scenario already shown is ignored, so it doesn't go through
                // selectScenario again.
                if (m_state->scenario() != scenario)
                    m_state->selectScenario(scenario);
            },
            ImageGlyphs::icon(scenarioGlyph(scenario), 18, Qt::gray));
        tab->setObjectName(u"image-creation-scenario-"_s + imageScenarioWireName(scenario));
        m_tabs.append(tab);
        rail.append(tab);
    }
    auto *column = new QWidget;
    column->setObjectName(u"image-creation-column"_s);
    column->setMaximumWidth(kMaxColumn);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(20, 20, 20, 32);
    stack->setSpacing(16);
    m_intro = new QLabel(column);
    m_intro->setWordWrap(true);
    stack->addWidget(m_intro);
    m_error = messageCard(u"image-creation-error"_s, column);
    stack->addWidget(m_error);
    m_readOnly = messageCard(u"image-creation-read-only"_s, column);
    stack->addWidget(m_readOnly);
    m_description = new QLabel(column);
    m_description->setWordWrap(true);
    stack->addWidget(m_description);
    // The editor and the results card get the same state object as the page, so the three agree
    // without copying data between them.
    m_editor = new ImageEditorCard(*m_state, column);
    stack->addWidget(m_editor);
    m_results = new ImageResultsCard(*m_state, column);
    stack->addWidget(m_results);
    stack->addStretch(1);

    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // A stretch of 100 against 1 on each side gives the column nearly all the width until it
    // reaches kMaxColumn; beyond that the side stretches share the rest and keep it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"image-creation-scroll"_s);
    m_scroll->setWidget(centred);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page's own surface shows through, in either theme.
    m_scroll->viewport()->setAutoFillBackground(false);
    centred->setAutoFillBackground(false);
    // The task given to PullToRefresh finishes when loadWorkspace does, not as soon as the load
    // has begun.
    auto *pull = new PullToRefresh(m_scroll, [this]() -> QCoro::Task<> {
        QPointer<ImageCreationPage> self(this);
        QCoro::Task<> loading = m_state->loadWorkspace();
        co_await std::move(loading);
        Q_UNUSED(self);
    });
    auto *layout = new DesktopSectionLayout(u"image-creation-scenario-picker"_s, rail, pull);
    return layout;
}

void ImageCreationPage::refreshTexts()
{
    // What depends on language or theme is looked up from this widget's scope here, not where the
    // widgets are built, so a new label needs its text set in this method.
    const ImageTexts texts = ImageTexts::of(this);
    const AppStrings &table = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_bar->setTitle(texts.imageStudioTitle());
    m_history->setText(texts.viewAllLabel());
    m_history->setIcon(ImageGlyphs::icon(ImageGlyphs::kGallery, 16, theme.scheme.primary));
    m_loginTitle->setText(table.loginRequiredTitle());
    m_loginTitle->setFont(theme.textTheme.titleLarge.font());
    m_loginButton->setText(table.loginLabel());
    m_railHeading->setText(texts.createHeading());
    m_railHeading->setFont(theme.textTheme.titleSmall.font());
    for (int i = 0; i < m_tabs.size(); ++i) {
        // The wire name is the key for the title here and for the description in refresh.
        const QString title = table.imageScenarioTitle(imageScenarioWireName(kScenarios.at(i)));
        m_tabs.at(i)->setText(title);
        m_tabs.at(i)->setAccessibleName(title);
        m_tabs.at(i)->setIcon(
            ImageGlyphs::icon(scenarioGlyph(kScenarios.at(i)), 18, theme.scheme.onSurfaceVariant));
    }
    m_intro->setText(texts.introText());
    m_intro->setFont(theme.textTheme.bodyLarge.font());
    m_readOnly->setText(texts.readOnlyNotice());
    colourCard(m_error, theme.scheme.errorContainer, theme.scheme.onErrorContainer);
    colourCard(m_readOnly, theme.scheme.secondaryContainer, theme.scheme.onSecondaryContainer);
    // The strings and the scope's controller go in before start, so the state has them when its
    // work begins. If no controller is found, the state keeps what it has.
    m_state->setStrings(table);
    if (ReportedContentController *scoped = ContentReportScope::controllerOf(this))
        m_state->useScopeController(scoped);
    m_state->start();
    // Also needed for the wording itself, because the scenario's description is set in refresh.
    refresh();
}

void ImageCreationPage::refresh()
{
    const bool signedIn = !m_state->session().userId().isEmpty();
    // Once models have arrived or a load has ended in an error, the flag stays set and later
    // reloads no longer swap the workspace for the spinner. The error has to count too: otherwise
    // a failed first load would leave the spinner up and hide the error card.
    if (m_state->modelsLoaded() || (!m_state->loading() && m_state->error()))
        m_firstLoadDone = true;
    m_history->setVisible(signedIn);
    // Being signed out is tested first, so the login prompt wins even when models are loaded.
    if (!signedIn)
        m_body->setCurrentWidget(m_login);
    else if (!m_firstLoadDone && !m_state->modelsLoaded())
        m_body->setCurrentWidget(m_spinner);
    else
        m_body->setCurrentWidget(m_signedIn);
    // The tabs are locked during generation, so the rail can't change the scenario in the middle
    // of a run.
    const bool generating = m_state->generating();
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs.at(i)->setSelected(kScenarios.at(i) == m_state->scenario());
        m_tabs.at(i)->setEnabled(!generating);
    }
    // With no error the text is emptied and the card hidden, so an old message doesn't linger.
    m_error->setText(m_state->error().value_or(QString()));
    m_error->setVisible(m_state->error().has_value());
    m_readOnly->setVisible(m_state->readOnly());
    m_description->setText(
        strings(this).imageScenarioDescription(imageScenarioWireName(m_state->scenario())));
    // Either results or batch items are enough to show the card; it is hidden when both lists are
    // empty.
    m_results->setVisible(!m_state->results().isEmpty() || !m_state->batchItems().isEmpty());
}
