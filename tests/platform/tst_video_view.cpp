/*
 * Plays a generated clip through a real VideoView on Qt's ffmpeg backend and checks its signals,
 * position, errors and painted pixels. The clip is made once per run, while each test gets a fresh
 * view. Most state arrives through the event loop, so the tests poll for it with a timeout instead
 * of reading it straight after a call. A test that plays or seeks first goes through loadClip(),
 * which returns once the duration is known. Grabbed images are judged by colour against a magenta
 * background.
 */
#include "platform/video_view.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Long enough that no test reaches the end, even on a loaded machine.
constexpr qint64 kClipMs = 4000;
// Magenta is as bright as a pixel can be (value 255), so pictureCount() excludes it by an exact
// match, not by brightness.
const QColor kBackdrop(0xff, 0x00, 0xff);

// Pixels neither black nor the backdrop around the picture.
int pictureCount(const QImage &image, const QRect &area)
{
    int count = 0;
    // QRect::bottom() and right() are the last row and column inside the area, hence the inclusive
    // comparisons. An empty area gives 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // value() is the largest of red, green and blue, so pure blue counts at 255 while
            // near-black up to 40 does not.
            if (pixel != kBackdrop && pixel.value() > 40)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestVideoView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsAndPaintsFrames();
    void fitsThePictureKeepingItsAspect();
    void pauseStopsThePosition();
    void seekMovesThePosition();
    void missingFileIsAnError();
    void unreadableFileIsAnErrorUntilAnotherFile();

private:
    void loadClip();

    // Holds the clip for the whole run and is removed with the test object, after the last test.
    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<VideoView> m_view;
};

void TestVideoView::initTestCase()
{
    // The backend is picked from the environment, which must be set before the program starts; the
    // test only checks it.
    QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), "ffmpeg");
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    // A skip here, in initTestCase(), skips every test in the class.
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath(u"clip.mp4"_s);
    // The colour bars test pattern at 10 frames a second.
    QProcess process;
    // The length is passed in whole seconds: 4000 / 1000 gives "4", so 40 frames. A kClipMs that
    // is no multiple of 1000 would be cut short and could miss the duration check in loadClip().
    process.start(ffmpeg,
                  {u"-loglevel"_s,
                   u"error"_s,
                   u"-f"_s,
                   u"lavfi"_s,
                   u"-i"_s,
                   u"testsrc=size=64x48:rate=10"_s,
                   u"-t"_s,
                   QString::number(kClipMs / 1000),
                   u"-pix_fmt"_s,
                   u"yuv420p"_s,
                   m_clip});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
}

void TestVideoView::init()
{
    m_view = std::make_unique<VideoView>();
    m_view->setAutoFillBackground(true);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, kBackdrop);
    m_view->setPalette(palette);
    m_view->setMuted(true);
    // Twice the clip's 64 by 48, so the picture fills the view with no bars unless a test resizes
    // it.
    m_view->resize(128, 96);
    m_view->show();
}

void TestVideoView::cleanup()
{
    m_view.reset();
}

void TestVideoView::loadClip()
{
    // The spy exists before setFile(), so a duration reported during that call is counted too.
    QSignalSpy durations(m_view.get(), &VideoView::durationChanged);
    m_view->setFile(m_clip);
    QTRY_VERIFY(m_view->duration() > 0);
    QVERIFY(!durations.isEmpty());
    // The 100 ms allowed either way is one frame at 10 frames a second.
    QVERIFY(qAbs(m_view->duration() - kClipMs) <= 100);
    QVERIFY(!m_view->hasError());
}

void TestVideoView::playsAndPaintsFrames()
{
    loadClip();
    // Made after loading, so the counts below belong to play() alone.
    QSignalSpy frames(m_view.get(), &VideoView::frameChanged);
    QSignalSpy playing(m_view.get(), &VideoView::playingChanged);
    QSignalSpy positions(m_view.get(), &VideoView::positionChanged);
    m_view->play();
    // A second frame shows that playback goes on past the first picture.
    QTRY_VERIFY(frames.count() >= 2);
    QVERIFY(m_view->isPlaying());
    QCOMPARE(playing.count(), 1);
    QCOMPARE(playing.first().first().toBool(), true);
    QTRY_VERIFY(!positions.isEmpty());
    QCOMPARE(m_view->currentFrame().size(), QSize(64, 48));

    const QImage shown = m_view->grab().toImage();
    QVERIFY(pictureCount(shown, shown.rect()) > shown.width() * shown.height() / 2);
}

void TestVideoView::fitsThePictureKeepingItsAspect()
{
    m_view->resize(200, 60);
    loadClip();
    m_view->play();
    QTRY_VERIFY(!m_view->currentFrame().isNull());
    m_view->pause();

    // 64 by 48 fitted into 200 by 60 is 80 by 60, centred: columns 60 to 139.
    const QImage shown = m_view->grab().toImage();
    const int height = shown.height();
    // The areas keep two columns away from each edge of the picture, where scaling may blend
    // colours: 0 to 57 and 142 to 199 must be empty, 62 to 137 mostly filled.
    QCOMPARE(pictureCount(shown, QRect(0, 0, 58, height)), 0);
    QCOMPARE(pictureCount(shown, QRect(142, 0, 58, height)), 0);
    QVERIFY(pictureCount(shown, QRect(62, 0, 76, height)) > 76 * height / 2);
}

void TestVideoView::pauseStopsThePosition()
{
    loadClip();
    m_view->play();
    QTRY_VERIFY(m_view->position() >= 300);
    QSignalSpy playing(m_view.get(), &VideoView::playingChanged);
    m_view->pause();
    QTRY_VERIFY(!m_view->isPlaying());
    QCOMPARE(playing.count(), 1);
    QCOMPARE(playing.first().first().toBool(), false);

    // A position report already on its way may still land.
    QTest::qWait(100);
    const qint64 paused = m_view->position();
    QTest::qWait(400);
    QCOMPARE(m_view->position(), paused);
    // Rules out a position that stands still because the clip has ended.
    QVERIFY(paused < kClipMs);
}

void TestVideoView::seekMovesThePosition()
{
    loadClip();
    QSignalSpy positions(m_view.get(), &VideoView::positionChanged);
    m_view->seek(2500);
    QTRY_VERIFY(qAbs(m_view->position() - 2500) <= 100);
    QVERIFY(!positions.isEmpty());

    // Back while playing.
    m_view->play();
    // The seek may land at 2600 at most, so 2700 is reached only by playing on.
    QTRY_VERIFY(m_view->position() >= 2700);
    m_view->seek(500);
    // Playback was at 2700 or later, so a position below 2000 can only come from the seek back.
    QTRY_VERIFY(m_view->position() >= 500 && m_view->position() < 2000);
    QVERIFY(m_view->isPlaying());
}

void TestVideoView::missingFileIsAnError()
{
    QSignalSpy errors(m_view.get(), &VideoView::errorOccurred);
    m_view->setFile(m_dir.filePath(u"missing.mp4"_s));
    // Checked without waiting: a missing file must be reported before setFile() returns.
    QVERIFY(m_view->hasError());
    QCOMPARE(errors.count(), 1);
    QVERIFY(!m_view->errorDetail().isEmpty());

    m_view->play();
    QTest::qWait(100);
    QVERIFY(!m_view->isPlaying());
    QVERIFY(m_view->currentFrame().isNull());
    // The notice is painted in place of a picture.
    const QImage shown = m_view->grab().toImage();
    // Counts every pixel that differs from the backdrop, dark ones included, which pictureCount()
    // would leave out of a notice.
    int notice = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            notice += shown.pixelColor(x, y) != kBackdrop ? 1 : 0;
    }
    QVERIFY(notice > 20);
}

void TestVideoView::unreadableFileIsAnErrorUntilAnotherFile()
{
    const QString broken = m_dir.filePath(u"broken.mp4"_s);
    {
        // The inner block closes the file, so all 4096 bytes are written before the view opens it.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    QSignalSpy errors(m_view.get(), &VideoView::errorOccurred);
    m_view->setFile(broken);
    QTRY_VERIFY(m_view->hasError());
    // Leaves time for a second report of the same failure, which the count of one would catch.
    QTest::qWait(100);
    QCOMPARE(errors.count(), 1);
    QVERIFY(!m_view->errorDetail().isEmpty());

    // Loads into the same view, to show that a good file clears the error and its detail.
    loadClip();
    QVERIFY(!m_view->hasError());
    QVERIFY(m_view->errorDetail().isEmpty());
    m_view->play();
    QTRY_VERIFY(!m_view->currentFrame().isNull());
}

QTEST_MAIN(TestVideoView)
#include "tst_video_view.moc"
