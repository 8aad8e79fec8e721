/*
 * Drives a streaming speech engine through whole listens without real audio: a scripted feed
 * pushes chunks, a scripted decoder turns them into words, and a clock moved by hand decides when
 * a pause or a time limit has passed. A test builds a rig, awaits initialize() and then, as a
 * rule, calls listen(); results, statuses and errors land in one record that the checks read. What
 * a pushed chunk leads to need not be there when push() returns, so the tests wait with the QTRY
 * macros before they compare or move the clock on.
 */
#include "platform/speech/scripted_audio_feed.h"
#include "platform/speech/scripted_speech_decoder.h"
#include "platform/speech/streaming_speech_engine.h"

#include "core/app_exception.h"
#include "support/await_task.h"
#include "support/manual_clock.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Heard
{
    QStringList partial;
    QStringList final;
    QStringList statuses;
    // Errors are not copied into events, so the order of an error and a status cannot be read from
    // this record.
    QStringList errors;
    // Results and statuses in the order they came.
    QStringList events;
};

// An engine over a scripted feed and decoder, with a clock the test moves.
struct Rig
{
    explicit Rig(bool withDecoder = true)
    {
        auto ownedFeed = std::make_unique<ScriptedAudioFeed>();
        // Taken before the feed moves into the engine below, because ownedFeed is null after that.
        // The pointer is good only while the feed lives.
        feed = ownedFeed.get();
        StreamingSpeechEngine::DecoderFactory makeDecoder;
        // Without a decoder there is still a factory, but it returns null, which has to make the
        // engine unavailable. The two lambdas have different types, so each is assigned in its own
        // branch and not picked by a conditional expression.
        if (withDecoder)
            makeDecoder = [] {
                return std::make_unique<ScriptedSpeechDecoder>();
            };
        else
            makeDecoder = []() -> std::unique_ptr<SpeechDecoder> {
                return nullptr;
            };
        engine = std::make_unique<StreamingSpeechEngine>(
            std::move(ownedFeed), std::move(makeDecoder), clock);
        engine->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Both listeners capture this, so a rig has to stay where it was built; the tests keep it
        // as a local variable.
        engine->setStatusListener([this](const QString &status) {
            heard.statuses << status;
            heard.events << u"status "_s + status;
        });
        engine->setErrorListener([this](const QString &message) { heard.errors << message; });
    }

    // The timing tests count with these defaults, a pause of 3 s and a limit of 60 s. An exception
    // from the engine passes through to the test, which the checks for a refused listen rely on.
    void listen(std::chrono::milliseconds pauseFor = 3s,
                std::chrono::milliseconds listenFor = 60s,
                bool partialResults = true)
    {
        SpeechListenOptions options;
        options.partialResults = partialResults;
        options.pauseFor = pauseFor;
        options.listenFor = listenFor;
        SpeechEngine::ResultListener onResult = [this](const SpeechRecognitionResult &result) {
            (result.finalResult ? heard.final : heard.partial) << result.recognizedWords;
            heard.events << (result.finalResult ? u"final "_s : u"partial "_s) +
                                result.recognizedWords;
        };
        engine->listen(options, std::move(onResult));
    }

    // Stays true after the first done, since statuses is never cleared. A test that needs exactly
    // one done has to count them.
    bool isDone() const { return heard.statuses.contains(SpeechEngine::kStatusDone); }

    // Declared before the engine, so it is built first and destroyed after it: the engine is
    // constructed with this clock.
    ManualClock clock;
    ScriptedAudioFeed *feed = nullptr;
    std::unique_ptr<StreamingSpeechEngine> engine;
    Heard heard;
};

} // namespace

class TestStreamingSpeechEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void availability_data();
    void availability();
    void partialResultsThenFinalThenDone();
    void withoutPartialResultsOnlyTheFinalComes();
    void endsAfterThePause();
    void endsAfterThePauseWhenNothingIsSaid();
    void endsAtTheTimeLimitWhileSpeechGoesOn();
    void stopEndsListeningAndCompletes();
    void stopWhenIdleCompletesAtOnce();
    void microphoneThatCannotOpenFailsTheListen();
    void feedFailureIsAnErrorThenDone();
    void newListenTakesOver();
};

void TestStreamingSpeechEngine::availability_data()
{
    // Availability needs three things at once: a language that is English or not set, a feed that
    // is available and a factory that yields a decoder. Each row that expects false breaks just
    // one of them, so a failing row points at its cause.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("feedAvailable");
    QTest::addColumn<bool>("withDecoder");
    QTest::addColumn<bool>("available");
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QTest::newRow("English") << english << true << true << true;
    QTest::newRow("no language set") << QLocale::c() << true << true << true;
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << true << true << false;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << true << true << false;
    QTest::newRow("no microphone") << english << false << true << false;
    QTest::newRow("no model") << english << true << false << false;
}

void TestStreamingSpeechEngine::availability()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, feedAvailable);
    QFETCH(bool, withDecoder);
    QFETCH(bool, available);
    Rig rig(withDecoder);
    // Replaces the US English set by the rig. This and the feed setting come before initialize(),
    // whose answer they decide.
    rig.engine->setLocale(locale);
    rig.feed->setAvailable(feedAvailable);

    QCOMPARE(awaitTask(rig.engine->initialize()), available);
    // A second initialise (another composer) answers the same.
    QCOMPARE(awaitTask(rig.engine->initialize()), available);
    // An engine that answered false must also refuse listen() by throwing. The feed count below
    // stays 0 in the available rows too, because initialize() alone must not start the feed.
    if (!available)
        QVERIFY_THROWS_EXCEPTION(AppException, rig.listen());
    QCOMPARE(rig.feed->startCount(), 0);
}

void TestStreamingSpeechEngine::partialResultsThenFinalThenDone()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen();
    QVERIFY(rig.engine->isListening());
    QVERIFY(rig.feed->isRunning());
    // Compared without a wait: the listening status has to come from within listen(), before any
    // audio is pushed.
    QCOMPARE(rig.heard.statuses, QStringList{u"listening"_s});

    // Five chunks give only two partial results and one final: the repeated words and the silence
    // bring nothing new and must not be reported.
    rig.feed->push(ScriptedSpeechDecoder::say(u"the stock"_s));
    rig.feed->push(ScriptedSpeechDecoder::say(u"the stock"_s));
    rig.feed->push(ScriptedSpeechDecoder::silence());
    rig.feed->push(ScriptedSpeechDecoder::say(u"the stock market"_s));
    rig.feed->push(ScriptedSpeechDecoder::finalWords(u"the stock market fell"_s));
    // The clock is never moved in this test, so it is the end of the feed that finishes the
    // listen, not the pause.
    rig.feed->end();
    QTRY_VERIFY(rig.isDone());

    QCOMPARE(rig.heard.events,
             (QStringList{u"status listening"_s,
                          u"partial the stock"_s,
                          u"partial the stock market"_s,
                          u"final the stock market fell"_s,
                          u"status done"_s}));
    QVERIFY(!rig.engine->isListening());
    QVERIFY(!rig.feed->isRunning());
    QVERIFY(rig.heard.errors.isEmpty());
}

void TestStreamingSpeechEngine::withoutPartialResultsOnlyTheFinalComes()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen(3s, 60s, false);
    rig.feed->push(ScriptedSpeechDecoder::say(u"hello"_s));
    rig.feed->push(ScriptedSpeechDecoder::say(u"hello there"_s));
    // No chunk was marked as final, so the engine has to turn the last words it heard into the
    // final result when the feed ends.
    rig.feed->end();
    QTRY_VERIFY(rig.isDone());

    QVERIFY(rig.heard.partial.isEmpty());
    QCOMPARE(rig.heard.final, QStringList{u"hello there"_s});
}

void TestStreamingSpeechEngine::endsAfterThePause()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen();
    rig.clock.advanceTo(1000ms);
    rig.feed->push(ScriptedSpeechDecoder::say(u"hello"_s));
    // The partial result has to arrive before the clock moves again. Otherwise the words could be
    // dated 3999 ms, and the pause would run until 6999 ms instead of 4000 ms.
    QTRY_COMPARE(rig.heard.partial, QStringList{u"hello"_s});

    // Three seconds after the last speech, not after the start.
    rig.clock.advanceTo(3999ms);
    rig.feed->push(ScriptedSpeechDecoder::silence());
    // Real time for two checks, so that an engine which ends too early has the chance to do so.
    // The manual clock stands still meanwhile, at 3999 - 1000 = 2999 ms since the last speech.
    QTest::qWait(2 * int(StreamingSpeechEngine::kCheckInterval.count()));
    QVERIFY(rig.engine->isListening());
    QVERIFY(!rig.isDone());

    rig.clock.advanceTo(4000ms);
    // Nothing is pushed at 4000 ms, so the engine has to notice the end of the pause without new
    // audio.
    QTRY_VERIFY(rig.isDone());
    QCOMPARE(rig.heard.final, QStringList{u"hello"_s});
    QVERIFY(!rig.feed->isRunning());
}

void TestStreamingSpeechEngine::endsAfterThePauseWhenNothingIsSaid()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen();
    // With no speech the pause counts from the start of the listen: 2999 ms is still inside it,
    // 3000 ms ends it. Such a listen closes with done alone, without a final result or an error.
    rig.clock.advanceTo(2999ms);
    rig.feed->push(ScriptedSpeechDecoder::silence());
    QTest::qWait(2 * int(StreamingSpeechEngine::kCheckInterval.count()));
    QVERIFY(!rig.isDone());

    rig.clock.advanceTo(3000ms);
    QTRY_VERIFY(rig.isDone());
    QVERIFY(rig.heard.partial.isEmpty());
    QVERIFY(rig.heard.final.isEmpty());
    QVERIFY(rig.heard.errors.isEmpty());
}

void TestStreamingSpeechEngine::endsAtTheTimeLimitWhileSpeechGoesOn()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen();
    QString words;
    // One more word each second keeps the 3 s pause from running out, so only the time limit can
    // end this listen. The text grows from "w0" to "w0 w1" and so on, which makes every chunk new
    // and worth one partial result. Waiting for it keeps the clock from running ahead of the
    // engine.
    for (int second = 0; second < 60; ++second) {
        rig.clock.advanceTo(std::chrono::seconds(second));
        words += (words.isEmpty() ? u"w"_s : u" w"_s) + QString::number(second);
        rig.feed->push(ScriptedSpeechDecoder::say(words));
        QTRY_COMPARE(rig.heard.partial.size(), second + 1);
    }
    QVERIFY(rig.engine->isListening());

    rig.clock.advanceTo(60s);
    // At 60 s the limit is reached, so this chunk comes too late: the final result ends with the
    // word of second 59, and the number of partial results stays at 60.
    rig.feed->push(ScriptedSpeechDecoder::say(words + u" late"_s));
    QTRY_VERIFY(rig.isDone());
    QCOMPARE(rig.heard.final, QStringList{words});
    QCOMPARE(rig.heard.partial.size(), 60);
}

void TestStreamingSpeechEngine::stopEndsListeningAndCompletes()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen();
    rig.feed->push(ScriptedSpeechDecoder::say(u"hello"_s));
    QTRY_COMPARE(rig.heard.partial.size(), 1);

    // Once the stop task completes the listen is over in full, so the checks below need no waits:
    // the feed is closed, the last partial result has become the final one and done has been sent.
    awaitTask(rig.engine->stop());
    QVERIFY(!rig.engine->isListening());
    QVERIFY(!rig.feed->isRunning());
    QCOMPARE(rig.heard.final, QStringList{u"hello"_s});
    QVERIFY(rig.isDone());
}

void TestStreamingSpeechEngine::stopWhenIdleCompletesAtOnce()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    // With no listen running, stop() still has to complete, and it must not send a done that
    // nobody started.
    awaitTask(rig.engine->stop(), 50);
    QVERIFY(rig.heard.statuses.isEmpty());
}

void TestStreamingSpeechEngine::microphoneThatCannotOpenFailsTheListen()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.feed->failStartWith(u"The microphone could not be opened"_s);
    // Caught by hand and not with QVERIFY_THROWS_EXCEPTION, because the message has to be compared
    // as well.
    try {
        rig.listen();
        QFAIL("listen did not fail");
    } catch (const AppException &error) {
        QCOMPARE(error.message(), u"The microphone could not be opened"_s);
    }
    // The exception is the only report of a failed start: the engine is not left listening, and no
    // status was sent that would need a done to match it.
    QVERIFY(!rig.engine->isListening());
    QVERIFY(rig.heard.statuses.isEmpty());

    // The next listen works once the microphone does.
    rig.feed->failStartWith(QString());
    rig.listen();
    QVERIFY(rig.engine->isListening());
}

void TestStreamingSpeechEngine::feedFailureIsAnErrorThenDone()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    rig.listen();
    // The error has to be reported before fail() returns, hence the plain comparison; done may
    // follow later and is waited for.
    rig.feed->fail(u"The microphone stopped delivering audio"_s);
    QCOMPARE(rig.heard.errors, QStringList{u"The microphone stopped delivering audio"_s});
    QTRY_VERIFY(rig.isDone());
    QVERIFY(!rig.engine->isListening());
}

void TestStreamingSpeechEngine::newListenTakesOver()
{
    Rig rig;
    QVERIFY(awaitTask(rig.engine->initialize()));
    QStringList first;
    SpeechEngine::ResultListener firstListener = [&first](const SpeechRecognitionResult &result) {
        first << result.recognizedWords;
    };
    // The options are filled by position, so adding or moving a member of SpeechListenOptions
    // shifts these values. The listener is a separate one, to tell the two listens apart.
    rig.engine->listen(SpeechListenOptions{true, false, true, 0, false, false, 3s, 60s},
                       std::move(firstListener));
    rig.feed->push(ScriptedSpeechDecoder::say(u"first words"_s));
    QTRY_COMPARE(first, QStringList{u"first words"_s});

    // Started while the first listen is still running. From here on words go only to the listener
    // of the rig, and the replaced listen sends no done of its own, so both together give one.
    rig.listen();
    rig.feed->push(ScriptedSpeechDecoder::say(u"second"_s));
    rig.feed->end();
    QTRY_VERIFY(rig.isDone());

    QCOMPARE(first, QStringList{u"first words"_s});
    QCOMPARE(rig.heard.partial, QStringList{u"second"_s});
    QCOMPARE(rig.heard.final, QStringList{u"second"_s});
    QCOMPARE(rig.heard.statuses.count(SpeechEngine::kStatusDone), 1);
}

// The waits need an event loop but the tests show no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStreamingSpeechEngine)
#include "tst_streaming_speech_engine.moc"
