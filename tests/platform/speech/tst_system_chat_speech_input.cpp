/*
 * Checks the layer that turns a shared speech engine into dictation for a composer, using a fake
 * engine that emits results, errors and statuses on demand. start() initialises the engine and
 * then listens, and a composer records what its three callbacks receive. Starting and stopping
 * both raise an attempt number, and events of an ended attempt are dropped, which the tests prove
 * by emitting after a stop, a takeover or the end of the input. Holding initialize() or stop() in
 * the fake opens the gaps in which another call can come between.
 */
#include "platform/speech/fake_speech_engine.h"
#include "platform/speech/system_chat_speech_input.h"

#include "support/await_task.h"

#include <QCoroTask>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What one composer saw of its dictation.
struct Composer
{
    QStringList texts;
    QStringList errors;
    int done = 0;

    QCoro::Task<bool> start(ChatSpeechInput &input)
    {
        // The callbacks go in the order done, error, words. They capture this, so a composer must
        // stay in place once it has started.
        return input.start([this] { ++done; },
                           [this](const QString &message) { errors << message; },
                           [this](const QString &words) { texts << words; });
    }
    // Counts done as well, so it is true only if none of the three callbacks has run.
    bool heardNothing() const { return texts.isEmpty() && errors.isEmpty() && done == 0; }
};

// Starts without waiting, so the test can act while the engine initialises.
struct PendingStart
{
    // Empty until the start has finished, which tells "still waiting" from "answered false".
    std::optional<bool> result;
};

std::shared_ptr<PendingStart> startPending(Composer &composer, ChatSpeechInput &input)
{
    // Shared by the caller and the coroutine, so the answer has a place to land whichever of them
    // lets go first.
    auto pending = std::make_shared<PendingStart>();
    // The values come in as parameters because a coroutine keeps those in its own frame; captures
    // would live in the lambda object, which is gone after this statement. The returned task is
    // dropped, and QCoro lets the coroutine run on without it.
    [](std::shared_ptr<PendingStart> pending, QCoro::Task<bool> task) -> QCoro::Task<> {
        pending->result = co_await std::move(task);
    }(pending, composer.start(input));
    return pending;
}

} // namespace

class TestSystemChatSpeechInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listensForDictationWithThePauseAndTheLimit();
    void deliversTrimmedResultsAndDone();
    void deliversErrors_data();
    void deliversErrors();
    void unavailableRecognitionStartsNothing();
    void stopDuringInitialisationEndsTheStart();
    void secondStartDuringInitialisationSupersedesTheFirst();
    void failureWhileStartingIsReported();
    void countsAttemptsAndDropsStoppedOnes();
    void stopCompletesWithTheEngine();
    void laterComposerTakesOverTheEngine();
    void goneInputReceivesNothing();
};

void TestSystemChatSpeechInput::listensForDictationWithThePauseAndTheLimit()
{
    FakeSpeechEngine engine;
    SystemChatSpeechInput input(engine);
    Composer composer;
    QVERIFY(awaitTask(composer.start(input)));

    QCOMPARE(engine.listenCalls(), 1);
    const SpeechListenOptions &options = engine.lastOptions();
    QVERIFY(options.partialResults);
    QVERIFY(options.dictationMode);
    QVERIFY(!options.onDeviceOnly);
    QVERIFY(!options.hapticFeedback);
    QVERIFY(!options.autoPunctuation);
    QCOMPARE(options.sampleRate, 0);
    // The same 3 s and 60 s that the tests of the streaming engine use as their defaults, so the
    // timings checked there are those a dictation asks for.
    QCOMPARE(options.pauseFor, std::chrono::milliseconds(3000));
    QCOMPARE(options.listenFor, std::chrono::milliseconds(60000));
}

void TestSystemChatSpeechInput::deliversTrimmedResultsAndDone()
{
    FakeSpeechEngine engine;
    SystemChatSpeechInput input(engine);
    Composer composer;
    QVERIFY(awaitTask(composer.start(input)));

    // Four results give two texts: the words are trimmed at both ends, and a result with nothing
    // left is not passed on. Partial and final results reach the same callback.
    engine.emitResult(u"  hello "_s);
    engine.emitResult(u"   "_s);
    engine.emitResult(QString());
    engine.emitResult(u"hello world\n"_s, true);
    // Only the done status is passed on; listening leaves the counter at 0.
    engine.emitStatus(u"listening"_s);
    QCOMPARE(composer.done, 0);
    engine.emitStatus(u"done"_s);

    QCOMPARE(composer.texts, (QStringList{u"hello"_s, u"hello world"_s}));
    QCOMPARE(composer.done, 1);
    QVERIFY(composer.errors.isEmpty());
}

void TestSystemChatSpeechInput::deliversErrors_data()
{
    QTest::addColumn<QString>("engineMessage");
    QTest::addColumn<QString>("delivered");
    // Unlike a blank result, a blank error is not dropped: if trimming leaves nothing, a general
    // message takes its place, so the composer has something to show.
    QTest::newRow("trimmed") << u"  network busy \t"_s << u"network busy"_s;
    QTest::newRow("empty") << QString() << u"Speech recognition failed"_s;
    QTest::newRow("spaces only") << u"   "_s << u"Speech recognition failed"_s;
}

void TestSystemChatSpeechInput::deliversErrors()
{
    QFETCH(QString, engineMessage);
    QFETCH(QString, delivered);
    FakeSpeechEngine engine;
    SystemChatSpeechInput input(engine);
    Composer composer;
    QVERIFY(awaitTask(composer.start(input)));

    // An error does not end the attempt. The second one is delivered too, and done stays at 0
    // until the engine sends that status itself.
    engine.emitError(engineMessage);
    engine.emitError(engineMessage);

    // Once per error of the engine.
    QCOMPARE(composer.errors, (QStringList{delivered, delivered}));
    QCOMPARE(composer.done, 0);
}

void TestSystemChatSpeechInput::unavailableRecognitionStartsNothing()
{
    FakeSpeechEngine engine;
    engine.setAvailable(false);
    SystemChatSpeechInput input(engine);
    Composer composer;

    // Unavailable recognition is a plain false and not an error: the engine is asked once,
    // listen() is not called, and events emitted later must not reach the composer either.
    QVERIFY(!awaitTask(composer.start(input)));
    QCOMPARE(engine.initializeCalls(), 1);
    QCOMPARE(engine.listenCalls(), 0);
    engine.emitResult(u"hello"_s);
    engine.emitError(u"boom"_s);
    engine.emitStatus(u"done"_s);
    QVERIFY(composer.heardNothing());
}

void TestSystemChatSpeechInput::stopDuringInitialisationEndsTheStart()
{
    FakeSpeechEngine engine;
    engine.holdInitialize();
    SystemChatSpeechInput input(engine);
    Composer composer;
    // A QCoro task runs at once up to its first real wait, so start() is already inside the held
    // initialize() when this returns. Without the hold it could finish before the stop.
    const auto pending = startPending(composer, input);
    QVERIFY(!pending->result);

    // Ends the attempt while its start is still waiting. When initialize() is released, the start
    // has to find its attempt over, answer false and leave the engine alone. The engine still gets
    // its one stop.
    awaitTask(input.stop());
    engine.releaseInitialize();
    QTRY_VERIFY(pending->result.has_value());

    QVERIFY(!*pending->result);
    QCOMPARE(engine.listenCalls(), 0);
    QCOMPARE(engine.stopCalls(), 1);
    engine.emitResult(u"hello"_s);
    engine.emitError(u"boom"_s);
    engine.emitStatus(u"done"_s);
    QVERIFY(composer.heardNothing());
}

void TestSystemChatSpeechInput::secondStartDuringInitialisationSupersedesTheFirst()
{
    FakeSpeechEngine engine;
    engine.holdInitialize();
    SystemChatSpeechInput input(engine);
    Composer first;
    Composer second;
    // Both starts wait for the same held initialize(). The second makes the attempt of the first
    // stale, so after the release the first answers false, the second true, and the engine is
    // asked to listen once.
    const auto firstStart = startPending(first, input);
    const auto secondStart = startPending(second, input);

    engine.releaseInitialize();
    QTRY_VERIFY(firstStart->result.has_value() && secondStart->result.has_value());
    QVERIFY(!*firstStart->result);
    QVERIFY(*secondStart->result);
    QCOMPARE(engine.listenCalls(), 1);

    engine.emitResult(u"second"_s);
    QCOMPARE(second.texts, QStringList{u"second"_s});
    QVERIFY(first.heardNothing());
}

void TestSystemChatSpeechInput::failureWhileStartingIsReported()
{
    FakeSpeechEngine engine;
    engine.failListenWith(u"No microphone is connected"_s);
    SystemChatSpeechInput input(engine);
    Composer composer;

    // A failing listen() does not escape from start(): it becomes one error for the composer and
    // the answer false. A done does not follow, since no dictation began.
    QVERIFY(!awaitTask(composer.start(input)));
    QCOMPARE(composer.errors, QStringList{u"No microphone is connected"_s});
    QVERIFY(composer.texts.isEmpty());
    QCOMPARE(composer.done, 0);
}

void TestSystemChatSpeechInput::countsAttemptsAndDropsStoppedOnes()
{
    FakeSpeechEngine engine;
    SystemChatSpeechInput input(engine);
    QCOMPARE(input.attempt(), 0);

    Composer first;
    QVERIFY(awaitTask(first.start(input)));
    QCOMPARE(input.attempt(), 1);
    engine.emitResult(u"one"_s);

    // stop() raises the number just as start() does: 0 at first, 1 after the start, 2 after this
    // stop and 3 after the next start. Events of attempt 1 therefore no longer match.
    awaitTask(input.stop());
    QCOMPARE(input.attempt(), 2);
    // What the stopped dictation still produces never reaches the composer.
    engine.emitResult(u"one two"_s, true);
    engine.emitError(u"late"_s);
    engine.emitStatus(u"done"_s);
    QCOMPARE(first.texts, QStringList{u"one"_s});
    QVERIFY(first.errors.isEmpty());
    QCOMPARE(first.done, 0);

    Composer again;
    QVERIFY(awaitTask(again.start(input)));
    QCOMPARE(input.attempt(), 3);
    engine.emitResult(u"three"_s);
    engine.emitStatus(u"done"_s);
    QCOMPARE(again.texts, QStringList{u"three"_s});
    QCOMPARE(again.done, 1);
    // The first composer keeps only what it heard before the stop; the words of the third attempt
    // went to the new one.
    QCOMPARE(first.texts, QStringList{u"one"_s});
}

void TestSystemChatSpeechInput::stopCompletesWithTheEngine()
{
    FakeSpeechEngine engine;
    SystemChatSpeechInput input(engine);
    Composer composer;
    QVERIFY(awaitTask(composer.start(input)));

    engine.holdStop();
    bool stopped = false;
    // References are passed as parameters because captures would be lost with the lambda object
    // while the coroutine still waits. Both name locals of this test, so the coroutine has to
    // finish before the test returns, which releaseStop() and the wait after it bring about.
    [](ChatSpeechInput &input, bool &stopped) -> QCoro::Task<> {
        co_await input.stop();
        stopped = true;
    }(input, stopped);
    // The attempt ends at once, before the engine has stopped.
    engine.emitResult(u"late"_s);
    QVERIFY(composer.texts.isEmpty());
    // Gives a stop that completes too early the chance to show itself: after a pass through the
    // event loop the flag must still be false.
    QCoreApplication::processEvents();
    QVERIFY(!stopped);

    engine.releaseStop();
    QTRY_VERIFY(stopped);
    QCOMPARE(engine.stopCalls(), 1);
}

void TestSystemChatSpeechInput::laterComposerTakesOverTheEngine()
{
    FakeSpeechEngine engine;
    SystemChatSpeechInput chatInput(engine);
    SystemChatSpeechInput developmentInput(engine);
    Composer chat;
    Composer development;
    QVERIFY(awaitTask(chat.start(chatInput)));
    engine.emitResult(u"chat words"_s);

    // The first input is not stopped. The start of the second alone takes over the engine, and
    // results, errors and done then reach only the second composer.
    QVERIFY(awaitTask(development.start(developmentInput)));
    engine.emitResult(u"development words"_s);
    engine.emitError(u"boom"_s);
    engine.emitStatus(u"done"_s);

    QCOMPARE(chat.texts, QStringList{u"chat words"_s});
    QVERIFY(chat.errors.isEmpty());
    QCOMPARE(chat.done, 0);
    QCOMPARE(development.texts, QStringList{u"development words"_s});
    QCOMPARE(development.errors, QStringList{u"boom"_s});
    QCOMPARE(development.done, 1);
}

void TestSystemChatSpeechInput::goneInputReceivesNothing()
{
    FakeSpeechEngine engine;
    Composer composer;
    {
        SystemChatSpeechInput input(engine);
        QVERIFY(awaitTask(composer.start(input)));
    }
    // The input was destroyed with the block above while the engine and the composer live on. If
    // the engine still called into it, these events would run on a dead object.
    engine.emitResult(u"hello"_s);
    engine.emitError(u"boom"_s);
    engine.emitStatus(u"done"_s);
    QVERIFY(composer.heardNothing());

    // An input that goes away while the engine initialises does not begin listening.
    engine.holdInitialize();
    Composer later;
    std::shared_ptr<PendingStart> pending;
    {
        SystemChatSpeechInput input(engine);
        pending = startPending(later, input);
    }
    // The waiting start resumes after its input has gone. It has to notice that without using the
    // input, and answer false; the count of 1 below is the listen from the first half of the test.
    engine.releaseInitialize();
    QTRY_VERIFY(pending->result.has_value());
    QVERIFY(!*pending->result);
    QCOMPARE(engine.listenCalls(), 1);
}

QTEST_GUILESS_MAIN(TestSystemChatSpeechInput)
#include "tst_system_chat_speech_input.moc"
