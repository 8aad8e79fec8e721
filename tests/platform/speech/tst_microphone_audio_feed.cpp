/*
 * Checks that the microphone feed and the dictation built on it refuse to start when there is no
 * audio input. The tests use the machine's real devices, so they run only where none is present.
 */
#include "platform/speech/microphone_audio_feed.h"
#include "platform/speech/system_chat_speech_input.h"

#include "support/await_task.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMicrophoneAudioFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void withoutAMicrophoneNothingStarts();
    void dictationIsUnavailableWithoutAMicrophone();
};

void TestMicrophoneAudioFeed::initTestCase()
{
    // Skipping in initTestCase() skips all the tests of the class.
    if (!QMediaDevices::audioInputs().isEmpty())
        QSKIP("this machine has a microphone");
}

void TestMicrophoneAudioFeed::withoutAMicrophoneNothingStarts()
{
    MicrophoneAudioFeed feed;
    QSignalSpy samples(&feed, &SpeechAudioFeed::samples);
    QVERIFY(!feed.isAvailable());
    QVERIFY(!feed.start());
    QCOMPARE(feed.errorString(), u"No microphone is connected"_s);
    // Stopping after a failed start must be accepted and deliver nothing.
    feed.stop();
    QCOMPARE(samples.size(), 0);
}

void TestMicrophoneAudioFeed::dictationIsUnavailableWithoutAMicrophone()
{
    // The application's own engine: the start answers false and calls nothing, so the
    // composer shows its own message.
    SystemChatSpeechInput input;
    // One flag serves all three callbacks, as none of them may run.
    bool called = false;
    QVERIFY(!awaitTask(input.start([&called] { called = true; },
                                   [&called](const QString &) { called = true; },
                                   [&called](const QString &) { called = true; })));
    QVERIFY(!called);
    // stop() must also finish when nothing was started.
    awaitTask(input.stop());
}

QTEST_GUILESS_MAIN(TestMicrophoneAudioFeed)
#include "tst_microphone_audio_feed.moc"
