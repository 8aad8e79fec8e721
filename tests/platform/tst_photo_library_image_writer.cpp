/*
 * Exercises the photo library writer against temporary folders, so nothing outlives a test. A
 * table checks how a file name loses its extension, then real writes check the names and bytes
 * that land in the image folder. The failing cases catch the exception and look at its reason or
 * message, and a write that throws nothing fails them too.
 */
#include "platform/photo_library.h"
#include "platform/photo_library_exception.h"
#include "platform/photo_library_image_writer.h"
#include "support/await_task.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Encodes a 4 by 3 red image in memory. Calls with the same format are expected to give equal
// bytes, which the comparison with the saved file relies on.
QByteArray encodedImage(const char *format)
{
    QImage image(QSize(4, 3), QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

} // namespace

class TestPhotoLibraryImageWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stems_data();
    void stems();
    void takesTheBytesExtensionAndNeverOverwrites();
    void refusesAnUnwritableLibrary();
};

void TestPhotoLibraryImageWriter::stems_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper-case extension") << u"photo.JPG"_s << u"photo"_s;
    QTest::newRow("one extension only") << u"a.b.png"_s << u"a.b"_s;
    QTest::newRow("none") << u"name"_s << u"name"_s;
    QTest::newRow("one character") << u"x.a"_s << u"x.a"_s;
    // Five characters still count as an extension, digit included, while the one-character and
    // six-character endings stay part of the stem.
    QTest::newRow("five characters") << u"x.heif5"_s << u"x"_s;
    QTest::newRow("six characters") << u"x.toolng"_s << u"x.toolng"_s;
    QTest::newRow("not letters") << u"x.p-g"_s << u"x.p-g"_s;
}

void TestPhotoLibraryImageWriter::stems()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(photoLibraryImageStem(fileName), expected);
}

void TestPhotoLibraryImageWriter::takesTheBytesExtensionAndNeverOverwrites()
{
    QTemporaryDir root;
    const PhotoLibrary library(root.filePath(u"Pictures/Kestrin"_s), root.filePath(u"V"_s));
    // PNG bytes under a ".jpg" name land as a PNG.
    awaitTask(writeImageToPhotoLibrary(library, u"cat.jpg"_s, encodedImage("PNG")));
    // The first write already took "cat.png", so this one must become "cat (2).png".
    awaitTask(writeImageToPhotoLibrary(library, u"cat.png"_s, encodedImage("PNG")));
    awaitTask(writeImageToPhotoLibrary(library, u"photo.JPG"_s, encodedImage("JPEG")));
    QStringList files = QDir(library.imageFolder()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{u"cat (2).png"_s, u"cat.png"_s, u"photo.jpg"_s}));
    QFile saved(QDir(library.imageFolder()).filePath(u"photo.jpg"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Equal bytes show that the data is stored as given, not decoded and encoded again.
    QCOMPARE(saved.readAll(), encodedImage("JPEG"));

    // Stays false if nothing is thrown or the reason is another one.
    bool refused = false;
    try {
        awaitTask(writeImageToPhotoLibrary(library, u"x.png"_s, QByteArray("not an image")));
    } catch (const PhotoLibraryException &error) {
        refused = error.reason() == PhotoLibraryException::Reason::notAnImage;
    }
    QVERIFY(refused);
}

void TestPhotoLibraryImageWriter::refusesAnUnwritableLibrary()
{
    QTemporaryDir root;
    // A file where the folder should be: it cannot be made.
    QFile blocker(root.filePath(u"Kestrin"_s));
    // Opening for writing creates the file, whose path then serves as the library's folder.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PhotoLibrary library(blocker.fileName(), root.filePath(u"V"_s));
    QString message;
    try {
        awaitTask(writeImageToPhotoLibrary(library, u"a.png"_s, encodedImage("PNG")));
    } catch (const PhotoLibraryException &error) {
        message = error.message();
    }
    QCOMPARE(message, u"Photo library access was denied."_s);
}

QTEST_MAIN(TestPhotoLibraryImageWriter)
#include "tst_photo_library_image_writer.moc"
