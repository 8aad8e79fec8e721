/*
 * Checks the rules for subtitle lines and their overlay drafts directly on the page state, without
 * any widget. The line rules cover the cap of four, trimming, blank lines and restoring
 * recommendations from the product fields. The overlay rules cover how drafts are matched to lines
 * by position, how they follow the fields until one is edited, and what a saved or cancelled
 * editor leaves behind. Each test begins with a freshly loaded state from init() and, where the
 * editor is needed, installs a coroutine that answers at once.
 */
#include "video_state_fixture.h"

#include "features/video/page/video_text_model.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// The draft is taken by value, so the coroutine holds its own copy. An empty optional plays a
// cancelled editor, a filled one plays Save.
QCoro::Task<std::optional<VideoTextOverlayDraft>>
editorAnswer(std::optional<VideoTextOverlayDraft> draft)
{
    co_return draft;
}

// Folds the switch and the text of each draft into one string, so a whole list can be compared at
// once: an enabled "Aurora" becomes "+Aurora", a disabled empty draft just "-". Styles are left
// out and need their own checks.
QStringList texts(const QList<VideoTextOverlayDraft> &drafts)
{
    QStringList all;
    for (const VideoTextOverlayDraft &draft : drafts)
        all.append((draft.enabled ? u"+"_s : u"-"_s) + draft.text);
    return all;
}

} // namespace

// The subtitle lines of the video page and the overlay of each line.
class TestVideoSubtitleLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void noFifthLineAndNotTheLastOne();
    void restoreWithNothingGivesNothing();
    void restoreFromTheFields();
    void replaceKeepsFourTrimmed();
    void activeLinesAreCollapsed();
    void overlaysArePositional();
    void anEmptyMiddleRowShiftsTheRecommendations();
    void storingRowTwoPadsTheDrafts();
    void editorClosedWithoutSaving();
    void editorSaved();
    void overlaysFollowTheFieldsUntilEdited();
    void oneChangedPerOperation();

private:
    std::unique_ptr<VideoStateFixture> m_fixture;
    std::unique_ptr<VideoCreationPageState> m_state;
};

void TestVideoSubtitleLines::init()
{
    m_fixture = std::make_unique<VideoStateFixture>();
    m_state = m_fixture->makeState();
    m_state->initState();
    QVERIFY(QTest::qWaitFor([this] { return !m_state->loadingWorkspace(); }));
}

// Six adds stop at four lines, and three removals then leave one. Index 5 and index -1 lie outside
// the list and leave the count alone.
void TestVideoSubtitleLines::noFifthLineAndNotTheLastOne()
{
    for (int i = 0; i < 6; ++i)
        m_state->addSubtitleLine();
    QCOMPARE(m_state->subtitleLineCount(), 4);
    QVERIFY(m_state->subtitlesEdited());
    for (int i = 0; i < 3; ++i)
        m_state->removeSubtitleLine(0);
    QCOMPARE(m_state->subtitleLineCount(), 1);
    m_state->removeSubtitleLine(5);
    m_state->removeSubtitleLine(-1);
    QCOMPARE(m_state->subtitleLineCount(), 1);
}

// With no product name and no selling point there is nothing to recommend, so restoring drops even
// the line added by hand, empties the drafts and clears the edited mark.
void TestVideoSubtitleLines::restoreWithNothingGivesNothing()
{
    m_state->addSubtitleLine();
    m_state->restoreSubtitleRecommendations();
    QCOMPARE(m_state->subtitleLineCount(), 0);
    QVERIFY(m_state->textOverlayDrafts().isEmpty());
    QVERIFY(!m_state->subtitlesEdited());
}

// The name line comes from the brief at first and from the name field once that is filled, trimmed
// in both cases. The selling point contributes its text, not its title or prompt.
void TestVideoSubtitleLines::restoreFromTheFields()
{
    ProductVideoBriefResult brief;
    brief.brief.productName = u" Brief lamp "_s;
    brief.brief.sellingPointSuggestions = {
        ProductVideoSuggestion{.title = u"T"_s, .text = u" Warm light "_s, .prompt = u"p"_s}};
    m_state->setProductImage(UploadedProductImage{.key = u"k"_s}, brief);
    m_state->restoreSubtitleRecommendations();
    QCOMPARE(m_state->activeSubtitleLines(), (QStringList{u"Brief lamp"_s, u"Warm light"_s}));
    m_state->productName().setText(u"  Aurora  "_s);
    m_state->restoreSubtitleRecommendations();
    QCOMPARE(m_state->activeSubtitleLines(), (QStringList{u"Aurora"_s, u"Warm light"_s}));
    // Line 0 would show the product name, which is the line itself: nothing is offered.
    QCOMPARE(texts(m_state->textOverlayDrafts()),
             (QStringList{u"-"_s, u"+Aurora\nWebsite / phone"_s}));
}

// Blank entries are dropped before the cap is applied. Of the six inputs five remain after
// trimming, and the first four are kept, so index 3 is "four"; capping first would have left only
// three lines.
void TestVideoSubtitleLines::replaceKeepsFourTrimmed()
{
    m_state->replaceSubtitleLines(
        {u" one "_s, u"   "_s, u"two"_s, u"three "_s, u"four"_s, u"five"_s}, true);
    QCOMPARE(m_state->subtitleLineCount(), 4);
    QCOMPARE(m_state->subtitleLine(0).text(), u"one"_s);
    QCOMPARE(m_state->subtitleLine(2).text(), u"three"_s);
    QCOMPARE(m_state->subtitleLine(3).text(), u"four"_s);
    QVERIFY(m_state->subtitlesEdited());
}

// The line keeps exactly what was typed, while the active lines are a cleaned reading of it: runs
// of whitespace, line breaks included, become one space and blank lines are skipped.
void TestVideoSubtitleLines::activeLinesAreCollapsed()
{
    m_state->addSubtitleLine();
    m_state->addSubtitleLine();
    m_state->subtitleLine(0).setText(u"  Warm\nlight  "_s);
    m_state->subtitleLine(1).setText(u"   "_s);
    QCOMPARE(m_state->subtitleLine(0).text(), u"  Warm\nlight  "_s);
    QCOMPARE(m_state->activeSubtitleLines(), QStringList{u"Warm light"_s});
    QCOMPARE(m_state->subtitleScript(), u"Warm light"_s);
}

// Drafts belong to slots, not to the lines they were made for. Removing line A drops the last of
// the three drafts, so "Mine" stays in slot 0 and now goes with line B.
void TestVideoSubtitleLines::overlaysArePositional()
{
    m_state->productName().setText(u"Aurora"_s);
    m_state->replaceSubtitleLines({u"A"_s, u"B"_s, u"C"_s}, false, true);
    const VideoTextOverlayDraft mine{
        .enabled = true, .text = u"Mine"_s, .style = VideoTextOverlayStyle::banner()};
    m_state->updateOverlay(0, mine);
    QVERIFY(m_state->textOverlaysEdited());
    const QStringList before = texts(m_state->textOverlayDrafts());
    m_state->removeSubtitleLine(0);
    QCOMPARE(texts(m_state->textOverlayDrafts()), before.first(2));
    QCOMPARE(m_state->textOverlayDrafts()[0], mine);
}

void TestVideoSubtitleLines::anEmptyMiddleRowShiftsTheRecommendations()
{
    m_state->productName().setText(u"Aurora"_s);
    m_state->replaceSubtitleLines({u"A"_s, u"B"_s, u"C"_s}, false, true);
    m_state->subtitleLine(1).setText(u" "_s);
    // Two active lines: row 2's view takes the recommendation of active line 2, which is none,
    // while row 1 shows the last line's end card.
    QCOMPARE(m_state->activeSubtitleLines(), (QStringList{u"A"_s, u"C"_s}));
    QCOMPARE(m_state->overlayDraftForLine(1).text, u"Aurora\nWebsite / phone"_s);
    QVERIFY(m_state->overlayDraftForLine(1).enabled);
    QCOMPARE(m_state->overlayDraftForLine(2),
             (VideoTextOverlayDraft{.enabled = false,
                                    .text = QString(),
                                    .style = VideoTextOverlayStyle::defaultDraft()}));
}

// Storing at index 2 with a single draft present grows the list to three. The gap at index 1 is
// filled with a disabled draft in the default style, and the next sync cuts the list back to the
// one active line.
void TestVideoSubtitleLines::storingRowTwoPadsTheDrafts()
{
    m_state->productName().setText(u"Aurora"_s);
    m_state->replaceSubtitleLines({u"A"_s}, false, true);
    QCOMPARE(m_state->textOverlayDrafts().size(), 1);
    const VideoTextOverlayDraft stored{
        .enabled = true, .text = u"Row 2"_s, .style = VideoTextOverlayStyle::clean()};
    m_state->updateOverlay(2, stored);
    QCOMPARE(m_state->textOverlayDrafts().size(), 3);
    QCOMPARE(m_state->textOverlayDrafts()[1].style, VideoTextOverlayStyle::defaultDraft());
    QVERIFY(!m_state->textOverlayDrafts()[1].enabled);
    QCOMPARE(m_state->textOverlayDrafts()[2], stored);
    m_state->syncOverlayDrafts();
    QCOMPARE(m_state->textOverlayDrafts().size(), 1);
}

// Cancelling leaves both the drafts and the edited mark untouched. With the name and selling
// points empty, the only suggestion offered is the contact one.
void TestVideoSubtitleLines::editorClosedWithoutSaving()
{
    m_state->replaceSubtitleLines({u"A"_s}, false, true);
    QList<VideoTextOverlaySuggestion> offered;
    m_state->setOverlayEditor(
        [&offered](VideoTextOverlayDraft, QList<VideoTextOverlaySuggestion> s) {
            offered = s;
            return editorAnswer(std::nullopt);
        });
    m_fixture->session.service.clearRequests();
    const QList<VideoTextOverlayDraft> before = m_state->textOverlayDrafts();
    // Runs the coroutine to its end, so the captured suggestions and the drafts can be read
    // straight afterwards.
    awaitTask(m_state->openOverlayEditor(0, m_state->overlayDraftForLine(0)));
    QCOMPARE(m_state->textOverlayDrafts(), before);
    QVERIFY(!m_state->textOverlaysEdited());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered[0].labelEn, u"Contact"_s);
}

// A saved draft replaces slot 0 as a whole, style included, and marks the overlays as edited.
void TestVideoSubtitleLines::editorSaved()
{
    m_state->replaceSubtitleLines({u"A"_s, u"B"_s}, false, true);
    const VideoTextOverlayDraft edited{
        .enabled = true, .text = u"Buy"_s, .style = VideoTextOverlayStyle::badge()};
    m_state->setOverlayEditor([edited](VideoTextOverlayDraft, QList<VideoTextOverlaySuggestion>) {
        return editorAnswer(edited);
    });
    awaitTask(m_state->openOverlayEditor(0, m_state->overlayDraftForLine(0)));
    QCOMPARE(m_state->textOverlayDrafts()[0], edited);
    QVERIFY(m_state->textOverlaysEdited());
}

void TestVideoSubtitleLines::overlaysFollowTheFieldsUntilEdited()
{
    m_state->replaceSubtitleLines({u"A"_s, u"B"_s}, false, true);
    m_state->productName().setText(u"Aurora"_s);
    QCOMPARE(m_state->textOverlayDrafts()[1].text, u"Aurora\nWebsite / phone"_s);
    m_state->sellingPoints().setText(u"Warm"_s);
    QCOMPARE(m_state->textOverlayDrafts()[0].text, u"Warm"_s);
    // This edit only switches the overlay off and keeps its text, yet it is enough to stop the
    // name from being followed: "Nova" no longer reaches slot 1.
    m_state->updateOverlay(1, m_state->textOverlayDrafts()[1].copyWith(false));
    m_state->productName().setText(u"Nova"_s);
    QCOMPARE(m_state->textOverlayDrafts()[1].text, u"Aurora\nWebsite / phone"_s);
    QVERIFY(!m_state->textOverlayDrafts()[1].enabled);
}

// The spy is created after init(), so loading is not counted, and its size adds up over the steps.
// Restoring changes lines, drafts and the edited mark but must still announce itself once, or
// listeners would refresh on half-finished states.
void TestVideoSubtitleLines::oneChangedPerOperation()
{
    QSignalSpy changes(m_state.get(), &VideoCreationPageState::changed);
    m_state->addSubtitleLine();
    QCOMPARE(changes.size(), 1);
    m_state->subtitleLine(0).setText(u"Hi"_s);
    QCOMPARE(changes.size(), 2);
    m_state->restoreSubtitleRecommendations();
    QCOMPARE(changes.size(), 3);
}

// The Q_OBJECT class lives in this .cpp, so its .moc is included below, once the class is
// declared.
QTEST_MAIN(TestVideoSubtitleLines)
#include "tst_video_subtitle_lines.moc"
