/*
 * Checks the helpers behind the support form without opening a page: screenshot preparation,
 * request ids, identity, dates and texts. Most images are made in memory, and PNG chunks are put
 * together by hand where an encoder would not produce the wanted input. Preparation either returns
 * a PNG to upload or throws an AppException, whose message the refusal tests compare. The
 * table-driven tests get their rows from the function of the same name ending in _data.
 */
#include "features/developer/support/support_copy.h"
#include "features/developer/support/support_date.h"
#include "features/developer/support/support_identity.h"
#include "features/developer/support/support_request_id.h"
#include "features/developer/support/support_screenshot_preparation.h"

#include "core/api/fake_api_session.h"
#include "core/app_exception.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// A quality of -1 leaves the choice to the format's encoder. If Qt has no writer for the format,
// the result is empty, which callers have to check.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so the encoded sizes do not vary between
    // runs.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// A single colour compresses to very little, so even 4000 × 3000 pixels stay far below the file
// size limit.
QImage plain(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

// The CRC-32 that PNG chunks use, worked out bit by bit.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and disturb the upper bits.
        crc ^= quint8(byte);
        // The subtraction gives a mask of all ones when the lowest bit is set and zero when it is
        // not, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out a PNG chunk as length, type, data and checksum. The length counts the data alone, while
// the checksum covers type and data; an empty chunk is thus 12 bytes long.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray typed = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(typed), crc.data());
    return out + typed + crc;
}

// A PNG whose header claims width × height pixels and which holds no image data at all.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The header chunk has 13 bytes. The last three, for compression, filter and interlacing, stay
    // zero.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // true colour
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", {});
}

// A real PNG with an animation control chunk put before its image data.
QByteArray animatedPng()
{
    const QByteArray still = encoded(plain(8, 8), "png");
    // The search finds the chunk's type, which follows a four-byte length, so the chunk itself
    // begins four bytes earlier.
    const qsizetype idat = still.indexOf("IDAT") - 4;
    QByteArray control(8, '\0');
    // The first number is the frame count, here 2. The second, the number of plays, stays 0.
    qToBigEndian<quint32>(2, control.data());
    return still.left(idat) + chunk("acTL", control) + still.mid(idat);
}

// Returns an empty string when the screenshot is accepted, so an input that should be refused but
// is not shows up as a mismatch.
QString failureOf(const QString &name, const QByteArray &bytes)
{
    try {
        awaitTask(prepareSupportScreenshot(name, bytes), 60000);
    } catch (const AppException &error) {
        return error.message();
    }
    return {};
}

QSize decodedSize(const SupportScreenshot &shot)
{
    return QImage::fromData(shot.bytes, "png").size();
}

} // namespace

class TestSupportScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targetSizes_data();
    void targetSizes();
    void uploadNames_data();
    void uploadNames();
    void refusedInputs_data();
    void refusedInputs();
    void acceptedAtTheLimits_data();
    void acceptedAtTheLimits();
    void edgesShrinkUntilThePngFits();
    void requestIdsAreVersionFour();
    void identityNeedsUserAndOrganisation();
    void datesShowLocallyOrUnchanged();
    void copyFollowsTheLanguageCode();
};

// The longer side is brought down to the edge and the other follows in proportion. Sizes already
// within the edge are not enlarged.
void TestSupportScreenshot::targetSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("4000x3000 at 1600") << QSize(4000, 3000) << 1600 << QSize(1600, 1200);
    QTest::newRow("4000x3000 at 700") << QSize(4000, 3000) << 700 << QSize(700, 525);
    // 2000 × 1600 / 3000 is 1066.67, which becomes 1067.
    QTest::newRow("3000x2000 rounds up") << QSize(3000, 2000) << 1600 << QSize(1600, 1067);
    QTest::newRow("800x600 kept at 900") << QSize(800, 600) << 900 << QSize(800, 600);
    QTest::newRow("800x600 at 700") << QSize(800, 600) << 700 << QSize(700, 525);
    // 1 × 700 / 5000 is 0.14 and would round to 0, so the width is held at 1.
    QTest::newRow("1x5000 never 0 wide") << QSize(1, 5000) << 700 << QSize(1, 700);
    QTest::newRow("portrait") << QSize(2000, 4000) << 1200 << QSize(600, 1200);
}

void TestSupportScreenshot::targetSizes()
{
    QFETCH(QSize, size);
    QFETCH(int, edge);
    QFETCH(QSize, expected);
    QCOMPARE(SupportScreenshotRules::targetSize(size, edge), expected);
}

// Letters, digits, spaces, dots, brackets, dashes and underscores stay. Any other character in
// these rows becomes one underscore, and .png is appended even to a name that already ends in it.
void TestSupportScreenshot::uploadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kept characters") << u"Shot 1.jpg"_s << u"Shot 1.jpg.png"_s;
    QTest::newRow("question mark") << u"b?.webp"_s << u"b_.webp.png"_s;
    QTest::newRow("brackets and dashes") << u"a(1)-x_y.png"_s << u"a(1)-x_y.png.png"_s;
    QTest::newRow("quotes and slashes") << u"a\"b\\c;d"_s << u"a_b_c_d.png"_s;
    QTest::newRow("non-ascii") << u"\u622a\u56fe.png"_s << u"__.png.png"_s;
}

void TestSupportScreenshot::uploadNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SupportScreenshotRules::uploadName(name), expected);
}

// The name matches the content in few of these rows: what the bytes hold decides, not the
// extension.
void TestSupportScreenshot::refusedInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("failure");

    const QByteArray small = encoded(plain(4, 4), "png");
    QTest::newRow("empty") << u"a.png"_s << QByteArray() << u"Invalid screenshot"_s;
    // Zeros pad a valid small PNG to 10,485,761 bytes, so the size is the only thing wrong with
    // it.
    QTest::newRow("one byte over 10 MiB")
        << u"a.png"_s << small + QByteArray(10 * 1024 * 1024 + 1 - small.size(), '\0')
        << u"Invalid screenshot"_s;
    // Qt writes no GIF: a one-pixel GIF as it comes.
    QTest::newRow("gif") << u"a.png"_s
                         << QByteArray::fromBase64(
                                "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")
                         << u"Unsupported screenshot"_s;
    QTest::newRow("bmp") << u"a.png"_s << encoded(plain(4, 4), "bmp")
                         << u"Unsupported screenshot"_s;
    QTest::newRow("text") << u"a.png"_s << QByteArray("hello, world")
                          << u"Unsupported screenshot"_s;
    // Refused from the header alone: the pixels are not even there to decode.
    QTest::newRow("huge header, no data")
        << u"a.png"_s << pngHeaderOnly(100000, 100000) << u"Image too large"_s;
    // 4000 × 3001 is 12,004,000 pixels, while 4000 × 3000 is still accepted below.
    QTest::newRow("one pixel over 12 million")
        << u"a.png"_s << pngHeaderOnly(4000, 3001) << u"Image too large"_s;
    QTest::newRow("animated png") << u"a.png"_s << animatedPng() << u"Animated screenshot"_s;
    QFile webp(TestPaths::source("tests/features/developer/fixtures/animated.webp"));
    // Stops here if the file cannot be opened, before a row with empty bytes is added.
    QVERIFY(webp.open(QIODevice::ReadOnly));
    QTest::newRow("animated webp") << u"a.webp"_s << webp.readAll() << u"Animated screenshot"_s;
}

void TestSupportScreenshot::refusedInputs()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, failure);
    QCOMPARE(failureOf(name, bytes), failure);
}

// The counterpart of refusedInputs_data(): inputs right at a limit, or with a misleading name,
// that must come out as PNG.
void TestSupportScreenshot::acceptedAtTheLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("uploadName");

    const QByteArray small = encoded(plain(4, 4), "png");
    // Bytes after the end chunk are ignored by the decoder.
    QTest::newRow("exactly 10 MiB")
        << u"a.png"_s << small + QByteArray(10 * 1024 * 1024 - small.size(), '\0') << QSize(4, 4)
        << u"a.png.png"_s;
    // 12,000,000 pixels are allowed in, but the result is scaled to a longer side of 1600.
    QTest::newRow("exactly 12 million pixels") << u"big.png"_s << encoded(plain(4000, 3000), "png")
                                               << QSize(1600, 1200) << u"big.png.png"_s;
    QTest::newRow("png name, jpeg content")
        << u"photo.png"_s << encoded(plain(300, 200), "jpeg", 90) << QSize(300, 200)
        << u"photo.png.png"_s;
    QTest::newRow("still webp") << u"b?.webp"_s << encoded(plain(40, 30), "webp") << QSize(40, 30)
                                << u"b_.webp.png"_s;
}

void TestSupportScreenshot::acceptedAtTheLimits()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QString, uploadName);
    // Catches a format that this Qt cannot write, which would otherwise look like a failure of the
    // preparation.
    QVERIFY(!bytes.isEmpty());
    const SupportScreenshot shot = awaitTask(prepareSupportScreenshot(name, bytes), 60000);
    QCOMPARE(shot.mimeType, u"image/png"_s);
    QCOMPARE(shot.name, uploadName);
    QCOMPARE(decodedSize(shot), size);
    QVERIFY(shot.bytes.size() <= 2 * 1024 * 1024);
}

void TestSupportScreenshot::edgesShrinkUntilThePngFits()
{
    // Noise does not compress: as PNG, 1600 × 1200 and 1200 × 900 are over 2 MiB, 900 × 675
    // is under.
    const QByteArray jpeg = encoded(noise(2000, 1500), "jpeg", 95);
    // Makes sure the input is not turned away for its own size, so that only the shrinking is
    // tested.
    QVERIFY(jpeg.size() <= 10 * 1024 * 1024);
    const SupportScreenshot shot = awaitTask(prepareSupportScreenshot(u"n.jpg"_s, jpeg), 60000);
    // At three bytes a pixel, 1200 × 900 is 3,240,000 bytes and 900 × 675 is 1,822,500, against a
    // limit of 2,097,152.
    QCOMPARE(decodedSize(shot), QSize(900, 675));
    QVERIFY(shot.bytes.size() <= 2 * 1024 * 1024);
}

void TestSupportScreenshot::requestIdsAreVersionFour()
{
    // The third group must start with the version digit 4 and the fourth with 8, 9, a or b, the
    // variant.
    static const QRegularExpression kForm(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = newSupportRequestId();
        QVERIFY2(kForm.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 2000);
}

// The current organisation comes first and the personal one stands in for it. Without any
// organisation or without a user the identity is empty.
void TestSupportScreenshot::identityNeedsUserAndOrganisation()
{
    FakeApiSession session;
    QCOMPARE(supportIdentity(session), u"user-1:org-current"_s);
    session.currentOrg.clear();
    QCOMPARE(supportIdentity(session), u"user-1:org-personal"_s);
    session.personalOrg.clear();
    QCOMPARE(supportIdentity(session), QString());
    // Sets an organisation again, so that only the missing user can empty the result.
    session.personalOrg = u"p"_s;
    session.user.clear();
    QCOMPARE(supportIdentity(session), QString());
}

void TestSupportScreenshot::datesShowLocallyOrUnchanged()
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The expected text goes through the machine's own time zone, so the test holds wherever it
    // runs.
    const QDateTime local = QDateTime(QDate(2026, 5, 6), QTime(7, 8), Qt::UTC).toLocalTime();
    QCOMPARE(supportDate(locale, u"2026-05-06T07:08:00Z"_s),
             locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
                 locale.toString(local.time(), QLocale::ShortFormat));
    // Text that is no date comes back as it was.
    QCOMPARE(supportDate(locale, u"yesterday"_s), u"yesterday"_s);
}

void TestSupportScreenshot::copyFollowsTheLanguageCode()
{
    QCOMPARE(SupportCopy::of(nullptr, u"zh"_s).help(), u"\u5e2e\u52a9\u4e2d\u5fc3"_s);
    QCOMPARE(SupportCopy::of(nullptr, u"en"_s).help(), u"Help center"_s);
    // A status the texts do not know is returned unchanged, whereas an unknown category becomes
    // "Other". The match is case-sensitive, as "Billing" shows.
    QCOMPARE(SupportCopy::of(nullptr, u"fr"_s).status(u"waiting"_s), u"waiting"_s);
    QCOMPARE(SupportCopy::of(nullptr).category(u"Billing"_s), u"Other"_s);
    QCOMPARE(SupportCopy::of(nullptr, u"zh"_s).addScreenshots(2),
             u"\u6dfb\u52a0\u622a\u56fe\uff082/3\uff09"_s);
}

// Nothing here opens a window, and QImage works without a GUI application, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestSupportScreenshot)
#include "tst_support_screenshot.moc"
