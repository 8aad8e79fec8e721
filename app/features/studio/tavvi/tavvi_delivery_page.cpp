/*
 * Builds the delivery page's widgets once and afterwards only rewrites them from
 * TavviDeliveryPageState. Input travels from a widget's signal into a setter or coroutine of the
 * state; the state answers with changed(), and refresh() copies its values back into the widgets.
 * Painted rows carry an id as their key, so a click is resolved against the state's current items
 * or jobs and not against a remembered position. The state has to exist before the widgets are
 * built and refreshed, and loading waits for the first showEvent().
 */
#include "features/studio/tavvi/tavvi_delivery_page.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_delivery_page_state.h"
#include "features/studio/tavvi/tavvi_delivery_row_delegate.h"
#include "features/studio/tavvi/tavvi_delivery_row_model.h"
#include "features/studio/tavvi/tavvi_media_page.h"
#include "features/studio/tavvi/tavvi_painted_rows_view.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/app_clock.h"
#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/json.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDraftRootLimit = 400;
constexpr int kIconSize = 18;
// The order here is the order of the options in the action field. "manifest" exists for this
// page's exports: startDelivery() refuses it, and the start button is hidden while it is chosen.
const QStringList kKinds = {u"manifest"_s, u"bundle"_s, u"repair_audio"_s, u"jianying"_s};

// Names both the options of the action field and the start button, so the two show the same words
// for a kind. The manifest has a text of its own; the other kinds share the general kind names.
QString labelOf(const TavviStrings &texts, const QString &kind)
{
    return kind == u"manifest" ? texts.deliveryInventory() : texts.tavviKind(kind);
}

} // namespace

TavviDeliveryPage::TavviDeliveryPage(TavviProject project,
                                     TavviSession session,
                                     std::shared_ptr<TavviService> service,
                                     AuthSessionController &auth,
                                     TavviDeliveryPageOptions options,
                                     QWidget *parent)
    : QWidget(parent), m_service(std::move(service)), m_auth(auth), m_options(std::move(options))
{
    setObjectName(u"tavvi-delivery-page"_s);
    // service must not be null, as it is dereferenced here. The lookups go through m_options
    // because options has already been moved from. m_state is declared after m_service, so it is
    // destroyed first and the page's share of the service outlasts it.
    m_state = std::make_unique<TavviDeliveryPageState>(
        TavviDeliveryPageState::Dependencies{
            .service = *m_service,
            .auth = auth,
            .lifecycle = m_options.lifecycle ? *m_options.lifecycle : AppLifecycle::instance(),
            .clock = m_options.clock ? *m_options.clock : AppClock::system(),
        },
        std::move(project),
        std::move(session));
    // The preview callback is stored in the state, and a raw this could outlive the page there.
    // The QPointer turns null with the page, and the callback then ends without opening anything.
    const QPointer<TavviDeliveryPage> self(this);
    m_state->setPreview([self](TavviJob job) -> QCoro::Task<> {
        if (!self)
            co_return;
        const TavviDeliveryPageState &state = self->state();
        // Whatever is needed from the page and its state is read while this call is made. Nothing
        // touches them after the co_await, so the page may go away while the media page is open.
        QCoro::Task<> shown = TavviMediaPage::open(self,
                                                   self->m_service,
                                                   self->m_auth,
                                                   state.session().orgId,
                                                   state.projectId(),
                                                   std::move(job));
        co_await std::move(shown);
    });

    m_appBar = new PageAppBar;
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"tavvi-delivery-refresh"_s);
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        runDetached(m_state->load(), u"tavvi delivery load"_s);
    });
    m_appBar->addAction(m_refresh);

    m_body = new QStackedWidget;
    m_changedText = tavviPlainLabel(u"tavvi-delivery-changed"_s);
    m_changedText->setAlignment(Qt::AlignCenter);
    m_changedText->setMargin(VantleToken::kPaddingXl);
    m_body->addWidget(m_changedText);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"tavvi-delivery-scroll"_s);
    tavviScrollContent(scroll, buildContent());
    // Hands back the load's task instead of detaching it, so the pull control can await the end of
    // the reload.
    m_pull = new PullToRefresh(scroll, [this] { return m_state->load(); });
    m_body->addWidget(m_pull);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageScaffold(m_appBar, m_body, this));

    // From here a changed() runs refresh(), which writes to nearly every widget, so the connection
    // comes after the whole tree is built.
    connect(m_state.get(), &TavviDeliveryPageState::changed, this, &TavviDeliveryPage::refresh);
    followScopes();
    // Needed although followScopes() can already cause a refresh: with no report controller in
    // scope nothing differs, no changed() is emitted, and the page would stay without texts.
    refresh();
}

TavviDeliveryPage::~TavviDeliveryPage()
{
    // Stops the poll timer and the subscriptions while the page's members are still whole. The
    // state's own destructor calls dispose() again, which then does nothing.
    m_state->dispose();
}

// Creates the scrolling part and sets the members that refresh() uses without null checks, so it
// has to run before the first refresh. Texts and most visibility are left to refresh().
QWidget *TavviDeliveryPage::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(u"tavvi-delivery-content"_s);
    m_progress = new QProgressBar;
    m_progress->setObjectName(u"tavvi-delivery-progress"_s);
    // An equal minimum and maximum of 0 makes Qt show a busy indicator, since the length of a load
    // is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_error = tavviPlainLabel(u"tavvi-delivery-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_note = tavviPlainLabel(u"tavvi-delivery-note"_s);

    m_action = new ModalSelectField;
    m_action->setObjectName(u"tavvi-delivery-action"_s);
    m_action->setOnChangedAs<QString>([this](const QString &kind) {
        // setKind() leads back through changed() into refresh(), which replaces this field's
        // options and value, so the call is handed to tavviAfterChoice. The inner lambda copies
        // kind, as the reference need not outlive this callback.
        tavviAfterChoice(this, [this, kind] { m_state->setKind(kind); });
    });

    m_exports = new QWidget;
    m_exportCsv = new QPushButton;
    m_exportCsv->setObjectName(u"tavvi-delivery-export-csv"_s);
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportManifest(true); });
    m_exportJson = new QPushButton;
    m_exportJson->setObjectName(u"tavvi-delivery-export-json"_s);
    connect(m_exportJson, &QPushButton::clicked, this, [this] { exportManifest(false); });
    auto *exportRow = new QHBoxLayout(m_exports);
    exportRow->setContentsMargins(0, 0, 0, 0);
    exportRow->setSpacing(VantleToken::kPaddingS);
    exportRow->addWidget(m_exportCsv);
    exportRow->addWidget(m_exportJson);
    exportRow->addStretch(1);

    m_repairNote = tavviPlainLabel(u"tavvi-delivery-repair-note"_s);
    m_draft = buildDraftFields();

    m_itemModel = new TavviDeliveryRowModel(this);
    m_items = new TavviPaintedRowsView(new TavviDeliveryRowDelegate);
    m_items->setObjectName(u"tavvi-delivery-items"_s);
    m_items->setModel(m_itemModel);
    // The view reports a row number; the model turns it into the item's id, which is what the
    // state selects by. A row without an entry is ignored. If the state refuses the change, no
    // changed() follows.
    connect(m_items, &TavviPaintedRowsView::toggled, this, [this](int row, bool checked) {
        if (const TavviDeliveryRowModel::Row *entry = m_itemModel->rowAt(row))
            m_state->setItemSelected(entry->key, checked);
    });
    connect(m_items, &TavviPaintedRowsView::actionRequested, this, &TavviDeliveryPage::itemAction);

    m_start = new QPushButton;
    m_start->setObjectName(u"tavvi-start-delivery"_s);
    m_start->setProperty("variant", u"filled"_s);
    connect(m_start, &QPushButton::clicked, this, [this] {
        runDetached(m_state->startDelivery(), u"tavvi delivery start"_s);
    });
    m_readOnly = tavviPlainLabel(u"tavvi-delivery-read-only"_s);

    m_taskModel = new TavviDeliveryRowModel(this);
    m_tasks = new TavviPaintedRowsView(new TavviDeliveryRowDelegate);
    m_tasks->setObjectName(u"tavvi-delivery-tasks"_s);
    m_tasks->setModel(m_taskModel);
    connect(m_tasks, &TavviPaintedRowsView::actionRequested, this, &TavviDeliveryPage::taskAction);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(VantleToken::kPaddingL,
                               VantleToken::kPaddingS,
                               VantleToken::kPaddingL,
                               VantleToken::kPaddingL);
    column->setSpacing(VantleToken::kPaddingM);
    // The list order is the order from top to bottom. The casts are there because a braced list
    // needs one element type; m_exports and m_draft are already plain QWidget pointers.
    for (QWidget *widget : {static_cast<QWidget *>(m_progress),
                            static_cast<QWidget *>(m_error),
                            static_cast<QWidget *>(m_note),
                            static_cast<QWidget *>(m_action),
                            m_exports,
                            static_cast<QWidget *>(m_repairNote),
                            m_draft,
                            static_cast<QWidget *>(m_items),
                            static_cast<QWidget *>(m_start),
                            static_cast<QWidget *>(m_readOnly),
                            static_cast<QWidget *>(m_tasks)})
        column->addWidget(widget);
    // Takes up spare height, so that a short page keeps its widgets at the top.
    column->addStretch(1);
    return content;
}

QWidget *TavviDeliveryPage::buildDraftFields()
{
    auto *fields = new QWidget;
    fields->setObjectName(u"tavvi-delivery-draft"_s);
    // The limit is counted in UTF-16 units, so a character outside the basic plane uses two of the
    // 400.
    m_draftRoot =
        new CountedTextField(CountedTextField::Counting::utf16Units, kDraftRootLimit, 1, 1);
    m_draftRoot->setObjectName(u"tavvi-draft-root"_s);
    m_draftRoot->editor()->setObjectName(u"tavvi-draft-root-editor"_s);
    connect(m_draftRoot, &CountedTextField::textChanged, this, [this] {
        // refresh() also writes into this field. When its setText() raises textChanged the two
        // texts are already equal, and the comparison ends the circle of textChanged,
        // setDraftRoot(), changed() and refresh().
        if (m_draftRoot->text() != m_state->draftRoot())
            m_state->setDraftRoot(m_draftRoot->text());
    });
    m_source = new ModalSelectField;
    m_source->setObjectName(u"tavvi-draft-source"_s);
    m_source->setOnChangedAs<QString>([this](const QString &id) {
        tavviAfterChoice(this, [this, id] { m_state->setSourceExportId(id); });
    });
    m_draftNote = tavviPlainLabel(u"tavvi-delivery-draft-note"_s);
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(VantleToken::kPaddingM);
    column->addWidget(m_draftRoot);
    column->addWidget(m_source);
    column->addWidget(m_draftNote);
    return fields;
}

QCoro::Task<> TavviDeliveryPage::open(QWidget *context,
                                      TavviProject project,
                                      TavviSession session,
                                      std::shared_ptr<TavviService> service,
                                      AuthSessionController &auth)
{
    AppNavigator *navigator = AppNavigator::of(context);
    // Without a navigator around context the task completes at once, before a page has been
    // created that nobody would own.
    if (!navigator)
        co_return;
    // The page uses the default options here, so it runs on the application's lifecycle and the
    // system clock.
    auto *page =
        new TavviDeliveryPage(std::move(project), std::move(session), std::move(service), auth);
    QCoro::Task<AppNavigator::Result> shown =
        navigator->push(AppRoute::page(page, u"tavvi-delivery"_s));
    co_await std::move(shown);
}

void TavviDeliveryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first showing records the account and loads; later ones change nothing.
    m_state->start();
}

// Runs in the constructor and whenever m_scopes reports a change. setReports() emits changed(), so
// a new controller refreshes the page from inside this call.
void TavviDeliveryPage::followScopes()
{
    ReportedContentController *reports = ContentReportScope::controllerOf(this);
    if (reports != m_reports) {
        m_reports = reports;
        m_state->setReports(reports);
    }
}

// Rewrites the whole page from the state, whatever has changed. It has to tolerate being run at
// any time after construction, including while the user is typing in the draft root.
void TavviDeliveryPage::refresh()
{
    const TavviStrings texts = TavviStrings::of(this);
    const TavviDeliveryPageState &state = *m_state;
    m_appBar->setTitle(texts.moreDelivery());
    // Before the first showing the page has no account yet: it shows its empty form.
    const bool valid = state.valid() || !state.started();
    m_refresh->setVisible(valid);
    // Returns before the form is touched: the notice replaces it as a whole, and the refresh
    // button is hidden because load() would refuse anyway.
    if (!valid) {
        m_changedText->setText(texts.tavviWorkspaceChanged());
        m_body->setCurrentWidget(m_changedText);
        return;
    }
    m_body->setCurrentWidget(m_pull);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_refresh->setIcon(LucideGlyphs::icon(
        LucideGlyphs::kRestore, kIconSize, theme.scheme.onSurface, devicePixelRatioF()));
    m_refresh->setToolTip(texts.tavviRefresh());
    m_refresh->setAccessibleName(texts.tavviRefresh());
    // load() refuses to run in the same two cases, so the button mirrors that rule.
    m_refresh->setEnabled(!state.loading() && !state.busy());

    const bool busy = state.busy();
    const bool readOnly = state.session().readOnly;
    const QString &kind = state.kind();
    // Loading reports count as progress too, because items() stays empty until they have arrived.
    m_progress->setVisible(state.loading() || busy || state.reportsLoading());
    m_error->setVisible(bool(state.error()));
    if (state.error())
        m_error->setText(texts.tavviError(state.error()));
    m_note->setText(texts.deliveryNote());

    QList<ModalSelectOption> kinds;
    for (const QString &option : kKinds)
        kinds.append(ModalSelectOption::of(option, labelOf(texts, option)));
    m_action->setLabel(texts.deliveryAction());
    m_action->setOptions(kinds);
    // Set after the options, so that the value is looked for among the current ones.
    m_action->setValue(kind);
    m_action->setEnabled(!busy);

    m_exports->setVisible(kind == u"manifest");
    m_exportCsv->setText(texts.deliveryExportCsv());
    m_exportJson->setText(texts.deliveryExportJson());
    m_exportCsv->setEnabled(state.canExport());
    m_exportJson->setEnabled(state.canExport());
    m_repairNote->setVisible(kind == u"repair_audio");
    m_repairNote->setText(texts.deliveryRepairNote());

    const bool draft = kind == u"jianying";
    m_draft->setVisible(draft);
    m_draftRoot->setLabel(texts.deliveryDraftRoot());
    m_draftRoot->editor()->setAccessibleName(texts.deliveryDraftRoot());
    if (auto *line = qobject_cast<QLineEdit *>(m_draftRoot->editor()))
        line->setPlaceholderText(texts.deliveryDraftRootHint());
    // Typing gets here through textChanged, setDraftRoot() and changed(), with both texts already
    // equal. Writing only on a difference leaves the field alone while it is being edited.
    if (m_draftRoot->text() != state.draftRoot())
        m_draftRoot->setText(state.draftRoot());
    m_draftRoot->setEnabled(!busy && !readOnly);
    // The first choice has an empty id and stands for the current shots; startBody() sends no
    // sourceExportId for it.
    QList<ModalSelectOption> sources{
        ModalSelectOption::of(QString(), texts.deliveryCurrentShots())};
    if (draft) {
        // Offers the available earlier exports as draft sources. They are labelled by creation
        // time, or by id if that is empty: an export "e7" without a time appears as "e7". The list
        // comes from items(), so reported media that is hidden is not offered.
        for (const Json &item : state.items()) {
            if (JsonRead::string(item, "kind") != u"export" ||
                !JsonRead::boolean(item, "available"))
                continue;
            const QString id = JsonRead::string(item, "id");
            const QString created = JsonRead::string(item, "created");
            sources.append(ModalSelectOption::of(id, created.isEmpty() ? id : created));
        }
    }
    m_source->setLabel(texts.deliveryDraftSource());
    m_source->setOptions(sources);
    m_source->setValue(state.sourceExportId());
    m_source->setEnabled(!busy && !readOnly);
    m_draftNote->setText(texts.deliveryDraftNote());

    // Must come before the next line, which reads the row count of the model filled here.
    refreshItems();
    m_items->setVisible(!draft && m_itemModel->rowCount() > 0);
    m_start->setVisible(kind != u"manifest");
    QString start = labelOf(texts, kind);
    // Shows how much of the limit is used: with 2 items ticked the caption ends in "· 2 / " and
    // the limit of that kind. A draft is not built from the selection, so it gets no count.
    if (kind != u"jianying" && kind != u"manifest")
        start += u" · %1 / %2"_s.arg(state.selected().size()).arg(state.limit());
    m_start->setText(tavviButtonText(start));
    m_start->setEnabled(state.canStart());
    m_readOnly->setVisible(readOnly);
    m_readOnly->setText(texts.tavviReadOnly());
    refreshTasks();
}

void TavviDeliveryPage::refreshItems()
{
    // The rows are built anew from the state, so ticks and captions cannot drift from what the
    // state would accept.
    m_itemModel->setRows(TavviDeliveryRowModel::itemRows(*m_state, TavviStrings::of(this)));
}

void TavviDeliveryPage::refreshTasks()
{
    m_taskModel->setRows(TavviDeliveryRowModel::taskRows(*m_state, TavviStrings::of(this)));
    // Visibility is decided here and not in refresh(), after the new rows are in place.
    m_tasks->setVisible(m_taskModel->rowCount() > 0);
}

// Finds the item behind a row by its id and starts the wanted action. The search runs over
// items(), so an item hidden since the rows were painted is no longer found, and nothing happens.
void TavviDeliveryPage::itemAction(int row, const QString &action)
{
    const TavviDeliveryRowModel::Row *entry = m_itemModel->rowAt(row);
    if (!entry)
        return;
    for (const Json &item : m_state->items()) {
        if (JsonRead::string(item, "id") != entry->key)
            continue;
        // Both calls receive copies. That matters for adoptRepair(), since the list behind items()
        // can be rebuilt while it waits for the service.
        if (action == TavviDeliveryRowModel::kPreview)
            runDetached(m_state->preview(m_state->jobOf(item)), u"tavvi delivery preview"_s);
        else if (action == TavviDeliveryRowModel::kAdopt)
            runDetached(m_state->adoptRepair(item), u"tavvi delivery adopt"_s);
        return;
    }
}

// Tasks know just the preview action. The jobs come from a fresh tasks() list, which lives for the
// length of the loop, and preview() takes its own copy of the job.
void TavviDeliveryPage::taskAction(int row, const QString &action)
{
    const TavviDeliveryRowModel::Row *entry = m_taskModel->rowAt(row);
    if (!entry || action != TavviDeliveryRowModel::kPreview)
        return;
    for (const TavviJob &job : m_state->tasks()) {
        if (job.id == entry->key) {
            runDetached(m_state->preview(job), u"tavvi delivery preview"_s);
            return;
        }
    }
}

void TavviDeliveryPage::exportManifest(bool csv)
{
    // Asks again at the click, since reports may have started loading or the account may have
    // changed after the button was last enabled.
    if (!m_state->canExport())
        return;
    // Text and name are computed before the dialog starts, so a reload in the meantime does not
    // alter what is saved.
    runDetached(shareTavviText(
                    this, m_state->exportText(csv), m_state->exportName(csv), m_options.saveDialog),
                u"tavvi delivery export"_s);
}
