/*
 * Builds the canvas workspace page and keeps its widgets in step with a state object that holds
 * the graph and runs the loading, saving and editing. User actions go to the state, the longer
 * ones as detached coroutines; it answers with its changed signal, and rebuild() then redraws the
 * page from it. When the state needs a decision, it calls back through the Dialogs functions that
 * the constructor fills in. refreshStyle() applies theme and language and ends in rebuild(). The
 * constructor creates the state and widgets first, then hands over the dialogs, connects the
 * signal, styles the page and starts the load last.
 */
#include "features/studio/studio_canvas_workspace_page.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/desktop/studio_desktop_canvas_layout.h"
#include "features/studio/desktop/studio_desktop_canvas_viewport.h"
#include "features/studio/desktop/studio_desktop_save_shortcut.h"
#include "features/studio/studio_canvas_edge_dialog.h"
#include "features/studio/studio_canvas_graph_view.h"
#include "features/studio/studio_canvas_node_editor.h"
#include "features/studio/studio_canvas_workspace_page_state.h"
#include "features/studio/studio_confirm_dialog.h"
#include "features/studio/studio_glyphs.h"
#include "features/studio/texts/studio_texts.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_storage_keys.h"
#include "core/reporting/content_report_target.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/navigation/app_navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Leaves out icon and tooltip because they depend on theme and language: refreshStyle() sets them,
// except for the save icon, which rebuild() picks by the saving flag.
QToolButton *toolButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    return button;
}

// A small progress ring for the save button while a save runs.
QIcon ringIcon(const QColor &color)
{
    // At a pixel ratio of 2 the 36 pixels make 18 logical units, so the drawing below uses
    // coordinates from 0 to 18 and stays sharp on dense screens.
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The 2 unit pen reaches 1 unit past the rectangle's edge, so an inset of 1 keeps the stroke
    // inside the 18 units. Angles count in sixteenths of a degree: the arc starts at 12 o'clock
    // and runs 270 degrees clockwise to 9 o'clock, leaving a quarter open.
    p.drawArc(QRectF(1, 1, 16, 16), 90 * 16, -270 * 16);
    // Painting has to end before the pixmap is shared with the icon.
    p.end();
    return QIcon(pixmap);
}

// The leave question: "Keep editing" closes it with false, "Discard" with true.
QWidget *discardDialog(QWidget *context)
{
    const StudioTexts texts(strings(context));
    auto *dialog = new QWidget;
    dialog->setObjectName(u"studio-canvas-discard-dialog"_s);
    auto *heading = new QLabel(texts.canvasUnsavedTitle(), dialog);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    auto *text = new QLabel(texts.canvasUnsavedDescription(), dialog);
    text->setWordWrap(true);
    auto *keep = new QPushButton(texts.canvasKeepEditing(), dialog);
    keep->setObjectName(u"studio-canvas-keep-editing"_s);
    keep->setProperty("variant", u"text"_s);
    auto *discard = new QPushButton(texts.canvasDiscard(), dialog);
    discard->setObjectName(u"studio-canvas-discard"_s);
    // The navigator is looked up at the click, not while building, because the dialog has no
    // parent yet when this function runs. The popped value becomes the result that confirmDiscard
    // awaits.
    const auto answer = [dialog](bool value) {
        if (AppNavigator *navigator = AppNavigator::of(dialog))
            navigator->pop(QVariant(value));
    };
    QObject::connect(keep, &QPushButton::clicked, dialog, [answer] { answer(false); });
    QObject::connect(discard, &QPushButton::clicked, dialog, [answer] { answer(true); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(keep);
    buttons->addWidget(discard);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(heading);
    column->addWidget(text);
    column->addLayout(buttons);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(520);
    return dialog;
}

// Plain text format matters here because the error label shows messages that come from failed
// requests; any markup in them appears as written instead of being rendered.
QLabel *centredLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StudioCanvasWorkspacePage::StudioCanvasWorkspacePage(StudioCanvas canvas,
                                                     StudioService &service,
                                                     QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
{
    setObjectName(u"studio-canvas-workspace"_s);
    // Created before any widget, since the button callbacks below reach it through m_state. The
    // page is its parent, so Qt deletes it along with the page.
    m_state = new StudioCanvasWorkspacePageState(std::move(canvas), service, this);
    m_state->setStrings(strings(this));

    m_status = new QLabel;
    m_status->setObjectName(u"studio-canvas-status"_s);
    appBar()->addAction(m_status);
    // The target is put together when the callback runs, from the graph held at that moment, so it
    // includes edits that are not saved yet. Without a graph the content is an empty array.
    m_report = new ContentReportButton([this] {
        ContentReportTarget target;
        target.surface = u"studio_canvas"_s;
        target.reference = m_state->canvas().id;
        Json nodes = Json::array();
        if (m_state->graph()) {
            for (const StudioCanvasNode &node : m_state->graph()->nodes)
                nodes.push_back(node.toJson());
        }
        // The keys are read from the nodes before the next line moves them away; in the other
        // order there would be nothing left to read.
        target.storageKeys = contentReportStorageKeys(nodes);
        target.content = std::move(nodes);
        return target;
    });
    appBar()->addAction(m_report);
    m_addText = toolButton(u"studio-canvas-add-text-node"_s);
    connect(m_addText, &QToolButton::clicked, this, [this] {
        runDetached(m_state->addTextNode(), u"studio canvas add text"_s);
    });
    appBar()->addAction(m_addText);
    m_addEdge = toolButton(u"studio-canvas-add-edge"_s);
    connect(m_addEdge, &QToolButton::clicked, this, [this] {
        runDetached(m_state->addEdge(), u"studio canvas add edge"_s);
    });
    appBar()->addAction(m_addEdge);
    auto *divider = new QFrame;
    divider->setObjectName(u"studio-canvas-toolbar-divider"_s);
    divider->setFixedSize(12, 28);
    divider->setFrameShape(QFrame::VLine);
    divider->setLineWidth(1);
    appBar()->addAction(divider);
    m_save = toolButton(u"studio-canvas-save"_s);
    connect(m_save, &QToolButton::clicked, this, [this] {
        runDetached(m_state->save(), u"studio canvas save"_s);
    });
    appBar()->addAction(m_save);

    m_bodies = new QStackedWidget;
    auto *loading = new QWidget;
    m_loadingView = loading;
    auto *ring = new CircularProgressIndicator(loading);
    ring->setObjectName(u"studio-canvas-loading"_s);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_errorView = buildError();
    m_contentView = buildContent();
    m_bodies->addWidget(m_loadingView);
    m_bodies->addWidget(m_errorView);
    m_bodies->addWidget(m_contentView);
    // Wraps the body stack, so the layout below takes the shortcut widget and not m_bodies itself.
    // The shortcut needs no check of its own: save() returns at once when there is no graph,
    // nothing is dirty or a save is already running.
    m_shortcut = new StudioDesktopSaveShortcut(
        [this] { runDetached(m_state->save(), u"studio canvas save"_s); }, m_bodies);
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shortcut);

    // These functions keep widgets out of the state: it asks a question and awaits a plain value.
    // A coroutine lambda reads its captures from the closure object and not from its own frame, so
    // the closures have to stay stored in the state for as long as a dialog they opened can resume
    // them.
    StudioCanvasWorkspacePageState::Dialogs dialogs;
    dialogs.editNode = [this](StudioCanvasNode node)
        -> QCoro::Task<std::optional<StudioCanvasWorkspacePageState::NodeEditResult>> {
        AppModalOptions options;
        // The editor may take 88 percent of the window height; with the fallback of 800 that is
        // 704. Multiplying before dividing matters, as 88 / 100 alone is 0 in integer arithmetic.
        const int available = window() ? window()->height() : 800;
        options.desktopConstraints =
            AppBoxConstraints{.minWidth = 480, .maxWidth = 640, .maxHeight = available * 88 / 100};
        options.scrollDesktopContent = true;
        QCoro::Task<std::optional<QVariantMap>> showing = showAppModal<QVariantMap>(
            this, new StudioCanvasNodeEditor(node, this), std::move(options));
        const std::optional<QVariantMap> result = co_await std::move(showing);
        // The presence of the key is tested, not its value: "delete" set to false still means the
        // user applied the text, while a dismissed editor gives no map and turns into "no edit".
        if (!result || !result->contains(u"delete"_s))
            co_return std::nullopt;
        co_return StudioCanvasWorkspacePageState::NodeEditResult{
            .title = result->value(u"title"_s).toString(),
            .content = result->value(u"content"_s).toString(),
            .remove = result->value(u"delete"_s).toBool()};
    };
    dialogs.chooseEdge = [this](QList<StudioCanvasNode> nodes)
        -> QCoro::Task<std::optional<std::pair<QString, QString>>> {
        QCoro::Task<std::optional<QVariant>> showing =
            showAppDialog<QVariant>(this, new StudioCanvasEdgeDialog(nodes, this));
        const std::optional<QVariant> result = co_await std::move(showing);
        // Anything but a list of exactly two ids counts as a cancelled choice. The order carries
        // the direction, since addEdge() takes the first id as the source and the second as the
        // target.
        if (!result || result->typeId() != QMetaType::QStringList)
            co_return std::nullopt;
        const QStringList ids = result->toStringList();
        if (ids.size() != 2)
            co_return std::nullopt;
        co_return std::pair{ids[0], ids[1]};
    };
    dialogs.confirmDelete = [this](StudioCanvasNode node) {
        const StudioTexts texts = StudioTexts::of(this);
        return StudioConfirmDialog::ask(
            this, texts.canvasDeleteNode(), texts.canvasDeleteNodeConfirm(node.title()), true);
    };
    // A dialog dismissed without an answer counts as false, so the edits are kept unless the user
    // picks "Discard".
    dialogs.confirmDiscard = [this]() -> QCoro::Task<bool> {
        QCoro::Task<std::optional<bool>> showing = showAppDialog<bool>(this, discardDialog(this));
        const std::optional<bool> answer = co_await std::move(showing);
        co_return answer.value_or(false);
    };
    // Called by confirmPop() once leaving is settled. The isCurrent() check limits the pop to the
    // time when this page is the current route, as time may have passed while the question was
    // open.
    dialogs.close = [this] {
        if (AppNavigator *navigator = AppNavigator::of(this);
            navigator && navigator->isCurrent(this))
            navigator->pop();
    };
    dialogs.showSaved = [this] {
        AppToast::show(this, StudioTexts::of(this).canvasSaved(), AppToastTone::success);
    };
    m_state->setDialogs(std::move(dialogs));
    // Connected before the load starts, because load() emits changed as soon as it sets its
    // loading flag, and that signal is what brings up the loading view.
    connect(m_state, &StudioCanvasWorkspacePageState::changed, this, [this] { rebuild(); });
    refreshStyle();
    runDetached(m_state->load(), u"studio canvas load"_s);
}

StudioCanvasWorkspacePage::~StudioCanvasWorkspacePage() = default;

// Leaving takes two steps. allowPop refuses while the state is dirty, and onPopRefused then starts
// confirmPop(), which asks, clears the dirty flag on "Discard" and closes the page through
// dialogs.close.
AppRoute StudioCanvasWorkspacePage::route(StudioCanvasWorkspacePage *page)
{
    AppRoute route = AppRoute::page(page, u"studio-canvas-workspace"_s);
    // The route's callbacks can outlive the page, so they hold a guarded pointer. Once the page is
    // gone, allowPop agrees to the pop and onPopRefused does nothing.
    QPointer<StudioCanvasWorkspacePage> guarded(page);
    route.allowPop = [guarded] {
        return !guarded || !guarded->state().dirty();
    };
    route.onPopRefused = [guarded] {
        if (guarded)
            runDetached(guarded->state().confirmPop(), u"studio canvas leave"_s);
    };
    return route;
}

void StudioCanvasWorkspacePage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves like the back button, through the route's guard.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Without a navigator, or while another route is on top, the key goes on to the base class
        // below.
        if (AppNavigator *navigator = AppNavigator::of(this);
            navigator && navigator->isCurrent(this)) {
            navigator->maybePop();
            event->accept();
            return;
        }
    }
    PageScaffold::keyPressEvent(event);
}

// Shown when loading is over and there is no graph. The icon and the retry text come from
// refreshStyle(), the message from rebuild(), so the view is blank until both have run.
QWidget *StudioCanvasWorkspacePage::buildError()
{
    auto *view = new QWidget;
    view->setObjectName(u"studio-canvas-error"_s);
    auto *icon = new QLabel(view);
    icon->setObjectName(u"studio-canvas-error-icon"_s);
    m_styled.append(icon);
    m_errorText = centredLabel(view);
    auto *retry = new QPushButton(view);
    retry->setObjectName(u"studio-canvas-retry"_s);
    connect(retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"studio canvas load"_s);
    });
    m_styled.append(retry);
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(m_errorText);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Takes the place of the viewport while the graph has no nodes. Its button starts the same
// addTextNode() as the toolbar; the first node added makes rebuild() switch back to the viewport.
QWidget *StudioCanvasWorkspacePage::buildEmpty()
{
    auto *view = new QWidget;
    view->setObjectName(u"studio-canvas-empty"_s);
    auto *icon = new QLabel(view);
    icon->setObjectName(u"studio-canvas-empty-icon"_s);
    auto *title = centredLabel(view);
    title->setObjectName(u"studio-canvas-empty-title"_s);
    auto *text = centredLabel(view);
    text->setObjectName(u"studio-canvas-empty-text"_s);
    auto *add = new QPushButton(view);
    add->setObjectName(u"studio-canvas-empty-add"_s);
    connect(add, &QPushButton::clicked, this, [this] {
        runDetached(m_state->addTextNode(), u"studio canvas add text"_s);
    });
    // Widgets in this list are found again by object name in refreshStyle(). A renamed widget
    // needs the same change there, or it is left without text, icon or colours.
    m_styled << icon << title << text << add;
    auto *column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(text);
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// The banner above the canvas carries the state's notice, such as a failed save or an edge that
// exists already. rebuild() shows or hides it, so the close button just clears the notice in the
// state and lets the changed signal do the rest.
QWidget *StudioCanvasWorkspacePage::buildNotice()
{
    auto *banner = new QFrame;
    // The style sheet in refreshStyle() selects this frame by its name, which keeps the background
    // from applying to the labels and buttons inside it.
    banner->setObjectName(u"studio-canvas-notice"_s);
    auto *icon = new QLabel(banner);
    icon->setObjectName(u"studio-canvas-notice-icon"_s);
    m_noticeText = new QLabel(banner);
    m_noticeText->setObjectName(u"studio-canvas-notice-text"_s);
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextFormat(Qt::PlainText);
    auto *reload = new QPushButton(banner);
    reload->setObjectName(u"studio-canvas-reload"_s);
    reload->setProperty("variant", u"text"_s);
    // A reload that succeeds replaces the graph held by the state, unsaved edits included, and
    // clears the dirty flag. One that fails keeps the current graph and sets a new notice.
    connect(reload, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"studio canvas load"_s);
    });
    auto *close = new QPushButton(banner);
    close->setObjectName(u"studio-canvas-notice-close"_s);
    close->setProperty("variant", u"text"_s);
    connect(close, &QPushButton::clicked, this, [this] { m_state->clearNotice(); });
    m_styled << banner << icon << reload << close;
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(m_noticeText, 1);
    row->addWidget(reload);
    row->addWidget(close);
    return banner;
}

// The hint changes with the language and is set in refreshStyle(); the counts change with the
// graph and are set in rebuild(). The stretch on the hint pushes the counts to the right edge.
QWidget *StudioCanvasWorkspacePage::buildFooter()
{
    auto *footer = new QFrame;
    footer->setObjectName(u"studio-canvas-footer"_s);
    auto *icon = new QLabel(footer);
    icon->setObjectName(u"studio-canvas-hint-icon"_s);
    m_hint = new QLabel(footer);
    m_hint->setObjectName(u"studio-canvas-hint"_s);
    m_hint->setTextFormat(Qt::PlainText);
    m_counts = new QLabel(footer);
    m_counts->setObjectName(u"studio-canvas-counts"_s);
    m_styled << footer << icon;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(m_hint, 1);
    row->addWidget(m_counts);
    return footer;
}

// Stacks notice, canvas and footer, with the canvas taking the spare height. The graph view and
// the node list are two ways into the same editNode() of the state.
QWidget *StudioCanvasWorkspacePage::buildContent()
{
    auto *view = new QWidget;
    m_notice = buildNotice();
    m_viewport = new StudioDesktopCanvasViewport;
    m_graph = new StudioCanvasGraphView(m_viewport);
    m_graph->setOnEdit([this](const StudioCanvasNode &node) {
        runDetached(m_state->editNode(node), u"studio canvas edit"_s);
    });
    // The view reports how far a node was moved, not where it ended; moveNode() adds that distance
    // to the stored position. Passing a position here would shift the node by its own coordinates.
    m_graph->setOnMove([this](const QString &id, QPointF delta) { m_state->moveNode(id, delta); });
    m_empty = buildEmpty();
    // The viewport stays alive while the canvas is empty, so its transform outlives edits.
    m_canvasArea = new QStackedWidget;
    m_canvasArea->addWidget(m_viewport);
    m_canvasArea->addWidget(m_empty);
    m_layout = new StudioDesktopCanvasLayout;
    m_layout->setCanvas(m_canvasArea);
    // The list reports a row, which works as a node index because rebuild() fills the titles in
    // the order of graph->nodes. The range check covers -1 and rows past the end of the current
    // graph.
    m_layout->setOnSelectNode([this](int index) {
        const std::optional<StudioCanvasGraph> &graph = m_state->graph();
        if (graph && index >= 0 && index < graph->nodes.size())
            runDetached(m_state->editNode(graph->nodes[index]), u"studio canvas edit"_s);
    });
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_notice);
    column->addWidget(m_layout, 1);
    column->addWidget(buildFooter());
    return view;
}

// Draws the whole page from the state and keeps no memory of its own, so it can run after each
// change in whatever order changes come. It picks one of three bodies: loading first, then the
// error when there is no graph, else the content. During a save, for example, loading is false, so
// the canvas stays visible while the add buttons are disabled and the save button shows the ring.
void StudioCanvasWorkspacePage::rebuild()
{
    // A call that comes before the constructor has made both the state and the save button has
    // nothing to draw yet.
    if (!m_state || !m_save)
        return;
    const StudioCanvasWorkspacePageState &state = *m_state;
    const StudioTexts texts = StudioTexts::of(this);
    appBar()->setTitle(state.title());
    m_status->setText(state.dirty() ? texts.canvasUnsaved() : texts.canvasSaved());
    const bool busy = state.loading() || state.saving();
    m_report->setVisible(state.graph().has_value());
    m_addText->setEnabled(!busy);
    m_addEdge->setEnabled(!busy);
    // Loading does not disable this button. If a save starts during a load, the state notices it
    // by its save counter and drops the loaded graph.
    m_save->setEnabled(state.dirty() && !state.saving());
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    m_save->setIcon(state.saving()
                        ? ringIcon(scheme.primary)
                        : LucideGlyphs::icon(LucideGlyphs::kDownload, 20, scheme.onSurface));

    // Loading wins even when an older graph is still held, as on a reload. The content widgets
    // keep their former values behind the loading view until the next call.
    if (state.loading()) {
        m_bodies->setCurrentWidget(m_loadingView);
        return;
    }
    // With no graph there is no banner to carry the notice, so it becomes the error text. The
    // general text steps in when no notice is set.
    if (!state.graph()) {
        m_errorText->setText(state.notice().value_or(texts.canvasLoadFailed()));
        m_bodies->setCurrentWidget(m_errorView);
        return;
    }
    const StudioCanvasGraph &graph = *state.graph();
    m_notice->setVisible(state.notice().has_value());
    m_noticeText->setText(state.notice().value_or(QString()));
    // An empty graph is not passed to the view; the view is simply hidden behind the empty page.
    if (graph.nodes.isEmpty()) {
        m_canvasArea->setCurrentWidget(m_empty);
    } else {
        // The changed signal also reports notices and the saving flag. Comparing first means the
        // view gets a new graph just when the graph really differs.
        if (!(m_graph->graph() == graph))
            m_graph->setGraph(graph);
        m_canvasArea->setCurrentWidget(m_viewport);
    }
    // Keep the order of graph.nodes here, without sorting or skipping: the row number comes back
    // through setOnSelectNode as an index into the same list.
    QStringList titles;
    titles.reserve(graph.nodes.size());
    for (const StudioCanvasNode &node : graph.nodes)
        titles.append(node.title());
    m_layout->setNodeTitles(titles);
    // Three nodes joined by two edges read "3 / 2".
    m_counts->setText(u"%1 / %2"_s.arg(graph.nodes.size()).arg(graph.edges.size()));
    m_bodies->setCurrentWidget(m_contentView);
}

// Applies what depends on theme or language. m_scopes calls it when either changes, and the
// constructor calls it once after the widgets exist.
void StudioCanvasWorkspacePage::refreshStyle()
{
    if (!m_state || !m_save)
        return;
    // The state writes its own notices and the title of a new node, so it needs the new string
    // table as well.
    m_state->setStrings(strings(this));
    const StudioTexts texts = StudioTexts::of(this);
    const AppStrings &table = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleColorScheme &scheme = theme.scheme;
    const QColor icon = scheme.onSurface;
    m_status->setFont(theme.textTheme.labelSmall.font());
    m_addText->setIcon(LucideGlyphs::icon(LucideGlyphs::kPlus, 20, icon));
    m_addText->setToolTip(texts.canvasAddText());
    m_addText->setAccessibleName(texts.canvasAddText());
    m_addEdge->setIcon(LucideGlyphs::icon(LucideGlyphs::kLink, 20, icon));
    m_addEdge->setToolTip(texts.canvasAddConnection());
    m_addEdge->setAccessibleName(texts.canvasAddConnection());
    // The tooltip is built from the label by the save shortcut's helper, while the accessible name
    // stays the plain label.
    const QString saveTip = studioDesktopSaveTooltip(texts.canvasSaveLabel());
    m_save->setToolTip(saveTip);
    m_save->setAccessibleName(texts.canvasSaveLabel());
    m_hint->setText(texts.canvasHint());
    m_hint->setFont(theme.textTheme.bodySmall.font());
    m_counts->setFont(theme.textTheme.labelMedium.font());
    // An invalid QColor gives "#000000" as its name, which would draw a black border in any theme,
    // so the text colour stands in for a missing outline.
    const QColor line = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
    // The object name decides both the content and the type used in the unchecked casts: a name
    // handled here as a QLabel has to belong to a QLabel. A widget whose name matches no branch is
    // left as it is.
    for (QWidget *widget : std::as_const(m_styled)) {
        const QString name = widget->objectName();
        if (name == u"studio-canvas-error-icon")
            static_cast<QLabel *>(widget)->setPixmap(
                LucideGlyphs::icon(LucideGlyphs::kAlert, 40, scheme.error).pixmap(40, 40));
        else if (name == u"studio-canvas-retry")
            static_cast<QPushButton *>(widget)->setText(table.retryLabel());
        else if (name == u"studio-canvas-empty-icon")
            static_cast<QLabel *>(widget)->setPixmap(
                LucideGlyphs::icon(StudioGlyphs::kCanvas, 56, scheme.primary).pixmap(56, 56));
        else if (name == u"studio-canvas-empty-title") {
            static_cast<QLabel *>(widget)->setText(texts.canvasEmptyTitle());
            widget->setFont(theme.textTheme.titleLarge.font());
        } else if (name == u"studio-canvas-empty-text")
            static_cast<QLabel *>(widget)->setText(texts.canvasEmptyDescription());
        else if (name == u"studio-canvas-empty-add") {
            auto *button = static_cast<QPushButton *>(widget);
            button->setText(texts.canvasAddText());
            button->setIcon(LucideGlyphs::icon(LucideGlyphs::kPlus, 18, scheme.onPrimary));
        } else if (name == u"studio-canvas-notice")
            widget->setStyleSheet(u"#studio-canvas-notice { background: %1; }"_s.arg(
                scheme.secondaryContainer.name()));
        else if (name == u"studio-canvas-notice-icon")
            static_cast<QLabel *>(widget)->setPixmap(
                LucideGlyphs::icon(LucideGlyphs::kDetails, 20, scheme.onSecondaryContainer)
                    .pixmap(20, 20));
        else if (name == u"studio-canvas-reload")
            static_cast<QPushButton *>(widget)->setText(texts.canvasReload());
        else if (name == u"studio-canvas-notice-close")
            static_cast<QPushButton *>(widget)->setText(table.closeLabel());
        else if (name == u"studio-canvas-footer")
            widget->setStyleSheet(
                u"#studio-canvas-footer { background: %1; border-top: 1px solid %2; }"_s.arg(
                    scheme.surface.name(), line.name()));
        else if (name == u"studio-canvas-hint-icon")
            static_cast<QLabel *>(widget)->setPixmap(
                LucideGlyphs::icon(LucideGlyphs::kDetails, 16, scheme.onSurfaceVariant)
                    .pixmap(16, 16));
    }
    // Comes last because the title, the status text and the save icon also depend on language or
    // theme but are set in rebuild().
    rebuild();
}
