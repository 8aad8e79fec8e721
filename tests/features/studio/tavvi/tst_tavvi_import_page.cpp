/*
 * Drives the import page in a window against a fake service and checks what reaches the editors,
 * the review queue, the notices and the action buttons. A test puts its prepared answers, stored
 * record or slow file names into a Fixture, opens the page, imports files or presses buttons, and
 * then reads the labels and the page state. An answer has to be in place before the request that
 * needs it, because the routes look it up when the request arrives. Texts are read from the page
 * state, while visibility and wording come from the widgets. The last test leaves the fixture
 * aside and goes through a workspace of the development account.
 */
#include "features/studio/tavvi/tavvi_import_page.h"

#include "tavvi_dev_account.h"
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"
#include "tavvi_test_window.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/tavvi/tavvi_import_progress_view.h"
#include "features/studio/tavvi/tavvi_import_queue_card.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include "support/manual_clock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TavviTestSupport;

namespace {

const QString kShots = u"/tmp/shots/tavvi-import"_s;
const QString kExtract = u"/api/studio/tavvi-web/script-text"_s;
const QString kJobs = u"/api/studio/tavvi-web/import-parse/jobs"_s;
// Made of the user, organisation and project ids that open() passes in. A test that stores a
// record before opening the page writes it under this key, so the ids here and in open() have to
// change together.
const QString kKey = u"tavvi-import:u1:org-1:p1"_s;

// The import page in a window, over the fake service: extraction answers by file name, the
// picker answers with picked, and the notices are recorded.
struct Fixture : TavviTestWindow
{
    // Registers both routes before a page exists, because opening the page already asks the job
    // endpoint for an import. The handlers capture the fixture and read its members on each
    // request, so a test can still change the answers after construction.
    explicit Fixture(bool dark = false, bool chinese = false)
        : TavviTestWindow(dark, chinese, {900, 1200})
        , authoring(f.tavvi->authoring())
        , preferences(Preferences::open(f.folder.filePath(u"preferences.json"_s)))
    {

        f.service.route("POST", kExtract, [this](const RecordedRequest &request) {
            QString name;
            QByteArray content;
            for (const RecordedRequest::FormPart &part : request.formParts) {
                if (part.name == u"file") {
                    name = part.fileName;
                    content = part.content;
                }
            }
            // A file without a prepared answer counts as a script, and an answer without text gets
            // the uploaded bytes as its text. So one.txt holding "First script" comes back as kind
            // "script" with the text "First script", while a prepared text wins over the content.
            Json answer = answers.value(name, j(R"({"kind":"script"})"));
            if (!answer.contains("text"))
                answer["text"] = QString::fromUtf8(content);
            // A slow file is held back for 60 seconds, longer than the tests wait, so its request
            // is still open when the upload is cancelled.
            return FakeResponse::json(answer).withDelay(slow.contains(name) ? 60000 : 0);
        });
        f.service.route("POST", kJobs, [this](const RecordedRequest &request) {
            // Opening the page on an empty store asks for the project's import without a request
            // id, and the empty object says there is none. That keeps jobAnswer for requests about
            // a known import, so a test can set it before open() without the page restoring it by
            // accident.
            const Json body = request.json();
            if (!body.contains("requestId"))
                return FakeResponse::json(Json::object());
            return jobAnswer;
        });
    }

    // Opens the page and returns once its restore has ended. Answers and stored preferences belong
    // before this call, since the restore uses them. Both failures end the run with qFatal,
    // because the tests use page without checking it.
    TavviImportPage *open()
    {
        TavviImportPageState::Inputs inputs;
        inputs.project.id = u"p1"_s;
        // The job answers carry projectVersion 7 and the stored records version 7, so they
        // describe the same state of the project as this input.
        inputs.project.version = 7;
        inputs.project.document = Json::object();
        inputs.session.orgId = u"org-1"_s;
        inputs.session.models[u"chat"_s] = {TavviModel{u"dev-chat"_s, u"Dev Chat"_s}};
        inputs.userId = u"u1"_s;
        inputs.canAuthor = [] {
            return true;
        };
        // Records the payload and returns normally, which the page sees as a successful save.
        inputs.onApply = [this](Json payload) -> QCoro::Task<> {
            applied.append(payload);
            co_return;
        };
        runDetached(TavviImportPage::open(root, std::move(inputs), authoring, *preferences, clock));
        QCoreApplication::processEvents();
        page = navigator->findChild<TavviImportPage *>();
        if (!page)
            qFatal("the import page did not open");
        // Stands in for the file dialog. It reads picked when the page asks for files, so the
        // paths have to be set before the import button is clicked.
        page->state().setFilePicker([this]() -> QCoro::Task<QStringList> { co_return picked; });
        // Connected after the page has opened, so a notice sent while it was being built would not
        // be in the list. With the page as context object the connection ends when the page is
        // deleted.
        QObject::connect(&page->state(),
                         &TavviImportPageState::notice,
                         page,
                         [this](const QString &text) { notices.append(text); });
        if (!QTest::qWaitFor([this] { return !page->state().isBusy(); }, 10000))
            qFatal("the import page did not restore");
        // A restored confirmed import queues its first status query with zero delay on the clock.
        // The manual clock does not move by itself, so without this step the query would never
        // leave and the page would show no job.
        clock.advance(0ms);
        return page;
    }

    QString file(const QString &name, const QByteArray &content = "text")
    {
        // Writes into the fixture's temporary folder. The QFile is closed when it goes out of
        // scope, so the bytes are on disk before a caller hands the path to the page.
        const QString path = files.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return path;
    }

    // Picks paths and waits until they are read.
    void import(const QStringList &paths)
    {
        picked = paths;
        page->importButton()->click();
        // This works because the click has already started the upload when it returns; otherwise
        // the first check would pass at once. A press through accessibility clicks later, so
        // accessibleDrive() waits for the queue as well. A failed QVERIFY leaves this helper and
        // not the calling test.
        QVERIFY(QTest::qWaitFor([this] { return !page->state().isUploading(); }, 20000));
    }

    QString text(const QString &category) const
    {
        // Reads the document in the page state, so a category can be checked while another
        // category's editor is the one on screen.
        return page->state().text(category)->toPlainText();
    }

    // Gives null when the page has no child of that type and name. The callers use the result
    // directly, so a renamed object shows up as a crash and not as a failed comparison.
    template <typename T> T *find(const QString &name) const { return page->findChild<T *>(name); }

    // Has to stay ahead of authoring and preferences: members are built in the order of
    // declaration, and the constructor takes both of them from f.
    TavviServiceFixture f;
    TavviAuthoringService authoring;
    std::unique_ptr<Preferences> preferences;
    ManualClock clock;
    // Becomes null when the page is deleted, so a test never holds a dangling pointer to it.
    QPointer<TavviImportPage> page;
    QTemporaryDir files;
    QHash<QString, Json> answers;
    QSet<QString> slow;
    FakeResponse jobAnswer = FakeResponse::json(Json::object());
    QStringList picked;
    QStringList notices;
    QList<Json> applied;
};

// Picks an option the way a keyboard user does: open the menu, make the row current, press Return.
// It then waits for the menu to close and for the value to arrive, so the caller can check the
// effects straight away.
void choose(ModalSelectField *field, const QString &value)
{
    field->toggleMenu();
    QTRY_VERIFY(field->isMenuOpen());
    QListView *list = field->menu()->optionList();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        // The row number of the list is used as the index into the field's options, so the two
        // have to keep the same order. The match is on the option's value and not on its
        // translated label.
        if (field->options().at(row).value.toString() == value) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_VERIFY(!field->isMenuOpen());
            QTRY_COMPARE(field->value().toString(), value);
            return;
        }
    }
    QFAIL("no such option");
}

// Presses by the accessibility interface, as a screen reader does. The click can come after this
// returns, so callers wait for its effect with a QTRY macro before they go on.
void press(QWidget *widget)
{
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(button && button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The shown buttons of the app bar and the action row: "name:text:on|off".
QString buttons(TavviImportPage *page)
{
    QStringList shown;
    // The two cancel buttons come first and the action row after them, which fixes the order in
    // the expected strings: a running job reads "cancel-parsing" before "status".
    QList<QPushButton *> all = {page->cancelUploadButton(), page->cancelParsingButton()};
    all += page->actionButtons();
    for (QPushButton *button : all) {
        // Asks whether the button would show if the page were shown, so the result depends on the
        // page's own hiding of buttons and not on the state of the window.
        if (!button->isVisibleTo(page))
            continue;
        // Cuts off "tavvi-import-", which is 13 characters long, so "tavvi-import-parse" that is
        // enabled and labelled "Parse and save" becomes "parse:Parse and save:on".
        shown.append(button->objectName().mid(13) + u':' + button->text() + u':' +
                     (button->isEnabled() ? u"on"_s : u"off"_s));
    }
    return shown.join(u" | "_s);
}

// Builds a stored import record. An unconfirmed one still holds its sections, so the request can
// be sent again with the same id; a confirmed one has dropped them and is followed by its request
// id alone.
Json record(bool confirmed)
{
    Json stored = j(R"({"projectId":"p1","version":7,"requestId":"r1","model":"dev-chat"})");
    if (!confirmed)
        stored["sections"] = j(R"({"script":"A script","role":"","scene":"","prop":"",
                                   "creature":""})");
    stored["background"] = true;
    if (confirmed)
        stored["confirmed"] = true;
    return stored;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// fixtures are local to the test functions, so a row does not see the answers or notices of the
// row before it.
class TestTavviImportPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsFillBlankCategories_data();
    void sectionsFillBlankCategories();
    void unknownKindWaitsForACategory();
    void secondScriptAsksToReplace();
    void piecesAgainstLimits_data();
    void piecesAgainstLimits();
    void queueCountAndPreview();
    void previewText_data();
    void previewText();
    void cancellingTheThirdOfFiveFiles();
    void oversizeFileIsSkipped();
    void markupShowsAsText();
    void episodeHeading_data();
    void episodeHeading();
    void barAndActions_data();
    void barAndActions();
    void editorsKeepTheirOwnText();
    void accessibleDrive();
    void shots();
    void savedThroughTheWorkspace();
};

void TestTavviImportPage::sectionsFillBlankCategories_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("notice");
    // The notice names Script before Characters although the answer lists role first, so these
    // rows check the category order as well as the translation.
    QTest::newRow("English") << false << u"File assigned to Script, Characters."_s;
    QTest::newRow("Chinese") << true << u"文件已归入「剧本内容、角色」。"_s;
}

void TestTavviImportPage::sectionsFillBlankCategories()
{
    QFETCH(bool, chinese);
    QFETCH(QString, notice);
    Fixture x(false, chinese);
    // One answer covers four cases: role and script carry text, scene is blank, and Notes is no
    // category. With sections present the overall text "all" is not used, as the script below
    // shows.
    x.answers[u"cast.md"_s] =
        j(R"({"kind":"script","text":"all","sections":{"role":"Mei\n","script":" Night ferry",
             "scene":"  ","Notes":"left out"}})");
    x.open();
    // Starts from a category the file does not touch, so that ending on script shows the page has
    // moved to the first category it filled.
    x.page->state().setCategory(u"prop"_s);
    x.import({x.file(u"cast.md"_s)});
    // Category order, untrimmed; a blank section makes no piece.
    QCOMPARE(x.text(u"script"_s), u" Night ferry"_s);
    QCOMPARE(x.text(u"role"_s), u"Mei\n"_s);
    QCOMPARE(x.text(u"scene"_s), QString());
    // Both categories were empty, so the two pieces went in without asking and nothing is left to
    // review.
    QVERIFY(x.page->state().queue().isEmpty());
    QCOMPARE(x.page->state().category(), u"script"_s);
    QCOMPARE(x.notices, QStringList{notice});
    QVERIFY(x.page->state().fileErrors().isEmpty());
}

// The kind "outline" matches no category, so the piece waits in the queue without a proposal.
// Until it is dealt with, importing and the script editor are disabled, and the assign button
// stays off until a category is chosen.
void TestTavviImportPage::unknownKindWaitsForACategory()
{
    Fixture x;
    x.answers[u"outline.docx"_s] = j(R"({"kind":"outline","text":"An outline"})");
    x.open();
    x.import({x.file(u"outline.docx"_s)});
    QCOMPARE(x.page->state().queue().size(), 1);
    QCOMPARE(x.page->state().fileCategory(), std::nullopt);
    TavviImportQueueCard *card = x.page->queueCard();
    QVERIFY(card->isVisibleTo(x.page));
    QCOMPARE(x.find<QLabel>(u"tavvi-import-queue-name"_s)->text(), u"outline.docx"_s);
    QCOMPARE(x.find<QLabel>(u"tavvi-import-queue-hint"_s)->text(),
             u"Choose a category for this file."_s);
    QVERIFY(!card->assignButton()->isEnabled());
    QVERIFY(!x.page->importButton()->isEnabled());
    QVERIFY(!x.page->editor(u"script"_s)->isEnabled());

    // Scene is still empty, so the button confirms the category. Over existing text it would offer
    // to replace it, as in secondScriptAsksToReplace().
    choose(card->categorySelect(), u"scene"_s);
    QVERIFY(card->assignButton()->isEnabled());
    QCOMPARE(card->assignButton()->text(), u"Confirm category"_s);
    card->assignButton()->click();
    QCOMPARE(x.text(u"scene"_s), u"An outline"_s);
    QCOMPARE(x.page->state().category(), u"scene"_s);
    QVERIFY(!card->isVisibleTo(x.page));
    QCOMPARE(x.notices, QStringList{u"File assigned to Scenes."_s});
}

void TestTavviImportPage::secondScriptAsksToReplace()
{
    Fixture x;
    x.open();
    // Neither file has a prepared answer, so both come back as scripts. The first fills the empty
    // category; the second finds it taken and waits with script already chosen, which is why its
    // button can be clicked without using the select.
    x.import({x.file(u"one.txt"_s, "First script"), x.file(u"two.txt"_s, "Second script")});
    QCOMPARE(x.text(u"script"_s), u"First script"_s);
    QCOMPARE(x.page->state().queue().size(), 1);
    QCOMPARE(x.page->state().fileCategory(), u"script"_s);
    QCOMPARE(x.find<QLabel>(u"tavvi-import-queue-hint"_s)->text(),
             u"This category already has text. Choose another category or confirm replacement."_s);
    QCOMPARE(x.page->queueCard()->assignButton()->text(), u"Replace and import"_s);
    x.page->queueCard()->assignButton()->click();
    QCOMPARE(x.text(u"script"_s), u"Second script"_s);
    // One notice for each placed file: the first came from the import itself, the second from the
    // confirmed replacement.
    QCOMPARE(x.notices,
             (QStringList{u"File assigned to Script."_s, u"File assigned to Script."_s}));
}

void TestTavviImportPage::piecesAgainstLimits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    // The script takes 1,000,000 characters, so this piece is one too long even for the largest
    // category, and choosing its own kind again still ends in an error.
    QTest::newRow("a script past a million never fits")
        << u"script"_s << 1'000'001 << u"script"_s
        << u"This category supports up to 1000000 characters."_s;
    // The same scene is tried against two targets. At 40,001 characters it is one over the limit
    // of 40,000 for characters, but well within the million allowed for the script.
    QTest::newRow("a long scene does not fit the characters")
        << u"scene"_s << 40'001 << u"role"_s << u"This category supports up to 40000 characters."_s;
    QTest::newRow("a long scene fits the script")
        << u"scene"_s << 40'001 << u"script"_s << QString();
}

void TestTavviImportPage::piecesAgainstLimits()
{
    QFETCH(QString, kind);
    QFETCH(int, length);
    QFETCH(QString, target);
    QFETCH(QString, error);
    Fixture x;
    x.answers[u"long.txt"_s] = Json{{"kind", kind.toStdString()}};
    x.open();
    // An ASCII letter is one byte, so the number of bytes written equals the number of characters
    // that the limit counts.
    x.import({x.file(u"long.txt"_s, QByteArray(length, 'a'))});
    // Too long for its own category: it waits.
    QCOMPARE(x.page->state().queue().size(), 1);
    QCOMPARE(x.text(kind), QString());
    choose(x.page->queueCard()->categorySelect(), target);
    x.page->queueCard()->assignButton()->click();
    QCOMPARE(x.page->errorText(), error);
    // A refused piece stays in the queue and leaves the target empty, so the user can try another
    // category. An accepted one leaves the queue and arrives in full length.
    QCOMPARE(x.page->state().queue().isEmpty(), error.isEmpty());
    QCOMPARE(x.text(target).size(), error.isEmpty() ? length : 0);
}

void TestTavviImportPage::queueCountAndPreview()
{
    Fixture x;
    // A null kind gives no category, so the three files wait side by side even though the editors
    // are empty.
    for (const QString &name : {u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s})
        x.answers[name] = j(R"({"kind":null,"text":"Extract"})");
    x.open();
    x.import({x.file(u"a.pdf"_s), x.file(u"b.pdf"_s), x.file(u"c.pdf"_s)});
    auto *count = x.find<QLabel>(u"tavvi-import-queue-count"_s);
    QVERIFY(count->isVisibleTo(x.page));
    QCOMPARE(count->text(), u"3 sections to review"_s);
    // Skipping drops the piece at the front and shows the next. After two skips a single piece is
    // left, and the count is hidden because there is nothing more to count.
    x.page->queueCard()->skipButton()->click();
    QCOMPARE(x.find<QLabel>(u"tavvi-import-queue-name"_s)->text(), u"b.pdf"_s);
    x.page->queueCard()->skipButton()->click();
    QVERIFY(!count->isVisibleTo(x.page));
    // The preview opens on demand.
    auto *preview = x.find<QLabel>(u"tavvi-import-preview-text"_s);
    QVERIFY(!preview->isVisibleTo(x.page));
    x.page->queueCard()->previewToggle()->click();
    QVERIFY(preview->isVisibleTo(x.page));
    QCOMPARE(preview->text(), u"Extract"_s);
}

void TestTavviImportPage::previewText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The limit is 2,000 UTF-16 units. A text of exactly that length is returned unchanged; one
    // more unit is dropped and an ellipsis takes its place.
    const QString full(2000, u'a');
    QTest::newRow("2,000 units, whole") << full << full;
    QTest::newRow("2,001 units, cut") << full + u"b"_s << full + u"…"_s;
    // This emoji takes two UTF-16 units, so 1,999 letters plus the emoji make 2,001. A cut at
    // 2,000 would keep the first half of the pair, so the preview stops at 1,999 letters.
    const QString pair = u"😀"_s;
    QTest::newRow("never half a pair")
        << QString(1999, u'a') + pair << QString(1999, u'a') + u"…"_s;
}

void TestTavviImportPage::previewText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TavviImportQueueCard::preview(text), shown);
}

// Follows five files to the moment the third is in flight: the first has landed in role, the
// second waits in the queue, and the last two have not been sent. Cancelling must keep what is
// already read and drop the rest.
void TestTavviImportPage::cancellingTheThirdOfFiveFiles()
{
    Fixture x;
    x.answers[u"1.txt"_s] = Json{{"kind", "role"}};
    x.answers[u"2.txt"_s] = Json{{"kind", "outline"}};
    x.slow.insert(u"3.txt"_s);
    x.open();
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths.append(x.file(QString::number(i) + u".txt"_s, "File " + QByteArray::number(i)));
    // Clicks directly instead of calling import(), because import() waits for the upload to end
    // and the third file would hold it up.
    x.picked = paths;
    x.page->importButton()->click();
    // The files go out one after another, so a third request means the first two have been
    // answered.
    QTRY_COMPARE_WITH_TIMEOUT(x.f.service.requests("POST", kExtract).size(), 3, 20000);
    QVERIFY(x.page->cancelUploadButton()->isVisibleTo(x.page));
    x.page->cancelUploadButton()->click();
    QVERIFY(!x.page->state().isUploading());
    QVERIFY(!x.page->state().isBusy());
    // Real time passes here so that an upload loop still running after the cancel could send the
    // fourth file. The count has to stay at three.
    QTest::qWait(300);
    QCOMPARE(x.f.service.requests("POST", kExtract).size(), 3);
    QCOMPARE(x.text(u"role"_s), u"File 1"_s);
    QCOMPARE(x.page->state().queue().size(), 1);
    // The first file went to role, yet the page has not moved there, and the cancel notice is the
    // sole one: a cancelled run announces no assignment. Being cancelled is not counted as a file
    // error either.
    QCOMPARE(x.page->state().category(), u"script"_s);
    QVERIFY(x.page->state().fileErrors().isEmpty());
    QCOMPARE(x.notices, QStringList{u"Upload cancelled for remaining files."_s});
    QVERIFY(x.page->queueCard()->isVisibleTo(x.page));
}

void TestTavviImportPage::oversizeFileIsSkipped()
{
    Fixture x;
    x.open();
    const QString big = x.file(u"big.txt"_s);
    QFile resized(big);
    // Resizing stretches the file to one byte over the limit without writing its content.
    QVERIFY(resized.resize(TavviImportPageState::kFileLimit + 1));
    x.import({big, x.file(u"small.txt"_s, "Small script")});
    QCOMPARE(x.page->state().fileErrors(), QStringList{u"big.txt · Maximum 10 MB."_s});
    auto *errors = x.find<QLabel>(u"tavvi-import-file-errors"_s);
    QVERIFY(errors->isVisibleTo(x.page));
    QCOMPARE(errors->text(), u"big.txt · Maximum 10 MB."_s);
    QCOMPARE(x.text(u"script"_s), u"Small script"_s);
    // The single request belongs to small.txt: the size is checked before the upload, and a
    // refused file does not stop the ones after it.
    QCOMPARE(x.f.service.requests("POST", kExtract).size(), 1);
}

void TestTavviImportPage::markupShowsAsText()
{
    Fixture x;
    x.answers[u"<i>tagged.html"_s] = j(R"({"kind":null,"text":"<b>x</b>"})");
    x.open();
    x.import({x.file(u"<i>tagged.html"_s)});
    auto *name = x.find<QLabel>(u"tavvi-import-queue-name"_s);
    auto *preview = x.find<QLabel>(u"tavvi-import-preview-text"_s);
    // A QLabel left at its default guesses whether a text is rich, and would show this name
    // without its tag. Since text() returns the raw string either way, the check of the format is
    // the one that proves the markup is shown as typed.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(name->text(), u"<i>tagged.html"_s);
    QCOMPARE(preview->textFormat(), Qt::PlainText);
    QCOMPARE(preview->text(), u"<b>x</b>"_s);
}

void TestTavviImportPage::episodeHeading_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<QString>("heading");
    // The batches arrive as 4, 3, 5 and the role batch has no episode number. Sorted, the numbers
    // run from 3 to 5 without a gap and match the count of 3, so the heading can name the range.
    QTest::newRow("a run of three")
        << QByteArray(
               R"({"episodeCount":3,"batches":[{"episode":4},{"episode":3},{"episode":5},{"kind":"role"}]})")
        << u"Identified 3 scripts (episode 3–5)"_s;
    QTest::newRow("one episode") << QByteArray(R"({"episodeCount":1,"batches":[{"episode":3}]})")
                                 << u"Identified 1 scripts (episode 3)"_s;
    // Episodes 3, 5 and 6 are three numbers, but the span from 3 to 6 would claim four, so the
    // heading gives no range.
    QTest::newRow("a gap keeps the numbers")
        << QByteArray(R"({"episodeCount":3,"batches":[{"episode":3},{"episode":5},{"episode":6}]})")
        << u"Identified 3 scripts and kept their original episode numbers."_s;
    // Two episodes but one known number: a range would leave an episode out, so the wording
    // without numbers is used.
    QTest::newRow("fewer numbers than episodes")
        << QByteArray(R"({"episodeCount":2,"batches":[{"episode":3}]})")
        << u"Identified 2 scripts and kept their original episode numbers."_s;
    // The count decides: with zero episodes there is no heading, even though a batch carries a
    // number.
    QTest::newRow("no episodes") << QByteArray(R"({"episodeCount":0,"batches":[{"episode":3}]})")
                                 << QString();
}

void TestTavviImportPage::episodeHeading()
{
    QFETCH(QByteArray, job);
    QFETCH(QString, heading);
    QCOMPARE(TavviImportProgressView::heading(TavviStrings(AppStrings::english()), j(job)),
             heading);
    // The Chinese wording is not compared. The check is that a heading appears for exactly the
    // same jobs as in English.
    QCOMPARE(
        TavviImportProgressView::heading(TavviStrings(AppStrings::chinese()), j(job)).isEmpty(),
        heading.isEmpty());
}

void TestTavviImportPage::barAndActions_data()
{
    // The columns are the record stored before opening, the job answer, whether to type a script
    // and go on to the review, and the visible buttons in the form that buttons() gives. Empty
    // bytes mean no record or the default answer.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("shown");
    QTest::newRow("editing") << QByteArray() << QByteArray() << false << u"next:Next:on"_s;
    QTest::newRow("review, not sent") << QByteArray() << QByteArray() << true
                                      << u"parse:Parse and save:on | back:Back to edit:on"_s;
    // The service has not confirmed this request, so the page offers to send the original again or
    // to drop it, and shows no progress.
    QTest::newRow("an unconfirmed record")
        << QByteArray(text(record(false))) << QByteArray() << false
        << u"parse:Recover original request:on | discard:Discard pending import:on"_s;
    QTest::newRow("running")
        << QByteArray(text(record(true)))
        << QByteArray(R"({"requestId":"r1","projectVersion":7,"model":"dev-chat",
                          "job":{"status":"running","batches":[{"index":0,"state":"running"}]}})")
        << false << u"cancel-parsing:Cancel parsing:on | status:Processing in the background:off"_s;
    // A failed batch leaves a result that can be saved as it is. No batch was cancelled, so there
    // is nothing to resume; the next row differs in exactly that.
    QTest::newRow("needs attention with a result")
        << QByteArray(text(record(true)))
        << QByteArray(R"({"requestId":"r1","projectVersion":7,"model":"dev-chat","result":{},
                          "job":{"status":"needs_attention","episodeCount":1,
                                 "batches":[{"index":0,"episode":1,"state":"failed"}]}})")
        << false
        << u"save:Save original and completed results:on | discard:Discard pending import:on"_s;
    QTest::newRow("cancelled with a cancelled batch")
        << QByteArray(text(record(true)))
        << QByteArray(R"({"requestId":"r1","projectVersion":7,"model":"dev-chat","result":{},
                          "job":{"status":"cancelled","batches":[{"index":0,"state":"completed"},
                                                                 {"index":1,"state":"cancelled"}]}})")
        << false
        << u"resume:Resume unprocessed batches:on | save:Save original and completed results:on | "
           u"discard:Discard pending import:on"_s;
    // The answer "500" is a marker that barAndActions() turns into a failing response, not a body
    // to parse.
    QTest::newRow("progress unavailable")
        << QByteArray(text(record(true))) << QByteArray("500") << false
        << u"status:Progress unavailable:off | refresh:Refresh progress:on"_s;
}

void TestTavviImportPage::barAndActions()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, answer);
    QFETCH(bool, next);
    QFETCH(QString, shown);
    Fixture x;
    // The record has to be in the preferences before open(), because the page looks for a pending
    // import while it opens.
    if (!stored.isEmpty())
        QVERIFY(x.preferences->setString(kKey, QString::fromUtf8(stored)));
    if (answer == "500")
        x.jobAnswer = FakeResponse::json(j(R"({"detail":"Busy"})"), 500);
    else if (!answer.isEmpty())
        x.jobAnswer = FakeResponse::json(j(answer));
    x.open();
    // While editing, the action row shows just the Next button, so the first button leads to the
    // review.
    if (next) {
        x.page->state().text(u"script"_s)->setPlainText(u"A script"_s);
        x.page->actionButtons().constFirst()->click();
    }
    // The page may still be handling the answer to the status query that open() set off. The
    // buttons are compared after it is idle and posted events have been delivered.
    QTRY_VERIFY_WITH_TIMEOUT(!x.page->state().isBusy(), 10000);
    QCoreApplication::processEvents();
    QCOMPARE(buttons(x.page), shown);
}

// Switches from script to role and back while typing in both. The editors are separate widgets
// that are shown and hidden, so a switch must not move or reset the text.
void TestTavviImportPage::editorsKeepTheirOwnText()
{
    Fixture x;
    x.open();
    CountedTextField *script = x.page->editor(u"script"_s);
    auto *scriptEdit = qobject_cast<QPlainTextEdit *>(script->editor());
    scriptEdit->setFocus();
    QTest::keyClicks(scriptEdit, u"Night"_s);
    choose(x.find<ModalSelectField>(u"tavvi-import-section"_s), u"role"_s);
    auto *roleEdit = qobject_cast<QPlainTextEdit *>(x.page->editor(u"role"_s)->editor());
    QVERIFY(roleEdit->isVisibleTo(x.page));
    QVERIFY(!scriptEdit->isVisibleTo(x.page));
    QTest::keyClicks(roleEdit, u"Mei"_s);
    choose(x.find<ModalSelectField>(u"tavvi-import-section"_s), u"script"_s);
    // Each keeps its text and its undo.
    QCOMPARE(x.text(u"script"_s), u"Night"_s);
    QCOMPARE(x.text(u"role"_s), u"Mei"_s);
    // Refilling one shared editor with setPlainText() would clear the undo history, so a script
    // that can still be undone shows its document was left alone.
    QVERIFY(scriptEdit->document()->isUndoAvailable());
    // "Night" has five characters, set against the script's limit of 1,000,000.
    QCOMPARE(script->findChild<QLabel *>(u"counted-text-field-counter"_s)->text(), u"5/1000000"_s);
}

void TestTavviImportPage::accessibleDrive()
{
    Fixture x;
    x.answers[u"outline.docx"_s] = j(R"({"kind":"outline","text":"Ferry outline"})");
    // A running job is prepared from the start, but the page still opens empty: the query made on
    // opening has no request id, so the route does not use this answer for it.
    x.jobAnswer = FakeResponse::json(j(R"({"requestId":"r1","projectVersion":7,"model":"dev-chat",
        "job":{"status":"running","batches":[{"index":0,"state":"running"}]}})"));
    x.open();
    x.picked = {x.file(u"outline.docx"_s)};
    press(x.page->importButton());
    QTRY_VERIFY_WITH_TIMEOUT(x.page->state().queue().size() == 1 && !x.page->state().isUploading(),
                             20000);
    // The preview opens by its toggle action, as by a click.
    QAccessibleInterface *toggle =
        QAccessible::queryAccessibleInterface(x.page->queueCard()->previewToggle());
    QVERIFY(toggle && toggle->actionInterface());
    toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(x.find<QLabel>(u"tavvi-import-preview-text"_s)->isVisibleTo(x.page));
    // The outline arrives without a category, and the assign button would stay disabled. Setting
    // it through the state keeps this test to buttons; the select is driven in
    // unknownKindWaitsForACategory().
    x.page->state().setFileCategory(u"script"_s);
    // A screen reader's press clicks after a moment, as an animated click does.
    press(x.page->queueCard()->assignButton());
    QTRY_COMPARE(x.text(u"script"_s), u"Ferry outline"_s);
    press(x.page->actionButtons().at(0));
    QTRY_VERIFY(x.page->state().isReview());
    press(x.find<QPushButton>(u"tavvi-import-parse"_s));
    QTRY_VERIFY_WITH_TIMEOUT(x.page->state().isRunning(), 10000);
    QTRY_VERIFY(x.page->cancelParsingButton()->isEnabled());
    // Swapped before the cancel button is pressed, so the reply to the cancel request reports a
    // cancelled job. No status poll can pick it up earlier, because the manual clock is not
    // advanced here.
    x.jobAnswer = FakeResponse::json(j(R"({"requestId":"r1","projectVersion":7,"model":"dev-chat",
        "job":{"status":"cancelled","batches":[{"index":0,"state":"cancelled"}]}})"));
    press(x.page->cancelParsingButton());
    QTRY_VERIFY_WITH_TIMEOUT(!x.page->state().isRunning() && !x.page->state().isBusy(), 10000);
    const QList<RecordedRequest> sent = x.f.service.requests("POST", kJobs);
    // The value is compared as serialized JSON, which is why the quotes are part of the expected
    // bytes.
    QCOMPARE(text(sent.last().json()["action"]), QByteArray(R"("cancel")"));
    QVERIFY(x.find<QPushButton>(u"tavvi-import-resume"_s)->isVisibleTo(x.page));
}

// Takes pictures of six screens in light and dark and in English and Chinese, 24 in all. It
// compares no image; it fails when a screen cannot be set up or does not come to rest.
void TestTavviImportPage::shots()
{
    struct Screen
    {
        QString name;
        // Has to call open() itself, because some screens need a stored record or an answer in
        // place first, and the loop below uses the page right after it.
        std::function<void(Fixture &)> setUp;
    };
    const QByteArray attention =
        R"({"requestId":"r1","projectVersion":7,"model":"dev-chat","result":{},
            "job":{"status":"needs_attention","episodeCount":3,
                   "batches":[{"index":0,"episode":1,"state":"completed"},
                              {"index":1,"episode":2,"state":"failed"},
                              {"index":2,"episode":3,"state":"uncertain"},
                              {"index":3,"kind":"role","state":"failed"}]}})";
    const QList<Screen> screens = {
        {u"edit"_s,
         [](Fixture &x) {
             x.open();
             x.page->state().text(u"script"_s)->setPlainText(u"夜渡\nMei runs for the ferry."_s);
         }},
        {u"queue"_s,
         [](Fixture &x) {
             x.answers[u"outline.docx"_s] = j(R"({"kind":"outline","text":"An outline."})");
             x.open();
             // outline.docx has no usable kind and waits in the queue, while again.docx has no
             // prepared answer, counts as a script and fills the empty category. The picture thus
             // shows both a queue card and an editor with text.
             x.import({x.file(u"outline.docx"_s), x.file(u"again.docx"_s)});
             x.page->queueCard()->previewToggle()->click();
         }},
        {u"review"_s,
         [](Fixture &x) {
             x.open();
             x.page->state().text(u"script"_s)->setPlainText(u"A script"_s);
             x.page->state().text(u"role"_s)->setPlainText(u"Mei"_s);
             x.page->state().next();
         }},
        {u"running"_s,
         [](Fixture &x) {
             QVERIFY(x.preferences->setString(kKey, QString::fromUtf8(text(record(true)))));
             x.jobAnswer = FakeResponse::json(j(R"({"requestId":"r1","projectVersion":7,
                 "model":"dev-chat","job":{"status":"running","episodeCount":2,
                 "batches":[{"index":0,"episode":1,"state":"completed"},
                            {"index":1,"episode":2,"state":"running"}]}})"));
             x.open();
         }},
        {u"attention"_s,
         [attention](Fixture &x) {
             QVERIFY(x.preferences->setString(kKey, QString::fromUtf8(text(record(true)))));
             x.jobAnswer = FakeResponse::json(j(attention));
             x.open();
         }},
        {u"cancelled"_s,
         [](Fixture &x) {
             QVERIFY(x.preferences->setString(kKey, QString::fromUtf8(text(record(true)))));
             x.jobAnswer = FakeResponse::json(j(R"({"requestId":"r1","projectVersion":7,
                 "model":"dev-chat","result":{},"job":{"status":"cancelled",
                 "batches":[{"index":0,"kind":"scene","state":"cancelled"}]}})"));
             x.open();
         }},
    };
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            for (const Screen &screen : screens) {
                // A fresh fixture for each picture, since theme and language are fixed when the
                // window is built.
                Fixture x(dark, chinese);
                screen.setUp(x);
                QTRY_VERIFY_WITH_TIMEOUT(!x.page->state().isBusy(), 10000);
                // The name joins screen, theme and language, for example "queue-dark-zh", so the
                // pictures do not overwrite one another within a run.
                x.shoot(kShots,
                        screen.name + (dark ? u"-dark"_s : u"-light"_s) +
                            (chinese ? u"-zh"_s : u"-en"_s));
            }
        }
    }
}

void TestTavviImportPage::savedThroughTheWorkspace()
{
    TavviDevAccount account;
    TavviTestWindow window(false, false, {1280, 900});
    TavviWorkspacePage *workspace = account.openWorkspace(window.navigator, u"dev-tavvi-lantern"_s);
    // Remembered before the import is opened, because a successful save is recognised below by a
    // higher project version.
    const qint64 version = workspace->state().project().version;

    // The project's latest import waits for attention; its result can be saved as it is.
    runDetached(workspace->state().importMaterials());
    QTRY_VERIFY_WITH_TIMEOUT(window.navigator->findChild<TavviImportPage *>(), 10000);
    // Saving closes the page and deletes it. The QPointer turns null at that moment, which is what
    // the wait after the click looks for.
    QPointer<TavviImportPage> page = window.navigator->findChild<TavviImportPage *>();
    auto *save = page->findChild<QPushButton *>(u"tavvi-import-save"_s);
    QTRY_VERIFY_WITH_TIMEOUT(save->isVisibleTo(page) && save->isEnabled(), 20000);
    QCOMPARE(save->text(), u"Save original and completed results"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page, 20000);
    QTRY_VERIFY(workspace->state().project().version > version);
    // The import was saved as a new version and taken over by the workspace, so no unsaved change
    // may remain there.
    QVERIFY(!workspace->state().documentDirty());
}

// The Q_OBJECT class is defined in this source file, so its moc output is included here, after the
// class.
QTEST_MAIN(TestTavviImportPage)
#include "tst_tavvi_import_page.moc"
