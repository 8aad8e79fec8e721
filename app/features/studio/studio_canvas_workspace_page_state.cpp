/*
 * Holds the canvas graph and runs the operations on it: load, save, add, edit, move, delete and
 * leave. An edit copies the node or edge list, changes the copy, stores it in m_graph and calls
 * touch(), which marks it dirty, counts the edit and emits changed. Questions to the user go
 * through m_dialogs, and an operation whose dialog is not set stops there. Because a load, a save
 * and edits can overlap, m_saves and m_edits are compared before and after a wait to decide which
 * graph wins. After each wait the guard is tested before members are touched again.
 */
#include "features/studio/studio_canvas_workspace_page_state.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/texts/studio_texts.h"

#include "core/api/api_request_exception.h"
#include "core/strings/app_strings.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// The English table gives messages a language until the page passes its own.
StudioCanvasWorkspacePageState::StudioCanvasWorkspacePageState(StudioCanvas canvas,
                                                               StudioService &service,
                                                               QObject *parent)
    : QObject(parent)
    , m_canvas(std::move(canvas))
    , m_service(service)
    , m_strings(&AppStrings::english())
{}

StudioCanvasWorkspacePageState::~StudioCanvasWorkspacePageState() = default;

void StudioCanvasWorkspacePageState::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

QString StudioCanvasWorkspacePageState::title() const
{
    return m_graph ? m_graph->canvas.title : m_canvas.title;
}

// Rethrows the stored exception to sort it by type: a request error brings its own message,
// anything else the general text. The pointer must not be null, which holds for both callers, as
// they come here after a catch.
QString StudioCanvasWorkspacePageState::message(std::exception_ptr failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error.message();
    } catch (...) {
        return StudioTexts(*m_strings).canvasOperationFailed();
    }
}

void StudioCanvasWorkspacePageState::clearNotice()
{
    m_notice.reset();
    Q_EMIT changed();
}

QCoro::Task<> StudioCanvasWorkspacePageState::load()
{
    m_loading = true;
    m_notice.reset();
    Q_EMIT changed();
    // The object may be destroyed while the coroutine waits. The guard is a local, so it can be
    // tested afterwards without reading a member.
    const TaskOwner::Guard alive = m_tasks.guard();
    const quint64 saves = m_saves;
    std::exception_ptr failure;
    std::optional<StudioCanvasGraph> answer;
    try {
        QCoro::Task<StudioCanvasGraph> loading = m_service.loadCanvasGraph(m_canvas.id);
        answer = co_await std::move(loading);
    } catch (...) {
        // The failure is kept for later because turning it into a message reads members, which has
        // to wait for the guard check below.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // A save that started meanwhile holds the newer graph; its answer wins.
    if (answer && saves == m_saves) {
        m_graph = std::move(*answer);
        m_dirty = false;
    } else if (failure) {
        m_notice = message(failure);
    }
    // Reached on success, on failure and when the answer was dropped, so the loading view goes
    // away in each case.
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> StudioCanvasWorkspacePageState::save()
{
    if (!m_graph || !m_dirty || m_saving)
        co_return;
    m_saving = true;
    m_notice.reset();
    // Tells a load that is still waiting that its answer is out of date: it noted 2, finds 3 and
    // leaves the graph alone.
    ++m_saves;
    const quint64 edits = m_edits;
    Q_EMIT changed();
    const TaskOwner::Guard alive = m_tasks.guard();
    std::exception_ptr failure;
    std::optional<StudioCanvasGraph> answer;
    try {
        QCoro::Task<StudioCanvasGraph> saving = m_service.saveCanvasGraph(*m_graph);
        answer = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (answer) {
        // If the counter was 4 at the start and is still 4, the answer replaces the graph. If it
        // is 5, an edit came in between, and the dirty flag stays set so that the next save sends
        // it.
        if (edits == m_edits) {
            m_graph = std::move(*answer);
            m_dirty = false;
        } else if (m_graph) {
            // Edited while saving: keep the edits, take the new lock version.
            m_graph->canvas = answer->canvas;
        }
        if (m_dialogs.showSaved)
            m_dialogs.showSaved();
    } else {
        m_notice = message(failure);
    }
    m_saving = false;
    Q_EMIT changed();
}

// Puts the new node 380 to the right of the largest x and level with the smallest y. For nodes at
// (0, 50) and (400, 20) that gives (780, 20). In an empty list the node keeps its default
// position.
StudioCanvasNode StudioCanvasWorkspacePageState::newTextNode(const QList<StudioCanvasNode> &nodes,
                                                             const QString &id,
                                                             const QString &title)
{
    StudioCanvasNode node;
    node.id = id;
    node.type = u"text"_s;
    if (!nodes.isEmpty()) {
        const auto minY = std::min_element(
            nodes.begin(), nodes.end(), [](const auto &a, const auto &b) { return a.y < b.y; });
        const auto maxX = std::max_element(
            nodes.begin(), nodes.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
        node.x = maxX->x + 380;
        node.y = minY->y;
    }
    node.data = Json::object();
    node.data["kind"] = "text";
    node.data["title"] = title.toStdString();
    node.data["content"] = "";
    return node;
}

StudioCanvasNode StudioCanvasWorkspacePageState::edited(const StudioCanvasNode &node,
                                                        const QString &title,
                                                        const QString &content)
{
    // Starts from a copy, so position, type and other data keys survive the edit. Data that is not
    // an object is replaced by one first, since it could not take string keys.
    StudioCanvasNode next = node;
    if (!next.data.is_object())
        next.data = Json::object();
    // ordered_json keeps an existing key where it stands and appends a new one.
    next.data["title"] = title.toStdString();
    next.data["content"] = content.toStdString();
    return next;
}

QCoro::Task<> StudioCanvasWorkspacePageState::addTextNode()
{
    if (!m_graph)
        co_return;
    const StudioCanvasNode node =
        newTextNode(m_graph->nodes, tavviNewId(), StudioTexts(*m_strings).canvasNewText());
    QList<StudioCanvasNode> nodes = m_graph->nodes;
    nodes.append(node);
    // The node joins the graph before its editor opens, because editNode() later finds it by id.
    // Closing the editor without a result leaves the node in place.
    replaceNodes(std::move(nodes));
    QCoro::Task<> editing = editNode(node);
    co_await std::move(editing);
}

QCoro::Task<> StudioCanvasWorkspacePageState::addEdge()
{
    if (!m_graph || m_graph->nodes.size() < 2) {
        m_notice = StudioTexts(*m_strings).canvasEdgeNeedsNodes();
        Q_EMIT changed();
        co_return;
    }
    if (!m_dialogs.chooseEdge)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<std::optional<std::pair<QString, QString>>> choosing =
        m_dialogs.chooseEdge(m_graph->nodes);
    const std::optional<std::pair<QString, QString>> chosen = co_await std::move(choosing);
    // The wait may have changed everything, so the guard comes before m_graph in this test. An
    // edge from a node to itself is dropped without a notice.
    if (!chosen || !alive || !m_graph || chosen->first == chosen->second)
        co_return;
    // Direction counts: an edge from A to B does not stop one from B to A.
    const bool exists =
        std::any_of(m_graph->edges.begin(), m_graph->edges.end(), [&](const StudioCanvasEdge &e) {
            return e.source == chosen->first && e.target == chosen->second;
        });
    if (exists) {
        m_notice = StudioTexts(*m_strings).canvasEdgeExists();
        Q_EMIT changed();
        co_return;
    }
    StudioCanvasEdge edge;
    edge.id = tavviNewId();
    edge.source = chosen->first;
    edge.target = chosen->second;
    edge.role = u"flow"_s;
    edge.data = Json::object();
    edge.data["role"] = "flow";
    QList<StudioCanvasEdge> edges = m_graph->edges;
    edges.append(std::move(edge));
    m_graph = m_graph->copyWith(std::nullopt, std::move(edges));
    m_notice.reset();
    touch();
}

QCoro::Task<> StudioCanvasWorkspacePageState::editNode(StudioCanvasNode node)
{
    if (!m_dialogs.editNode)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<std::optional<NodeEditResult>> editing = m_dialogs.editNode(node);
    const std::optional<NodeEditResult> result = co_await std::move(editing);
    if (!result || !alive)
        co_return;
    if (result->remove) {
        QCoro::Task<> deleting = deleteNode(node);
        co_await std::move(deleting);
        co_return;
    }
    if (!m_graph)
        co_return;
    QList<StudioCanvasNode> nodes = m_graph->nodes;
    // Edits the node as it is now, matched by id, and not the copy that was handed to the dialog;
    // a move made in the meantime is kept.
    for (StudioCanvasNode &item : nodes) {
        if (item.id == node.id)
            item = edited(item, result->title, result->content);
    }
    replaceNodes(std::move(nodes));
}

QCoro::Task<> StudioCanvasWorkspacePageState::deleteNode(StudioCanvasNode node)
{
    if (!m_dialogs.confirmDelete)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<bool> asking = m_dialogs.confirmDelete(node);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !alive || !m_graph)
        co_return;
    QList<StudioCanvasNode> nodes;
    for (const StudioCanvasNode &item : std::as_const(m_graph->nodes)) {
        if (item.id != node.id)
            nodes.append(item);
    }
    // Edges at either end of the node go with it, or they would name an id that no longer exists.
    QList<StudioCanvasEdge> edges;
    for (const StudioCanvasEdge &edge : std::as_const(m_graph->edges)) {
        if (edge.source != node.id && edge.target != node.id)
            edges.append(edge);
    }
    m_graph = m_graph->copyWith(std::move(nodes), std::move(edges));
    touch();
}

void StudioCanvasWorkspacePageState::moveNode(const QString &id, QPointF delta)
{
    // Moves are ignored during a save, whereas an editor left open may still apply its text;
    // save() handles that through m_edits.
    if (!m_graph || m_saving)
        return;
    QList<StudioCanvasNode> nodes = m_graph->nodes;
    for (StudioCanvasNode &node : nodes) {
        if (node.id == id) {
            node.x += delta.x();
            node.y += delta.y();
        }
    }
    replaceNodes(std::move(nodes));
}

void StudioCanvasWorkspacePageState::replaceNodes(QList<StudioCanvasNode> nodes)
{
    if (!m_graph)
        return;
    m_graph = m_graph->copyWith(std::move(nodes));
    touch();
}

// Call it after m_graph has its new value, since listeners read the graph as soon as changed is
// emitted.
void StudioCanvasWorkspacePageState::touch()
{
    m_dirty = true;
    ++m_edits;
    Q_EMIT changed();
}

QCoro::Task<> StudioCanvasWorkspacePageState::confirmPop()
{
    if (m_dirty) {
        if (!m_dialogs.confirmDiscard)
            co_return;
        const TaskOwner::Guard alive = m_tasks.guard();
        QCoro::Task<bool> asking = m_dialogs.confirmDiscard();
        const bool discard = co_await std::move(asking);
        if (!discard || !alive)
            co_return;
        // Cleared before closing, so that the route's allowPop check no longer refuses.
        m_dirty = false;
        Q_EMIT changed();
    }
    if (m_dialogs.close)
        m_dialogs.close();
}
