/*
 * Runs synthesised speech through the whole dictation path with the real PocketSphinx decoder. The
 * sentence becomes raw samples, a scripted feed pushes them into StreamingSpeechEngine, and
 * SystemChatSpeechInput hands back the texts. A second test gives the decoder an empty model
 * directory and expects the start to be refused.
 */
#include "platform/speech/pocket_sphinx_decoder.h"
#include "platform/speech/scripted_audio_feed.h"
#include "platform/speech/streaming_speech_engine.h"
#include "platform/speech/system_chat_speech_input.h"

#include "support/await_task.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A spoken sentence as 16 kHz mono 16-bit samples: espeak-ng speaks it, sox resamples it.
// The Klatt variant of the voice is the one the US English model understands reliably.
QByteArray speak(const QString &sentence, const QString &espeak, const QString &sox)
{
    // Removed with both files on return, so the samples are read into memory before that.
    QTemporaryDir dir;
    const QString wav = dir.filePath(u"sentence.wav"_s);
    const QString raw = dir.filePath(u"sentence.raw"_s);
    QProcess speaker;
    speaker.start(espeak, {u"-v"_s, u"en-us+klatt"_s, u"-s"_s, u"140"_s, u"-w"_s, wav, sentence});
    // A program that fails or takes over 30 seconds gives an empty array, which the caller reports
    // as missing speech.
    if (!speaker.waitForFinished(30000) || speaker.exitCode() != 0)
        return {};
    // No dither, so the samples are the same on every run.
    QProcess converter;
    converter.start(sox,
                    {u"-D"_s,
                     wav,
                     u"-r"_s,
                     u"16000"_s,
                     u"-c"_s,
                     u"1"_s,
                     u"-b"_s,
                     u"16"_s,
                     u"-e"_s,
                     u"signed-integer"_s,
                     u"-L"_s,
                     u"-t"_s,
                     u"raw"_s,
                     raw});
    if (!converter.waitForFinished(30000) || converter.exitCode() != 0)
        return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPocketSphinxDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recognisesASpokenSentence_data();
    void recognisesASpokenSentence();
    void missingModelIsUnavailable();

private:
    QString m_espeak;
    QString m_sox;
};

void TestPocketSphinxDecoder::initTestCase()
{
    // A missing voice or model skips the tests, while a missing sox fails them. The model is
    // checked by creating a decoder from it, not by looking for files.
    m_espeak = QStandardPaths::findExecutable(u"espeak-ng"_s);
    if (m_espeak.isEmpty())
        QSKIP("espeak-ng is not installed");
    if (!PocketSphinxDecoder::create(PocketSphinxDecoder::defaultModelDirectory()))
        QSKIP("the US English PocketSphinx model is not installed");
    m_sox = QStandardPaths::findExecutable(u"sox"_s);
    QVERIFY2(!m_sox.isEmpty(), "sox is missing (scripts/install-deps.sh installs it)");
}

void TestPocketSphinxDecoder::recognisesASpokenSentence_data()
{
    QTest::addColumn<QString>("sentence");
    // Only these words must be recognised, so a slip in the rest of the sentence does not fail the
    // test.
    QTest::addColumn<QStringList>("keyWords");
    QTest::newRow("market") << u"the stock market fell sharply today"_s
                            << QStringList{u"stock"_s, u"market"_s, u"today"_s};
    QTest::newRow("welcome") << u"welcome to the united states of america"_s
                             << QStringList{u"welcome"_s, u"united"_s, u"america"_s};
}

void TestPocketSphinxDecoder::recognisesASpokenSentence()
{
    QFETCH(QString, sentence);
    QFETCH(QStringList, keyWords);
    const QByteArray pcm = speak(sentence, m_espeak, m_sox);
    // The size is in bytes and a sample takes two, so this asks for more than half a second of
    // sound.
    QVERIFY2(pcm.size() > SpeechAudioFeed::kSampleRate, "no speech was synthesised");

    QElapsedTimer timer;
    timer.start();
    auto ownedFeed = std::make_unique<ScriptedAudioFeed>();
    // The engine takes ownership of the feed below; this pointer is kept for pushing samples and
    // is valid only as long as the engine lives.
    ScriptedAudioFeed *feed = ownedFeed.get();
    StreamingSpeechEngine::DecoderFactory makeDecoder = []() -> std::unique_ptr<SpeechDecoder> {
        return PocketSphinxDecoder::create(PocketSphinxDecoder::defaultModelDirectory());
    };
    StreamingSpeechEngine engine(std::move(ownedFeed), std::move(makeDecoder));
    // Matches the US English model the decoder loads.
    engine.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Declared after the engine it uses, so it is destroyed first.
    SystemChatSpeechInput input(engine);

    QStringList texts;
    QStringList errors;
    bool done = false;
    const bool started =
        awaitTask(input.start([&done] { done = true; },
                              [&errors](const QString &message) { errors << message; },
                              [&texts](const QString &words) { texts << words; }),
                  30000);
    QVERIFY(started);

    // A tenth of a second at a time, as the microphone delivers it.
    const qsizetype piece = SpeechAudioFeed::kSampleRate / 10 * 2;
    // At 16 kHz a piece is 16000 / 10 * 2 = 3200 bytes, an even number, so no sample is split. The
    // last piece may be shorter, as mid() stops at the end of the data.
    for (qsizetype offset = 0; offset < pcm.size(); offset += piece)
        feed->push(pcm.mid(offset, piece));
    // Tells the engine that no more audio follows; the test then waits for the done callback
    // before it reads the texts.
    feed->end();
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    // The time counts from before the engine was built, so it includes loading the model.
    qInfo("recognised \"%s\" in %lld ms",
          qPrintable(texts.isEmpty() ? QString() : texts.last()),
          static_cast<long long>(timer.elapsed()));

    QVERIFY(errors.isEmpty());
    QVERIFY2(texts.size() >= 2, "expected partial results before the final one");
    // Compared as whole words, so "market" would not be found inside "supermarket".
    const QStringList words = texts.last().split(u' ');
    for (const QString &word : keyWords)
        QVERIFY2(words.contains(word),
                 qPrintable(u"missing \""_s + word + u"\" in: "_s + texts.last()));
}

void TestPocketSphinxDecoder::missingModelIsUnavailable()
{
    // The directory exists but holds no model, and create() must answer with null.
    QTemporaryDir empty;
    QVERIFY(!PocketSphinxDecoder::create(empty.path()));

    StreamingSpeechEngine::DecoderFactory makeDecoder =
        [path = empty.path()]() -> std::unique_ptr<SpeechDecoder> {
        return PocketSphinxDecoder::create(path);
    };
    // This feed is available and starts without error by default, so only the missing decoder can
    // make the start fail.
    StreamingSpeechEngine engine(std::make_unique<ScriptedAudioFeed>(), std::move(makeDecoder));
    engine.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    SystemChatSpeechInput input(engine);
    bool called = false;
    QVERIFY(!awaitTask(input.start([&called] { called = true; },
                                   [&called](const QString &) { called = true; },
                                   [&called](const QString &) { called = true; })));
    // The false answer is the only report; neither the done, the error nor the text callback may
    // run.
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestPocketSphinxDecoder)
#include "tst_pocket_sphinx_decoder.moc"
