/*
 * Checks how a chosen file becomes a chat attachment, how image data URIs are decoded, and how the
 * sizes and long names are shortened for display. A pick runs through a replaceable picker that
 * yields a path or nothing, and the path is then read into an attachment with its name, type, size
 * and bytes. Reading is bounded twice, by the size the file reports and by the number of bytes
 * actually read. The decoding and label tests are plain tables of input and expected result.
 */
#include "features/chat/chat_attachment_picker.h"
#include "features/chat/chat_attachment_too_large_exception.h"
#include "features/chat/data_image_bytes.h"

#include "core/app_exception.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The tests share one temporary directory, which is removed with the test object. Each file name
// is used by a single row or test, so keep new names distinct.
class TestChatAttachmentPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataImageBytesOf_data();
    void dataImageBytesOf();
    void readsFilesUpToTheLimit_data();
    void readsFilesUpToTheLimit();
    void refusesALargeFileBeforeReadingIt();
    void readsAtMostOneByteOverTheLimit();
    void unreadableFileFails();
    void picksThroughTheKindsPicker();
    void cancelledPickGivesNothing();
    void sizeLabels_data();
    void sizeLabels();
    void middleEllipsis_data();
    void middleEllipsis();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

namespace {

// Eight bytes that serve both as the expected result of the base64 rows and as the content of the
// picked photo.
const QByteArray kPngSignature = QByteArray::fromHex("89504e470d0a1a0a");

// Runs the event loop until the task is done, which lets a plain test function use the
// asynchronous picker.
std::optional<ChatAttachment> waitFor(QCoro::Task<std::optional<ChatAttachment>> task)
{
    return QCoro::waitFor(std::move(task));
}

// Makes a picker that always gives the same path, or nothing for a cancelled dialog, and counts
// how often it was asked. The returned lambda is itself a coroutine that reads its captures, so
// the picker and the counter must both outlive the wait.
ChatFilePicker answering(std::optional<QString> path, int *calls)
{
    return [path, calls]() -> QCoro::Task<std::optional<QString>> {
        ++*calls;
        co_return path;
    };
}

} // namespace

QString TestChatAttachmentPicker::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The helper ends the program through qFatal because
    // QVERIFY returns without a value and cannot be used in a function that returns a QString.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // The file closes as it goes out of scope here, so its content is flushed before a test reads
    // the path.
    return path;
}

// The optional keeps two outcomes apart: an empty image decodes to zero bytes, while text that is
// no usable image URI gives no value at all.
void TestChatAttachmentPicker::dataImageBytesOf_data()
{
    using Bytes = std::optional<QByteArray>;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bytes>("expected");
    const Bytes png = kPngSignature;
    const Bytes none;
    // clang-format off
    QTest::newRow("base64") << u"data:image/png;base64,iVBORw0KGgo="_s << png;
    QTest::newRow("surrounding spaces") << u"  data:image/png;base64,iVBORw0KGgo=\n"_s << png;
    QTest::newRow("padding lost") << u"data:image/png;base64,iVBORw0KGgo"_s << png;
    QTest::newRow("fragment") << u"data:image/png;base64,iVBORw0KGgo=#top"_s << png;
    // %77 is "w" and %30 is "0", so unescaping has to come before the base64 decoding to give the
    // same text as the first row.
    QTest::newRow("percent escapes in base64") << u"data:image/png;base64,iVBOR%77%30KGgo="_s << png;
    QTest::newRow("upper-case encoding") << u"data:image/png;BASE64,iVBORw0KGgo="_s << png;
    // A parameter without a value is accepted here because base64 follows. The same form without
    // base64 is refused in the "utf8" row below.
    QTest::newRow("bare parameter before base64") << u"data:image/png;x;base64,iVBORw0KGgo="_s << png;
    QTest::newRow("parameter") << u"data:image/png;name=a.png;base64,iVBORw0KGgo="_s << png;
    QTest::newRow("percent-encoded") << u"data:image/svg+xml,%3Csvg%2F%3E"_s << Bytes("<svg/>");
    QTest::newRow("empty content") << u"data:image/png;base64,"_s << Bytes(QByteArray());
    QTest::newRow("broken base64") << u"data:image/png;base64,@@@@"_s << none;
    QTest::newRow("broken percent escape") << u"data:image/png,%zz"_s << none;
    QTest::newRow("bare parameter, not base64") << u"data:image/svg+xml;utf8,<svg/>"_s << none;
    QTest::newRow("no comma") << u"data:image/png;base64"_s << none;
    QTest::newRow("not an image") << u"data:text/plain;base64,aGk="_s << none;
    // The scheme must be in lower case, unlike the word base64, which is matched in any case
    // above.
    QTest::newRow("upper-case scheme") << u"DATA:image/png;base64,iVBORw0KGgo="_s << none;
    QTest::newRow("network image") << u"https://example.invalid/a.png"_s << none;
    QTest::newRow("local path") << u"/tmp/a.png"_s << none;
    QTest::newRow("empty") << QString() << none;
    // clang-format on
}

void TestChatAttachmentPicker::dataImageBytesOf()
{
    QFETCH(QString, text);
    // The type named here has to be the one the column was declared with, or QTest stops the test.
    QFETCH(std::optional<QByteArray>, expected);
    QCOMPARE(dataImageBytes(text), expected);
}

// The limit itself is still accepted and one byte more is refused, for files and images alike. The
// type follows the name and not the content, since the files hold only filler letters:
// "photo.HEIF" gives image/heic whatever the case of its ending, and a name without an ending
// gives application/octet-stream.
void TestChatAttachmentPicker::readsFilesUpToTheLimit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<QString>("mimeType");
    const int image = int(ChatAttachmentKind::image);
    const int file = int(ChatAttachmentKind::file);
    // clang-format off
    QTest::newRow("exactly the limit") << file << u"a.pdf"_s << ChatAttachment::kMaxBytes << false << u"application/pdf"_s;
    QTest::newRow("one byte over") << file << u"b.pdf"_s << ChatAttachment::kMaxBytes + 1 << true << QString();
    QTest::newRow("empty file") << file << u"empty"_s << qint64(0) << false << u"application/octet-stream"_s;
    QTest::newRow("image") << image << u"photo.HEIF"_s << qint64(2048) << false << u"image/heic"_s;
    QTest::newRow("image over the limit") << image << u"big.png"_s << ChatAttachment::kMaxBytes + 1 << true << QString();
    // clang-format on
}

void TestChatAttachmentPicker::readsFilesUpToTheLimit()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, tooLarge);
    QFETCH(QString, mimeType);
    QByteArray bytes(size, 'x');
    // A different last byte lets the comparison notice a wrong end of the file. An empty file has
    // no last byte to mark.
    if (size > 0)
        bytes[size - 1] = 'z';
    const QString path = writeFile(name, bytes);
    const auto chatKind = ChatAttachmentKind(kind);
    // Refused rows have no attachment to look at, so they end here and leave their type column
    // empty.
    if (tooLarge) {
        QVERIFY_THROWS_EXCEPTION(ChatAttachmentTooLargeException,
                                 readChatAttachment(chatKind, path));
        return;
    }
    const ChatAttachment attachment = readChatAttachment(chatKind, path);
    QCOMPARE(attachment.kind, chatKind);
    QCOMPARE(attachment.name, name);
    QCOMPARE(attachment.sizeBytes, size);
    QCOMPARE(attachment.mimeType, mimeType);
    QCOMPARE(attachment.bytes, bytes);
}

void TestChatAttachmentPicker::refusesALargeFileBeforeReadingIt()
{
    // Sparse: 64 GiB on paper, nothing on disk; read whole it could not be held at all.
    const QString path = m_dir.filePath(u"huge.bin"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 64 << 30 does not fit an int.
    QVERIFY(file.resize(qint64(64) << 30));
    file.close();
    QVERIFY_THROWS_EXCEPTION(ChatAttachmentTooLargeException,
                             readChatAttachment(ChatAttachmentKind::file, path));
}

void TestChatAttachmentPicker::readsAtMostOneByteOverTheLimit()
{
    // A device that tells no size and never ends stands for a file that grew after its
    // size was taken: the read stops one byte past the limit and refuses it.
    if (!QFile::exists(u"/dev/zero"_s))
        QSKIP("no /dev/zero");
    QVERIFY_THROWS_EXCEPTION(ChatAttachmentTooLargeException,
                             readChatAttachment(ChatAttachmentKind::file, u"/dev/zero"_s));
}

// A missing file must fail with the general exception, not with the one for size. The size
// exception is caught first so that the general handler cannot swallow it. QFAIL returns from the
// function, so a read that succeeds also fails the test.
void TestChatAttachmentPicker::unreadableFileFails()
{
    try {
        readChatAttachment(ChatAttachmentKind::file, m_dir.filePath(u"missing.txt"_s));
        QFAIL("a missing file was read");
    } catch (const ChatAttachmentTooLargeException &) {
        QFAIL("a missing file is not too large");
    } catch (const AppException &) {
    }
}

void TestChatAttachmentPicker::picksThroughTheKindsPicker()
{
    const QString notes = writeFile(u"notes.txt"_s, QByteArray(2048, 'n'));
    const QString photo = writeFile(u"photo.png"_s, kPngSignature);
    int galleryCalls = 0;
    int documentCalls = 0;
    ChatAttachmentPickers pickers{.galleryImage = answering(photo, &galleryCalls),
                                  .document = answering(notes, &documentCalls)};

    // Both counters are checked after the first pick, which shows that a file request leaves the
    // gallery alone.
    const std::optional<ChatAttachment> file =
        waitFor(pickChatAttachment(nullptr, ChatAttachmentKind::file, pickers));
    QVERIFY(file);
    QCOMPARE(documentCalls, 1);
    QCOMPARE(galleryCalls, 0);
    // 2048 bytes divided by 1024 gives the "2 KB" in the summary.
    QCOMPARE(file->summary(), u"notes.txt (2 KB)"_s);
    QCOMPARE(file->mimeType, u"text/plain"_s);

    const std::optional<ChatAttachment> image =
        waitFor(pickChatAttachment(nullptr, ChatAttachmentKind::image, pickers));
    QVERIFY(image);
    QCOMPARE(galleryCalls, 1);
    QCOMPARE(image->kind, ChatAttachmentKind::image);
    QCOMPARE(image->mimeType, u"image/png"_s);
    QCOMPARE(image->bytes, kPngSignature);
}

// Both pickers share one counter, so two picks must add up to two calls. A cancelled pick gives no
// value and throws nothing.
void TestChatAttachmentPicker::cancelledPickGivesNothing()
{
    int calls = 0;
    ChatAttachmentPickers pickers{.galleryImage = answering(std::nullopt, &calls),
                                  .document = answering(std::nullopt, &calls)};
    QVERIFY(!waitFor(pickChatAttachment(nullptr, ChatAttachmentKind::file, pickers)));
    QVERIFY(!waitFor(pickChatAttachment(nullptr, ChatAttachmentKind::image, pickers)));
    QCOMPARE(calls, 2);
}

// The unit is chosen before rounding, so 1,048,575 bytes is still counted in kilobytes and shows
// as "1024 KB". Kilobytes are rounded to whole numbers (1536 / 1024 = 1.5 becomes 2). Larger units
// keep one decimal below ten and none from ten on. Zero bytes give an empty label.
void TestChatAttachmentPicker::sizeLabels_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("label");
    QTest::newRow("nothing") << qint64(0) << QString();
    QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
    QTest::newRow("half a kilobyte up") << qint64(1536) << u"2 KB"_s;
    QTest::newRow("just under a megabyte") << qint64(1'048'575) << u"1024 KB"_s;
    QTest::newRow("one decimal below ten") << qint64(1'572'864) << u"1.5 MB"_s;
    QTest::newRow("the limit") << ChatAttachment::kMaxBytes << u"6.0 MB"_s;
    QTest::newRow("none from ten on") << qint64(10'485'760) << u"10 MB"_s;
    QTest::newRow("gigabytes") << (qint64(3) << 30) << u"3.0 GB"_s;
}

void TestChatAttachmentPicker::sizeLabels()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, label);
    QCOMPARE(formatAttachmentSize(bytes), label);
}

// The ellipsis takes one place and the rest is split with the larger half in front: a limit of 12
// leaves 11, so 6 letters, the ellipsis and 5 letters. A limit below four returns the text whole.
void TestChatAttachmentPicker::middleEllipsis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    const QString thirty = u"abcdefghijklmnopqrstuvwxyz0123"_s;
    QTest::newRow("long name, 12") << thirty << 12 << u"abcdef…z0123"_s;
    QTest::newRow("long name, 24") << thirty << 24 << u"abcdefghijkl…tuvwxyz0123"_s;
    QTest::newRow("limit below four") << thirty << 3 << thirty;
    QTest::newRow("fits") << u"  gpt-4o  "_s << 12 << u"gpt-4o"_s;
    QTest::newRow("model name") << u"claude-3-5-sonnet-latest"_s << 12 << u"claude…atest"_s;
    // The first six characters are "abcde-". The separator next to the ellipsis is dropped, so the
    // result has 11 characters instead of 12.
    QTest::newRow("separators dropped") << u"abcde-_fghij.klmno"_s << 12 << u"abcde…klmno"_s;
}

void TestChatAttachmentPicker::middleEllipsis()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    const QString shortened = middleEllipsize(text, maxLength);
    QCOMPARE(shortened, expected);
    // The trimmed length is allowed as well because of the row with limit 3, where all 30
    // characters come back.
    QVERIFY(shortened.size() <= std::max(maxLength, int(text.trimmed().size())));
}

QTEST_MAIN(TestChatAttachmentPicker)
#include "tst_chat_attachment_picker.moc"
