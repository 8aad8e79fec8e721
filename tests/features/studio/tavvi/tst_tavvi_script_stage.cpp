/*
 * Drives the script tools, the script and settings cards and the book page through real widgets,
 * then checks the JSON document they leave behind. Cards work on the workspace fixture's state,
 * while the script tools get a small document of their own whose generation a test can raise to
 * act as a replaced draft. Dialogs and pages open inside a themed window and are found by object
 * name, so a window has to be shown before its controls are pressed. Time comes from fixed sources
 * installed before every test, which lets saved timestamps be compared literally. Dialog results
 * arrive asynchronously, so checks poll where a change may come later.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/tavvi/tavvi_book_page.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_scoped_authoring.h"
#include "features/studio/tavvi/tavvi_script_card.h"
#include "features/studio/tavvi/tavvi_script_import.h"
#include "features/studio/tavvi/tavvi_script_tools.h"
#include "features/studio/tavvi/tavvi_settings_card.h"
#include "features/studio/tavvi/tavvi_version_picker.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// A themed window with a navigator, where cards open their dialogs and pages.
struct Window
{
    // Nests strings, theme and navigator in that order, so pages pushed later sit under both
    // scopes and can be found from the outermost widget.
    Window()
    {
        theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        strings.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        strings.resize(1000, 900);
    }
    // The page is pushed before the window is shown, and the window is then made active so that a
    // field inside it can take the focus. Events are processed once so the first layout is done on
    // return.
    void show(QWidget *view)
    {
        navigator->push(AppRoute::page(view));
        strings.show();
        QApplication::setActiveWindow(&strings);
        QCoreApplication::processEvents();
    }
    // Returns null when no descendant has both this object name and the type T, so a caller that
    // expects a dialog or page has to check the result.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return strings.findChild<T *>(name);
    }
    QWidget *top() const { return navigator->currentRoute()->widget; }

    AppStringsScope strings;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
};

// A document of its own for the script tools, with the generation the workspace would keep.
struct ToolsDocument
{
    // Both lambdas hold this object's address, so it must neither move nor go away while a view
    // still uses the source. The document is reached through a pointer, so a direct edit by a test
    // is what the view sees next.
    TavviScriptTools::Document source()
    {
        return {.live = [this] { return &document; },
                .generation =
                    [this] {
                        return generation;
                    }};
    }
    Json document;
    // Raised by a test to say that the draft was replaced, even when the new content is identical.
    quint64 generation = 1;
};

// Script tools on a document of their own in a window, counting their changes.
struct ToolsHarness
{
    // The document is held before the window in member order, so the window and the view in it are
    // destroyed first, while the pointers handed out by the source are still valid.
    explicit ToolsHarness(Json document) : tools{std::move(document)}
    {
        view = new TavviScriptTools(tools.source());
        // The view is refreshed from its own change callback, so button labels checked right after
        // a click already follow the new document.
        view->setOnChanged([this] {
            ++changes;
            view->refresh();
        });
        window.show(view);
    }
    // Waits for the dialog after the click and gives null if it does not appear in time, which is
    // why callers verify the result.
    QWidget *openHistory()
    {
        view->historyButton()->click();
        QTest::qWaitFor([this] { return window.find(u"tavvi-script-history"_s) != nullptr; });
        return window.find(u"tavvi-script-history"_s);
    }
    // The button must exist already, as the lookup is not checked for null.
    void press(const QString &name) const { window.find<QPushButton>(name)->click(); }

    ToolsDocument tools;
    Window window;
    TavviScriptTools *view = nullptr;
    int changes = 0;
};

// Episode 2 is current and owns the last two versions, while the first belongs to episode 1. Rows
// in the dialog therefore differ from array positions: row 0 is "Two newer" at index 1, and row 1
// is "Two older" at index 2.
const QByteArray kHistory = R"({
  "episodeNumber": 2, "script": "Now",
  "webDetails": {"scriptVersions": [
    {"number": 1, "title": "", "script": "One old", "created": "2026-01-01T00:00:03.000Z"},
    {"number": 2, "title": "", "script": "Two newer", "created": "2026-01-01T00:00:02.000Z"},
    {"number": 2, "title": "", "script": "Two older", "created": "2026-01-01T00:00:01.000Z"}
  ]}
})";

// The spaces around scripts 1 and 2 and the empty titles of 1 and 3 are deliberate input for
// trimming and default titles. The top-level script repeats that of episode 2, the current one.
const QByteArray kBook = R"({
  "title": "Lantern", "style": "anime", "episodeNumber": 2, "script": "  Two  ",
  "episodes": [
    {"number": 1, "title": "", "script": "  One  ", "stage": 0, "shots": []},
    {"number": 2, "title": "Market", "script": "  Two  ", "stage": 0, "shots": []},
    {"number": 3, "title": "", "script": "Three", "stage": 0, "shots": []}
  ]
})";

// One unit is one UTF-16 code unit and, for this letter, also one byte in UTF-8. A text of 40,001
// units is thus far below 150 KB and can break just the character limit.
QString repeatedScript(int units)
{
    return QString(units, u'a');
}

} // namespace

class TestTavviScriptStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again for every data row, so no row sees
    // the state of the one before.
    void init()
    {
        m_fixture = std::make_unique<TavviWorkspaceFixture>();
        m_fixed = std::make_unique<FixedSources>();
    }
    void cleanup()
    {
        // The picker is set through a free function and would stay in place for later tests, so it
        // is cleared here whether or not this test replaced it.
        setTavviScriptPicker({});
        m_fixture.reset();
        m_fixed.reset();
    }

    void lockTable_data();
    void lockTable();
    void importLimits_data();
    void importLimits();
    void restoreRecordsTheReplacedScript();
    void restoringTheCurrentScriptKeepsTheHistory();
    void historyListsOnlyItsEpisode();
    void staleDialogAppliesNothing_data();
    void staleDialogAppliesNothing();
    void finalizeEditFinalize();
    void bookApply_data();
    void bookApply();
    void bookScopeChangeTurnsInert();
    void developmentBook();

private:
    TavviWorkspacePageState &state() { return *m_fixture->state; }

    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
    std::unique_ptr<FixedSources> m_fixed;
};

// Episode 1 is the current one in the fixture's draft, so the first row locks just the shared
// controls and the second locks the episode's own as well.
void TestTavviScriptStage::lockTable_data()
{
    QTest::addColumn<int>("episode");

    QTest::newRow("a job of another episode") << 2;
    QTest::newRow("a job of this episode") << 1;
}

void TestTavviScriptStage::lockTable()
{
    QFETCH(int, episode);
    // The running job is set up before the state starts, so the controls are built when the lock
    // already holds.
    m_fixture->answerJobs(
        {m_fixture->job("dev-busy", "video", "running", {{"episodeNumber", episode}})});
    m_fixture->started();
    QVERIFY(state().sharedBlocked());
    Window window;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *script = new TavviScriptCard(state(), {});
    auto *settings = new TavviSettingsCard(state());
    column->addWidget(script);
    column->addWidget(settings);
    window.show(page);
    const bool other = episode != 1;
    // Shared by every episode: locked by either job.
    const QList<QWidget *> shared = {
        settings->titleField(),
        settings->ratioSelect(),
        settings->modelSelect(u"chat"_s),
        settings->modelSelect(u"image"_s),
        settings->modelSelect(u"video"_s),
        settings->resolutionSelect(),
        window.find(u"tavvi-book"_s),
        window.find(u"tavvi-import-materials"_s),
        window.find(u"tavvi-assistant"_s),
    };
    // The current episode's own: locked only by its own job.
    const QList<QWidget *> own = {
        script->scriptField(),
        settings->styleSelect(),
        settings->subtitlesSwitch(),
        window.find(u"tavvi-script-import"_s),
        window.find(u"tavvi-script-expand"_s),
    };
    // The null check comes first because several entries are looked up by name. The object name is
    // the failure message, as the loop line alone would not tell which control was wrong.
    for (QWidget *control : shared) {
        QVERIFY(control);
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    }
    for (QWidget *control : own) {
        QVERIFY(control);
        QVERIFY2(control->isEnabled() == other, qPrintable(control->objectName()));
    }
}

// The limit is inclusive: 40,000 is taken and one more is refused.
void TestTavviScriptStage::importLimits_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("taken");

    QTest::newRow("40,000 characters") << 40000 << true;
    QTest::newRow("40,001 characters") << 40001 << false;
}

void TestTavviScriptStage::importLimits()
{
    QFETCH(int, units);
    QFETCH(bool, taken);
    m_fixture->started();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"script.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(repeatedScript(units).toUtf8());
    // Closing writes out the buffered text, so the import reads the whole file.
    file.close();
    // Stands in for the file dialog and answers with the path at once, so the click on import
    // needs no user.
    setTavviScriptPicker(
        [path](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            co_return path;
        });
    Window window;
    auto *card = new TavviScriptCard(state(), {});
    window.show(card);
    const QString before = JsonRead::string(state().draft(), "script");
    const Json episodes = state().draft().at("episodes");
    const qint64 revision = state().navigation().revision;
    // A programmatic click does not move the focus, so the editor still has it when the imported
    // text arrives.
    card->scriptField()->input()->editor()->setFocus();
    window.find<QPushButton>(u"tavvi-script-import"_s)->click();
    QTRY_VERIFY(!state().busy());
    QCOMPARE(JsonRead::string(state().draft(), "script"), taken ? repeatedScript(units) : before);
    // An accepted import writes the draft's top-level script and leaves the episode list as it
    // was. It counts as exactly one revision, and a refused one as none.
    QCOMPARE(text(state().draft().at("episodes")), text(episodes));
    QCOMPARE(state().navigation().revision, revision + (taken ? 1 : 0));
    // The field takes the new text even with the focus in it.
    QCOMPARE(card->scriptField()->input()->text(), taken ? repeatedScript(units) : before);
    QCOMPARE(m_fixture->ui.errors,
             taken ? QStringList()
                   : QStringList{u"Scripts may contain up to 150 KB and 40,000 characters."_s});
}

// Restoring row 1 puts "Two older" in place and saves the script it replaces, so the history grows
// from three versions to four and nothing is lost.
void TestTavviScriptStage::restoreRecordsTheReplacedScript()
{
    ToolsHarness harness(j(kHistory));
    QVERIFY(harness.openHistory());
    harness.press(u"tavvi-script-restore-1"_s);
    QTRY_COMPARE(harness.changes, 1);
    const Json &document = harness.tools.document;
    QCOMPARE(JsonRead::string(document, "script"), u"Two older"_s);
    const Json &versions = document.at("webDetails").at("scriptVersions");
    QCOMPARE(versions.size(), std::size_t(4));
    // The replaced script goes to the front by insertion, not by date: its fixed time of
    // 00:00:00.123 is earlier than those of the versions behind it.
    QCOMPARE(text(versions.at(0)),
             QByteArray(
                 R"({"number":2,"title":"","script":"Now","created":"2026-01-01T00:00:00.123Z"})"));
}

// The chosen version equals the current script, so there is nothing to record. The restore is
// still reported as one change, but the document stays identical to the byte.
void TestTavviScriptStage::restoringTheCurrentScriptKeepsTheHistory()
{
    Json document = j(kHistory);
    document["script"] = "Two older";
    ToolsHarness harness(document);
    const QByteArray before = text(harness.tools.document);
    QVERIFY(harness.openHistory());
    harness.press(u"tavvi-script-restore-1"_s);
    QTRY_COMPARE(harness.changes, 1);
    QCOMPARE(text(harness.tools.document), before);
}

// Versions are filtered by the current episode number and keep their array order. Cancelling
// closes the dialog without touching the script or reporting a change.
void TestTavviScriptStage::historyListsOnlyItsEpisode()
{
    ToolsHarness harness(j(kHistory));
    QWidget *dialog = harness.openHistory();
    QVERIFY(dialog);
    QCOMPARE(dialog->width(), 480);
    QStringList shown;
    for (const QLabel *label : dialog->findChildren<QLabel *>(u"tavvi-script-history-text"_s))
        shown.append(label->text());
    QCOMPARE(shown, (QStringList{u"Two newer"_s, u"Two older"_s}));
    harness.press(u"tavvi-script-history-cancel"_s);
    QTRY_VERIFY(!harness.window.find(u"tavvi-script-history"_s));
    QCOMPARE(JsonRead::string(harness.tools.document, "script"), u"Now"_s);
    QCOMPARE(harness.changes, 0);
}

void TestTavviScriptStage::staleDialogAppliesNothing_data()
{
    QTest::addColumn<QString>("meanwhile");

    QTest::newRow("the episode switched") << u"episode"_s;
    QTest::newRow("the draft replaced") << u"draft"_s;
    QTest::newRow("turned read-only") << u"read-only"_s;
}

// The dialog opens on one state, the state changes behind it, and then a restore is pressed. The
// dialog has to close without applying its choice, since that choice was made for a situation that
// no longer holds.
void TestTavviScriptStage::staleDialogAppliesNothing()
{
    QFETCH(QString, meanwhile);
    const bool switchEpisode = meanwhile == u"episode";
    ToolsHarness harness(j(kHistory));
    QVERIFY(harness.openHistory());
    ToolsDocument &tools = harness.tools;
    const QByteArray before = text(tools.document);
    if (switchEpisode) {
        // The generation stays at 1 in this case, so the switch has to be noticed from the episode
        // number itself.
        tools.document["episodeNumber"] = 1;
    } else if (meanwhile == u"read-only") {
        harness.view->setReadOnly(true);
    } else {
        // The same content, as a copy of the draft would be.
        tools.document = j(kHistory);
        // Address and content of the document are the same as before, which leaves the generation
        // as the one sign of the replacement.
        ++tools.generation;
    }
    const QByteArray replaced = text(tools.document);
    harness.press(u"tavvi-script-restore-0"_s);
    QTRY_VERIFY(!harness.window.find(u"tavvi-script-history"_s));
    // Gives a restore that is applied late the time to show up; without the wait the zero count
    // could be checked too early.
    QTest::qWait(50);
    QCOMPARE(harness.changes, 0);
    QCOMPARE(text(tools.document), replaced);
    // Confirms the set-up: apart from the episode switch, the document reads the same as when the
    // dialog opened.
    QVERIFY(switchEpisode || replaced == before);
}

// A script counts as final while the stored copy equals the current text, so an edit makes the
// button available again and a second press overwrites the entry.
void TestTavviScriptStage::finalizeEditFinalize()
{
    ToolsHarness harness(j(R"({"script": "Draft one"})"));
    Json &document = harness.tools.document;
    QPushButton *button = harness.view->finalizeButton();
    QCOMPARE(button->text(), u"Finalize episode"_s);
    QVERIFY(button->isEnabled());
    button->click();
    // The document had neither web details nor an episode number. Finalizing creates the first and
    // files the script under episode 1.
    QCOMPARE(text(document.at("webDetails").at("finalizedScripts")),
             QByteArray(R"({"1":{"script":"Draft one","created":"2026-01-01T00:00:00.123Z"}})"));
    QCOMPARE(button->text(), u"Finalized"_s);
    QVERIFY(!button->isEnabled());
    document["script"] = "Draft two";
    // The edit went straight into the document and raised no callback, so the view has to be told.
    harness.view->refresh();
    QCOMPARE(button->text(), u"Finalize episode"_s);
    QVERIFY(button->isEnabled());
    // The old sources are removed before the new ones are made. A plain assignment would construct
    // the second object first and destroy the first afterwards.
    m_fixed.reset();
    // The step is in microseconds: 1,000,000 moves the time from 00:00:00.123 to 00:00:01.123.
    m_fixed = std::make_unique<FixedSources>(kFixedMoment + 1000000);
    button->click();
    QCOMPARE(text(document.at("webDetails").at("finalizedScripts")),
             QByteArray(R"({"1":{"script":"Draft two","created":"2026-01-01T00:00:01.123Z"}})"));
    QCOMPARE(button->text(), u"Finalized"_s);
    QCOMPARE(harness.changes, 2);
    // Read-only wins over the script's state: after the next edit the label offers finalizing
    // again, but the button stays disabled.
    harness.view->setReadOnly(true);
    QVERIFY(!harness.view->historyButton()->isEnabled());
    document["script"] = "Draft three";
    harness.view->refresh();
    QCOMPARE(button->text(), u"Finalize episode"_s);
    QVERIFY(!button->isEnabled());
}

void TestTavviScriptStage::bookApply_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("episodes");
    QTest::addColumn<QString>("error");

    // Scripts lose their outer spaces and an empty title becomes the default one with the number,
    // while "Market" is kept.
    QTest::newRow("unchanged: trimmed and titled")
        << QString()
        << QByteArray(R"([{"number":1,"title":"第1集","script":"One"},)"
                      R"({"number":2,"title":"Market","script":"Two"},)"
                      R"({"number":3,"title":"第3集","script":"Three"}])")
        << QString();
    QTest::newRow("a deleted marker")
        << u"delete 3"_s << QByteArray()
        << u"请保留全部现有集号 / Keep all existing episode numbers."_s;
    // Number 4 has no marker in the text, so the gap is filled with an untitled, empty episode to
    // keep the numbers continuous.
    QTest::newRow("a new marker 5")
        << u"add 5"_s
        << QByteArray(R"([{"number":1,"title":"第1集","script":"One"},)"
                      R"({"number":2,"title":"Market","script":"Two"},)"
                      R"({"number":3,"title":"第3集","script":"Three"},)"
                      R"({"number":4,"title":"","script":""},)"
                      R"({"number":5,"title":"第5集","script":"Five"}])")
        << QString();
}

void TestTavviScriptStage::bookApply()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, episodes);
    QFETCH(QString, error);
    Window window;
    window.show(new QWidget);
    const Json document = j(kBook);
    // The task ends when the page closes, so it is kept and awaited later; awaiting it here would
    // wait for a press that the test has yet to make.
    QCoro::Task<std::optional<Json>> opened =
        TavviBookPage::open(window.top(), document, [] { return true; });
    QTRY_VERIFY(window.find<TavviBookPage>(u"tavvi-book-page"_s));
    auto *page = window.find<TavviBookPage>(u"tavvi-book-page"_s);
    QPlainTextEdit *editor = page->editor();
    QVERIFY(editor->height() >= TavviBookPage::kMinLines * editor->fontMetrics().lineSpacing());
    QString book = editor->toPlainText();
    // Without its marker line the text "Three" runs on as part of episode 2, and number 3 is gone
    // from the book.
    if (edit == u"delete 3")
        book.replace(u"===== 第3集： =====\n"_s, QString());
    else if (edit == u"add 5")
        book += u"\n\n===== 第5集： =====\nFive"_s;
    editor->setPlainText(book);
    page->applyButton()->click();
    // A refused book keeps the page open with the message. Leaving it by a pop then ends the task
    // with no value.
    if (!error.isEmpty()) {
        QCOMPARE(page->errorText(), error);
        QCOMPARE(window.top(), page);
        window.navigator->pop();
        QVERIFY(!awaitTask(std::move(opened)));
        return;
    }
    const std::optional<Json> applied = awaitTask(std::move(opened));
    QVERIFY(applied);
    // Copies just the three compared keys, so the expected rows need not spell out the rest of
    // every episode.
    Json shown = Json::array();
    for (const Json &episode : applied->at("episodes"))
        shown.push_back(Json{{"number", episode.at("number")},
                             {"title", episode.at("title")},
                             {"script", episode.at("script")}});
    QCOMPARE(text(shown), episodes);
    QCOMPARE(JsonRead::integer(*applied, "episodeNumber"), 2);
    // The top-level script follows the trimmed text of the current episode, "  Two  " becoming
    // "Two".
    QCOMPARE(JsonRead::string(*applied, "script"), u"Two"_s);
    if (edit == u"add 5") {
        // Index 3 is the filler episode 4, not the typed episode 5. It starts at stage 0 without
        // shots and takes the style of the project.
        const Json &added = applied->at("episodes").at(3);
        QCOMPARE(text(added.at("stage")), QByteArray("0"));
        QCOMPARE(text(added.at("shots")), QByteArray("[]"));
        QCOMPARE(text(added.at("style")), QByteArray(R"("anime")"));
    }
}

void TestTavviScriptStage::bookScopeChangeTurnsInert()
{
    m_fixture->started();
    Window window;
    window.show(new QWidget);
    // The guarded pointer turns null if the state is deleted, and the callbacks then answer false
    // instead of reading a dead object.
    const QPointer<TavviWorkspacePageState> watched(&state());
    QCoro::Task<std::optional<Json>> opened = TavviBookPage::open(
        window.top(),
        state().draft(),
        [watched] { return watched && watched->canAuthor(); },
        [this, watched](QWidget *page) -> QWidget * {
            // The wrapper, not the page, becomes the widget of the route, which is why the later
            // check compares the top with it.
            return new TavviScopedAuthoring(
                page,
                [watched] { return watched && watched->validScope(); },
                *m_fixture->account.controller);
        });
    QTRY_VERIFY(window.find<TavviBookPage>(u"tavvi-book-page"_s));
    auto *page = window.find<TavviBookPage>(u"tavvi-book-page"_s);
    auto *scoped = window.find<TavviScopedAuthoring>(u"tavvi-scoped-authoring"_s);
    QVERIFY(scoped->showsPage());
    awaitTask(m_fixture->account.controller->switchOrg(u"org-b"_s));
    QTRY_VERIFY(!scoped->showsPage());
    // Switching back leaves it inert.
    awaitTask(m_fixture->account.controller->switchOrg(TavviWorkspaceFixture::kOrg));
    QVERIFY(!scoped->showsPage());
    // The page still exists inside the wrapper, but its button neither closes the route nor yields
    // a document.
    page->applyButton()->click();
    QCOMPARE(window.top(), scoped);
    window.navigator->pop();
    QVERIFY(!awaitTask(std::move(opened)));
}

// The development service's book project: three episodes, a history of two, episode 1 final.
void TestTavviScriptStage::developmentBook()
{
    const HttpResponse response =
        awaitTask(m_fixture->tavvi.client->get(u"/api/studio/tavvi/web/projects/dev-tavvi-book"_s));
    ToolsHarness harness(TavviProject::fromJson(response.json().at("project")).document);
    Json &document = harness.tools.document;
    // Every marker line has a run of five signs at both ends, so three episodes give 3 x 2 = 6.
    QCOMPARE(tavviBookText(document).count(u"====="_s), 6);
    QCOMPARE(tavviParseBook(tavviBookText(document), 1).size(), std::size_t(3));
    QCOMPARE(harness.view->finalizeButton()->text(), u"Finalized"_s);
    document["episodeNumber"] = 2;
    harness.view->refresh();
    QCOMPARE(harness.view->finalizeButton()->text(), u"Finalize episode"_s);
    QWidget *dialog = harness.openHistory();
    QVERIFY(dialog);
    // The dialog shows the versions of the episode set above, so one row appears and the version
    // of the other episode stays out.
    QCOMPARE(dialog->findChildren<QLabel *>(u"tavvi-script-history-text"_s).size(), 1);
}

// Widgets need a full application object, which this macro creates. The moc file has to be
// included below because the class is declared in a source file.
QTEST_MAIN(TestTavviScriptStage)
#include "tst_tavvi_script_stage.moc"
