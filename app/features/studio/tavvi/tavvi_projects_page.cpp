/*
 * Builds two pages, one listing projects and one creating a project, each over a state object that
 * holds the data and does the work. Input goes to the state, the state emits changed, and
 * refresh() writes the state back into the widgets; a scope change takes the same path through
 * refresh(). The list reaches the workspace and creation pages through callbacks it gives its
 * state, and the creation page hands its project back as the navigator's result. Coroutines
 * started by a click run through runDetached().
 */
#include "features/studio/tavvi/tavvi_projects_page.h"

#include "features/studio/desktop/tavvi_desktop_projects.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/create_tavvi_project_page_state.h"
#include "features/studio/tavvi/tavvi_project_card_model.h"
#include "features/studio/tavvi/tavvi_project_card_view.h"
#include "features/studio/tavvi/tavvi_projects_page_state.h"
#include "features/studio/tavvi/tavvi_script_import.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_style_cover.h"
#include "features/studio/tavvi/tavvi_style_option.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "core/detached_task.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kListRing = 24;
// Side of the submit button's ring and of the icon it replaces. refresh() also derives the blank
// icon and the ring's position from it, so the two sizes have to stay equal.
constexpr int kButtonRing = 18;

QLabel *notice(const QString &key, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    // With plain text a message that contains angle brackets shows as written instead of being
    // taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The filled button's text colour, for its icon.
QColor filledForeground(const VantleAppTheme &theme)
{
    return theme.components.filledButton.foreground;
}

// The page pushed on context's navigator, awaited until it is gone.
QCoro::Task<AppNavigator::Result> pushPage(QWidget *context, AppRoute route)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator) {
        // Without a navigator nothing takes over the page, so it is deleted here. The caller gets
        // nullopt, which CreateTavviProjectPage::open() turns into no project.
        delete route.widget.data();
        co_return std::nullopt;
    }
    co_return co_await navigator->push(std::move(route));
}

} // namespace

TavviProjectsPage::TavviProjectsPage(std::shared_ptr<TavviService> service,
                                     AuthSessionController &controller,
                                     QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
{
    setObjectName(u"tavvi-projects-page"_s);
    m_state = new TavviProjectsPageState(std::move(service), controller, this);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"tavvi-refresh"_s);
    m_refresh->setAutoRaise(true);
    appBar()->addAction(m_refresh);
    // Shared by the refresh and retry buttons. Both call load() without an argument, unlike the
    // button for more projects, which passes true.
    const auto reload = [this] {
        runDetached(m_state->load(), u"short drama projects"_s);
    };
    connect(m_refresh, &QToolButton::clicked, this, reload);

    m_loading = new QWidget;
    m_loading->setObjectName(u"tavvi-loading"_s);
    auto *loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(0, 8, 0, 8);
    m_ring = new CircularProgressIndicator;
    m_ring->setFixedSize(kListRing, kListRing);
    m_ring->setStrokeWidth(2.5);
    loadingRow->addWidget(m_ring, 0, Qt::AlignCenter);
    m_signIn = notice(u"tavvi-sign-in"_s);
    m_errorRow = new QWidget;
    m_errorRow->setObjectName(u"tavvi-load-error"_s);
    auto *errorColumn = new QVBoxLayout(m_errorRow);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(8);
    m_error = notice(u"tavvi-error"_s);
    m_error->setProperty("tone", u"error"_s);
    errorColumn->addWidget(m_error);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"tavvi-retry"_s);
    m_retry->setProperty("variant", u"outlined"_s);
    errorColumn->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &QPushButton::clicked, this, reload);
    m_readOnly = notice(u"tavvi-read-only"_s);
    m_empty = notice(u"tavvi-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);

    m_model = new TavviProjectCardModel(this);
    m_cardView = new TavviProjectCardView;
    m_cardView->setModel(m_model);
    connect(m_cardView, &TavviProjectCardView::openRequested, this, [this](int row) {
        // project(row) reads with QList::at(), which requires an index in range.
        if (row >= 0 && row < m_model->rowCount())
            runDetached(m_state->open(m_model->project(row)), u"short drama project"_s);
    });
    m_create = new QPushButton;
    m_create->setObjectName(u"tavvi-create"_s);
    connect(m_create, &QPushButton::clicked, this, [this] {
        runDetached(m_state->create(), u"short drama creation"_s);
    });
    m_more = new QPushButton;
    m_more->setObjectName(u"tavvi-load-more"_s);
    m_more->setProperty("variant", u"outlined"_s);
    connect(m_more, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(true), u"short drama projects"_s);
    });

    // The status rows stand in this order above each other in the list given here. refresh() shows
    // or hides each by its own condition, so they are not exclusive, except that the empty notice
    // is never visible together with the loading row.
    m_layout = new TavviDesktopProjects(
        {.title = {},
         .children = {m_loading, m_signIn, m_errorRow, m_readOnly, m_empty},
         .cards = m_cardView,
         .createButton = m_create,
         .moreButton = m_more});
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_layout);

    // The state opens other pages only through these callbacks, which keeps widgets and navigation
    // on this side. The lambdas return the task of the opened page, so the state can await its
    // end.
    m_state->setPages({
        .workspace = [this](TavviProject project,
                            TavviSession session) { return pushWorkspace(project, session); },
        .creation =
            [this](TavviSession session) {
                return CreateTavviProjectPage::open(
                    this, m_state->service(), std::move(session), m_state->controller());
            },
    });
    connect(m_state, &TavviProjectsPageState::changed, this, &TavviProjectsPage::refresh);
    refresh();
    // Comes last, after the callbacks are set and changed is connected, so that a change set off
    // by starting finds a complete page and is drawn.
    m_state->start();
}

TavviProjectsPage::~TavviProjectsPage() = default;

// Both arguments come by value: the coroutine's frame then owns them, and they outlive the lambda
// call that passed them in.
QCoro::Task<> TavviProjectsPage::pushWorkspace(TavviProject project, TavviSession session)
{
    QCoro::Task<> shown = TavviWorkspacePage::open(
        this, std::move(project), std::move(session), m_state->service(), m_state->controller());
    co_await std::move(shown);
}

// Rewrites texts, icons, fonts and visibility from the state on each call, with nothing kept from
// the call before. That is why the constructor sets no visible text: a new language or theme needs
// no more than another refresh().
void TavviProjectsPage::refresh()
{
    // m_state is null until the constructor's body sets it, so a scope callback that came earlier
    // would end here.
    if (!m_state)
        return;
    const AppStrings &table = strings(this);
    const TavviStrings texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const TavviProjectsPageState &state = *m_state;
    const bool loading = state.loading();
    appBar()->setTitle(texts.tavviTitle());
    m_refresh->setToolTip(texts.tavviRefresh());
    m_refresh->setAccessibleName(texts.tavviRefresh());
    m_refresh->setIcon(LucideGlyphs::icon(LucideGlyphs::kRestore, 20, theme.scheme.onSurface));
    m_refresh->setEnabled(!loading);
    m_layout->setTitle(texts.tavviDescription());

    m_loading->setVisible(loading);
    m_ring->setAccessibleName(texts.tavviLoading());
    m_signIn->setText(table.commandAccessLabel());
    m_signIn->setVisible(!state.signedIn());
    m_errorRow->setVisible(bool(state.error()));
    m_error->setText(state.error() ? texts.tavviError(state.error()) : QString());
    m_retry->setText(table.retryLabel());
    m_retry->setEnabled(!loading);
    m_readOnly->setText(texts.tavviReadOnly());
    // There may be no session yet, so it is tested before it is read.
    m_readOnly->setVisible(state.session() && state.session()->readOnly);
    m_empty->setText(texts.tavviEmpty());
    // An empty list counts as empty only with a session and after loading; otherwise the notice
    // would appear while signed out or during the first load.
    m_empty->setVisible(state.session() && state.projects().isEmpty() && !loading);
    for (QLabel *label : {m_signIn, m_readOnly, m_empty, m_error})
        label->setFont(theme.textTheme.bodyMedium.font());

    // The labels go in before the projects, so that rows inserted by setProjects() find them at
    // once. On the first fill the model has no rows yet and setStageLabels() emits nothing. When
    // the projects are unchanged, setProjects() returns early and the view is left alone.
    m_model->setStageLabels(texts.tavviStages());
    m_model->setProjects(state.projects());
    m_cardView->setVisible(!state.projects().isEmpty());

    m_create->setText(texts.tavviCreate());
    m_create->setIcon(LucideGlyphs::icon(LucideGlyphs::kPlus, 18, filledForeground(theme)));
    m_create->setVisible(state.canCreate());
    m_create->setEnabled(!loading);
    m_more->setText(texts.tavviLoadMore());
    // Offered only while the state knows an offset to continue from. The test is for presence, not
    // for a value other than 0.
    m_more->setVisible(state.nextOffset().has_value());
    m_more->setEnabled(!loading);
}

CreateTavviProjectPage::CreateTavviProjectPage(std::shared_ptr<TavviService> service,
                                               TavviSession session,
                                               AuthSessionController &controller,
                                               QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
{
    setObjectName(u"tavvi-create-page"_s);
    m_state =
        new CreateTavviProjectPageState(std::move(service), std::move(session), controller, this);
    m_stack = new QStackedLayout(body());

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new QWidget;
    m_form->setObjectName(u"tavvi-create-form"_s);
    auto *rows = new QVBoxLayout(m_form);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setSpacing(16);
    // The limit counts UTF-16 units, as QString::size() does, so a character outside the basic
    // plane, such as U+1F600, takes two of them.
    m_title = new CountedTextField(
        CountedTextField::Counting::utf16Units, CreateTavviProjectPageState::kTitleLimit, 1, 1);
    m_title->editor()->setObjectName(u"tavvi-title"_s);
    m_script = new CountedTextField(
        CountedTextField::Counting::utf16Units, CreateTavviProjectPageState::kScriptLimit, 6, 12);
    m_script->editor()->setObjectName(u"tavvi-script"_s);
    m_import = new QPushButton;
    m_import->setObjectName(u"tavvi-import"_s);
    m_import->setProperty("variant", u"text"_s);
    m_style = new ModalSelectField;
    m_style->setObjectName(u"tavvi-style"_s);
    m_style->setSearchable(true);
    m_style->setOnChangedAs<QString>([this](const QString &style) { m_state->setStyle(style); });
    m_ratio = new ModalSelectField;
    m_ratio->setObjectName(u"tavvi-ratio"_s);
    m_ratio->setOnChangedAs<QString>([this](const QString &ratio) { m_state->setRatio(ratio); });
    QList<ModalSelectOption> ratios;
    // The ratios serve as their own labels and need no translation, so they are set once here. The
    // style options carry translated labels and covers and are rebuilt in refresh() instead.
    for (const QString &ratio : CreateTavviProjectPageState::ratios())
        ratios.append(ModalSelectOption::of(ratio, ratio));
    m_ratio->setOptions(ratios);
    m_error = notice(u"tavvi-create-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_submit = new QPushButton;
    m_submit->setObjectName(u"tavvi-create-submit"_s);
    // While busy the ring stands where the icon was; the icon's place is kept empty.
    m_submitRing = new CircularProgressIndicator(m_submit);
    // The ring is a child of the button but in no layout, so refresh() has to place it by hand
    // whenever it shows.
    m_submitRing->setFixedSize(kButtonRing, kButtonRing);
    m_submitRing->setStrokeWidth(2);
    m_submitRing->hide();
    rows->addWidget(m_title);
    rows->addWidget(m_script);
    rows->addWidget(m_import, 0, Qt::AlignLeft);
    rows->addWidget(m_style);
    rows->addWidget(m_ratio);
    rows->addWidget(m_error);
    rows->addWidget(m_submit, 0, Qt::AlignLeft);
    rows->addStretch(1);
    scroll->setWidget(m_form);
    // The page's surface shows through; setWidget() turns the fill on.
    scroll->viewport()->setAutoFillBackground(false);
    m_form->setAutoFillBackground(false);
    // The form becomes index 0 of the stack and the notice, added after it, index 1. refresh()
    // selects by these numbers, so the order of the two calls matters.
    m_stack->addWidget(scroll);

    m_notice = notice(u"tavvi-workspace-changed"_s);
    m_notice->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_notice);

    connect(m_title, &CountedTextField::textChanged, this, [this] {
        // Typing goes straight into the state. While fillFields() copies the other way, m_filling
        // stops the field's own signal from writing back into the state.
        if (!m_filling)
            m_state->setTitle(m_title->text());
    });
    connect(m_script, &CountedTextField::textChanged, this, [this] {
        if (!m_filling)
            m_state->setScript(m_script->text());
    });
    // Return submits only where the title's editor is a QLineEdit; for another kind of editor the
    // cast gives null and the button alone submits.
    if (auto *line = qobject_cast<QLineEdit *>(m_title->editor()))
        connect(line, &QLineEdit::returnPressed, this, &CreateTavviProjectPage::submit);
    connect(m_submit, &QPushButton::clicked, this, &CreateTavviProjectPage::submit);
    connect(m_import, &QPushButton::clicked, this, [this] {
        runDetached(m_state->importScript(), u"short drama script import"_s);
    });
    m_state->setActions({
        .close =
            [this](TavviProject project) {
                // Pops only while this page is the current one, since pop() would otherwise act on
                // a page lying above it. The project travels as a QVariant, which open() unpacks.
                if (AppNavigator *navigator = AppNavigator::of(this);
                    navigator && navigator->isCurrent(this))
                    navigator->pop(QVariant::fromValue(project));
            },
        .pickScript = [this] { return pickTavviScript(this); },
    });
    connect(m_state,
            &CreateTavviProjectPageState::fieldsReplaced,
            this,
            &CreateTavviProjectPage::fillFields);
    connect(m_state, &CreateTavviProjectPageState::changed, this, &CreateTavviProjectPage::refresh);
    refresh();
}

CreateTavviProjectPage::~CreateTavviProjectPage() = default;

QCoro::Task<std::optional<TavviProject>>
CreateTavviProjectPage::open(QWidget *context,
                             std::shared_ptr<TavviService> service,
                             TavviSession session,
                             AuthSessionController &controller)
{
    // The page has no parent here; from now on the route carries it, and pushPage() deletes it if
    // there is no navigator to take the route.
    auto *page = new CreateTavviProjectPage(std::move(service), std::move(session), controller);
    AppRoute route = AppRoute::page(page);
    // The route may outlive the page, so its check holds a QPointer rather than the bare pointer.
    // Once the page is gone the pointer is null and leaving is allowed.
    const QPointer<CreateTavviProjectPage> guard(page);
    // Leaving is refused while a creation runs.
    route.allowPop = [guard] {
        return !guard || !guard->state().busy();
    };
    const AppNavigator::Result result = co_await pushPage(context, std::move(route));
    // Leaving without a result and a result of some other type both end as no project.
    if (!result || !result->canConvert<TavviProject>())
        co_return std::nullopt;
    co_return result->value<TavviProject>();
}

// Reached from the button and from Return in the title. refresh() disables both widgets while the
// state is busy, so neither starts a second creation from a page already showing the ring.
void CreateTavviProjectPage::submit()
{
    runDetached(m_state->create(), u"short drama creation"_s);
}

// Copies title and script from the state into the fields after the state has replaced them. A
// field that already holds the same text is not touched, nor is its cursor. The script alone is
// then read back: if the field cut it to its limit, the state takes over the shortened text, so
// that what is shown and what is created agree.
void CreateTavviProjectPage::fillFields()
{
    m_filling = true;
    if (m_title->text() != m_state->title())
        m_title->setText(m_state->title());
    if (m_script->text() != m_state->script())
        m_script->setText(m_state->script());
    m_filling = false;
    // The field keeps what fits its limit.
    m_state->setScript(m_script->text());
}

// Closes a circle: refresh() asks for the cover of each style option, and a finished load calls
// refresh(), which asks again. m_styleCovers is handed over as the record of what was already
// requested; without it each round would begin the loads anew.
void CreateTavviProjectPage::loadStyleCover(const QString &url)
{
    TavviStyleCover::load(this, m_styleCovers, url, [this] { refresh(); });
}

void CreateTavviProjectPage::refresh()
{
    if (!m_state)
        return;
    const CreateTavviProjectPageState &state = *m_state;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    appBar()->setTitle(texts.tavviCreate());
    // A changed account or organisation replaces the whole form by the notice. The form's widgets
    // are still updated below, so they are current if the scope becomes valid again.
    m_stack->setCurrentIndex(state.validScope() ? 0 : 1);
    m_notice->setText(texts.tavviWorkspaceChanged());
    m_notice->setFont(theme.textTheme.bodyLarge.font());
    const bool idle = !state.busy();
    m_title->setLabel(texts.tavviName());
    m_title->setErrorText(state.titleMissing() ? texts.tavviRequired() : QString());
    m_script->setLabel(texts.tavviScript());
    m_script->setErrorText(state.scriptMissing() ? texts.tavviRequired() : QString());
    m_import->setText(texts.tavviImport());
    m_import->setIcon(LucideGlyphs::icon(LucideGlyphs::kFile, 18, theme.scheme.primary));
    m_style->setLabel(texts.tavviStyle());
    QList<ModalSelectOption> styles;
    for (const TavviStyleOption &option :
         tavviStyleOptions(state.session(), texts, state.style())) {
        loadStyleCover(option.coverUrl);
        // value() gives a null icon for a cover that is not there yet. The option is listed at
        // once and gets its picture in the refresh() that follows the load.
        styles.append(option.selectOption(m_styleCovers.value(option.coverUrl)));
    }
    m_style->setOptions(styles);
    m_style->setValue(state.style());
    m_ratio->setLabel(texts.tavviRatio());
    m_ratio->setValue(state.ratio());
    m_error->setText(state.error() ? texts.tavviError(state.error()) : QString());
    m_error->setVisible(bool(state.error()));
    const QString submitLabel = texts.tavviCreate();
    m_submit->setText(submitLabel);
    m_submit->setIconSize(QSize(kButtonRing, kButtonRing));
    if (idle) {
        m_submit->setIcon(
            LucideGlyphs::icon(LucideGlyphs::kPlus, kButtonRing, filledForeground(theme)));
    } else {
        // 36 by 36 pixels at ratio 2 measure 18 by 18 in layout units, the same as the icon, so
        // the label does not shift when the ring appears. A new QPixmap has undefined content,
        // hence the transparent fill.
        QPixmap blank(kButtonRing * 2, kButtonRing * 2);
        blank.fill(Qt::transparent);
        blank.setDevicePixelRatio(2);
        m_submit->setIcon(QIcon(blank));
    }
    m_submitRing->setVisible(!idle);
    // Finds where the centred icon would start. With a label 80 wide on a button of 150 by 40, the
    // content is 18 + 4 + 80 = 102, so the ring goes to x = (150 - 102) / 2 = 24 and y = (40 - 18)
    // / 2 = 11.
    if (!idle) {
        // QPushButton centres icon and text together, 4 apart.
        const int content =
            kButtonRing + 4 + QFontMetrics(m_submit->font()).horizontalAdvance(submitLabel);
        const QSize size = m_submit->size().isValid() ? m_submit->size() : m_submit->sizeHint();
        m_submitRing->move((size.width() - content) / 2, (size.height() - kButtonRing) / 2);
        m_submitRing->raise();
    }
    // Locks the form while a creation or another busy step runs, so its input cannot change
    // underneath. The casts give the braced list a single element type, which the loop needs to
    // deduce it.
    for (QWidget *control : {static_cast<QWidget *>(m_title),
                             static_cast<QWidget *>(m_script),
                             static_cast<QWidget *>(m_import),
                             static_cast<QWidget *>(m_style),
                             static_cast<QWidget *>(m_ratio),
                             static_cast<QWidget *>(m_submit)})
        control->setEnabled(idle);
}
