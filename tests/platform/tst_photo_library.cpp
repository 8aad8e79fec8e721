/*
 * Saves generated images and videos through PhotoLibrary into a temporary directory and checks the
 * result on disk as well as the returned path or the reason of the exception. Helpers make real
 * PNG, JPEG and MP4 bytes, since the library judges files by their content and by their name.
 * init() gives each run a new root, and images() and videos() name folders below it that do not
 * exist until a test or the library makes them. The refusal tests rely on this: a folder that is
 * still missing proves that nothing was touched.
 */
#include "platform/photo_library.h"
#include "platform/photo_library_exception.h"
#include "support/file_size_limit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Reason = PhotoLibraryException::Reason;

// Picks which of the three save methods a row of failedWriteLeavesNothing() calls.
enum class SaveKind { image, videoBytes, videoFile };

// Noise, so the encoded image is not tiny.
QByteArray encodedImage(const char *format, int size = 64)
{
    QImage image(size, size, QImage::Format_RGB32);
    // A fixed seed makes each call return the same picture, so tests may call png() again and
    // still compare bytes.
    QRandomGenerator random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, random.generate());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

QByteArray png()
{
    return encodedImage("PNG");
}

QByteArray jpeg()
{
    return encodedImage("JPG");
}

// The start of an ISO base media file (an MP4), which is how a video is told by its content:
// the file type box, then a free box of padding.
QByteArray mp4(int padding = 64)
{
    // The first box is 0x20 = 32 bytes long: 4 for the size, 4 for "ftyp", 4 for the main brand, 4
    // for the version and 16 for the four compatible brands. Change the brands and the size has to
    // change with them.
    QByteArray bytes = QByteArray::fromHex("00000020") + "ftypisom" +
                       QByteArray::fromHex("00000200") + "isomiso2avc1mp41";
    // A box's size counts its own 8 byte header and is stored big-endian. The default padding of
    // 64 gives 72, and the whole file has 32 + 72 = 104 bytes.
    const quint32 freeSize = qToBigEndian(quint32(8 + padding));
    bytes += QByteArray(reinterpret_cast<const char *>(&freeSize), 4) + "free";
    bytes += QByteArray(padding, '\0');
    return bytes;
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, so a comparison with non-empty bytes also
    // proves that the file exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed check marks the test as failed but returns from this helper only; the calling test
    // carries on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Everything in the folder, hidden files (a left-over temp file) included.
QStringList entries(const QString &folder)
{
    // Sorted by name, so that a result can be compared with a list written in that order.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Lets Qt Test store these types in data columns and fetch them again. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Reason)
Q_DECLARE_METATYPE(SaveKind)
Q_DECLARE_METATYPE(PhotoLibrary::Access)

class TestPhotoLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows never
    // see each other's files.
    void init();
    void defaultFoldersAreUnderPicturesAndVideos();
    void savesImagesOfTheirFormat_data();
    void savesImagesOfTheirFormat();
    void takenNamesGetANumber_data();
    void takenNamesGetANumber();
    void refusesWhatIsNotAnImage_data();
    void refusesWhatIsNotAnImage();
    void accessMakesTheFolder();
    void accessWithoutAFolder_data();
    void accessWithoutAFolder();
    void readOnlyFolderHasNoAccess_data();
    void readOnlyFolderHasNoAccess();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void savesVideos();
    void refusesWhatIsNotAVideo_data();
    void refusesWhatIsNotAVideo();
    void missingVideoSourceIsRefused();

private:
    // Only builds a path and creates nothing; valid once init() has set the root.
    QString images() const { return m_root->filePath(u"Pictures/Kestrin"_s); }
    QString videos() const { return m_root->filePath(u"Videos/Kestrin"_s); }

    std::unique_ptr<QTemporaryDir> m_root;
};

void TestPhotoLibrary::init()
{
    // Replacing the pointer deletes the previous root with all that the last test left in it.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void TestPhotoLibrary::defaultFoldersAreUnderPicturesAndVideos()
{
    // Uses the user's real folders, so it asks for the paths and saves nothing.
    const PhotoLibrary library;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QCOMPARE(library.imageFolder(), QDir(pictures).filePath(u"Kestrin"_s));
    QCOMPARE(library.videoFolder(), QDir(movies).filePath(u"Kestrin"_s));
}

void TestPhotoLibrary::savesImagesOfTheirFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("png") << png() << u"Kestrin-generated-1.png"_s;
    QTest::newRow("jpg") << jpeg() << u"photo.jpg"_s;
    // The extension is matched whatever its case, and the file keeps the name as it was given.
    QTest::newRow("jpeg in capitals") << jpeg() << u"photo.JPEG"_s;
}

void TestPhotoLibrary::savesImagesOfTheirFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);

    const PhotoLibrary library(images(), videos());
    const QString path = library.saveImage(bytes, fileName);
    QCOMPARE(path, QDir(images()).filePath(fileName));
    // The bytes are stored as they came, not decoded and encoded again.
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(entries(images()), QStringList{fileName});
    // Saving an image must not create the video folder as a side effect.
    QVERIFY(!QFileInfo::exists(videos()));
}

void TestPhotoLibrary::takenNamesGetANumber_data()
{
    // The first two columns are what lies in the folder beforehand. The saved column has one name
    // for each save, all of them made with the same fileName.
    QTest::addColumn<QStringList>("takenFiles");
    QTest::addColumn<QStringList>("takenFolders");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("free, then (2), then (3)")
        << QStringList() << QStringList() << u"photo.png"_s
        << QStringList{u"photo.png"_s, u"photo (2).png"_s, u"photo (3).png"_s};
    QTest::newRow("already taken") << QStringList{u"photo.png"_s} << QStringList() << u"photo.png"_s
                                   << QStringList{u"photo (2).png"_s, u"photo (3).png"_s};
    // With photo.png and photo (3).png taken, the first save gets (2) and the next one (4): the
    // lowest free number is looked for each time, not one past the highest.
    QTest::newRow("a gap is used first")
        << QStringList{u"photo.png"_s, u"photo (3).png"_s} << QStringList() << u"photo.png"_s
        << QStringList{u"photo (2).png"_s, u"photo (4).png"_s};
    // A folder blocks a name just as a file does.
    QTest::newRow("a folder in the way") << QStringList() << QStringList{u"photo.png"_s}
                                         << u"photo.png"_s << QStringList{u"photo (2).png"_s};
    // The number goes before the last extension, giving "my.cat (2).png" and not "my (2).cat.png".
    QTest::newRow("before the last extension only")
        << QStringList{u"my.cat.png"_s} << QStringList() << u"my.cat.png"_s
        << QStringList{u"my.cat (2).png"_s};
}

void TestPhotoLibrary::takenNamesGetANumber()
{
    QFETCH(QStringList, takenFiles);
    QFETCH(QStringList, takenFolders);
    QFETCH(QString, fileName);
    QFETCH(QStringList, saved);

    QVERIFY(QDir().mkpath(images()));
    const QDir dir(images());
    // Each file holds its own name as content, so an overwritten one is noticed below.
    for (const QString &name : std::as_const(takenFiles))
        writeFile(dir.filePath(name), name.toUtf8());
    for (const QString &name : std::as_const(takenFolders))
        QVERIFY(dir.mkdir(name));

    const PhotoLibrary library(images(), videos());
    const QByteArray bytes = png();
    for (const QString &name : std::as_const(saved)) {
        QCOMPARE(library.saveImage(bytes, fileName), dir.filePath(name));
        QCOMPARE(readFile(dir.filePath(name)), bytes);
    }
    // What was there is untouched.
    for (const QString &name : std::as_const(takenFiles))
        QCOMPARE(readFile(dir.filePath(name)), name.toUtf8());
    for (const QString &name : std::as_const(takenFolders))
        QVERIFY(QFileInfo(dir.filePath(name)).isDir());
    // The folder must hold exactly these entries, which also rules out left-over temp files.
    // Sorting brings the list into the order entries() returns.
    QStringList expected = takenFiles + takenFolders + saved;
    expected.sort();
    QCOMPARE(entries(images()), expected);
}

void TestPhotoLibrary::refusesWhatIsNotAnImage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Reason>("reason");

    QTest::newRow("text") << QByteArray("not an image") << u"photo.png"_s << Reason::notAnImage;
    QTest::newRow("empty") << QByteArray() << u"photo.png"_s << Reason::notAnImage;
    // Content and extension have to agree: either would be accepted with its proper partner.
    QTest::newRow("png named .jpg") << png() << u"photo.jpg"_s << Reason::notAnImage;
    QTest::newRow("jpeg named .png") << jpeg() << u"photo.png"_s << Reason::notAnImage;
    // A PNG's signature (8 bytes) and header chunk (25) end at byte 33, so these 40 bytes have a
    // complete header but not the picture. Looking at the header alone would not be enough to
    // refuse them.
    QTest::newRow("cut short") << png().left(40) << u"photo.png"_s << Reason::notAnImage;
    QTest::newRow("no extension") << png() << u"photo"_s << Reason::notAnImage;
    QTest::newRow("not an image type") << png() << u"photo.txt"_s << Reason::notAnImage;
    // These rows carry a good image, so the reason can only come from the name.
    QTest::newRow("no name") << png() << QString() << Reason::invalidName;
    QTest::newRow("only an extension") << png() << u".png"_s << Reason::invalidName;
    QTest::newRow("a path") << png() << u"../photo.png"_s << Reason::invalidName;
}

void TestPhotoLibrary::refusesWhatIsNotAnImage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(Reason, reason);

    const PhotoLibrary library(images(), videos());
    try {
        library.saveImage(bytes, fileName);
        // Reached only when nothing was thrown. QFAIL records the failure and returns, so it does
        // not end up in the handler below.
        QFAIL("saved");
    } catch (const PhotoLibraryException &error) {
        QCOMPARE(error.reason(), reason);
        QVERIFY(!error.message().isEmpty());
    }
    // Refused before anything was touched: not even the folder was made.
    QVERIFY(!QFileInfo::exists(images()));
    QCOMPARE(entries(m_root->path()), QStringList());
}

void TestPhotoLibrary::accessMakesTheFolder()
{
    const PhotoLibrary library(images(), videos());
    QCOMPARE(library.ensureAccess(PhotoLibrary::Media::images), PhotoLibrary::Access::granted);
    QVERIFY(QFileInfo(images()).isDir());
    // The probe is gone, and the other folder was left alone.
    QCOMPARE(entries(images()), QStringList());
    QVERIFY(!QFileInfo::exists(videos()));
    // Access is asked for one kind at a time, and the second folder appears only now.
    QCOMPARE(library.ensureAccess(PhotoLibrary::Media::videos), PhotoLibrary::Access::granted);
    QVERIFY(QFileInfo(videos()).isDir());
}

void TestPhotoLibrary::accessWithoutAFolder_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("folder");

    // The first row blocks the folder's own name, the second the directory above it, so creating
    // the path fails at different depths.
    QTest::newRow("a file where the folder goes") << u"Kestrin"_s << u"Kestrin"_s;
    QTest::newRow("a file where its parent goes") << u"Pictures"_s << u"Pictures/Kestrin"_s;
}

void TestPhotoLibrary::accessWithoutAFolder()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);

    writeFile(m_root->filePath(blocker), "in the way");
    const PhotoLibrary library(m_root->filePath(folder), videos());
    QCOMPARE(library.ensureAccess(PhotoLibrary::Media::images),
             PhotoLibrary::Access::folderUnavailable);
    // The library must not clear its way by removing or replacing a file it finds there.
    QCOMPARE(readFile(m_root->filePath(blocker)), QByteArray("in the way"));
}

void TestPhotoLibrary::readOnlyFolderHasNoAccess_data()
{
    QTest::addColumn<QString>("readOnly");
    QTest::addColumn<PhotoLibrary::Access>("access");

    // An existing folder that cannot be written is reported as readOnly. In the next row the
    // folder is missing and cannot be made below a locked parent, which counts as
    // folderUnavailable.
    QTest::newRow("the folder") << u"Pictures/Kestrin"_s << PhotoLibrary::Access::readOnly;
    QTest::newRow("its parent, folder missing")
        << u"Pictures"_s << PhotoLibrary::Access::folderUnavailable;
}

void TestPhotoLibrary::readOnlyFolderHasNoAccess()
{
    QFETCH(QString, readOnly);
    QFETCH(PhotoLibrary::Access, access);

    // Permission bits do not stop root, so the calls below would succeed and the test would fail
    // for no reason of the library's.
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    const QString locked = m_root->filePath(readOnly);
    QVERIFY(QDir().mkpath(locked));
    QFile::Permissions permissions = QFile::permissions(locked);
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // The guard also runs when a failed check returns early, so the folder is writable again
    // before the temporary root is removed.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(locked, permissions); });

    const PhotoLibrary library(images(), videos());
    QCOMPARE(library.ensureAccess(PhotoLibrary::Media::images), access);
    try {
        library.saveImage(png(), u"photo.png"_s);
        QFAIL("saved");
    } catch (const PhotoLibraryException &error) {
        // Saving reports accessDenied in both rows, although ensureAccess() tells them apart. The
        // message has to name the image folder, even where its parent is the locked one.
        QCOMPARE(error.reason(), Reason::accessDenied);
        QVERIFY2(error.message().contains(images()), qPrintable(error.message()));
    }
    QCOMPARE(entries(locked), QStringList());
}

void TestPhotoLibrary::failedWriteLeavesNothing_data()
{
    // An empty blocker means nothing is in the way, and a sizeLimit of 0 means no limit. Each row
    // uses one of the two, so the cause of the failure is known.
    QTest::addColumn<SaveKind>("kind");
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<int>("sizeLimit");
    QTest::addColumn<Reason>("reason");

    QTest::newRow("image, folder is a file")
        << SaveKind::image << u"Pictures/Kestrin"_s << 0 << Reason::accessDenied;
    QTest::newRow("image, parent is a file")
        << SaveKind::image << u"Pictures"_s << 0 << Reason::accessDenied;
    QTest::newRow("video, parent is a file")
        << SaveKind::videoBytes << u"Videos"_s << 0 << Reason::accessDenied;
    QTest::newRow("image, write cut short")
        << SaveKind::image << QString() << 1000 << Reason::notEnoughSpace;
    QTest::newRow("video, write cut short")
        << SaveKind::videoBytes << QString() << 1000 << Reason::notEnoughSpace;
    QTest::newRow("video file, copy cut short")
        << SaveKind::videoFile << QString() << 1000 << Reason::notEnoughSpace;
}

void TestPhotoLibrary::failedWriteLeavesNothing()
{
    QFETCH(SaveKind, kind);
    QFETCH(QString, blocker);
    QFETCH(int, sizeLimit);
    QFETCH(Reason, reason);

    if (!blocker.isEmpty()) {
        // Makes the directory above the blocker: for "Pictures/Kestrin" that is Pictures, so that
        // Kestrin itself can be written as a file.
        QVERIFY(QDir().mkpath(QFileInfo(m_root->filePath(blocker)).absolutePath()));
        writeFile(m_root->filePath(blocker), "in the way");
    }
    const QString source = m_root->filePath(u"source.mp4"_s);
    // 20,040 bytes in all (32 + 8 + 20,000), far above the limit of 1000, so the write is bound to
    // be cut.
    const QByteArray video = mp4(20000);
    if (kind == SaveKind::videoFile)
        writeFile(source, video);
    const QByteArray image = png();
    // Guards the test itself: an image that fits within the limit would be saved and prove
    // nothing.
    QVERIFY(image.size() > sizeLimit);
    const PhotoLibrary library(images(), videos());
    if (sizeLimit > 0) {
        // The folders exist beforehand, so only the write itself meets the limit.
        QCOMPARE(library.ensureAccess(PhotoLibrary::Media::images), PhotoLibrary::Access::granted);
        QCOMPARE(library.ensureAccess(PhotoLibrary::Media::videos), PhotoLibrary::Access::granted);
    }

    const QString folder = kind == SaveKind::image ? images() : videos();
    const QString fileName = kind == SaveKind::image ? u"photo.png"_s : u"clip.mp4"_s;
    try {
        // Created after the source file and the folders, so that it cannot hinder the preparation.
        // Unwinding destroys it before the handler runs, which lifts the limit for the checks that
        // follow. Without a limit the pointer is null.
        const std::unique_ptr<FileSizeLimit> limit =
            sizeLimit > 0 ? std::make_unique<FileSizeLimit>(sizeLimit) : nullptr;
        if (kind == SaveKind::image)
            library.saveImage(image, fileName);
        else if (kind == SaveKind::videoBytes)
            library.saveVideo(video, fileName);
        else
            library.saveVideoFile(source, fileName);
        QFAIL("saved");
    } catch (const PhotoLibraryException &error) {
        QCOMPARE(error.reason(), reason);
    }
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(fileName)));
    // No temp file either.
    if (QFileInfo(folder).isDir())
        QCOMPARE(entries(folder), QStringList());
    if (!blocker.isEmpty())
        QCOMPARE(readFile(m_root->filePath(blocker)), QByteArray("in the way"));
    // A failed copy must leave the source as it was.
    if (kind == SaveKind::videoFile)
        QCOMPARE(readFile(source), video);
}

void TestPhotoLibrary::savesVideos()
{
    const PhotoLibrary library(images(), videos());
    const QByteArray clip = mp4();
    const QDir dir(videos());
    QCOMPARE(library.saveVideo(clip, u"clip.mp4"_s), dir.filePath(u"clip.mp4"_s));

    // The source's own extension plays no part; its content and the name asked for decide.
    const QString source = m_root->filePath(u"download.part"_s);
    const QByteArray other = mp4(300000);
    writeFile(source, other);
    // The name clip.mp4 is taken by the save above, so this one gets (2). The same numbering
    // applies to videos from bytes and from files.
    QCOMPARE(library.saveVideoFile(source, u"clip.mp4"_s), dir.filePath(u"clip (2).mp4"_s));
    // Another extension makes another name, so no number is needed.
    QCOMPARE(library.saveVideo(clip, u"clip.m4v"_s), dir.filePath(u"clip.m4v"_s));

    QCOMPARE(readFile(dir.filePath(u"clip.mp4"_s)), clip);
    QCOMPARE(readFile(dir.filePath(u"clip (2).mp4"_s)), other);
    QCOMPARE(readFile(dir.filePath(u"clip.m4v"_s)), clip);
    // The source is copied, not moved, and stays with the caller.
    QCOMPARE(readFile(source), other);
    // A space sorts before a dot, which puts the numbered file first.
    QCOMPARE(entries(videos()), (QStringList{u"clip (2).mp4"_s, u"clip.m4v"_s, u"clip.mp4"_s}));
    QVERIFY(!QFileInfo::exists(images()));
}

void TestPhotoLibrary::refusesWhatIsNotAVideo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Reason>("reason");

    QTest::newRow("an image named .mp4") << png() << u"clip.mp4"_s << Reason::notAVideo;
    QTest::newRow("text named .mp4") << QByteArray("hello") << u"clip.mp4"_s << Reason::notAVideo;
    // The content is a good video here, and the name alone causes the refusal.
    QTest::newRow("a video named .png") << mp4() << u"clip.png"_s << Reason::notAVideo;
    QTest::newRow("a video named .txt") << mp4() << u"clip.txt"_s << Reason::notAVideo;
    QTest::newRow("a path") << mp4() << u"a/clip.mp4"_s << Reason::invalidName;
}

void TestPhotoLibrary::refusesWhatIsNotAVideo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(Reason, reason);

    const QString source = m_root->filePath(u"source.bin"_s);
    writeFile(source, bytes);
    const PhotoLibrary library(images(), videos());
    // Each row goes through both ways of saving, from bytes and from a file, which have to refuse
    // it for the same reason.
    for (const bool fromFile : {false, true}) {
        try {
            if (fromFile)
                library.saveVideoFile(source, fileName);
            else
                library.saveVideo(bytes, fileName);
            QFAIL("saved");
        } catch (const PhotoLibraryException &error) {
            QCOMPARE(error.reason(), reason);
        }
    }
    // Checked after both attempts: neither may have made the folder before looking at the content
    // and the name.
    QVERIFY(!QFileInfo::exists(videos()));
}

void TestPhotoLibrary::missingVideoSourceIsRefused()
{
    const PhotoLibrary library(images(), videos());
    try {
        // The target name is a good one, so the missing source is the one thing wrong, and it must
        // be found before the video folder is made.
        library.saveVideoFile(m_root->filePath(u"gone.mp4"_s), u"clip.mp4"_s);
        QFAIL("saved");
    } catch (const PhotoLibraryException &error) {
        QCOMPARE(error.reason(), Reason::sourceUnreadable);
    }
    QVERIFY(!QFileInfo::exists(videos()));
}

QTEST_MAIN(TestPhotoLibrary)
#include "tst_photo_library.moc"
