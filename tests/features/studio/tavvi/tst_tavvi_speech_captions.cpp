/*
 * Drives the page state directly and checks what it does with speech tracks, captions and the two
 * job requests built from them. Each test gets its own fixture, which holds the state, a fake
 * service and local reports. Caption tests call started(), load an export job through setJobs()
 * and then edit what the state took from it. The request tests register the fake answer first,
 * trigger the action, wait for the request to arrive and compare its body byte for byte.
 */
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "support/await_task.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// Both request tests register their fake answer under this path and read the recorded requests
// back by it, so the two uses must stay the same string.
const char kSubmitPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

} // namespace

// Speech tracks and the caption list of the export stage, on the state.
class TestTavviSpeechCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scriptEditRetiresEveryTrack();
    void speechBody();
    // QtTest pairs a slot with the one of the same name plus _data and runs it once per row.
    // Renaming one of the two breaks the pair.
    void speechRule_data();
    void speechRule();
    void validity_data();
    void validity();
    void timeFields_data();
    void timeFields();
    void removalBumpsTheRevision();
    void reportedCaptionStopsSaveAndBurnIn();
    void staleExportKeepsTheSrtOnly();
    void transcriptionBody();
    void srtOfTheTwoCueExample();

private:
    // Dereferences m_f, so it may be used only between init() and cleanup().
    TavviWorkspacePageState &state() { return *m_f->state; }
    // A succeeded export of the shots as the draft holds them, with captions.
    Json exportJob(const char *id, const Json &captions) const;
    void setJobs(const QList<Json> &jobs);

    std::unique_ptr<TavviWorkspaceFixture> m_f;
};

void TestTavviSpeechCaptions::init()
{
    // QtTest calls init() before each data row as well as each plain test, so rows cannot see one
    // another's edits.
    m_f = std::make_unique<TavviWorkspaceFixture>();
    // Needed by the test that hides a caption through m_f->reports.
    m_f->withReports();
}

void TestTavviSpeechCaptions::cleanup()
{
    m_f.reset();
}

Json TestTavviSpeechCaptions::exportJob(const char *id, const Json &captions) const
{
    // The shots are taken from the draft at the moment of the call, so call this after started().
    // A later change to a shot makes the export differ from the draft, which the stale-export test
    // relies on.
    return m_f->job(id,
                    "export",
                    "succeeded",
                    {{"created", "2026-01-02T03:04:05Z"},
                     {"inputShots", m_f->state->shots()},
                     {"result", {{"captions", captions}}}});
}

void TestTavviSpeechCaptions::setJobs(const QList<Json> &jobs)
{
    QList<TavviJob> list;
    for (const Json &entry : jobs)
        list.append(TavviJob::fromJson(entry));
    // Replace the list first, then sync. After the sync the tests find the export's captions in
    // media(), so caption edits must come after this call.
    state().editJobs() = list;
    state().syncSelection();
}

void TestTavviSpeechCaptions::scriptEditRetiresEveryTrack()
{
    m_f->started();
    // The job records the shots and the script it was made from. Both equal the draft here, which
    // is why the track is on offer until the script changes.
    const Json track =
        m_f->job("speech-1",
                 "audio",
                 "succeeded",
                 {{"inputShots", state().shots()}, {"inputScript", state().draft().at("script")}});
    setJobs({track});
    // Choose the track before switching the mix on: as the end of this test shows, the switch does
    // not hold without a track.
    state().chooseAudioTrack(u"speech-1"_s);
    state().setAudioMix(true);
    QVERIFY(state().audioTrack());
    QVERIFY(state().media().audioMix);

    // This writes to the draft without telling the state. The list of tracks is empty right away,
    // so it is judged against the draft when asked, not at the last sync.
    state().editDraft()["script"] = "Another night on the river.";
    QVERIFY(state().audioTracks().isEmpty());
    QVERIFY(!state().audioTrack());
    // Until the next sync the choice is still held, though nothing offers it.
    QCOMPARE(state().media().audioTrackId, u"speech-1"_s);
    // Brings the held choice in line with the draft: the track id and the mix switch are both
    // cleared, not just the id.
    state().fieldEdited();
    QCOMPARE(state().media().audioTrackId, QString());
    QVERIFY(!state().media().audioMix);
    // The mix switch cannot come back without a track.
    state().setAudioMix(true);
    QVERIFY(!state().media().audioMix);
}

void TestTavviSpeechCaptions::speechBody()
{
    m_f->tavvi.service.route(
        "POST", kSubmitPath, FakeResponse::json({{"job", m_f->job("job-new", "audio", "queued")}}));
    // One save is expected in this test, so it needs an answer as well as the job request.
    m_f->answerSaves();
    m_f->started();
    state().chooseSpeechModel(u"dev-voice"_s);
    // Voice and text are padded on purpose. The request must carry them trimmed, as "voice-7" and
    // "Night falls on the river.", while the stored setting keeps the voice as typed.
    state().writeAudioVoice(u"  voice-7 "_s);
    state().writeSpeechText(u"\n Night falls on the river. \n"_s);
    QVERIFY(state().speechEnabled());
    state().generateSpeech();
    // The request goes out asynchronously, so this runs the event loop until it is recorded. The
    // exact list of questions below then shows that one confirmation was asked.
    QTRY_COMPARE(m_f->tavvi.service.requests("POST", kSubmitPath).size(), 1);
    QCOMPARE(m_f->ui.questions, QStringList{u"Speech"_s});
    QCOMPARE(m_f->ui.bodies,
             QStringList{u"Generate speech from the entered text, billed by actual usage after "
                         u"confirmation. Preview the result; check usage before retrying an "
                         u"uncertain request.\n\n"_s +
                         TavviStrings(AppStrings::english()).tavviGenerationCost()});
    Json request = j(m_f->tavvi.service.requests("POST", kSubmitPath).constFirst().body);
    // The value of the key is not checked here. Taking it out lets the rest of the body be
    // compared as a whole.
    request.erase("key");
    // The comparison is of bytes, so the order of the keys counts too. $V stands for the episode
    // version id, which is filled in from the fixture.
    const QByteArray expected =
        R"({"kind":"audio","episodeNumber":1,"model":"dev-voice","resolution":"720p",)"
        R"("episodeVersionId":"$V","mediaSelections":{"image:2":"dev-job-image-2"},)"
        R"("audioText":"Night falls on the river.","audioVoice":"voice-7"})";
    QCOMPARE(toJsonBytes(request), QByteArray(expected).replace("$V", m_f->version.toUtf8()));
    // The voice is a setting of the document, saved with it.
    QCOMPARE(state().modelSettings().audioVoice, u"  voice-7 "_s);
    QCOMPARE(m_f->saves().size(), 1);
    QVERIFY(m_f->saves().constFirst().body.contains(R"("audioVoice":"  voice-7 ")"));
}

void TestTavviSpeechCaptions::speechRule_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    // The first three rows show that the need for a voice depends on the model: dev-voice is
    // refused with a blank one, dev-speech works with none.
    QTest::newRow("voice model with a voice") << u"dev-voice"_s << u"v1"_s << u"Hi"_s << true;
    QTest::newRow("voice model, blank voice") << u"dev-voice"_s << u"  "_s << u"Hi"_s << false;
    QTest::newRow("plain model, no voice") << u"dev-speech"_s << QString() << u"Hi"_s << true;
    QTest::newRow("blank text") << u"dev-speech"_s << QString() << u" \n "_s << false;
    QTest::newRow("no such model") << u"gone"_s << u"v1"_s << u"Hi"_s << false;
}

void TestTavviSpeechCaptions::speechRule()
{
    QFETCH(QString, model);
    QFETCH(QString, voice);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    m_f->started();
    state().chooseSpeechModel(model);
    // Writes the unknown model straight into the settings, so the row tests speechEnabled() with
    // that model held, whatever chooseSpeechModel() did with it.
    if (model == u"gone")
        state().modelSettings().audioModel = model;
    state().writeAudioVoice(voice);
    state().writeSpeechText(text);
    QCOMPARE(state().speechEnabled(), enabled);
}

void TestTavviSpeechCaptions::validity_data()
{
    QTest::addColumn<QByteArray>("captions");
    QTest::addColumn<bool>("valid");
    // Captions may touch but not overlap: a second start of 2.5 equals the first end and passes,
    // while 2.4 in the next row lies before it and fails.
    QTest::newRow("0 to 2.5 and 2.5 to 4")
        << QByteArray(R"([{"start":0,"end":2.5,"text":"a"},{"start":2.5,"end":4,"text":"b"}])")
        << true;
    QTest::newRow("second starts at 2.4")
        << QByteArray(R"([{"start":0,"end":2.5,"text":"a"},{"start":2.4,"end":4,"text":"b"}])")
        << false;
    // The upper limits are inclusive. A start of 180 and an end of 181 pass; the next two rows go
    // past one limit each, with 180.5 as start and 181.2 as end.
    QTest::newRow("180 to 181") << QByteArray(R"([{"start":180,"end":181,"text":"a"}])") << true;
    QTest::newRow("start 180.5") << QByteArray(R"([{"start":180.5,"end":181,"text":"a"}])")
                                 << false;
    QTest::newRow("end 181.2") << QByteArray(R"([{"start":179,"end":181.2,"text":"a"}])") << false;
    QTest::newRow("end equals start") << QByteArray(R"([{"start":1,"end":1,"text":"a"}])") << false;
    QTest::newRow("below zero") << QByteArray(R"([{"start":-0.5,"end":1,"text":"a"}])") << false;
    QTest::newRow("blank text") << QByteArray(R"([{"start":0,"end":1,"text":"   "}])") << false;
    QTest::newRow("absent text") << QByteArray(R"([{"start":0,"end":1}])") << false;
    QTest::newRow("<") << QByteArray(R"([{"start":0,"end":1,"text":"a < b"}])") << false;
    QTest::newRow("braces") << QByteArray(R"([{"start":0,"end":1,"text":"{a}"}])") << false;
    // The raw literal keeps both backslashes, and JSON reads them as one, so the caption text is
    // a, one backslash, b.
    QTest::newRow("backslash") << QByteArray(R"([{"start":0,"end":1,"text":"a\\b"}])") << false;
    // A line feed is accepted as the last character but not between words. The SRT example at the
    // end of the tests shows the final one being dropped.
    QTest::newRow("line feed at the end")
        << QByteArray(R"([{"start":0,"end":1,"text":"Night falls\n"}])") << true;
    QTest::newRow("line feed inside")
        << QByteArray(R"([{"start":0,"end":1,"text":"Night\nfalls"}])") << false;
    // Times must be JSON numbers. Text is refused even if it reads as a number, and so is null,
    // which is what a cleared time field stores.
    QTest::newRow("time as text") << QByteArray(R"([{"start":"0","end":1,"text":"a"}])") << false;
    QTest::newRow("no time") << QByteArray(R"([{"start":null,"end":1,"text":"a"}])") << false;
    QTest::newRow("empty list") << QByteArray("[]") << false;
}

void TestTavviSpeechCaptions::validity()
{
    QFETCH(QByteArray, captions);
    QFETCH(bool, valid);
    m_f->started();
    // The list is set with no export loaded, so the result depends on the captions alone.
    state().media().captions = j(captions);
    QCOMPARE(state().validCaptions(), valid);
}

void TestTavviSpeechCaptions::timeFields_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("valid");
    // An empty or unreadable entry stores null instead of keeping the old time or turning into 0,
    // and the null makes the whole list invalid.
    QTest::newRow("cleared") << QString() << QByteArray("null") << false;
    QTest::newRow("not a number") << u"1,5"_s << QByteArray("null") << false;
    // The loaded start is 2.0. Typing "2" stores the integer 2, which counts as a change although
    // the value is equal; typing "2.0" stores 2.0 and does not.
    QTest::newRow("whole") << u"2"_s << QByteArray("2") << true;
    QTest::newRow("decimal") << u"1.25"_s << QByteArray("1.25") << true;
    QTest::newRow("2.0") << u"2.0"_s << QByteArray("2.0") << true;
}

void TestTavviSpeechCaptions::timeFields()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(bool, valid);
    m_f->started();
    // The end is 3 and the numbers typed are all below it, so a row fails only because of what the
    // entry was turned into.
    setJobs({exportJob("export-1", j(R"([{"start":2.0,"end":3,"text":"a","speaker":"Mei"}])"))});
    QVERIFY(state().currentExport());
    QVERIFY(state().validCaptions());
    QVERIFY(!state().captionDirty());
    state().writeCaptionTime(0, u"start"_s, typed);
    QCOMPARE(toJsonBytes(state().media().captions.at(0).at("start")), stored);
    QCOMPARE(state().validCaptions(), valid);
    // Other keys stay with the caption; "2.0" comes back as the text it was loaded from.
    QVERIFY(state().media().captions.at(0).at("speaker") == Json("Mei"));
    QCOMPARE(state().captionDirty(), typed != u"2.0");
}

void TestTavviSpeechCaptions::removalBumpsTheRevision()
{
    m_f->started();
    setJobs({exportJob("export-1",
                       j(R"([{"start":0,"end":1,"text":"a"},{"start":1,"end":2,"text":"b"}])"))});
    state().navigation().stage = 4;
    // Revision and signal are taken after the setup, so the single step expected of each belongs
    // to removeCaption() alone.
    const qint64 revision = state().navigation().revision;
    QSignalSpy changed(&state(), &TavviWorkspacePageState::changed);
    state().removeCaption(0);
    QCOMPARE(toJsonBytes(state().media().captions),
             QByteArray(R"([{"start":1,"end":2,"text":"b"}])"));
    QCOMPARE(state().navigation().revision, revision + 1);
    QCOMPARE(changed.size(), 1);
    QVERIFY(state().captionDirty());
    QCOMPARE(state().cardLabels().size(), 4);
}

void TestTavviSpeechCaptions::reportedCaptionStopsSaveAndBurnIn()
{
    m_f->started();
    setJobs({exportJob("export-1",
                       j(R"([{"start":0,"end":1,"text":"a"},{"start":1,"end":2,"text":"b"}])"))});
    state().navigation().stage = 4;
    state().navigation().cardIndices.insert(u"export"_s, 2);
    QVERIFY(state().mainAction().enabled);
    // Taken from the state, not written out again, so that the hidden keys belong to the caption
    // exactly as the state holds it.
    const Json reported = state().media().captions.at(1);
    awaitTask(m_f->reports->hide(
        state().textTarget(u"caption"_s, reported, u"export-1"_s).visibilityKeys()));
    // Being reported and being valid are separate conditions. The list is still valid here, yet
    // the action is off, so it has to ask for both.
    QVERIFY(state().reportedCaptions());
    QVERIFY(state().validCaptions());
    QVERIFY(!state().mainAction().enabled);
    // Only its removal is left; the list then holds the other caption alone.
    state().removeCaption(1);
    QVERIFY(!state().reportedCaptions());
    QVERIFY(state().mainAction().enabled);
    QCOMPARE(toJsonBytes(state().media().captions),
             QByteArray(R"([{"start":0,"end":1,"text":"a"}])"));
}

void TestTavviSpeechCaptions::staleExportKeepsTheSrtOnly()
{
    m_f->started();
    setJobs({exportJob("export-1", j(R"([{"start":0,"end":1,"text":"a"}])"))});
    state().navigation().cardIndices.insert(u"export"_s, 3);
    state().navigation().stage = 4;
    QVERIFY(state().mainAction().enabled);
    // The export recorded the shots before this rename, so it no longer matches the draft and
    // stops being the current one.
    state().writeShot(1, u"name"_s, "Renamed");
    QVERIFY(!state().currentExport());
    // Editing and the burn-in stop; the valid list can still be saved.
    state().writeCaptionText(0, u"changed"_s);
    QVERIFY(state().media().captions.at(0).at("text") == Json("a"));
    QVERIFY(!state().mainAction().enabled);
    QVERIFY(state().validCaptions());
    QVERIFY(!state().reportedCaptions());
}

void TestTavviSpeechCaptions::transcriptionBody()
{
    m_f->tavvi.service.route(
        "POST",
        kSubmitPath,
        FakeResponse::json({{"job", m_f->job("job-new", "subtitles", "queued")}}));
    m_f->answerSaves();
    m_f->started();
    // The export has no captions yet; its id must come back as sourceJobId in the request.
    setJobs({exportJob("export-1", Json::array())});
    state().transcribe();
    QTRY_COMPARE(m_f->tavvi.service.requests("POST", kSubmitPath).size(), 1);
    Json request = j(m_f->tavvi.service.requests("POST", kSubmitPath).constFirst().body);
    request.erase("key");
    // The test chooses no transcription model, so the state must supply this name by itself.
    const QByteArray expected =
        R"({"kind":"subtitles","episodeNumber":1,"model":"qwen-audio-3.1-asr-flash",)"
        R"("resolution":"720p","episodeVersionId":"$V","mediaSelections":{"image:2":"dev-job-image-2"},)"
        R"("sourceJobId":"export-1"})";
    QCOMPARE(toJsonBytes(request), QByteArray(expected).replace("$V", m_f->version.toUtf8()));
}

void TestTavviSpeechCaptions::srtOfTheTwoCueExample()
{
    // Cues are numbered from 1 and each is followed by a blank line, the last one too. The end of
    // 4.0004 s is 4000.4 ms and is written as 00:00:04,000.
    const Json captions =
        j(R"([{"start":0,"end":2.5,"text":"Hello"},{"start":2.5,"end":4.0004,"text":"World\n"}])");
    QCOMPARE(tavviSrt(captions),
             u"1\n00:00:00,000 --> 00:00:02,500\nHello\n\n"
             u"2\n00:00:02,500 --> 00:00:04,000\nWorld\n\n"_s);
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestTavviSpeechCaptions)
#include "tst_tavvi_speech_captions.moc"
