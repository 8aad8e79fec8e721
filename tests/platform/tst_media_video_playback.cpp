#include "platform/video_playback.h"
#include "support/test_paths.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The clip: two seconds of 64 by 48 test pattern at 10 frames a second, with a 440 Hz tone.
constexpr qint64 kClipMs = 2000;
const QSize kFrameSize(64, 48);

} // namespace

// The real player on a clip with a sound track, as on a machine without an audio server.
class TestMediaVideoPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsToTheFirstFrameWithItsDuration();
    void pausesAndGoesWithASoundTrack_data();
    void pausesAndGoesWithASoundTrack();
    void muteHoldsWithoutASoundDevice();

private:
    std::unique_ptr<VideoPlayback> loadedPlayback();
};

void TestMediaVideoPlayback::initTestCase()
{
    QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), "ffmpeg");
    QVERIFY(QFileInfo::exists(TestPaths::build(KESTRIN_SOUND_CLIP)));
    // The fault shows only without a sound device; with one, these still check playback.
    qInfo() << "audio outputs:" << QMediaDevices::audioOutputs().size();
}

std::unique_ptr<VideoPlayback> TestMediaVideoPlayback::loadedPlayback()
{
    std::unique_ptr<VideoPlayback> playback(VideoPlayback::create(nullptr));
    playback->setFile(TestPaths::build(KESTRIN_SOUND_CLIP));
    return playback;
}

void TestMediaVideoPlayback::playsToTheFirstFrameWithItsDuration()
{
    std::unique_ptr<VideoPlayback> playback = loadedPlayback();
    QSignalSpy failures(playback.get(), &VideoPlayback::failed);
    QSignalSpy frames(playback.get(), &VideoPlayback::frameChanged);
    QTRY_VERIFY(playback->duration() > 0);
    QVERIFY(qAbs(playback->duration() - kClipMs) <= 100);
    playback->play();
    QTRY_VERIFY(!frames.isEmpty());
    QCOMPARE(playback->currentFrame().size(), kFrameSize);
    QCOMPARE(playback->frameSize(), kFrameSize);
    QVERIFY(failures.isEmpty());
}

void TestMediaVideoPlayback::pausesAndGoesWithASoundTrack_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<bool>("toTheEnd");
    QTest::newRow("paused, then gone") << false << true << false;
    QTest::newRow("muted, paused, then gone") << true << true << false;
    QTest::newRow("gone while playing") << false << false << false;
    QTest::newRow("played to the end, then gone") << false << false << true;
}

void TestMediaVideoPlayback::pausesAndGoesWithASoundTrack()
{
    QFETCH(bool, muted);
    QFETCH(bool, pause);
    QFETCH(bool, toTheEnd);
    std::unique_ptr<VideoPlayback> playback = loadedPlayback();
    QSignalSpy failures(playback.get(), &VideoPlayback::failed);
    QSignalSpy playing(playback.get(), &VideoPlayback::playingChanged);
    playback->setMuted(muted);
    QTRY_VERIFY(playback->duration() > 0);
    playback->play();
    // A loaded machine may take a while to start the clock.
    QTRY_VERIFY_WITH_TIMEOUT(playback->position() >= 300, 15000);
    QVERIFY(!playback->currentFrame().isNull());

    if (pause) {
        playback->pause();
        QTRY_VERIFY(!playing.isEmpty() && !playing.last().first().toBool());
        // A position report already on its way may still land.
        QTest::qWait(100);
        const qint64 paused = playback->position();
        QTest::qWait(300);
        QCOMPARE(playback->position(), paused);
        QVERIFY(paused < kClipMs);
    }
    if (toTheEnd)
        QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() && !playing.last().first().toBool(), 10000);

    // The back end's threads wind down after it is gone; give them the time to fault.
    playback.reset();
    QTest::qWait(300);
    QVERIFY(failures.isEmpty());
}

void TestMediaVideoPlayback::muteHoldsWithoutASoundDevice()
{
    std::unique_ptr<VideoPlayback> playback = loadedPlayback();
    QVERIFY(!playback->isMuted());
    playback->setMuted(true);
    QVERIFY(playback->isMuted());
    QTRY_VERIFY(playback->duration() > 0);
    playback->play();
    QTRY_VERIFY(playback->position() >= 200);
    QVERIFY(playback->isMuted());
    playback->setMuted(false);
    QVERIFY(!playback->isMuted());
    playback->pause();
    QVERIFY(!playback->isMuted());
}

QTEST_MAIN(TestMediaVideoPlayback)
#include "tst_media_video_playback.moc"
