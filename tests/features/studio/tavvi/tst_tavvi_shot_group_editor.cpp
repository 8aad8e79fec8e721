/*
 * Checks the shot group editor at two levels. Some tests build the editor directly or push it
 * through Opened, then compare the group it holds or returns with the expected Json. Others use
 * Workspace, which opens a fixture project, reaches the editor through a shot card's button and
 * reads the result back from the page's draft and shots. Edits go in as key strokes, setText or
 * accessible presses, and the cards are rebuilt after a shot is added or deleted. For that reason
 * the tests wait for the new card count and look widgets up again instead of keeping old pointers.
 */
#include "tavvi_dev_account.h"
#include "tavvi_test_support.h"
#include "tavvi_test_window.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_desktop_section.h"
#include "features/studio/tavvi/tavvi_shot_groups.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/format_exception.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kShots = u"/tmp/shots/tavvi-shot-group"_s;

// The three framing values equal the ones addedShotGetsTheFixedDefaults expects of a newly added
// shot.
Json microShot(int id, const QString &desc = {})
{
    return {{"id", QString::number(id)},
            {"desc", desc},
            {"dialogue", ""},
            {"shotType", "中景"},
            {"cameraPos", "正面平拍"},
            {"cameraMove", "固定"}};
}

// Ids run from "1" to count, so groupOf(3) gives cards whose fields are found as "1-desc",
// "2-desc" and "3-desc".
Json groupOf(int count, const QString &desc = {})
{
    Json shots = Json::array();
    for (int i = 1; i <= count; ++i)
        shots.push_back(microShot(i, desc));
    return {{"sourcePrompt", "p"},
            {"blocking", ""},
            {"space", ""},
            {"axis", ""},
            {"movement", ""},
            {"shots", shots}};
}

// Goes through the accessible press action, so the button must also be reachable by assistive
// tools. A failed check returns from this helper only, not from the test that called it.
void press(QWidget *widget)
{
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(button && button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Keys are a shot id or "group", a dash and the Json key, as in "1-desc" or "group-axis". The
// result is null when there is no such field, which the delete test relies on.
CountedTextField *field(QWidget *page, const QString &key)
{
    return page->findChild<CountedTextField *>(key);
}

QList<QPushButton *> deletes(QWidget *page)
{
    return page->findChildren<QPushButton *>(u"tavvi-shot-group-delete"_s);
}

// The editor pushed over a window, with the result of its route once it closes.
struct Opened
{
    // An empty result means either "still open" or "left without applying"; closed tells the two
    // apart, so wait for it before reading result.
    struct Outcome
    {
        std::optional<Json> result;
        bool closed = false;
    };

    explicit Opened(Json group, bool dark = false, bool chinese = false)
        : window(dark, chinese, {900, 1200})
    {
        // The task may end as the window goes, after this; it keeps its outcome alive.
        runDetached(
            [](QWidget *root, Json group, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
                outcome->result = co_await TavviShotGroupEditor::open(root, std::move(group));
                outcome->closed = true;
            }(window.root, std::move(group), outcome));
    }

    TavviShotGroupEditor *editor() const
    {
        return window.navigator->findChild<TavviShotGroupEditor *>();
    }

    // Declared before window, so it is ready when the constructor body hands it to the task.
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    TavviTestWindow window;
};

// The workspace of the shot-group fixture project over the development service, on its
// storyboard.
struct Workspace
{
    Workspace() : window(false, false, {1280, 820})
    {
        page = account.openWorkspace(window.navigator, u"dev-tavvi-groups"_s);
        navigator = window.navigator;
        page->state().selectDesktopSection(TavviDesktopSection::editor, 2);
    }
    ~Workspace() { AppToast::hide(); }

    TavviShotGroupEditor *editor() const { return navigator->findChild<TavviShotGroupEditor *>(); }

    // Presses the shot card's "Edit shot group"; the editor is editor() once shown.
    void open(int shot) const
    {
        // The storyboard shows one shot card at a time, in list order.
        page->state().cardChanged(shot - 1);
        const QString name = u"tavvi-edit-group-"_s + QString::number(shot);
        QTRY_VERIFY_WITH_TIMEOUT(navigator->findChild<QPushButton *>(name), 10000);
        auto *button = navigator->findChild<QPushButton *>(name);
        QTRY_VERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(editor());
    }

    // Searches by id, not by position, and gives an empty Json when no shot has that id.
    Json shot(int id) const
    {
        for (const Json &entry : page->state().shots()) {
            if (JsonRead::integer(entry, "id") == id)
                return entry;
        }
        return {};
    }

    // Object keys are strings, so the id is converted: shot 3 is read from webDetails, shotGroups,
    // "1", "3".
    Json storedGroup(int id) const
    {
        return tavviPath(page->state().draft(),
                         {"webDetails", "shotGroups", "1", QString::number(id).toStdString()});
    }

    // Declared before window and so destroyed after it, which keeps the account alive while the
    // page is torn down.
    TavviDevAccount account;
    TavviTestWindow window;
    AppNavigator *navigator = nullptr;
    QPointer<TavviWorkspacePage> page;
};

} // namespace

class TestTavviShotGroupEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundsFollowTheCount_data();
    void boundsFollowTheCount();
    void addedShotGetsTheFixedDefaults();
    void deletingKeepsTheOthersTexts();
    void fieldsWriteIntoTheCopy();
    void applyReturnsTheGroupAndBackNone();
    void screenshots();
    void opensWithTheShotsGroup_data();
    void opensWithTheShotsGroup();
    void reopeningShowsTheSavedGroup();
    void tooLongGroupLeavesTheShot();
};

void TestTavviShotGroupEditor::boundsFollowTheCount_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<int>("cards");
    QTest::addColumn<bool>("deleteEnabled");
    QTest::addColumn<bool>("addEnabled");
    // A group keeps at least one shot and holds at most twelve. Delete is therefore off at 1 and
    // on from 2, and add is on at 11 and off at 12.
    QTest::newRow("one") << text(groupOf(1)) << 1 << false << true;
    QTest::newRow("two") << text(groupOf(2)) << 2 << true << true;
    QTest::newRow("eleven") << text(groupOf(11)) << 11 << true << true;
    QTest::newRow("twelve") << text(groupOf(12)) << 12 << true << false;
    // Malformed groups open as empty ones: no cards, but adding is allowed so the user can start a
    // list.
    QTest::newRow("no list") << QByteArray(R"({"blocking":"b"})") << 0 << false << true;
    QTest::newRow("not a list") << QByteArray(R"({"shots":"x"})") << 0 << false << true;
    QTest::newRow("not a map") << QByteArray("[1,2]") << 0 << false << true;
}

void TestTavviShotGroupEditor::boundsFollowTheCount()
{
    QFETCH(QByteArray, group);
    QFETCH(int, cards);
    QFETCH(bool, deleteEnabled);
    QFETCH(bool, addEnabled);
    TavviShotGroupEditor editor(j(group));
    const QList<QPushButton *> buttons = deletes(&editor);
    QCOMPARE(buttons.size(), cards);
    for (QPushButton *button : buttons)
        QCOMPARE(button->isEnabled(), deleteEnabled);
    QCOMPARE(editor.addButton()->isEnabled(), addEnabled);
    QVERIFY(editor.applyButton()->isEnabled());
    QVERIFY(field(&editor, u"group-blocking"_s));
    // Matters for the "[1,2]" row, where the editor has to replace the input with a map before
    // fields can write into it.
    QVERIFY(editor.group().is_object());
}

void TestTavviShotGroupEditor::addedShotGetsTheFixedDefaults()
{
    FixedSources sources;
    // "Add shot" starts a list where there was none, in an English window.
    Opened opened(j(R"({"blocking":"b"})"));
    QTRY_VERIFY(opened.editor());
    TavviShotGroupEditor *editor = opened.editor();
    press(editor->addButton());
    QTRY_COMPARE(tavviAt(editor->group(), "shots").size(), std::size_t(1));
    const Json &shots = tavviAt(editor->group(), "shots");
    const Json &added = shots.at(0);
    const QString id = JsonRead::string(added, "id");
    // The first shot added to an empty list would be "1" if ids came from the position; they must
    // not.
    QVERIFY(!id.isEmpty() && id != u"1");
    // The generated id is copied into the expected shot, so the comparison covers the remaining
    // values. The framing stays Chinese although the window is English, because these are stored
    // values and not labels.
    QCOMPARE(text(added),
             text({{"id", id},
                   {"desc", ""},
                   {"dialogue", ""},
                   {"shotType", "中景"},
                   {"cameraPos", "正面平拍"},
                   {"cameraMove", "固定"}}));
    // The group changes first and the cards follow, hence a second wait.
    QTRY_COMPARE(deletes(editor).size(), 1);
    QCOMPARE(field(editor, id + u"-shotType"_s)->text(), u"中景"_s);
    QCOMPARE(JsonRead::string(editor->group(), "blocking"), u"b"_s);
}

void TestTavviShotGroupEditor::deletingKeepsTheOthersTexts()
{
    Opened opened(groupOf(3));
    QTRY_VERIFY(opened.editor());
    TavviShotGroupEditor *editor = opened.editor();
    for (const QString &id : {u"1"_s, u"2"_s, u"3"_s}) {
        QTest::keyClicks(field(editor, id + u"-desc"_s)->editor(), u"desc "_s + id);
        QTest::keyClicks(field(editor, id + u"-dialogue"_s)->editor(), u"line "_s + id);
    }
    const QList<QPushButton *> buttons = deletes(editor);
    QCOMPARE(buttons.size(), 3);
    // Index 1 is the shot with id "2". The buttons list is not used after this press, since the
    // rebuild may replace its widgets.
    press(buttons.at(1));
    QTRY_COMPARE(deletes(editor).size(), 2);
    QVERIFY(!field(editor, u"2-desc"_s));
    for (const QString &id : {u"1"_s, u"3"_s}) {
        QCOMPARE(field(editor, id + u"-desc"_s)->text(), u"desc "_s + id);
        QCOMPARE(field(editor, id + u"-dialogue"_s)->text(), u"line "_s + id);
    }
    const Json &shots = tavviAt(editor->group(), "shots");
    QCOMPARE(shots.size(), std::size_t(2));
    QCOMPARE(JsonRead::string(shots.at(1), "desc"), u"desc 3"_s);
    // Typing after the rebuild lands in the map that moved up.
    QWidget *third = field(editor, u"3-desc"_s)->editor();
    // Moves the caret to the end of the whole text, so the "!" is appended to "desc 3" wherever
    // the caret was after the rebuild.
    QTest::keyClick(third, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(third, u"!"_s);
    QCOMPARE(JsonRead::string(tavviAt(editor->group(), "shots").at(1), "desc"), u"desc 3!"_s);
    // Removes shot "1" and leaves one card, whose delete button must then switch off as in the
    // "one" row above.
    press(deletes(editor).at(0));
    QTRY_COMPARE(deletes(editor).size(), 1);
    QVERIFY(!deletes(editor).at(0)->isEnabled());
    QCOMPARE(field(editor, u"3-desc"_s)->text(), u"desc 3!"_s);
}

void TestTavviShotGroupEditor::fieldsWriteIntoTheCopy()
{
    Json group = groupOf(1, u"走近"_s);
    // A number where a text is expected, to show how the editor treats a value of the wrong type.
    group["blocking"] = 5;
    TavviShotGroupEditor editor(group);
    // A value that is not a text starts empty; the fields have their limit in UTF-16 units.
    CountedTextField *blocking = field(&editor, u"group-blocking"_s);
    QCOMPARE(blocking->text(), QString());
    QCOMPARE(blocking->counting(), CountedTextField::Counting::utf16Units);
    QCOMPARE(field(&editor, u"1-desc"_s)->text(), u"走近"_s);
    blocking->setText(u"站位"_s);
    // Longer than the limit on purpose; the group must receive the text cut to kFieldLimit, not
    // all 1200 units.
    field(&editor, u"1-desc"_s)->setText(QString(1200, u'x'));
    QCOMPARE(JsonRead::string(editor.group(), "blocking"), u"站位"_s);
    QCOMPARE(JsonRead::string(tavviAt(editor.group(), "shots").at(0), "desc").size(),
             TavviShotGroupEditor::kFieldLimit);
    // The caller's Json still holds 5 after blocking was edited, so the editor works on its own
    // copy.
    QVERIFY(tavviAt(group, "blocking") == Json(5));
}

void TestTavviShotGroupEditor::applyReturnsTheGroupAndBackNone()
{
    {
        // The block ends the first window before the second one opens, so the two editors never
        // coexist.
        Opened opened(groupOf(2));
        QTRY_VERIFY(opened.editor());
        QTest::keyClicks(field(opened.editor(), u"group-axis"_s)->editor(), u"left"_s);
        press(opened.editor()->applyButton());
        QTRY_VERIFY(opened.outcome->closed);
        QVERIFY(opened.outcome->result);
        // Only axis differs from the input, which shows that applying leaves the untouched values
        // as they were.
        Json expected = groupOf(2);
        expected["axis"] = "left";
        QCOMPARE(text(*opened.outcome->result), text(expected));
    }
    {
        Opened opened(groupOf(2));
        QTRY_VERIFY(opened.editor());
        QTest::keyClicks(field(opened.editor(), u"group-axis"_s)->editor(), u"left"_s);
        // Makes the same edit as above but leaves by the navigator, so the typed "left" must be
        // dropped and no group returned.
        opened.window.navigator->pop();
        QTRY_VERIFY(opened.outcome->closed);
        QVERIFY(!opened.outcome->result);
    }
}

void TestTavviShotGroupEditor::screenshots()
{
    Json longGroup = groupOf(4, QString(400, u'长'));
    for (const char *key : {"blocking", "space", "axis", "movement"})
        longGroup[key] = QString(300, u'文');
    // Three groups in two languages and two themes give twelve pictures, with names such as
    // "one-en-light" and "long-zh-dark".
    const QList<std::pair<QString, Json>> groups = {
        {u"one"_s, groupOf(1, u"Mei walks onto the dock"_s)},
        {u"twelve"_s, groupOf(12, u"A lantern"_s)},
        {u"long"_s, longGroup},
    };
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true}) {
            for (const auto &[name, group] : groups) {
                Opened opened(group, dark, chinese);
                QTRY_VERIFY(opened.editor());
                const QString expected = chinese ? u"镜头组细化"_s : u"Shot group"_s;
                QCOMPARE(opened.editor()->appBar()->title(), expected);
                // Text edits learn their wrapped line count at their first layout.
                opened.window.theme->grab();
                // Delivers the layout events that the first grab posted, so the picture is taken
                // with the final heights.
                QCoreApplication::processEvents();
                opened.window.shoot(kShots,
                                    name + (chinese ? u"-zh"_s : u"-en"_s) +
                                        (dark ? u"-dark"_s : u"-light"_s));
            }
        }
    }
}

void TestTavviShotGroupEditor::opensWithTheShotsGroup_data()
{
    QTest::addColumn<int>("shot");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("framing");
    QTest::addColumn<bool>("promptAsDescription");
    // A stored group is used only while it matches the shot's prompt. Shot 1 opens with its two
    // stored entries; shots 2 and 3 open with a single entry "1" that takes the prompt as its
    // description.
    QTest::newRow("stored and matching") << 1 << QStringList{u"1"_s, u"2"_s} << u"中景"_s << false;
    QTest::newRow("prompt changed") << 2 << QStringList{u"1"_s} << u"close-up"_s << true;
    QTest::newRow("no group") << 3 << QStringList{u"1"_s} << u"wide"_s << true;
}

void TestTavviShotGroupEditor::opensWithTheShotsGroup()
{
    QFETCH(int, shot);
    QFETCH(QStringList, ids);
    QFETCH(QString, framing);
    QFETCH(bool, promptAsDescription);
    Workspace w;
    w.open(shot);
    TavviShotGroupEditor *editor = w.editor();
    QVERIFY(editor);
    QCOMPARE(deletes(editor).size(), ids.size());
    for (const QString &id : ids)
        QVERIFY(field(editor, id + u"-desc"_s));
    QCOMPARE(field(editor, u"1-shotType"_s)->text(), framing);
    if (promptAsDescription)
        QCOMPARE(field(editor, u"1-desc"_s)->text(), JsonRead::string(w.shot(shot), "prompt"));
    else
        QCOMPARE(field(editor, u"group-blocking"_s)->text(),
                 u"Wen at the loom, her mother by the door"_s);
}

void TestTavviShotGroupEditor::reopeningShowsTheSavedGroup()
{
    Workspace w;
    w.open(3);
    TavviShotGroupEditor *editor = w.editor();
    QVERIFY(editor);
    press(editor->addButton());
    QTRY_COMPARE(deletes(editor).size(), 2);
    // The id is generated, so it has to be read back before the new card's fields can be looked
    // up.
    const QString added = JsonRead::string(tavviAt(editor->group(), "shots").at(1), "id");
    QTest::keyClicks(field(editor, added + u"-desc"_s)->editor(), u"Cloth on the line"_s);
    QTest::keyClicks(field(editor, u"group-space"_s)->editor(), u"Courtyard"_s);
    press(editor->applyButton());
    QTRY_VERIFY(!w.editor());
    // Applying closes the editor first; the draft may be updated later, so the stored group is
    // waited for separately.
    QTRY_COMPARE(JsonRead::string(w.storedGroup(3), "space"), u"Courtyard"_s);
    const QString prompt = JsonRead::string(w.shot(3), "prompt");
    // The prompt is composed from the group: a line for the space, then a line per shot with shot
    // type, camera position, camera move and description. Shots are numbered by position, so the
    // added one is 2 whatever its id, and the group texts left empty get no line.
    QCOMPARE(prompt,
             u"Dawn\n空间：Courtyard\n分镜1：wide，正面平拍，固定，Morning light reaches the "
             u"finished cloth\n分镜2：中景，正面平拍，固定，Cloth on the line"_s);

    // Applying has just rewritten the prompt, yet the group must still count as matching.
    // Otherwise the editor would open with one shot described by the whole composed prompt, as in
    // the "prompt changed" row.
    w.open(3);
    editor = w.editor();
    QVERIFY(editor);
    QCOMPARE(deletes(editor).size(), 2);
    QCOMPARE(field(editor, u"1-desc"_s)->text(), u"Morning light reaches the finished cloth"_s);
    QCOMPARE(field(editor, added + u"-desc"_s)->text(), u"Cloth on the line"_s);
    QCOMPARE(field(editor, u"group-space"_s)->text(), u"Courtyard"_s);
}

void TestTavviShotGroupEditor::tooLongGroupLeavesTheShot()
{
    Workspace w;
    // Both values are serialized before the editor opens, so the comparisons at the end are
    // against the untouched state.
    const QByteArray prompt = text(tavviAt(w.shot(4), "prompt"));
    const QByteArray stored = text(w.storedGroup(4));
    w.open(4);
    TavviShotGroupEditor *editor = w.editor();
    QVERIFY(editor);
    QCOMPARE(deletes(editor).size(), 12);
    QVERIFY(!editor->addButton()->isEnabled());
    // The fixture's group composes a prompt a few units under the limit.
    QTest::keyClicks(field(editor, u"group-axis"_s)->editor(), u" and back again"_s);
    press(editor->applyButton());
    // The editor closes even though the group is refused; the length is reported by a toast
    // afterwards, not inside the editor.
    QTRY_VERIFY(!w.editor());
    const QString expected = TavviStrings::of(w.page).tavviError(
        FormatException(u"Group prompt exceeds 5,000 characters."_s));
    QTRY_VERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->message(), expected);
    // Prompt and stored group must both stay as they were, since changing just one would make them
    // stop matching.
    QCOMPARE(text(tavviAt(w.shot(4), "prompt")), prompt);
    QCOMPARE(text(w.storedGroup(4)), stored);
}

QTEST_MAIN(TestTavviShotGroupEditor)
#include "tst_tavvi_shot_group_editor.moc"
