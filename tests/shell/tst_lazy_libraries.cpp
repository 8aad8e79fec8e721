/*
 * Checks on the running process that the video, speech and web libraries are loaded only when
 * something first uses them. isMapped() looks for a library in the process's memory map, and each
 * slot asks before and after using a piece. The pieces are then exercised for real: a generated
 * clip is played, synthesised speech is recognised, and a captcha page is opened in a web view. A
 * library mapped by one slot still counts in the next, so the order of the slots is part of the
 * test. The video and dictation slots skip themselves when the tools or the speech model they need
 * are not installed.
 */
#include "core/app_clock.h"
#include "core/app_config.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/auth/captcha/webview_captcha_token_provider.h"
#include "platform/navigation/app_navigator.h"
#include "platform/speech/scripted_audio_feed.h"
#include "platform/speech/speech_library.h"
#include "platform/speech/streaming_speech_engine.h"
#include "platform/speech/system_chat_speech_input.h"
#include "platform/video_view.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QFile>
#include <QOpenGLContext>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Whether a shared object whose file name starts with prefix is mapped into this process.
bool isMapped(const QString &prefix)
{
    // Linux lists the files mapped into the process here, one mapping per line with the path at
    // the end. If the file cannot be opened the answer is false, the same as for a library that is
    // not mapped.
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The slash ties the prefix to the start of a file name. "/libQt6Multimedia.so" is found in
    // "/usr/lib/libQt6Multimedia.so.6" but not in a path ending in "libQt6MultimediaWidgets.so.6".
    const QByteArray needle = '/' + prefix.toUtf8();
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.contains(needle))
            return true;
    }
    return false;
}

const QString kWebEngine = u"libQt6WebEngineCore.so"_s;
const QString kMultimedia = u"libQt6Multimedia.so"_s;
const QString kPocketSphinx = u"libpocketsphinx.so"_s;

// Runs a program to its end, blocking for up to 30 seconds. A program that does not start, takes
// too long or exits with an error gives an empty result, the same as one that prints nothing.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

// Each heavy library of the program is mapped only once its piece is used, and the piece then
// works: the slots run in order, each using one piece more.
class TestLazyLibraries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to stay first, since it needs a process in which no other slot has loaded anything.
    void nothingHeavyIsMappedAtStart();
    void videoPlaysItsFirstFrame();
    void dictationRecognisesASentence();
    void captchaRoundTrip();
};

void TestLazyLibraries::nothingHeavyIsMappedAtStart()
{
    // A library that must be present. It proves that isMapped() can find one at all, which gives
    // the negative checks below their meaning.
    QVERIFY(isMapped(u"libkestrin_app.so"_s));
    for (const QString &library : {kWebEngine,
                                   kMultimedia,
                                   kPocketSphinx,
                                   u"libkestrin_web_view.so"_s,
                                   u"libkestrin_video_web_view.so"_s,
                                   u"libkestrin_voice_web.so"_s,
                                   u"libkestrin_video.so"_s,
                                   u"libkestrin_speech.so"_s})
        QVERIFY2(!isMapped(library), qPrintable(library));
    // No global GL context, and so no GL driver, until a web page needs one.
    QCOMPARE(QOpenGLContext::globalShareContext(), nullptr);
    // Making the process-wide speech engine loads nothing yet.
    SpeechEngine::system();
    QVERIFY(!isMapped(kMultimedia));
}

void TestLazyLibraries::videoPlaysItsFirstFrame()
{
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"clip.mp4"_s);
    QProcess process;
    // Writes two seconds of a test pattern, 64 by 48 pixels at 10 frames a second, so 20 frames.
    // Making it on the spot keeps a video file out of the test data.
    process.start(ffmpeg,
                  {u"-loglevel"_s,
                   u"error"_s,
                   u"-f"_s,
                   u"lavfi"_s,
                   u"-i"_s,
                   u"testsrc=size=64x48:rate=10"_s,
                   u"-t"_s,
                   u"2"_s,
                   u"-pix_fmt"_s,
                   u"yuv420p"_s,
                   clip});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);

    VideoView view;
    view.setMuted(true);
    view.resize(128, 96);
    view.show();
    // Creating, sizing and showing the view must not load Qt Multimedia; only giving it a file
    // does.
    QVERIFY(!isMapped(kMultimedia));
    // Has to exist before play(), or the first frames could go by uncounted.
    QSignalSpy frames(&view, &VideoView::frameChanged);
    view.setFile(clip);
    // Checked straight after setFile() without waiting, so the loading has to happen inside that
    // call.
    QVERIFY(isMapped(u"libkestrin_video.so"_s));
    QVERIFY(isMapped(kMultimedia));
    view.play();
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 15000);
    QVERIFY(!view.hasError());
    // The frame keeps the size of the clip, not the 128 by 96 of the widget showing it.
    QCOMPARE(view.currentFrame().size(), QSize(64, 48));
    QVERIFY(!isMapped(kPocketSphinx));
    QVERIFY(!isMapped(kWebEngine));
}

void TestLazyLibraries::dictationRecognisesASentence()
{
    const QString espeak = QStandardPaths::findExecutable(u"espeak-ng"_s);
    const QString sox = QStandardPaths::findExecutable(u"sox"_s);
    if (espeak.isEmpty() || sox.isEmpty())
        QSKIP("espeak-ng or sox is not installed");
    QVERIFY(!isMapped(kPocketSphinx));

    QTemporaryDir dir;
    const QString wav = dir.filePath(u"sentence.wav"_s);
    const QString raw = dir.filePath(u"sentence.raw"_s);
    // The results of the two runs are not looked at; if either fails, the checks on the raw file
    // below are what stop the test.
    run(espeak,
        {u"-v"_s,
         u"en-us+klatt"_s,
         u"-s"_s,
         u"140"_s,
         u"-w"_s,
         wav,
         u"the stock market fell sharply today"_s});
    // Converts the speech to 16000 samples a second, one channel, 16-bit signed little-endian,
    // without dither. The raw type has no header, so the bytes can go to the feed as they are.
    run(sox,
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
    QFile file(raw);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pcm = file.readAll();
    // At two bytes a sample this asks for more than half a second of sound, which rules out an
    // empty or broken recording.
    QVERIFY(pcm.size() > SpeechAudioFeed::kSampleRate);
    // This call is also what maps the two libraries checked next. The decoder it makes is dropped
    // at once; the engine gets its own through the factory below.
    if (!SpeechLibrary::createDecoder())
        QSKIP("the US English PocketSphinx model is not installed");
    QVERIFY(isMapped(u"libkestrin_speech.so"_s));
    QVERIFY(isMapped(kPocketSphinx));

    // The recogniser of the lazily loaded library, fed a recording instead of the microphone.
    auto ownedFeed = std::make_unique<ScriptedAudioFeed>();
    // The feed is about to be moved into the engine, so the plain pointer is taken first. It may
    // be used only while the engine keeps the feed alive.
    ScriptedAudioFeed *feed = ownedFeed.get();
    StreamingSpeechEngine::DecoderFactory makeDecoder = [] {
        return SpeechLibrary::createDecoder();
    };
    StreamingSpeechEngine engine(std::move(ownedFeed), std::move(makeDecoder));
    engine.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    SystemChatSpeechInput input(engine);
    QStringList texts;
    QStringList errors;
    bool done = false;
    // The callbacks only record what happens; the checks follow once the whole recording has been
    // pushed.
    QVERIFY(awaitTask(input.start([&done] { done = true; },
                                  [&errors](const QString &message) { errors << message; },
                                  [&texts](const QString &words) { texts << words; }),
                      30000));
    // A tenth of a second of 16-bit mono sound in bytes: at 16000 samples a second, 16000 / 10 * 2
    // = 3200. The last piece may be shorter, since mid() stops at the end of the data.
    const qsizetype piece = SpeechAudioFeed::kSampleRate / 10 * 2;
    for (qsizetype offset = 0; offset < pcm.size(); offset += piece)
        feed->push(pcm.mid(offset, piece));
    // Tells the engine that no more sound is coming, and the wait for the done callback follows
    // it. All pieces have to be pushed before this.
    feed->end();
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u"; "_s)));
    QVERIFY(!texts.isEmpty());
    // Only one word of the last text is required, so a recogniser that mishears another word of
    // the synthetic voice does not fail the test.
    QVERIFY2(texts.last().split(u' ').contains(u"market"_s), qPrintable(texts.last()));

    // The microphone of the process-wide engine comes from the same library, on first use.
    (void)awaitTask(SpeechEngine::system().initialize(), 30000);
    QVERIFY(!isMapped(kWebEngine));
}

void TestLazyLibraries::captchaRoundTrip()
{
    // Still absent after video and dictation, so finding it mapped at the end shows that this slot
    // loaded it.
    QVERIFY(!isMapped(kWebEngine));
    const QString scheme = u"kestrin-test"_s;
    FakeService service;
    // The page stands in for a solved captcha: it sends itself at once to the callback address of
    // the test scheme. The token in it is "solved" with an encoded space on each side.
    service.route("GET",
                  "/auth/native-captcha",
                  FakeResponse::bytes("<html><body><script>location.href = '" + scheme.toUtf8() +
                                          "://captcha-callback?token=%20solved%20';"
                                          "</script></body></html>",
                                      "text/html"));
    AppConfig config = AppConfig::fromEnvironment();
    // Points the provider at the fake service, and the next line makes it watch for the scheme the
    // page redirects to. If the two schemes differed, the callback would not be recognised.
    config.apiBaseUrl = service.url(u"/"_s);
    config.stripeReturnScheme = scheme;

    // Strings and theme are placed above the navigator, so that pages pushed onto it find both
    // among their ancestors.
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    navigator->push(AppRoute::page(new QWidget, u"home"_s));
    window.resize(800, 600);
    window.show();

    // No factory given: the provider makes the real web view, loading its library.
    const WebViewCaptchaTokenProvider provider(config, navigator, 60s);
    const std::optional<QString> token = awaitTask(provider.call(), 60000);
    // The token arrives percent-decoded and trimmed: "%20solved%20" becomes "solved".
    QCOMPARE(token, std::optional<QString>(u"solved"_s));
    QVERIFY(isMapped(u"libkestrin_web_view.so"_s));
    QVERIFY(isMapped(kWebEngine));
    // Confirms that the page was really fetched from the service under the configured base
    // address.
    QVERIFY(!service.requests(u"GET", u"/auth/native-captcha").isEmpty());
}

QTEST_MAIN(TestLazyLibraries)

#include "tst_lazy_libraries.moc"
