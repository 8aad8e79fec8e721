#include "tavvi_workspace_window.h"

#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_media_page.h"

#include "platform/controls/counted_text_field.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QString kShots = u"/tmp/shots/tavvi-walkthrough"_s;
// Each job runs over two polls of four seconds; under the sanitizers much else runs slower.
constexpr int kJobWait = 120000;

// A screen reader's press on the named control of the window, which must take it.
void press(const TavviWorkspaceWindow &window, const QString &name)
{
    QTRY_VERIFY(window.find(name));
    QTRY_VERIFY(window.find(name)->isEnabled());
    QVERIFY(ButtonDrive::drive(window.find(name), u"press action"_s));
}

// Answers the save dialog that is open with target.
void saveAs(TavviWorkspaceWindow &window, const QString &target)
{
    QPointer<QFileDialog> dialog;
    QTRY_VERIFY((dialog = window.window.findChild<QFileDialog *>(u"tavvi-save-dialog"_s)));
    dialog->selectFile(target);
    static_cast<QDialog *>(dialog.data())->accept();
    QTRY_VERIFY(QFile::exists(target));
}

} // namespace

// A project holding only a script, produced through every stage as a user would: analysis,
// references, the storyboard and video batches, the export with subtitles, transcription,
// a caption edit, the SRT file, the burn-in and the film's preview. Each stage is shot once
// reached.
class TestTavviWalkthrough : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walkthrough();
};

void TestTavviWalkthrough::walkthrough()
{
    QTemporaryDir out;
    TavviWorkspaceWindow window(u"dev-tavvi-walkthrough"_s);
    TavviWorkspacePageState &state = window.state();
    QVERIFY(state.shots().empty());

    // Script: the analysis writes shots, characters and a scene.
    state.selectDesktopSection(TavviDesktopSection::editor, 0, 0);
    press(window, u"tavvi-analyze"_s);
    window.accept();
    QTRY_VERIFY_WITH_TIMEOUT(state.shots().size() == 3 && window.jobsSettled(), kJobWait);
    window.shoot(kShots, u"1-script"_s);

    // Characters and the scene: one reference image each.
    for (const QString &storage : {u"characters"_s, u"scenes"_s}) {
        const int count = int(state.draft().at(storage.toStdString()).size());
        QVERIFY(count > 0);
        state.selectDesktopSection(storage == u"scenes" ? TavviDesktopSection::scenes
                                                        : TavviDesktopSection::characters,
                                   1);
        for (int position = 0; position < count; ++position) {
            state.cardChanged(position);
            const QString at = QString::number(position);
            press(window, u"tavvi-character-reference-"_s + at);
            window.accept();
            QTRY_VERIFY_WITH_TIMEOUT(window.jobsSettled() &&
                                         window.find(u"tavvi-reference-view-"_s + at) &&
                                         window.find(u"tavvi-reference-view-"_s + at)->isVisible(),
                                     kJobWait);
        }
    }
    window.shoot(kShots, u"2-references"_s);

    // Storyboard and video: one batch each from the generation settings.
    for (const QString &kind : {u"image"_s, u"video"_s}) {
        state.selectDesktopSection(TavviDesktopSection::editor, kind == u"image" ? 2 : 3);
        press(window, u"tavvi-generation-settings"_s);
        press(window, u"tavvi-batch-"_s + kind);
        window.accept();
        if (QWidget *close = window.find(u"tavvi-shot-settings-close"_s))
            QVERIFY(ButtonDrive::drive(close, u"press action"_s));
        QTRY_VERIFY(!window.find(u"tavvi-shot-settings"_s));
        window.activate();
        QTRY_VERIFY_WITH_TIMEOUT(window.jobsSettled() && state.batchShots(kind).isEmpty(),
                                 kJobWait);
        for (const Json &shot : state.shots())
            QVERIFY(state.shotJob(shot, kind));
        window.shoot(kShots, kind == u"image" ? u"3-storyboard"_s : u"4-video"_s);
    }

    // Export with subtitles: the film comes back with captions of the shots' dialogue.
    state.selectDesktopSection(TavviDesktopSection::editor, 4);
    QTRY_VERIFY(window.find(u"tavvi-auto-subtitles"_s));
    QCOMPARE(state.media().exportShots.size(), 3);
    QVERIFY(state.media().autoSubtitles);
    press(window, u"tavvi-export"_s);
    window.accept();
    QTRY_VERIFY_WITH_TIMEOUT(window.jobsSettled() && state.selectedExport(), kJobWait);
    QCOMPARE(state.media().captions.size(), std::size_t(3));
    QVERIFY(state.currentExport());
    QTRY_VERIFY(window.find(u"tavvi-export-versions"_s));
    window.shoot(kShots, u"5-export"_s);

    // Transcription replaces the list with the film's own captions.
    state.cardChanged(2);
    const qint64 revision = state.navigation().revision;
    press(window, u"tavvi-transcribe"_s);
    window.accept();
    QTRY_VERIFY_WITH_TIMEOUT(window.jobsSettled() && state.navigation().revision > revision,
                             kJobWait);
    QVERIFY(state.validCaptions());
    window.shoot(kShots, u"6-transcribed"_s);

    // A caption edited by the keyboard.
    state.cardChanged(3);
    QTRY_VERIFY(window.find(u"tavvi-caption-text-0"_s));
    QWidget *words = window.find<TavviField>(u"tavvi-caption-text-0"_s)->input()->editor();
    words->setFocus();
    QTest::keyClick(words, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(words, u" Hurry!"_s);
    QTRY_VERIFY(state.captionDirty());
    QVERIFY(state.validCaptions());
    const Json edited = state.media().captions;
    QVERIFY(JsonRead::string(edited.at(0), "text").endsWith(u" Hurry!"_s));
    window.shoot(kShots, u"7-caption-edited"_s);

    // The SRT file of the edited captions.
    state.cardChanged(2);
    press(window, u"tavvi-save-srt"_s);
    const QString srt = out.filePath(u"captions.srt"_s);
    saveAs(window, srt);
    QFile subtitles(srt);
    QVERIFY(subtitles.open(QIODevice::ReadOnly));
    QCOMPARE(subtitles.readAll(), tavviSrt(edited).toUtf8());

    // The burn-in makes a new export version holding the edited captions, now in view.
    const QString burned = *state.media().exportId;
    press(window, u"tavvi-export-captions"_s);
    window.accept();
    QTRY_VERIFY_WITH_TIMEOUT(window.jobsSettled() && state.exports().size() == 2 &&
                                 state.media().exportId != burned,
                             kJobWait);
    QCOMPARE(toJsonBytes(state.media().captions), toJsonBytes(edited));
    QVERIFY(!state.captionDirty());
    window.shoot(kShots, u"8-burned"_s);

    // The film's preview opens on the media page.
    state.cardChanged(0);
    press(window, u"tavvi-export-preview"_s);
    QTRY_VERIFY(qobject_cast<TavviMediaPage *>(window.top()));
    window.shoot(kShots, u"9-preview"_s);
    window.navigator->pop();
    QTRY_COMPARE(window.top(), window.page.data());
}

QTEST_MAIN(TestTavviWalkthrough)
#include "tst_tavvi_walkthrough.moc"
