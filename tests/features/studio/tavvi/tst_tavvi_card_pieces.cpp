/*
 * Drives the small studio widgets (text field, media poster, text block, version picker) against a
 * fixture with a fake service, and checks what they keep across a rebind, what they request and
 * what they expose. Every test starts the fixture before building widgets on its shared page
 * state. Routes are registered before the posters that use them, because a poster is already
 * loading once constructed. Thumbnail results live in that state and not in the widgets, so the
 * cache tests work by creating several posters over one state and counting recorded requests. The
 * last test renders the pieces together into image files.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_media_poster.h"
#include "features/studio/tavvi/tavvi_text_output.h"

#include "features/reporting/content_report_button.h"

#include "features/studio/tavvi/tavvi_version_picker.h"

#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kShots = u"/tmp/shots/tavvi"_s;

// Used both to register a route and to count the requests made to it, so it has to equal the path
// the poster asks for. If the two drift apart, the routes no longer match and the counts drop to
// zero.
QString thumbnailPath(const QString &jobId)
{
    return u"/api/studio/tavvi/projects/dev-tavvi-lantern/jobs/"_s + jobId + u"/thumbnail"_s;
}

// Encodes a plain one-colour picture in memory. Only its size matters to the tests, which use it
// to check scaling and to get landscape, portrait and square thumbnails.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only the id and the kind vary. The status is fixed at succeeded, so differences between posters
// come from the kind or from the thumbnail response.
TavviJob job(const QString &id, const QString &kind)
{
    return TavviJob::fromJson({{"id", id.toStdString()},
                               {"kind", kind.toStdString()},
                               {"status", "succeeded"},
                               {"episodeNumber", 1},
                               {"episodeVersionId", "original"}});
}

} // namespace

class TestTavviCardPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so cached posters
    // and recorded requests start afresh. Widgets that a test keeps as locals are gone before
    // cleanup() resets the fixture whose state they were given.
    void init() { m_fixture = std::make_unique<TavviWorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void typingSurvivesARefresh();
    void newIdentityReseeds();
    void compositionSurvivesARefresh();
    void counterCountsUtf16Units();

    void seventhJobEvictsTheFirst();
    void postersOfOneJobShareOneRequest();
    void failureStaysUntilEvicted();
    void posterPhases_data();
    void posterPhases();

    void textBlockReportsOnlyText();
    void pressedThroughAccessibility();
    void shots();

private:
    TavviWorkspacePageState &state() { return *m_fixture->state; }
    // Counts the GET requests the fake service has recorded for this job's thumbnail; this is how
    // the tests tell a cached result from a second fetch.
    qsizetype thumbnailRequests(const QString &jobId) const
    {
        return m_fixture->tavvi.service.requests("GET", thumbnailPath(jobId)).size();
    }

    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
};

void TestTavviCardPieces::typingSurvivesARefresh()
{
    m_fixture->started();
    QStringList seen;
    const auto record = [&seen](const QString &text) {
        seen.append(text);
    };
    TavviField field(state(), u"Name"_s, {});
    field.bind(u"name-1"_s, u"Mei"_s, record);
    field.show();
    // Without a lines option the editor is a QLineEdit; compositionSurvivesARefresh() passes lines
    // = 3 and gets a QPlainTextEdit.
    auto *line = qobject_cast<QLineEdit *>(field.input()->editor());
    QVERIFY(line);
    line->setFocus();
    // Puts the cursor at the end without selecting, so the typed text is appended to the seed:
    // "Mei" becomes "Mei Lin".
    line->end(false);
    QTest::keyClicks(line, u" Lin"_s);
    // The callback receives the whole text after an edit, not just the typed character.
    QCOMPARE(seen.constLast(), u"Mei Lin"_s);
    // Start 1 and length 2 select "ei" in "Mei Lin", a selection that reseeding would lose.
    line->setSelection(1, 2);
    // The page redraws with the value it held before the typing.
    field.bind(u"name-1"_s, u"Mei"_s, record);
    // The key is unchanged, so the stale "Mei" must be ignored. Text alone would not prove the
    // editor was left untouched: QLineEdit::setText also clears the selection and the undo
    // history, so both are checked as well.
    QCOMPARE(line->text(), u"Mei Lin"_s);
    QCOMPARE(line->selectionStart(), 1);
    QCOMPARE(line->selectedText(), u"ei"_s);
    QVERIFY(line->isUndoAvailable());
    line->undo();
    // Checks only that undo changes something, since QLineEdit may group several typed characters
    // into one step.
    QVERIFY(line->text() != u"Mei Lin"_s);
}

void TestTavviCardPieces::newIdentityReseeds()
{
    m_fixture->started();
    TavviField field(state(), u"Name"_s, {});
    field.bind(u"name-1:0"_s, u"Mei"_s, {});
    // Makes the text differ from its seed, so the next bind has to replace an edited value and not
    // merely an untouched one. It also types with an empty callback bound.
    QTest::keyClicks(field.input()->editor(), u"x"_s);
    // A replaced draft raises the revision, which is part of the identity.
    field.bind(u"name-1:1"_s, u"Luo"_s, {});
    QCOMPARE(field.input()->text(), u"Luo"_s);
    QCOMPARE(field.fieldKey(), u"name-1:1"_s);
}

void TestTavviCardPieces::compositionSurvivesARefresh()
{
    m_fixture->started();
    TavviField field(state(), u"Description"_s, {.lines = 3, .maxLength = 500});
    field.bind(u"description"_s, u"Old"_s, [](const QString &) {});
    field.show();
    auto *edit = qobject_cast<QPlainTextEdit *>(field.input()->editor());
    QVERIFY(edit);
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // The event carries preedit text and no commit string, so "ni" sits in the block's layout and
    // is not yet part of the document. Comparing the document text would therefore miss a lost
    // composition.
    QInputMethodEvent composing(u"ni"_s, {});
    QCoreApplication::sendEvent(edit, &composing);
    // Confirms the composition has begun before the rebind; without this the later check could not
    // show that the rebind preserved it.
    QCOMPARE(edit->textCursor().block().layout()->preeditAreaText(), u"ni"_s);
    field.bind(u"description"_s, u"Old"_s, [](const QString &) {});
    QCOMPARE(edit->textCursor().block().layout()->preeditAreaText(), u"ni"_s);
}

void TestTavviCardPieces::counterCountsUtf16Units()
{
    m_fixture->started();
    TavviField field(state(), u"Name"_s, {.maxLength = 4});
    // U+1F3EE lies above U+FFFF and is stored as the surrogate pair D83C DFEE. Counting code
    // points or visible characters would give 1, so the count of 2 below tells the modes apart.
    QCOMPARE(field.input()->counting(), CountedTextField::Counting::utf16Units);
    // One emoji is two UTF-16 units.
    QCOMPARE(field.input()->count(u"\U0001F3EE"_s), 2);
}

void TestTavviCardPieces::seventhJobEvictsTheFirst()
{
    m_fixture->started();
    // Asking the state for a poster is enough to create its entry; no widget is needed.
    for (int i = 1; i <= 7; ++i)
        state().poster(u"job-%1"_s.arg(i));
    const auto &posters = state().media().posters;
    // Entries are kept oldest first and at most six remain. After job-1 to job-7 the first one has
    // been dropped, which leaves job-2 at the front and job-7 at the back.
    QCOMPARE(posters.size(), 6);
    QCOMPARE(posters.constFirst().first, u"job-2"_s);
    QCOMPARE(posters.constLast().first, u"job-7"_s);
}

void TestTavviCardPieces::postersOfOneJobShareOneRequest()
{
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "GET",
        thumbnailPath(u"job-a"_s),
        FakeResponse::bytes(png(1280, 720), "image/png").withByteRanges());
    TavviMediaPoster first(state(), u"1"_s, job(u"job-a"_s, u"video"_s));
    TavviMediaPoster second(state(), u"2"_s, job(u"job-a"_s, u"video"_s));
    QTRY_COMPARE(first.phase(), TavviMediaPoster::Phase::image);
    QTRY_COMPARE(second.phase(), TavviMediaPoster::Phase::image);
    // Counted after both posters show an image, so neither is still waiting for a response of its
    // own.
    QCOMPARE(thumbnailRequests(u"job-a"_s), 1);
    QCOMPARE(first.image().width(), TavviMediaPoster::kDecodeWidth);
    // The 1280 by 720 source keeps its 16:9 shape when reduced to the decode width, which gives a
    // height of 360.
    QCOMPARE(first.image().height(), 360);
    QVERIFY(first.playMarkShown());
}

void TestTavviCardPieces::failureStaysUntilEvicted()
{
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "GET", thumbnailPath(u"job-a"_s), FakeResponse::error(404, u"missing"_s, u"Missing"_s));
    {
        // The scope destroys this widget before the next one is built, so a remembered failure can
        // only come from the page state.
        TavviMediaPoster poster(state(), u"1"_s, job(u"job-a"_s, u"image"_s));
        QTRY_COMPARE(poster.phase(), TavviMediaPoster::Phase::failed);
    }
    TavviMediaPoster again(state(), u"1"_s, job(u"job-a"_s, u"image"_s));
    QTRY_COMPARE(again.phase(), TavviMediaPoster::Phase::failed);
    QCOMPARE(thumbnailRequests(u"job-a"_s), 1);
    // Six newer ids fill all six places and push job-a out. With five it would still be held, and
    // the poster below would make no new request.
    for (int i = 1; i <= 6; ++i)
        state().poster(u"other-%1"_s.arg(i));
    TavviMediaPoster evicted(state(), u"1"_s, job(u"job-a"_s, u"image"_s));
    QTRY_COMPARE(evicted.phase(), TavviMediaPoster::Phase::failed);
    // The phase is failed both times, so only the second request shows that the evicted job was
    // fetched again.
    QCOMPARE(thumbnailRequests(u"job-a"_s), 2);
}

// Column names must match the QFETCH names in posterPhases(), which runs once per row.
void TestTavviCardPieces::posterPhases_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TavviMediaPoster::Phase>("phase");
    QTest::addColumn<bool>("playMark");
    QTest::newRow("image") << u"image"_s << png(800, 800) << TavviMediaPoster::Phase::image
                           << false;
    QTest::newRow("video") << u"video"_s << png(800, 800) << TavviMediaPoster::Phase::image << true;
    // The bytes are still served as image/png with a successful response, so the failure comes
    // from decoding. The kind is video, yet no play mark is expected, because the mark goes with a
    // shown picture.
    QTest::newRow("undecodable") << u"video"_s << QByteArray("not an image")
                                 << TavviMediaPoster::Phase::failed << false;
}

void TestTavviCardPieces::posterPhases()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(TavviMediaPoster::Phase, phase);
    QFETCH(bool, playMark);
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "GET", thumbnailPath(u"job-a"_s), FakeResponse::bytes(bytes, "image/png").withByteRanges());
    TavviMediaPoster poster(state(), u"1"_s, job(u"job-a"_s, kind));
    QCOMPARE(poster.objectName(), u"tavvi-shot-poster-1"_s);
    // No event loop has run since construction, so the response cannot have been handled yet and
    // this check does not race with it.
    QCOMPARE(poster.phase(), TavviMediaPoster::Phase::loading);
    QTRY_COMPARE(poster.phase(), phase);
    QCOMPARE(poster.playMarkShown(), playMark);
    // Without a job there is nothing to load, so the phase is empty at once and needs no waiting.
    TavviMediaPoster empty(state(), u"2"_s, std::nullopt);
    QCOMPARE(empty.phase(), TavviMediaPoster::Phase::empty);
}

void TestTavviCardPieces::textBlockReportsOnlyText()
{
    m_fixture->started();
    // A name of two spaces and an empty description count as no text, and the numeric id does not
    // change that, so no report button is made.
    const Json blank = j(R"({"id":7,"name":"  ","description":""})");
    TavviTextOutput empty(state(), u"character"_s, blank, {}, u"report-blank"_s, {});
    QVERIFY(!empty.reportButton());
    const Json mei = j(R"({"id":"mei","name":"Mei","description":"<b>A traveller</b>"})");
    QLabel *line = TavviTextOutput::plainText(u"<b>A traveller</b>"_s);
    TavviTextOutput block(
        state(), u"character"_s, mei, QList<QWidget *>{line}, u"report-mei"_s, {});
    QVERIFY(!block.hidden());
    QVERIFY(block.reportButton());
    QCOMPARE(block.reportButton()->objectName(), u"report-mei"_s);
    QVERIFY(block.reportButton()->minimumWidth() >= 48);
    // QLabel's default format detects markup and would render the tags as bold. Plain text shows
    // them literally, as the user wrote them.
    QCOMPARE(line->textFormat(), Qt::PlainText);
}

void TestTavviCardPieces::pressedThroughAccessibility()
{
    m_fixture->started();
    // Scripts the reply to the confirmation question as false, so the press below must reach the
    // question and then stop.
    m_fixture->ui.answers = {false};
    TavviVersionPicker picker(state());
    picker.show();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(picker.newVersion());
    QVERIFY(button && button->actionInterface());
    QCOMPARE(button->text(QAccessible::Name), u"New production version"_s);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Waits, since the question may appear only after the action returns. The save check comes
    // after it, so an empty list means the refusal was respected and not that nothing had happened
    // yet.
    QTRY_COMPARE(m_fixture->ui.questions, QStringList{u"New production version"_s});
    QVERIFY(m_fixture->saves().isEmpty());

    const Json mei = j(R"({"id":"mei","name":"Mei","description":"A traveller"})");
    TavviTextOutput block(state(), u"character"_s, mei, {}, u"report-mei"_s, {});
    block.show();
    QAccessibleInterface *report = QAccessible::queryAccessibleInterface(block.reportButton());
    QVERIFY(report && report->actionInterface());
    QVERIFY(report->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    QVERIFY(report->state().focusable || !report->state().disabled);
}

// The pieces in both themes and both languages, for a look by eye.
void TestTavviCardPieces::shots()
{
    QDir().mkpath(kShots);
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "GET",
        thumbnailPath(u"job-image"_s),
        FakeResponse::bytes(png(1280, 720), "image/png").withByteRanges());
    m_fixture->tavvi.service.route(
        "GET",
        thumbnailPath(u"job-video"_s),
        FakeResponse::bytes(png(720, 1280), "image/png").withByteRanges());
    m_fixture->tavvi.service.route("GET",
                                   thumbnailPath(u"job-failed"_s),
                                   FakeResponse::error(404, u"missing"_s, u"Missing"_s));
    // The 60 second delay keeps this poster in its loading phase while the pictures are taken.
    m_fixture->tavvi.service.route("GET",
                                   thumbnailPath(u"job-loading"_s),
                                   FakeResponse::bytes(png(10, 10), "image/png").withDelay(60000));
    const Json hiddenText = j(R"({"id":"luo","name":"Luo","description":"The old ferryman"})");
    // Collects the keys of one job and one text, then hands them to the reports controller as its
    // loaded list, so the pictures include pieces that are hidden by a report.
    QStringList hidden = state().reportTarget(job(u"job-hidden"_s, u"video"_s)).visibilityKeys();
    hidden += state().textTarget(u"character"_s, hiddenText).visibilityKeys();
    ReportedContentController reports(*m_fixture->account.controller,
                                      m_fixture->tavvi.service.baseUrl(),
                                      *m_fixture->account.preferences,
                                      [hidden]() -> QCoro::Task<QStringList> { co_return hidden; });
    state().setReports(&reports);
    // The list arrives asynchronously; waiting here means the widgets below are first built with
    // the hidden keys already known.
    QTRY_VERIFY(reports.isLoaded());
    // Four renders share one page state. The posters use at most five job ids, which fit in its
    // six entries, so results from the first pass are not evicted before the later ones.
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            const VantleAppTheme look =
                VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
            ThemeScope theme(look);
            auto *strings =
                new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
            theme.setChild(strings);
            auto *page = new QWidget;
            // A plain child widget does not paint its own background, so without this the Window
            // colour set below would not show.
            page->setAutoFillBackground(true);
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, look.scheme.surfaceContainer);
            palette.setColor(QPalette::WindowText, look.scheme.onSurface);
            page->setPalette(palette);
            strings->setChild(page);
            auto *column = new QVBoxLayout(page);
            column->addWidget(new TavviVersionPicker(state(), {}, page));
            auto *field = new TavviField(state(), u"Name"_s, {.maxLength = 40}, page);
            // This text counts as 6 of 40: three letters, a space and two units for the emoji.
            field->bind(u"name"_s, u"Mei \U0001F3EE"_s, [](const QString &) {});
            column->addWidget(field);
            auto *posters = new QHBoxLayout;
            // The suffix serves as both the job id ending and the object name ending. So "loading"
            // selects the delayed route and is also what the wait before the grab looks for.
            for (const auto &[suffix, kind] : {std::pair{u"none"_s, QString()},
                                               std::pair{u"loading"_s, u"image"_s},
                                               std::pair{u"image"_s, u"image"_s},
                                               std::pair{u"video"_s, u"video"_s},
                                               std::pair{u"failed"_s, u"video"_s},
                                               std::pair{u"hidden"_s, u"video"_s}}) {
                // An empty kind leaves this unset, which produces the empty poster.
                std::optional<TavviJob> shown;
                if (!kind.isEmpty())
                    shown = job(u"job-"_s + suffix, kind);
                auto *poster = new TavviMediaPoster(state(), suffix, shown, page);
                poster->setFixedWidth(150);
                posters->addWidget(poster);
            }
            column->addLayout(posters);
            const Json mei = j(R"({"id":"mei","name":"Mei","description":"A traveller"})");
            column->addWidget(new TavviTextOutput(
                state(),
                u"character"_s,
                mei,
                {TavviTextOutput::plainText(u"Mei · A young traveller with a <b>red</b> scarf"_s)},
                u"report-mei"_s,
                {},
                page));
            column->addWidget(new TavviTextOutput(state(),
                                                  u"character"_s,
                                                  hiddenText,
                                                  {TavviTextOutput::plainText(u"Luo"_s)},
                                                  u"report-luo"_s,
                                                  {},
                                                  page));
            theme.resize(960, 560);
            theme.show();
            // Grabbing earlier could catch posters in mid-load. The deliberately delayed one is
            // exempt by name, or this wait would time out.
            QTRY_VERIFY(std::ranges::all_of(
                page->findChildren<TavviMediaPoster *>(), [](TavviMediaPoster *poster) {
                    return poster->phase() != TavviMediaPoster::Phase::loading ||
                           poster->objectName().endsWith(u"loading"_s);
                }));
            // Dark with Chinese gives card_pieces_dark_zh.png, so the four passes write four
            // separate files.
            const QString name = u"%1/card_pieces_%2_%3.png"_s.arg(
                kShots, dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            QVERIFY(theme.grab().save(name));
        }
    }
    // The controller is a local, while the state lives on until cleanup(), so the pointer is
    // cleared before the controller is destroyed.
    state().setReports(nullptr);
}

// Supplies main() with an application object. The .moc include is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestTavviCardPieces)
#include "tst_tavvi_card_pieces.moc"
