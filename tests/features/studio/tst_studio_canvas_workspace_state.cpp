/*
 * Tests the canvas page's state object on its own, without widgets, against a fake service. Each
 * test loads a graph from JSON, changes it, and runs the asynchronous operations either to their
 * end or side by side. Saving rests on a lock version: a save sends the version it last saw, and a
 * successful answer carries the next one. The delayed answers exist to create overlaps, such as an
 * edit during a save or a save during a reload, where the order of completion decides which data
 * must win.
 */
#include "studio_service_fixture.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/studio_canvas_workspace_page_state.h"

#include "core/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The id c1 in both paths must match the canvas that load creates and the one in graphJson, or the
// requests would find no route.
const char *kPath = "/api/studio/canvases/c1";
const char *kGraphPath = "/api/studio/canvases/c1/graph";

// Builds the answer shared by loading and saving. The lock version sits inside the canvas object,
// not beside the nodes.
Json graphJson(qint64 lock, const Json &nodes, const Json &edges = Json::array())
{
    return Json{{"canvas", {{"id", "c1"}, {"title", "Board"}, {"lockVersion", lock}}},
                {"nodes", nodes},
                {"edges", edges}};
}

// On the wire the coordinates are nested under position, while StudioCanvasNode holds them as
// plain x and y.
Json textNode(const char *id, double x, double y, const char *title = "T")
{
    return Json{{"id", id},
                {"type", "text"},
                {"position", {{"x", x}, {"y", y}}},
                {"data", {{"kind", "text"}, {"title", title}}}};
}

// The store's answer to a save: the nodes and edges sent, under the next lock version.
FakeService::Handler savedAnswer(qint64 lock, int delayMs = 0)
{
    return [lock, delayMs](const RecordedRequest &request) {
        const Json body = request.json();
        return FakeResponse::json(graphJson(lock, body["nodes"], body["edges"])).withDelay(delayMs);
    };
}

// Parses and writes the body again, so that spacing cannot make a comparison fail; the order of
// the keys still counts.
QByteArray bodyOf(const RecordedRequest &request)
{
    return toJsonBytes(request.json());
}

} // namespace

class TestStudioCanvasWorkspaceState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newTextNodePlace_data();
    void newTextNodePlace();
    void newTextNodeDataKeysInOrder();
    void editReplacesKeysWhereTheyStand();
    void edgeRules();
    void deleteRemovesTouchingEdgesOnly();
    void movesIgnoredWhileSaving();
    void editDuringSaveIsKeptAndSentNext();
    void saveDuringReloadWins();
    void staleSaveKeepsChangesAndReloadDropsThem();
    void saveWithoutChangesSendsNothing();

private:
    // Replaces m_state, so a reference from an earlier call is dead after the next one.
    StudioCanvasWorkspacePageState &load(const Json &graph);

    // Declared before m_state, which uses the fixture's service and must therefore be destroyed
    // first.
    std::unique_ptr<StudioServiceFixture> m_fixture;
    std::unique_ptr<StudioCanvasWorkspacePageState> m_state;
    std::optional<std::pair<QString, QString>> m_edgeChoice;
    bool m_confirm = true;
};

void TestStudioCanvasWorkspaceState::init()
{
    m_fixture = std::make_unique<StudioServiceFixture>();
    m_edgeChoice.reset();
    m_confirm = true;
}

void TestStudioCanvasWorkspaceState::cleanup()
{
    // The state goes first because it refers to the studio service inside the fixture.
    m_state.reset();
    m_fixture.reset();
}

StudioCanvasWorkspacePageState &TestStudioCanvasWorkspaceState::load(const Json &graph)
{
    m_fixture->service.route("GET", kPath, FakeResponse::json(graph));
    StudioCanvas canvas;
    canvas.id = u"c1"_s;
    canvas.title = u"Board"_s;
    m_state = std::make_unique<StudioCanvasWorkspacePageState>(canvas, *m_fixture->studio);
    StudioCanvasWorkspacePageState::Dialogs dialogs;
    // Reads the member when the dialog is asked for, not when it is set up, so a test can change
    // the answer between two calls.
    dialogs.chooseEdge =
        [this](QList<StudioCanvasNode>) -> QCoro::Task<std::optional<std::pair<QString, QString>>> {
        // A copy: co_return moves from what it is given.
        std::optional<std::pair<QString, QString>> choice = m_edgeChoice;
        co_return choice;
    };
    dialogs.confirmDelete = [this](StudioCanvasNode) -> QCoro::Task<bool> {
        co_return m_confirm;
    };
    m_state->setDialogs(std::move(dialogs));
    awaitTask(m_state->load());
    return *m_state;
}

void TestStudioCanvasWorkspaceState::newTextNodePlace_data()
{
    QTest::addColumn<QList<QPointF>>("nodes");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("empty") << QList<QPointF>{} << QPointF(0, 0);
    // The rightmost node is at 500,-20, so the new one goes to 500 + 380 = 880 and takes -20, not
    // the 40 of the first node in the list.
    QTest::newRow("two") << QList<QPointF>{{100, 40}, {500, -20}} << QPointF(880, -20);
}

void TestStudioCanvasWorkspaceState::newTextNodePlace()
{
    QFETCH(QList<QPointF>, nodes);
    QFETCH(QPointF, expected);
    QList<StudioCanvasNode> list;
    for (const QPointF &point : nodes)
        list.append(
            StudioCanvasNode{.id = u"n"_s, .type = u"text"_s, .x = point.x(), .y = point.y()});
    const StudioCanvasNode node =
        StudioCanvasWorkspacePageState::newTextNode(list, u"id"_s, u"Creative text"_s);
    QCOMPARE(QPointF(node.x, node.y), expected);
}

// Comparing the bytes checks the order of the keys as well as their values. The empty content is
// written out, while the size stays unset rather than zero.
void TestStudioCanvasWorkspaceState::newTextNodeDataKeysInOrder()
{
    const StudioCanvasNode node =
        StudioCanvasWorkspacePageState::newTextNode({}, u"id"_s, u"Creative text"_s);
    QCOMPARE(toJsonBytes(node.data),
             QByteArray(R"({"kind":"text","title":"Creative text","content":""})"));
    QVERIFY(!node.width && !node.height);
}

// An edit may only touch the title and the content. The title changes in place, the missing
// content is added at the end with its spaces kept, and url, type and width come through
// unchanged.
void TestStudioCanvasWorkspaceState::editReplacesKeysWhereTheyStand()
{
    StudioCanvasNode node{.id = u"n"_s, .type = u"image"_s, .x = 3, .y = 4, .width = 320};
    node.data = Json{{"title", "Old"}, {"kind", "image"}, {"url", "u"}};
    const StudioCanvasNode edited =
        StudioCanvasWorkspacePageState::edited(node, u"New"_s, u"  body  "_s);
    QCOMPARE(toJsonBytes(edited.data),
             QByteArray(R"({"title":"New","kind":"image","url":"u","content":"  body  "})"));
    QCOMPARE(edited.width, std::optional<double>(320));
    QCOMPARE(edited.type, u"image"_s);
}

// Covers the three outcomes of adding an edge: too few nodes, a new edge, and a repeat of an
// existing one. Only the direction counts for a repeat, so b to a is allowed beside a to b.
void TestStudioCanvasWorkspaceState::edgeRules()
{
    StudioCanvasWorkspacePageState &state = load(graphJson(1, Json::array({textNode("a", 0, 0)})));
    awaitTask(state.addEdge());
    QCOMPARE(state.notice(),
             std::optional<QString>(u"At least two nodes are required to add an edge."_s));

    // This ends the life of the state that the first reference points to, hence the second
    // reference below.
    load(graphJson(1, Json::array({textNode("a", 0, 0), textNode("b", 400, 0)})));
    StudioCanvasWorkspacePageState &two = *m_state;
    m_edgeChoice = std::pair{u"a"_s, u"b"_s};
    awaitTask(two.addEdge());
    QCOMPARE(two.graph()->edges.size(), 1);
    const StudioCanvasEdge &edge = two.graph()->edges.first();
    QCOMPARE(toJsonBytes(edge.data), QByteArray(R"({"role":"flow"})"));
    QCOMPARE(edge.role, u"flow"_s);
    // A version 4 UUID without braces: 32 digits and 4 hyphens make 36 characters, and the digit
    // at index 14 is the version.
    QCOMPARE(edge.id.size(), 36);
    QCOMPARE(edge.id[14], u'4');
    QVERIFY(two.dirty());
    awaitTask(two.addEdge());
    QCOMPARE(two.graph()->edges.size(), 1);
    QCOMPARE(two.notice(), std::optional<QString>(u"An edge in this direction already exists."_s));
    m_edgeChoice = std::pair{u"b"_s, u"a"_s};
    awaitTask(two.addEdge());
    QCOMPARE(two.graph()->edges.size(), 2);
    // A successful addition also clears the notice left by the refused one.
    QVERIFY(!two.notice());
}

void TestStudioCanvasWorkspaceState::deleteRemovesTouchingEdgesOnly()
{
    // The node a is the source of e1 and the target of e3, so both must go. The edge e2 leads to a
    // node that does not exist, yet it does not touch a and has to stay.
    const Json edges = Json::array({Json{{"id", "e1"}, {"source", "a"}, {"target", "b"}},
                                    Json{{"id", "e2"}, {"source", "b"}, {"target", "x"}},
                                    Json{{"id", "e3"}, {"source", "c"}, {"target", "a"}}});
    StudioCanvasWorkspacePageState &state = load(graphJson(
        1, Json::array({textNode("a", 0, 0), textNode("b", 1, 1), textNode("c", 2, 2)}), edges));
    awaitTask(state.deleteNode(state.graph()->nodes.first()));
    QCOMPARE(state.graph()->nodes.size(), 2);
    QCOMPARE(state.graph()->edges.size(), 1);
    QCOMPARE(state.graph()->edges.first().id, u"e2"_s);
    QVERIFY(state.dirty());
}

// A move made while a save is under way is dropped, so the position stays at 5, and the page is
// clean once the answer arrives.
void TestStudioCanvasWorkspaceState::movesIgnoredWhileSaving()
{
    StudioCanvasWorkspacePageState &state = load(graphJson(3, Json::array({textNode("a", 0, 0)})));
    m_fixture->service.route("PUT", kGraphPath, savedAnswer(4, 300));
    state.moveNode(u"a"_s, QPointF(5, 6));
    // The task runs up to its first wait as soon as it is called, so saving is already true on the
    // next line. It has to be kept and awaited later.
    QCoro::Task<> saving = state.save();
    QVERIFY(state.saving());
    state.moveNode(u"a"_s, QPointF(100, 100));
    QCOMPARE(state.graph()->nodes.first().x, 5.0);
    awaitTask(std::move(saving));
    QVERIFY(!state.dirty());
}

// Unlike a move, an edit of the content is accepted during a save. The answer then brings only its
// lock version into the graph, not its nodes, which still carry the old title, and the state stays
// dirty so that the edit goes out with the next save.
void TestStudioCanvasWorkspaceState::editDuringSaveIsKeptAndSentNext()
{
    StudioCanvasWorkspacePageState &state = load(graphJson(3, Json::array({textNode("a", 0, 0)})));
    m_fixture->service.route("PUT", kGraphPath, savedAnswer(4, 300));
    state.moveNode(u"a"_s, QPointF(5, 0));
    QCoro::Task<> saving = state.save();
    const StudioCanvasNode edited =
        StudioCanvasWorkspacePageState::edited(state.graph()->nodes.first(), u"Later"_s, u"text"_s);
    state.replaceNodes({edited});
    awaitTask(std::move(saving));
    QVERIFY(state.dirty());
    // Taking over the new version matters: the next save would otherwise send 3 and be out of
    // date.
    QCOMPARE(state.graph()->canvas.lockVersion, 4);
    QCOMPARE(state.graph()->nodes.first().title(), u"Later"_s);

    m_fixture->service.route("PUT", kGraphPath, savedAnswer(5));
    // A copy taken before the save, because the graph changes when the answer comes in.
    StudioCanvasGraph expected = *state.graph();
    awaitTask(state.save());
    const QList<RecordedRequest> puts = m_fixture->service.requests("PUT", kGraphPath);
    QCOMPARE(puts.size(), 2);
    QCOMPARE(bodyOf(puts.last()), toJsonBytes(StudioService::canvasGraphBody(expected)));
    QVERIFY(bodyOf(puts.last()).contains(R"("expectedLockVersion":4)"));
    QVERIFY(!state.dirty());
}

// The reload starts first but answers last, with the old version 3 and x at 0. The save finishes
// in between, so the late answer is outdated and must not replace the saved graph.
void TestStudioCanvasWorkspaceState::saveDuringReloadWins()
{
    StudioCanvasWorkspacePageState &state = load(graphJson(3, Json::array({textNode("a", 0, 0)})));
    // Replaces the immediate answer used by load with a slow one, so that the save can overtake
    // it.
    m_fixture->service.route(
        "GET",
        kPath,
        FakeResponse::json(graphJson(3, Json::array({textNode("a", 0, 0)}))).withDelay(300));
    m_fixture->service.route("PUT", kGraphPath, savedAnswer(4));
    state.moveNode(u"a"_s, QPointF(7, 0));
    QCoro::Task<> reloading = state.load();
    QVERIFY(state.loading());
    awaitTask(state.save());
    awaitTask(std::move(reloading));
    QVERIFY(!state.loading());
    QVERIFY(!state.dirty());
    QCOMPARE(state.graph()->canvas.lockVersion, 4);
    QCOMPARE(state.graph()->nodes.first().x, 7.0);
}

// A 409 answer keeps the local move and shows the server's message. The reload does the reverse:
// it takes the server's version 6 and position 1, and drops both the move and the notice.
void TestStudioCanvasWorkspaceState::staleSaveKeepsChangesAndReloadDropsThem()
{
    StudioCanvasWorkspacePageState &state = load(graphJson(3, Json::array({textNode("a", 0, 0)})));
    m_fixture->service.route(
        "PUT",
        kGraphPath,
        FakeResponse::error(409, u"conflict"_s, u"This canvas was changed elsewhere."_s));
    state.moveNode(u"a"_s, QPointF(9, 0));
    awaitTask(state.save());
    QVERIFY(state.dirty());
    QCOMPARE(state.notice(), std::optional<QString>(u"This canvas was changed elsewhere."_s));
    QCOMPARE(state.graph()->nodes.first().x, 9.0);
    m_fixture->service.route(
        "GET", kPath, FakeResponse::json(graphJson(6, Json::array({textNode("a", 1, 0)}))));
    awaitTask(state.load());
    QVERIFY(!state.dirty());
    QVERIFY(!state.notice());
    QCOMPARE(state.graph()->canvas.lockVersion, 6);
    QCOMPARE(state.graph()->nodes.first().x, 1.0);
}

// No route is set up for the PUT; a clean state must return before it sends anything.
void TestStudioCanvasWorkspaceState::saveWithoutChangesSendsNothing()
{
    StudioCanvasWorkspacePageState &state = load(graphJson(3, Json::array({textNode("a", 0, 0)})));
    awaitTask(state.save());
    QCOMPARE(m_fixture->service.requests("PUT", kGraphPath).size(), 0);
}

// Needs no widgets, so a QCoreApplication is enough; its event loop still delivers the delayed
// answers.
QTEST_GUILESS_MAIN(TestStudioCanvasWorkspaceState)
#include "tst_studio_canvas_workspace_state.moc"
