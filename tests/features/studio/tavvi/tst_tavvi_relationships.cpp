/*
 * Tests the relationships page from the inside out: the derivation that turns a draft and its
 * stored records into characters, edges and graph nodes, then the editing state with its save,
 * edit and lock rules, then the page driven by mouse, keyboard and accessibility actions. Drafts
 * are written as JSON text, and many results are compared as short strings, so that a failure
 * shows the content. State tests pass a permission callback and texts straight to the state. Page
 * tests use Window, whose open starts the page and records in a shared outcome whether it closed
 * and with what result.
 */
#include "tavvi_test_support.h"
#include "tavvi_test_window.h"

#include "features/studio/tavvi/tavvi_relationship_graph.h"
#include "features/studio/tavvi/tavvi_relationship_list_view.h"
#include "features/studio/tavvi/tavvi_relationship_row_model.h"
#include "features/studio/tavvi/tavvi_relationships.h"
#include "features/studio/tavvi/tavvi_relationships_derivation.h"
#include "features/studio/tavvi/tavvi_relationships_state.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Where shots() puts its pictures; the other tests write none.
const QString kShots = u"/tmp/shots/tavvi-relationships"_s;

// Writes a directed edge as a>b:rival and an undirected one as a-b:rival, in list order, so one
// comparison covers ends, direction, label and order. Spaces in a label stay visible, and an empty
// list gives an empty string.
QString edgesText(const QList<TavviRelationshipEdge> &edges)
{
    QStringList parts;
    for (const TavviRelationshipEdge &edge : edges)
        parts.append(edge.from + (edge.directed ? u">"_s : u"-"_s) + edge.to + u':' + edge.label);
    return parts.join(u" | "_s);
}

// Gives a=Ann | b=Ben in list order, which makes the order of characters and graph nodes part of
// each comparison.
QString namesText(const TavviGraphNames &names)
{
    QStringList parts;
    for (const auto &[id, name] : names)
        parts.append(id + u'=' + name);
    return parts.join(u" | "_s);
}

TavviStrings textsIn(bool chinese)
{
    return TavviStrings(chinese ? AppStrings::chinese() : AppStrings::english());
}

// Three characters a, b, c.
const QByteArray kCast =
    R"([{"id":"a","name":"Ann"},{"id":"b","name":"Ben"},{"id":"c","name":"Cai"}])";

// Pastes both arguments in as they are, so each has to be a complete JSON array.
QByteArray draftWith(const QByteArray &characters, const QByteArray &shots = "[]")
{
    return R"({"characters":)" + characters + R"(,"shots":)" + shots + "}";
}

// A window for the relationships page, which it opens over its first route.
struct Window : TavviTestWindow
{
    using TavviTestWindow::TavviTestWindow;

    // Opens a page on draft; the result lands in result once the page closes.
    TavviRelationshipsPage *open(const QByteArray &draft, std::function<bool()> canEdit)
    {
        page = new TavviRelationshipsPage(j(draft), std::move(canEdit));
        // The task may end after the window: it writes into an outcome it shares.
        runDetached([](QWidget *root,
                       TavviRelationshipsPage *page,
                       std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
            // The lambda takes what it needs as parameters and captures nothing. A coroutine
            // copies its parameters into its own frame, while captures would live in the closure,
            // which is gone once the statement ends.
            outcome->result = co_await TavviRelationshipsPage::open(root, page);
            // Set after the result, so a test that waits for closed can read the result at once.
            outcome->closed = true;
        }(root, page, outcome));
        // Handles the events that opening has left pending before callers look at the page's
        // controls.
        QCoreApplication::processEvents();
        return page;
    }

    // Searches below the page, not the window, so the page has to be still open; a name that is
    // not there gives null.
    template <typename T> T *find(const QString &name) const { return page->findChild<T *>(name); }
    void shoot(const QString &name) const { TavviTestWindow::shoot(kShots, name); }

    QPointer<TavviRelationshipsPage> page;
    // Closed without a result means that the user went back, closed with one that the list was
    // applied. Both fields are needed, because a page that is still open has no result either.
    struct Outcome
    {
        std::optional<Json> result;
        bool closed = false;
    };
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

// Chooses value in a select field through its menu and the keyboard.
// Opened by a screen reader's press, chosen in its list by the keyboard.
void choose(ModalSelectField *field, const QString &value)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(field->isMenuOpen());
    QListView *list = field->menu()->optionList();
    // Takes the menu's rows and the field's options to be in the same order. An empty value finds
    // the option whose value turns into an empty string, which for the focus select is the one for
    // all characters.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (field->options().at(row).value.toString() == value) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Return);
            // Waits for the menu to close, so that the caller's next step does not act on an open
            // menu.
            QTRY_VERIFY(!field->isMenuOpen());
            return;
        }
    }
    // Ends this helper, not the test that called it; the same goes for the checks above.
    QFAIL("no such option");
}

// Finds a card's button by its accessible name among the children of the list item. A missing
// list, row or name gives null, which press then reports as a failure.
QAccessibleInterface *rowButton(TavviRelationshipListView *view, int row, const QString &name)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *item = list ? list->child(row) : nullptr;
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->text(QAccessible::Name) == name)
            return item->child(i);
    }
    return nullptr;
}

void press(QAccessibleInterface *button)
{
    QVERIFY(button);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One round of events, which the tests find enough for the buttons on a card. A QPushButton
    // clicks later than that after its accessible press, so callers wait for the effect
    // themselves.
    QCoreApplication::processEvents();
}

} // namespace

// Each test builds its own state or window, so none depends on what another has left behind.
class TestTavviRelationships : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivation_data();
    void derivation();
    void sharedShotsInChinese();
    void rowTexts_data();
    void rowTexts();
    void assetIdFromName();

    void saveRules_data();
    void saveRules();
    void limitHoldsForNewEntriesOnly();
    void editedEntryMovesLast();
    void idlessEntryEditedOnceLeavesOneEntry();
    void lockedStopsEveryAction();
    void keystrokeDoesNotDeriveAgain();

    void noCharactersShowsRawIdCards();
    void oneCharacterHasNoFocusSelect();
    void staleFocusShowsAll();
    void backReturnsNone();
    void applyReturnsTheListAsJson();
    void drivenThroughAccessibility();
    void keyboardReachesCardButtons();
    void overlongStoredTextsAreSavedAsShown();
    void shots();
};

// The column records holds what exists before the focus filters it, and visible what is left
// afterwards. effectiveFocus is empty when the focus asked for was none or was not accepted.
void TestTavviRelationships::derivation_data()
{
    QTest::addColumn<QByteArray>("draft");
    QTest::addColumn<QByteArray>("edges");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("effectiveFocus");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("nodes");

    // The draft has a stored record, but neither x nor y is a character, so nothing comes of it.
    QTest::newRow("no characters")
        << draftWith("[]") << QByteArray(R"([{"from":"x","to":"y","label":"l"}])") << QString()
        << QString() << QString() << QString() << QString() << QString();
    // The later Anna replaces the name Ann but keeps the place of the first a. The number 7 does
    // not serve as an id, so Alice gets one made from her name, the same as in assetIdFromName.
    // Tom's asset type is not text and does not rule him out, while prop does rule out the lamp.
    QTest::newRow("other asset types, a repeated id, an id of another kind")
        << draftWith(R"([{"id":"a","name":"Ann"},{"id":"p","name":"Lamp","assetType":"prop"},
                        {"id":"b","name":"Ben","assetType":"character"},{"id":"a","name":"Anna"},
                        {"id":7,"name":"Alice"},{"id":"t","name":"Tom","assetType":3}])")
        << QByteArray("[]") << QString()
        << u"a=Anna | b=Ben | asset-1ea1f9a444bb86b5=Alice | t=Tom"_s << QString() << QString()
        << QString() << u"a=Anna | b=Ben | asset-1ea1f9a444bb86b5=Alice | t=Tom"_s;
    // The sources differ over blank labels: a script relation with one is dropped, while a stored
    // record with an empty label stays, hence b>a: with nothing after the colon. Both drop records
    // from a character to itself, to an unknown id or without a text label, and entries that are
    // not objects. Script relations come before stored ones.
    QTest::newRow("script relations: blank, itself, no character, not text; kept untrimmed")
        << draftWith(R"([{"id":"a","name":"Ann","relations":[
                           {"target":"b","label":"   "},{"target":"a","label":"self"},
                           {"target":"lamp","label":"owns"},{"target":"b","label":5},
                           {"target":"b","label":" old friend "},"junk"]},
                         {"id":"b","name":"Ben","relations":{"target":"a"}}])")
        << QByteArray(R"([{"from":"b","to":"a","label":""},{"from":"b","to":"b","label":"x"},
                         {"from":"b","to":"zed","label":"x"},{"from":"a","to":"b"}, 3])")
        << QString() << u"a=Ann | b=Ben"_s << u"a>b: old friend  | b>a:"_s << QString()
        << u"a>b: old friend  | b>a:"_s << u"a=Ann | b=Ben"_s;
    // A valid focus stays in the graph even if no record touches it, so one node is left and not
    // an empty graph.
    QTest::newRow("a focus without visible records")
        << draftWith(kCast) << QByteArray(R"([{"from":"a","to":"b","label":"rival"}])") << u"c"_s
        << u"a=Ann | b=Ben | c=Cai"_s << u"a>b:rival"_s << u"c"_s << QString() << u"c=Cai"_s;
    // b and c share two shots, but a single directed record turns the counting off. This is
    // decided before the focus filters, so a focus on c shows nothing and does not fall back to
    // shared shots.
    QTest::newRow("directed records rule out shared shots, even hidden by the focus")
        << draftWith(kCast, R"([{"characterIds":["b","c"]},{"characterIds":["b","c"]}])")
        << QByteArray(R"([{"from":"a","to":"b","label":"rival"}])") << u"c"_s
        << u"a=Ann | b=Ben | c=Cai"_s << u"a>b:rival"_s << u"c"_s << QString() << u"c=Cai"_s;
    // A shot counts once for a pair, however often it lists them. The pair reads B-b because B has
    // the smaller code unit, although b comes first in the draft. The number 1 and the unknown id
    // nobody are passed over.
    QTest::newRow("a character twice in one shot, ids sorted by code unit")
        << draftWith(R"([{"id":"b","name":"Ben"},{"id":"B","name":"Big"}])",
                     R"([{"characterIds":["b","B","b",1,"B","nobody"]}])")
        << QByteArray("[]") << QString() << u"b=Ben | B=Big"_s << u"B-b:1 shared shots"_s
        << QString() << u"B-b:1 shared shots"_s << u"b=Ben | B=Big"_s;
    // a-b appears in the second, third and fifth shot, which makes 3; the fourth has text in place
    // of a list and adds nothing. a-c comes first because it was met first, whatever its count.
    // The focus on b then leaves a-b.
    QTest::newRow("three shared shots and one, in first-counted order")
        << draftWith(kCast,
                     R"([{"characterIds":["c","a"]},{"characterIds":["b","a"]},
                         {"characterIds":["a","b"]},{"characterIds":"a"},
                         {"characterIds":["a","b","a"]}])")
        << QByteArray("[]") << u"b"_s << u"a=Ann | b=Ben | c=Cai"_s
        << u"a-c:1 shared shots | a-b:3 shared shots"_s << u"b"_s << u"a-b:3 shared shots"_s
        << u"b=Ben | a=Ann"_s;
    // Episode 2 is the current one, so the shots at the top of the draft, with b and c, replace
    // those stored for it. Counting the stored ones too would add a pair a-c. Episode 1 supplies
    // a-b.
    QTest::newRow("episodes, with the working copy for the current one")
        << QByteArray(R"({"characters":)" + kCast + R"(,"episodeNumber":2,
                         "shots":[{"characterIds":["b","c"]}],
                         "episodes":[{"number":1,"shots":[{"characterIds":["a","b"]}]},
                                     {"number":2,"shots":[{"characterIds":["a","c"]}]}]})")
        << QByteArray("[]") << QString() << u"a=Ann | b=Ben | c=Cai"_s
        << u"a-b:1 shared shots | b-c:1 shared shots"_s << QString()
        << u"a-b:1 shared shots | b-c:1 shared shots"_s << u"a=Ann | b=Ben | c=Cai"_s;
    // An id that is not a character counts as no focus: every record is visible and every
    // character is a node, including c, which has no record.
    QTest::newRow("a stale focus")
        << draftWith(kCast) << QByteArray(R"([{"from":"a","to":"b","label":"rival"}])") << u"gone"_s
        << u"a=Ann | b=Ben | c=Cai"_s << u"a>b:rival"_s << QString() << u"a>b:rival"_s
        << u"a=Ann | b=Ben | c=Cai"_s;
    // Under a focus the nodes follow the records and not the draft: b first, then c from the first
    // record and a from the second. The third record adds nobody, since both its ends are already
    // in.
    QTest::newRow("graph nodes: the focus, then the ends met")
        << draftWith(kCast)
        << QByteArray(R"([{"from":"c","to":"b","label":"x"},{"from":"b","to":"a","label":"y"},
                         {"from":"a","to":"b","label":"z"}])")
        << u"b"_s << u"a=Ann | b=Ben | c=Cai"_s << u"c>b:x | b>a:y | a>b:z"_s << u"b"_s
        << u"c>b:x | b>a:y | a>b:z"_s << u"b=Ben | c=Cai | a=Ann"_s;
}

void TestTavviRelationships::derivation()
{
    QFETCH(QByteArray, draft);
    QFETCH(QByteArray, edges);
    QFETCH(QString, focus);
    const TavviRelationshipsDerivation derived = TavviRelationshipsDerivation::derive(
        j(draft),
        j(edges),
        focus.isEmpty() ? std::nullopt : std::optional<QString>(focus),
        textsIn(false));
    QTEST(namesText(*derived.characters), "characters");
    // Directed records rule out shared-shot ones, so at most one of the two lists has entries, and
    // the > or - in the text tells which.
    QTEST(edgesText(derived.directed + derived.cooccurrence), "records");
    QTEST(derived.focus.value_or(QString()), "effectiveFocus");
    QTEST(edgesText(*derived.visible), "visible");
    QTEST(namesText(*derived.nodes), "nodes");
}

// The count is part of the edge's label, so the label is made while deriving, in the language of
// the texts passed in.
void TestTavviRelationships::sharedShotsInChinese()
{
    const TavviRelationshipsDerivation derived = TavviRelationshipsDerivation::derive(
        j(draftWith(kCast, R"([{"characterIds":["a","b"]},{"characterIds":["a","b"]}])")),
        Json::array(),
        std::nullopt,
        textsIn(true));
    QCOMPARE(edgesText(derived.cooccurrence), u"a-b:2 次同场"_s);
}

// A shared-shot card puts a dot between the names and the count below. A directed one has an
// arrow, then the label after a full-width colon, in English as well. Its subtitle names the
// source and adds the description after a dot; with an empty description the dot goes too.
void TestTavviRelationships::rowTexts_data()
{
    QTest::addColumn<QByteArray>("draft");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QStringList>("rows");
    const QByteArray withRelation =
        R"([{"id":"a","name":"Ann","relations":[{"target":"b","label":"  trusts  ",)"
        R"("desc":"An old friend"}]},{"id":"b","name":"Ben"},{"id":"c","name":"Cai"}])";
    const QByteArray withoutDesc =
        R"([{"id":"a","name":"Ann","relations":[{"target":"b","label":"trusts","desc":""}]},)"
        R"({"id":"b","name":"Ben"},{"id":"c","name":"Cai"}])";
    QTest::newRow("shared shots")
        << draftWith(kCast, R"([{"characterIds":["a","b"]},{"characterIds":["b","a"]}])")
        << QString() << false << QStringList{u"Ann · Ben | 2 shared shots"_s};
    QTest::newRow("a script relation keeps its label's spaces")
        << draftWith(withRelation) << QString() << false
        << QStringList{u"Ann → Ben：  trusts   | From script analysis · An old friend"_s};
    QTest::newRow("an empty description, in Chinese")
        << draftWith(withoutDesc) << QString() << true
        << QStringList{u"Ann → Ben：trusts | 剧本解析"_s};
    // c has no part in the relation, so the focus empties the list of cards just as it filters the
    // graph's edges.
    QTest::newRow("a focus on a third character")
        << draftWith(withRelation) << u"c"_s << false << QStringList();
}

void TestTavviRelationships::rowTexts()
{
    QFETCH(QByteArray, draft);
    QFETCH(QString, focus);
    QFETCH(bool, chinese);
    QFETCH(QStringList, rows);
    TavviRelationshipsState state(
        j(draft), [] { return true; }, textsIn(chinese));
    // For an empty column setFocus is not called at all, so the state stays without a focus.
    if (!focus.isEmpty())
        state.setFocus(focus);
    QStringList shown;
    for (const TavviRelationshipRowModel::Row &row : TavviRelationshipRowModel::rowsOf(state))
        shown.append(row.title + u" | "_s + row.subtitle);
    QCOMPARE(shown, rows);
}

// Records name their ends by id, so a character without one has to get the same id every time.
// Another way of making it would leave stored records pointing at nobody.
void TestTavviRelationships::assetIdFromName()
{
    const TavviRelationshipsDerivation derived = TavviRelationshipsDerivation::derive(
        j(draftWith(R"([{"name":"Alice"}])")), Json::array(), std::nullopt, textsIn(false));
    QCOMPARE(namesText(*derived.characters), u"asset-1ea1f9a444bb86b5=Alice"_s);
}

// enabled is what canSave says before the save, and after is the list once save has run. The
// duplicate rows have enabled true and an unchanged list, so the button does not give a duplicate
// away.
void TestTavviRelationships::saveRules_data()
{
    QTest::addColumn<QByteArray>("edges");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("after");

    const QByteArray one = R"([{"id":"e1","from":"a","to":"b","label":"rival","desc":""}])";
    QTest::newRow("new entry, trimmed")
        << QByteArray("[]") << u"a"_s << u"b"_s << u" ally "_s << true
        << QByteArray(R"([{"id":")" + fixedId(1) +
                      R"(","from":"a","to":"b","label":"ally","desc":"why"}])");
    QTest::newRow("a duplicate is ignored silently")
        << one << u"a"_s << u"b"_s << u"rival "_s << true << one;
    // A duplicate is told by its ends and its trimmed label; ids play no part. The stored entry is
    // not given an id on this occasion either.
    QTest::newRow("a duplicate among entries without an id")
        << QByteArray(R"([{"from":"a","to":"b","label":"rival"}])") << u"a"_s << u"b"_s
        << u"rival"_s << true << QByteArray(R"([{"from":"a","to":"b","label":"rival"}])");
    QTest::newRow("the same ends") << one << u"a"_s << u"a"_s << u"x"_s << false << one;
    QTest::newRow("not a character") << one << u"a"_s << u"zed"_s << u"x"_s << false << one;
    // Both the plain space and U+3000, the ideographic space, count as white space, so the trimmed
    // label is empty.
    QTest::newRow("a blank label") << one << u"a"_s << u"b"_s << u" \u3000"_s << false << one;
}

void TestTavviRelationships::saveRules()
{
    QFETCH(QByteArray, edges);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    // Held for the whole test to make new ids predictable: the first one made is fixedId(1).
    const FixedSources sources;
    TavviRelationshipsState state(
        j(R"({"characters":)" + kCast + R"(,"webDetails":{"relationships":)" + edges + "}}"),
        [] { return true; },
        textsIn(false));
    state.setFrom(from);
    state.setTo(to);
    state.setLabel(label);
    state.setDescription(u" why "_s);
    QCOMPARE(state.canSave(), enabled);
    // Called even when canSave is false, because save has to refuse by itself and not count on a
    // disabled button.
    state.save();
    QTEST(text(state.edges()), "after");
    // The ends stay chosen for the next entry.
    QCOMPARE(state.from().value_or(QString()), from);
    QCOMPARE(state.to().value_or(QString()), to);
}

// A full list refuses an addition, but an edit replaces an entry and leaves the number as it was,
// so it must go through. Otherwise a full list could not be corrected without deleting from it
// first.
void TestTavviRelationships::limitHoldsForNewEntriesOnly()
{
    Json edges = Json::array();
    // The labels l0, l1 and so on differ, so the entries do not count as duplicates of each other.
    for (int i = 0; i < TavviRelationshipsState::kEntryLimit; ++i)
        edges.push_back({{"id", "e" + std::to_string(i)},
                         {"from", "a"},
                         {"to", "b"},
                         {"label", "l" + std::to_string(i)}});
    Json draft = j(draftWith(kCast));
    draft["webDetails"]["relationships"] = edges;
    TavviRelationshipsState state(
        draft, [] { return true; }, textsIn(false));
    state.setFrom(u"a"_s);
    state.setTo(u"c"_s);
    state.setLabel(u"new"_s);
    QVERIFY(!state.canSave());
    QVERIFY(!state.save());
    // Loads the first entry over the values typed before, so the save below changes the record
    // from a to b and is no longer the refused one from a to c.
    QVERIFY(state.edit(0));
    state.setLabel(u"changed"_s);
    QVERIFY(state.canSave());
    QVERIFY(state.save());
    QCOMPARE(int(state.edges().size()), TavviRelationshipsState::kEntryLimit);
    // Compared as JSON text, hence the quotes inside the expected value.
    QCOMPARE(text(state.edges().back()["label"]), QByteArray("\"changed\""));
}

// Saving an edit takes the old entry out and appends the new one, so e1 keeps its id but lands
// behind e2. The entry that was not edited stays as it was stored: e2 does not gain an empty desc.
void TestTavviRelationships::editedEntryMovesLast()
{
    TavviRelationshipsState state(
        j(R"({"characters":)" + kCast + R"(,"webDetails":{"relationships":[
            {"id":"e1","from":"a","to":"b","label":"one","desc":"first"},
            {"id":"e2","from":"b","to":"c","label":"two"}]}})"),
        [] { return true; },
        textsIn(false));
    QVERIFY(state.edit(0));
    QCOMPARE(state.editingId().value_or(QString()), u"e1"_s);
    QCOMPARE(state.label(), u"one"_s);
    QCOMPARE(state.description(), u"first"_s);
    state.setLabel(u"one again"_s);
    QVERIFY(state.save());
    QCOMPARE(text(state.edges()),
             QByteArray(R"([{"id":"e2","from":"b","to":"c","label":"two"},)"
                        R"({"id":"e1","from":"a","to":"b","label":"one again","desc":"first"}])"));
    // The form is ready for a new entry after the save. A leftover editing id would make the next
    // entry replace this one.
    QVERIFY(!state.editingId());
    QCOMPARE(state.label(), QString());
    const QList<TavviRelationshipRowModel::Row> rows = TavviRelationshipRowModel::rowsOf(state);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().title, u"Ann → Ben：one again"_s);
}

// An entry without an id gets one when it is opened for editing, not when it is saved, and the
// save then replaces the entry where it might have added a copy. The other entry's numeric id 4 is
// kept as a number.
void TestTavviRelationships::idlessEntryEditedOnceLeavesOneEntry()
{
    const FixedSources sources;
    TavviRelationshipsState state(
        j(R"({"characters":)" + kCast + R"(,"webDetails":{"relationships":[
            {"from":"a","to":"b","label":"one"},{"from":"b","to":"c","label":"two","id":4}]}})"),
        [] { return true; },
        textsIn(false));
    QVERIFY(state.edit(0));
    QCOMPARE(state.editingId().value_or(QString()), QString::fromLatin1(fixedId(1)));
    state.setLabel(u"one, edited"_s);
    QVERIFY(state.save());
    QCOMPARE(text(state.edges()),
             R"([{"from":"b","to":"c","label":"two","id":4},{"id":")" + fixedId(1) +
                 R"(","from":"a","to":"b","label":"one, edited","desc":""}])");
}

void TestTavviRelationships::lockedStopsEveryAction()
{
    // Captured by reference and changed after the state exists, which shows that the state asks
    // again at each action and does not keep the first answer. Declared before the state, so it
    // outlives it.
    bool allowed = true;
    TavviRelationshipsState state(
        j(R"({"characters":)" + kCast +
          R"(,"webDetails":{"relationships":[{"id":"e1","from":"a","to":"b","label":"one"}]}})"),
        [&allowed] { return allowed; },
        textsIn(false));
    state.setFrom(u"a"_s);
    state.setTo(u"c"_s);
    // Completes a valid entry, so that nothing but the lock can be the reason why save refuses.
    state.setLabel(u"new"_s);
    const QByteArray before = text(state.edges());
    allowed = false;
    QVERIFY(!state.save());
    QVERIFY(!state.edit(0));
    QVERIFY(!state.remove(0));
    QVERIFY(!state.apply());
    QCOMPARE(text(state.edges()), before);
    QVERIFY(!state.editingId());
}

void TestTavviRelationships::keystrokeDoesNotDeriveAgain()
{
    TavviRelationshipsState state(
        j(draftWith(kCast)), [] { return true; }, textsIn(false));
    // Kept as a shared pointer, so the comparison below is about the object: a new derivation with
    // equal names would fail it. That matters because the graph's painter takes an equal list in
    // another object for a change.
    const auto characters = state.derived().characters;
    QSignalSpy changed(&state, &TavviRelationshipsState::changed);
    QSignalSpy label(&state, &TavviRelationshipsState::labelChanged);
    state.setLabel(u"r"_s);
    state.setLabel(u"ri"_s);
    state.setDescription(u"d"_s);
    // Typing must not send changed, which setFocus does. The label has a signal of its own, sent
    // once for each new value.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(label.count(), 2);
    QCOMPARE(state.derived().characters, characters);
    state.setFocus(u"a"_s);
    QCOMPARE(changed.count(), 1);
}

// Without characters there is nothing to draw or choose, so graph, form and focus select are
// hidden. The stored records stay within reach all the same: derive drops such a record, but its
// card is shown, with the raw ids x and y in place of names, and applying is still possible.
void TestTavviRelationships::noCharactersShowsRawIdCards()
{
    Window window;
    window.open(R"({"characters":[],"webDetails":{"relationships":[
        {"id":"e1","from":"x","to":"y","label":"knows","desc":"old"}]}})",
                [] { return true; });
    QVERIFY(window.find<QLabel>(u"tavvi-relationship-no-characters"_s)->isVisible());
    QVERIFY(!window.page->graph()->isVisible());
    QVERIFY(!window.find<QWidget>(u"tavvi-relationship-form"_s)->isVisible());
    QVERIFY(!window.find<ModalSelectField>(u"tavvi-relationship-focus"_s)->isVisible());
    const QList<TavviRelationshipRowModel::Row> rows = window.page->rowModel()->rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().title, u"x → y：knows"_s);
    QCOMPARE(rows.first().subtitle, u"old"_s);
    QVERIFY(window.find<QPushButton>(u"tavvi-relationship-apply"_s)->isVisible());
}

// One character is enough for the graph and the form. Just the focus select is hidden, as there is
// nothing to choose between.
void TestTavviRelationships::oneCharacterHasNoFocusSelect()
{
    Window window;
    window.open(draftWith(R"([{"id":"a","name":"Ann"}])"), [] { return true; });
    QVERIFY(!window.find<ModalSelectField>(u"tavvi-relationship-focus"_s)->isVisible());
    QVERIFY(window.page->graph()->isVisible());
    QVERIFY(window.find<QWidget>(u"tavvi-relationship-form"_s)->isVisible());
    QCOMPARE(window.find<QLabel>(u"tavvi-relationship-heading"_s)->text(), u"Relationships (0)"_s);
    QVERIFY(window.find<QLabel>(u"tavvi-relationship-none"_s)->isVisible());
}

void TestTavviRelationships::staleFocusShowsAll()
{
    Window window;
    window.open(
        R"({"characters":)" + kCast +
            R"(,"webDetails":{"relationships":[{"id":"e1","from":"a","to":"b","label":"one"}]}})",
        [] { return true; });
    auto *focus = window.find<ModalSelectField>(u"tavvi-relationship-focus"_s);
    choose(focus, u"c"_s);
    // Nothing is left for c, since the one record joins a and b.
    QCOMPARE(window.find<QLabel>(u"tavvi-relationship-heading"_s)->text(), u"Relationships (0)"_s);
    QCOMPARE(window.page->rowModel()->rowCount(), 0);
    // The focused character goes from the draft: every record shows again.
    window.page->setDraft(j(draftWith(R"([{"id":"a","name":"Ann"},{"id":"b","name":"Ben"}])")));
    QCOMPARE(focus->value().toString(), QString());
    QCOMPARE(focus->accessibleName(), u"Focus character: All characters"_s);
    // The new draft has no relationships of its own, yet one record shows: the state goes on with
    // the list being edited and takes just the characters from the draft.
    QCOMPARE(window.find<QLabel>(u"tavvi-relationship-heading"_s)->text(), u"Relationships (1)"_s);
}

void TestTavviRelationships::backReturnsNone()
{
    Window window;
    window.open(
        R"({"characters":)" + kCast +
            R"(,"webDetails":{"relationships":[{"id":"e1","from":"a","to":"b","label":"one"}]}})",
        [] { return true; });
    // Makes a change that can be lost, so the test shows that going back returns nothing even
    // after an edit.
    QVERIFY(window.page->state().remove(0));
    window.navigator->maybePop();
    QTRY_VERIFY(window.outcome->closed);
    QVERIFY(!window.outcome->result);
}

// Entries that were not touched come back as they were: the one without an id still has none, and
// odd, which is not even an object, keeps its place. The new entry is appended behind them.
void TestTavviRelationships::applyReturnsTheListAsJson()
{
    const FixedSources sources;
    Window window;
    window.open(
        R"({"characters":)" + kCast +
            R"(,"webDetails":{"relationships":[{"from":"a","to":"b","label":"one"},"odd"]}})",
        [] { return true; });
    TavviRelationshipsState &state = window.page->state();
    state.setFrom(u"b"_s);
    state.setTo(u"c"_s);
    // Typed into the field and not set on the state, so the way from the field through the state
    // to the save button is covered too.
    window.find<CountedTextField>(u"tavvi-relationship-label"_s)->setText(u"  two "_s);
    QVERIFY(window.find<QPushButton>(u"tavvi-relationship-save"_s)->isEnabled());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-relationship-save"_s), Qt::LeftButton);
    // The page closes on this click and may take its state along, so from here on the test looks
    // at the outcome alone.
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-relationship-apply"_s), Qt::LeftButton);
    QTRY_VERIFY(window.outcome->closed);
    QVERIFY(window.outcome->result);
    QCOMPARE(text(*window.outcome->result),
             R"([{"from":"a","to":"b","label":"one"},"odd",{"id":")" + fixedId(1) +
                 R"(","from":"b","to":"c","label":"two","desc":""}])");
}

// Goes through focus, add, edit, delete and apply in one sitting, each step building on the list
// the one before has left.
void TestTavviRelationships::drivenThroughAccessibility()
{
    const FixedSources sources;
    Window window;
    window.open(
        R"({"characters":)" + kCast +
            R"(,"webDetails":{"relationships":[{"id":"e1","from":"a","to":"b","label":"one"},
                        {"id":"e2","from":"b","to":"c","label":"two"}]}})",
        [] { return true; });
    TavviRelationshipListView *rows = window.page->rows();
    // Focus: the select opened by its press action.
    choose(window.find<ModalSelectField>(u"tavvi-relationship-focus"_s), u"a"_s);
    // a has a part in e1 alone, so one card is left; the empty value below brings both back.
    QCOMPARE(window.page->rowModel()->rowCount(), 1);
    choose(window.find<ModalSelectField>(u"tavvi-relationship-focus"_s), QString());
    QCOMPARE(window.page->rowModel()->rowCount(), 2);
    // Add.
    choose(window.find<ModalSelectField>(u"tavvi-relationship-from"_s), u"c"_s);
    choose(window.find<ModalSelectField>(u"tavvi-relationship-to"_s), u"a"_s);
    auto *label = window.find<CountedTextField>(u"tavvi-relationship-label"_s);
    QTest::keyClicks(label->editor(), u"cousin"_s);
    QAccessibleInterface *save = QAccessible::queryAccessibleInterface(
        window.find<QPushButton>(u"tavvi-relationship-save"_s));
    // A button's accessible press clicks it a moment later.
    press(save);
    QTRY_COMPARE(window.page->rowModel()->rowCount(), 3);
    // Edit the first card, then delete the second.
    press(rowButton(rows, 0, u"Edit"_s));
    QCOMPARE(label->text(), u"one"_s);
    label->setText(u"one, edited"_s);
    press(save);
    // The save empties the label field, which shows that the delayed click has arrived. A delete
    // before that would meet the list in its old order.
    QTRY_VERIFY(label->text().isEmpty());
    // Row 0 is e2 by now. Saving e1 has moved it to the end, so the order was e2, cousin, e1, and
    // the delete leaves the last two.
    press(rowButton(rows, 0, u"Delete"_s));
    QCOMPARE(text(window.page->state().edges()),
             R"([{"id":")" + fixedId(1) +
                 R"(","from":"c","to":"a","label":"cousin","desc":""},)"
                 R"({"id":"e1","from":"a","to":"b","label":"one, edited","desc":""}])");
    // Apply.
    press(QAccessible::queryAccessibleInterface(
        window.find<QPushButton>(u"tavvi-relationship-apply"_s)));
    QTRY_VERIFY(window.outcome->closed);
    QVERIFY(window.outcome->result);
    QCOMPARE(int(window.outcome->result->size()), 2);
}

// Imported entries may hold texts over the form's limits; the fields cut them on editing.
void TestTavviRelationships::overlongStoredTextsAreSavedAsShown()
{
    // Ten characters over the label's limit of 120; the description below is ten over its limit of
    // 2000.
    const QString label(130, u'l');
    const QString description(2010, u'd');
    Window window;
    window.open(R"({"characters":)" + kCast + R"(,"webDetails":{"relationships":[{"id":"e1",)" +
                    R"("from":"a","to":"b","label":")" + label.toUtf8() + R"(","desc":")" +
                    description.toUtf8() + R"("}]}})",
                [] { return true; });
    press(rowButton(window.page->rows(), 0, u"Edit"_s));
    auto *shownLabel = window.find<CountedTextField>(u"tavvi-relationship-label"_s);
    QTRY_COMPARE(shownLabel->text(), label.left(120));
    // The state has to hold the cut text as well. If just the fields were cut, the save would
    // write text that the form never showed.
    QCOMPARE(window.page->state().label(), label.left(120));
    QCOMPARE(window.page->state().description(), description.left(2000));
    press(QAccessible::queryAccessibleInterface(
        window.find<QPushButton>(u"tavvi-relationship-save"_s)));
    QTRY_VERIFY(shownLabel->text().isEmpty());
    const Json saved = window.page->state().edges().at(0);
    QCOMPARE(saved.at("label").get<QString>(), label.left(120));
    QCOMPARE(saved.at("desc").get<QString>(), description.left(2000));
}

void TestTavviRelationships::keyboardReachesCardButtons()
{
    Window window;
    window.open(
        R"({"characters":)" + kCast +
            R"(,"webDetails":{"relationships":[{"id":"e1","from":"a","to":"b","label":"one"}]}})",
        [] { return true; });
    TavviRelationshipListView *rows = window.page->rows();
    rows->setFocus();
    rows->setCurrentIndex(rows->model()->index(0, 0));
    // The first Right goes to Edit and the second to Delete, and Space presses it. The empty list
    // at the end tells that Delete was the button reached.
    QTest::keyClick(rows, Qt::Key_Right);
    QTest::keyClick(rows, Qt::Key_Right);
    QTest::keyClick(rows, Qt::Key_Space);
    QCOMPARE(int(window.page->state().edges().size()), 0);
}

// Takes six screens in light and dark, each in English and Chinese, which makes 24 pictures.
// Nothing is compared; they are there to be looked at.
void TestTavviRelationships::shots()
{
    struct Screen
    {
        QString name;
        QByteArray draft;
        bool editable;
        // Focus and editing are not part of the draft, so they are set on the page's state once it
        // is open.
        QString focus;
        bool editing;
    };
    // A piece to paste behind the characters: it begins with a comma and leaves the outer brace to
    // the caller. The second record leads to ghost, who is not a character.
    const QByteArray relations =
        R"(,"webDetails":{"relationships":[{"id":"e1","from":"a","to":"b","label":"rival","desc":"Both want the ferry."},
           {"from":"b","to":"ghost","label":"haunted by"}]})";
    // Both strings are left open here; the list of screens adds the closing brackets when it joins
    // them.
    QByteArray dense = R"({"characters":[)";
    QByteArray denseEdges = R"(,"webDetails":{"relationships":[)";
    for (int i = 0; i < 30; ++i)
        dense += QByteArray(i ? "," : "") + R"({"id":"c)" + QByteArray::number(i) +
                 R"(","name":"Character )" + QByteArray::number(i + 1) + R"("})";
    // Twenty links are over the limit of 16, so the graph turns dense. Link i ends at character
    // (7i + 3) mod 30, for example link 4 at c1, since 31 mod 30 is 1. The distance 6i + 3 is odd
    // and so not a multiple of 30, which means that no link leads back to its own start.
    for (int i = 0; i < 20; ++i)
        denseEdges += QByteArray(i ? "," : "") + R"({"id":"d)" + QByteArray::number(i) +
                      R"(","from":"c)" + QByteArray::number(i) + R"(","to":"c)" +
                      QByteArray::number((i * 7 + 3) % 30) + R"(","label":"link )" +
                      QByteArray::number(i) + R"("})";
    const QList<Screen> screens = {
        {u"no-characters"_s, R"({"characters":[])" + relations + "}", true, {}, false},
        {u"shared-shots"_s,
         draftWith(
             kCast,
             R"([{"characterIds":["a","b"]},{"characterIds":["a","b","c"]},{"characterIds":["c","b"]}])"),
         true,
         {},
         false},
        {u"focus"_s, R"({"characters":)" + kCast + relations + "}", true, u"a"_s, false},
        {u"dense"_s, dense + "]" + denseEdges + "]}}", true, {}, false},
        {u"editing"_s, R"({"characters":)" + kCast + relations + "}", true, {}, true},
        {u"read-only"_s, R"({"characters":)" + kCast + relations + "}", false, {}, false},
    };
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            for (const Screen &screen : screens) {
                // A new window for each picture, so no focus or open edit carries over from the
                // one before.
                Window window(dark, chinese);
                // Copied so that the callback holds a value of its own and does not depend on
                // screen.
                const bool editable = screen.editable;
                TavviRelationshipsPage *page =
                    window.open(screen.draft, [editable] { return editable; });
                if (!screen.focus.isEmpty())
                    page->state().setFocus(screen.focus);
                if (screen.editing)
                    page->state().edit(0);
                window.shoot(screen.name + (dark ? u"-dark"_s : u"-light"_s) +
                             (chinese ? u"-zh"_s : u"-en"_s));
            }
        }
    }
}

QTEST_MAIN(TestTavviRelationships)
#include "tst_tavvi_relationships.moc"
