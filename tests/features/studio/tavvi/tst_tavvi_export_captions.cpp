/*
 * Drives the caption and speech parts of the export stage through a real workspace window and
 * checks the results in the page state, in the widgets and in a saved file. The tests start from
 * showCaptions, which puts a known caption list into the state and then opens one card; from there
 * they change the state or the widgets and wait with QTRY checks for the other side to follow.
 * Cards are chosen by number: 1 holds speech and audio, 2 the subtitles, and a single caption sits
 * at its index plus 3. The SRT test also has ffmpeg and ffprobe read the saved file, so the format
 * is judged by an outside reader.
 */
#include "tavvi_workspace_window.h"

#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/tavvi/tavvi_field.h"

#include "platform/controls/counted_text_field.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kShots = u"/tmp/shots/tavvi-export-captions"_s;
const QString kHarbour = u"dev-tavvi-harbour"_s;

// Captions over the harbour export's film: three cues, one text opening and one closing with a
// line feed.
const char kCaptions[] = R"([{"start":0,"end":1.5,"text":"\nThe gate opens."},)"
                         R"({"start":1.5,"end":3.25,"text":"Who goes there?\n"},)"
                         R"({"start":3.25,"end":5,"text":"Ada."}])";

// The export stage with the given captions loaded as the export's own, on card.
void showCaptions(TavviWorkspaceWindow &window, const char *captions, int card)
{
    TavviWorkspacePageState &state = window.state();
    // The section has to be open before the captions are set, because they are written into the
    // media state of the export that is then current.
    state.selectDesktopSection(TavviDesktopSection::editor, 4);
    QTRY_VERIFY(window.find(u"tavvi-export-versions"_s));
    QVERIFY(state.currentExport());
    state.media().captions = Json::parse(captions);
    // The saved bytes come from the same parsed list, so the captions start out equal to their
    // saved form and a later edit is what makes them differ.
    state.media().captionsSaved = toJsonBytes(state.media().captions);
    // Chosen last, so the card is opened with the new captions already in the state.
    state.cardChanged(card);
}

// Returns the program's standard output. A program that does not start, exits with a code other
// than zero or takes longer than 60 seconds gives "failed: " and its error text instead, so the
// caller's QCOMPARE fails with the reason in its message.
QByteArray run(const char *program, const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromLatin1(program), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Null when no field has that name. The callers use the result without a check, so they first wait
// for the card or field to appear.
CountedTextField *input(TavviWorkspaceWindow &window, const QString &name)
{
    auto *field = window.find<TavviField>(name);
    return field ? field->input() : nullptr;
}

} // namespace

// Each test opens its own window and loads kCaptions anew, so none builds on the captions another
// has edited.
class TestTavviExportCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speechPanelAndCaptionCards();
    void savedSrtReadsBack();
    void accessibleDrive();
};

// The speech section with and without the voice field, the subtitle card and a caption card,
// valid and invalid, in both languages and themes.
void TestTavviExportCaptions::speechPanelAndCaptionCards()
{
    // The body runs once for each look with a fresh window. The suffix goes into every picture's
    // name, which keeps one look from overwriting another's.
    tavviForEachLook([](bool chinese, VantleBrightness brightness, const QString &suffix) {
        TavviWorkspaceWindow window(kHarbour, chinese, brightness);
        TavviWorkspacePageState &state = window.state();
        showCaptions(window, kCaptions, 1);
        state.setReexportOpen(true);
        state.setSpeechOpen(true);
        QTRY_VERIFY(window.find(u"tavvi-speech-model"_s));
        // The default speech model needs no voice id.
        QCOMPARE(state.modelSettings().audioModel, std::optional<QString>(u"dev-speech"_s));
        QVERIFY(!window.find(u"tavvi-speech-voice"_s));
        window.shoot(kShots, u"speech-plain"_s + suffix, window.find(u"tavvi-speech"_s));
        // The voice field depends on the chosen model: absent with dev-speech above, present once
        // dev-voice is set.
        state.chooseSpeechModel(u"dev-voice"_s);
        QTRY_VERIFY(window.find(u"tavvi-speech-voice"_s));
        window.shoot(kShots, u"speech-voice"_s + suffix, window.find(u"tavvi-speech"_s));
        window.shoot(kShots, u"export-speech"_s + suffix);

        state.cardChanged(2);
        QTRY_VERIFY(window.find(u"tavvi-subtitles"_s));
        QVERIFY(window.find<QPushButton>(u"tavvi-save-srt"_s)->isEnabled());
        QVERIFY(window.find(u"tavvi-captions-invalid"_s)->isHidden());
        window.shoot(kShots, u"subtitles-valid"_s + suffix);
        // Card 4 is the caption at index 1, the second cue, which ends at 3.25.
        state.cardChanged(4);
        QTRY_VERIFY(window.find(u"tavvi-caption-card-1"_s));
        QCOMPARE(input(window, u"tavvi-caption-end-1"_s)->text(), u"3.25"_s);
        QVERIFY(window.find(u"tavvi-caption-invalid-1"_s)->isHidden());
        window.shoot(kShots, u"caption-valid"_s + suffix);

        // A cleared end makes the whole list invalid at once.
        input(window, u"tavvi-caption-end-1"_s)->setText(QString());
        QTRY_VERIFY(!window.find(u"tavvi-caption-invalid-1"_s)->isHidden());
        QVERIFY(!state.validCaptions());
        QVERIFY(!state.mainAction().enabled);
        window.shoot(kShots, u"caption-invalid"_s + suffix);
        // Back on the subtitle card the fault of a single caption has to show for the list as a
        // whole: the notice appears and saving is disabled.
        state.cardChanged(2);
        QTRY_VERIFY(window.find(u"tavvi-subtitles"_s));
        QVERIFY(!window.find(u"tavvi-captions-invalid"_s)->isHidden());
        QVERIFY(!window.find<QPushButton>(u"tavvi-save-srt"_s)->isEnabled());
        window.shoot(kShots, u"subtitles-invalid"_s + suffix);
    });
}

// "Save SRT subtitles" writes the captions untrimmed; ffmpeg reads every cue back, the ones
// whose text starts or ends with a line feed included, at their times.
void TestTavviExportCaptions::savedSrtReadsBack()
{
    // The folder and the saved file in it are removed when the test ends, so the file found below
    // cannot be left over from an earlier run.
    QTemporaryDir out;
    const QString target = out.filePath(u"captions.srt"_s);
    TavviWorkspaceWindow window(kHarbour);
    showCaptions(window, kCaptions, 2);
    QTRY_VERIFY(window.find(u"tavvi-save-srt"_s));
    QVERIFY(ButtonDrive::drive(window.find<QPushButton>(u"tavvi-save-srt"_s), u"press action"_s));
    QPointer<QFileDialog> dialog;
    // The dialog is looked up again on every retry, since it may open some time after the press.
    // The QPointer turns null if the dialog is deleted.
    QTRY_VERIFY((dialog = window.window.findChild<QFileDialog *>(u"tavvi-save-dialog"_s)));
    QCOMPARE(dialog->selectedFiles().value(0).section(u'/', -1), u"captions.srt"_s);
    dialog->selectFile(target);
    // QFileDialog declares accept() as protected while QDialog has it public. The call through the
    // base class is virtual and still runs the file dialog's own version.
    static_cast<QDialog *>(dialog.data())->accept();
    QTRY_VERIFY(QFile::exists(target));

    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Shows that the button writes just what tavviSrt makes of these captions. Whether that is
    // good SRT is left to the two programs below.
    QCOMPARE(saved.readAll(), tavviSrt(Json::parse(kCaptions)).toUtf8());
    const QByteArray cues = run(KESTRIN_FFMPEG_PROGRAM,
                                {u"-v"_s, u"error"_s, u"-i"_s, target, u"-f"_s, u"srt"_s, u"-"_s});
    // Carriage returns are removed so that line endings do not decide the result. The first cue's
    // leading line feed and the second's trailing one are gone here; had either split its cue,
    // text or numbering would differ.
    QCOMPARE(QString::fromUtf8(cues).remove(u'\r'),
             u"1\n00:00:00,000 --> 00:00:01,500\nThe gate opens.\n\n"
             u"2\n00:00:01,500 --> 00:00:03,250\nWho goes there?\n\n"
             u"3\n00:00:03,250 --> 00:00:05,000\nAda.\n\n"_s);
    const QByteArray times = run(KESTRIN_FFPROBE_PROGRAM,
                                 {u"-v"_s,
                                  u"error"_s,
                                  u"-show_entries"_s,
                                  u"packet=pts_time,duration_time"_s,
                                  u"-of"_s,
                                  u"csv=p=0"_s,
                                  target});
    // Each row is a start and a duration, not an end: the second cue runs from 1.5 to 3.25, so
    // 1.75, and the third from 3.25 to 5, again 1.75.
    QCOMPARE(times, QByteArray("0.000000,1.500000\n1.500000,1.750000\n3.250000,1.750000\n"));
}

// The speech section and the caption cards by their accessible actions and the keyboard:
// open, choose a model, type, generate, pick the finished track, mix; edit and transcribe.
void TestTavviExportCaptions::accessibleDrive()
{
    TavviWorkspaceWindow window(kHarbour);
    TavviWorkspacePageState &state = window.state();
    showCaptions(window, kCaptions, 1);
    state.setReexportOpen(true);
    QTRY_VERIFY(window.find(state.speechKey()));
    QVERIFY(ButtonDrive::drive(window.find<QToolButton>(state.speechKey()), u"toggle action"_s));
    QTRY_VERIFY(state.speechOpen());
    QTRY_VERIFY(window.find(u"tavvi-speech-model"_s));
    // Entry 0 is dev-voice, as the next check confirms. It is not the default model, so the choice
    // really changes the setting and brings up the voice field.
    tavviChooseAccessibly(window, u"tavvi-speech-model"_s, 0);
    QTRY_COMPARE(state.modelSettings().audioModel, std::optional<QString>(u"dev-voice"_s));
    QTRY_VERIFY(window.find(u"tavvi-speech-voice"_s));
    QVERIFY(!window.find<QPushButton>(u"tavvi-generate-speech"_s)->isEnabled());
    QTest::keyClicks(input(window, u"tavvi-speech-voice"_s)->editor(), u"narrator"_s);
    QTest::keyClicks(input(window, u"tavvi-speech-text"_s)->editor(), u"The gate opens."_s);
    QTRY_VERIFY(window.find<QPushButton>(u"tavvi-generate-speech"_s)->isEnabled());
    QVERIFY(ButtonDrive::drive(window.find<QPushButton>(u"tavvi-generate-speech"_s),
                               u"press action"_s));
    window.accept();
    QTRY_COMPARE(state.jobs().constFirst().kind, u"audio"_s);
    // A generation job can outlast the five seconds a plain QTRY check waits, hence the longer
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(window.jobsSettled() && state.audioTracks().size() == 1, 60000);
    // A refresh by hand while the job ran selects the export again, which folds the section.
    if (!state.media().reexportOpen) {
        state.cardChanged(1);
        state.setReexportOpen(true);
    }
    // The finished job rebuilds the card with the track offered.
    QTRY_VERIFY_WITH_TIMEOUT(
        window.jobsSettled() && window.find<ModalSelectField>(u"tavvi-audio-track"_s) &&
            window.find<ModalSelectField>(u"tavvi-audio-track"_s)->options().size() == 2,
        60000);
    // Of the two options the second is the new track; the first does not come from this job.
    // Waiting for both above keeps index 1 from pointing past the end.
    tavviChooseAccessibly(window, u"tavvi-audio-track"_s, 1);
    QTRY_VERIFY(state.audioTrack());
    // The mix box is looked up and tested for being enabled after a track is chosen, because a
    // disabled box could not be toggled.
    QTRY_VERIFY(window.find(u"tavvi-audio-mix"_s) &&
                window.find(u"tavvi-audio-mix"_s)->isEnabled());
    QVERIFY(ButtonDrive::drive(window.find<QCheckBox>(u"tavvi-audio-mix"_s), u"toggle action"_s));
    QTRY_VERIFY(state.media().audioMix);
    QVERIFY(window.find(u"tavvi-speech-preview"_s));

    // A caption's text by the keyboard, then the transcription replaces the edited list.
    state.cardChanged(5);
    QTRY_VERIFY(window.find(u"tavvi-caption-text-2"_s));
    QWidget *words = input(window, u"tavvi-caption-text-2"_s)->editor();
    // Moves the cursor to the end of the whole text, so the typed words are appended: "Ada."
    // becomes "Ada. Yes".
    QTest::keyClick(words, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(words, u" Yes"_s);
    QTRY_VERIFY(state.media().captions.at(2).at("text") == Json("Ada. Yes"));
    QVERIFY(state.captionDirty());
    state.cardChanged(2);
    QTRY_VERIFY(window.find(u"tavvi-transcribe"_s));
    // Taken before the press, so that a higher number later can only come from a change made after
    // it.
    const qint64 revision = state.navigation().revision;
    QVERIFY(ButtonDrive::drive(window.find<QPushButton>(u"tavvi-transcribe"_s), u"press action"_s));
    window.accept();
    QTRY_COMPARE(state.jobs().constFirst().kind, u"subtitles"_s);
    // Both conditions are needed: the higher revision shows that the page moved on, and the
    // cleared dirty state that the edited list no longer stands against the saved one.
    QTRY_VERIFY_WITH_TIMEOUT(state.navigation().revision > revision && !state.captionDirty(),
                             60000);
    QVERIFY(state.validCaptions());
}

// The tests use widgets, so they need the application object this macro creates. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTavviExportCaptions)
#include "tst_tavvi_export_captions.moc"
