/*
 * Checks how a script file becomes text: which sizes and encodings are accepted, which failure
 * code each refusal carries, and that accepted text comes through unchanged. Most cases write
 * bytes to a temporary file and pass its path to outcome(), which folds text and failure into one
 * comparable string. The picker test replaces the file dialog with a coroutine, so choosing and
 * cancelling run without a user.
 */
#include "features/studio/tavvi/tavvi_script_import.h"

#include "core/app_exception.h"
#include "core/format_exception.h"

#include "support/await_task.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What reading the file gives: its text, or "!" and the failure's code.
QString outcome(const QString &path)
{
    // Only format failures are turned into text. Another kind of exception leaves this function
    // and fails the test.
    try {
        return readTavviScript(path);
    } catch (const FormatException &failure) {
        return u"!"_s + failure.message();
    }
}

QByteArray repeated(const QByteArray &unit, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += unit;
    return bytes;
}

} // namespace

// Script files as the creation page and the script stage import them.
class TstTavviScriptImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWithinTheLimits_data();
    void readsWithinTheLimits();
    void oversizedFileIsNotRead();
    void pickerFilterAndCancel();
    void samplesOfTheDevelopmentRun();
    // Runs after each test function and data row. It drops the installed picker, whose lambda
    // refers to local variables of a test that has already returned.
    void cleanup() { setTavviScriptPicker({}); }
};

void TstTavviScriptImport::readsWithinTheLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // No character takes more than three bytes a UTF-16 unit, so 40,000 units fill at most
    // 120,000 bytes and a file of 150,000 bytes always holds too many units.
    const QByteArray widest = repeated("\xe2\x82\xac", 40000);
    QTest::newRow("40,000 units in 120,000 bytes") << widest << QString::fromUtf8(widest);
    // Three bytes a unit gives 50,000 units: the size is exactly at the byte limit, so the refusal
    // comes from the count of units.
    QTest::newRow("150,000 bytes") << repeated("\xe2\x82\xac", 50000) << u"!import_too_large"_s;
    // The last character takes two UTF-16 units, so 39,999 + 2 = 40,001. Counting characters
    // instead would give 40,000 and let it through.
    QTest::newRow("40,001 units with a character outside the BMP")
        << repeated("a", 39999) + "\xf0\x9f\x98\x80" << u"!import_too_large"_s;
    // The accepted side of the same edge: 39,998 + 2 = 40,000 units.
    QTest::newRow("40,000 units with a character outside the BMP")
        << repeated("a", 39998) + "\xf0\x9f\x98\x80"
        << QString(39998, u'a') + QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("150,001 bytes") << repeated("a", 150001) << u"!import_too_large"_s;
    QTest::newRow("invalid UTF-8") << QByteArray("Scene \xff one") << u"!import_invalid_utf8"_s;
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << u"!import_invalid_utf8"_s;
    // The final three-byte sequence lacks its last byte, so the error shows only when the input
    // ends.
    QTest::newRow("cut inside a character at the end")
        << QByteArray("Mei \xe6\xb8") << u"!import_invalid_utf8"_s;
    // The mark's three bytes must come back as one U+FEFF unit in front of the title.
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xef\xbb\xbfTitle") << QString(QChar(0xFEFF)) + u"Title"_s;
    QTest::newRow("Markdown with CRLF unchanged")
        << QByteArray("# Act one\r\n\r\n- **Mei** runs  \r\n")
        << u"# Act one\r\n\r\n- **Mei** runs  \r\n"_s;
    // An empty file is a valid script with empty text, not a failure.
    QTest::newRow("empty") << QByteArray() << QString();
}

void TstTavviScriptImport::readsWithinTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"script.md"_s);
    QFile file(path);
    // Opened without the Text flag, so the bytes, line endings included, reach the disk exactly as
    // the row gives them.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(outcome(path), expected);
}

void TstTavviScriptImport::oversizedFileIsNotRead()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"big.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(repeated("a", 150001));
    file.close();
    // A file that could not be opened would fail as unreadable: this one is refused first.
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    QCOMPARE(outcome(path), u"!import_too_large"_s);
    QCOMPARE(outcome(folder.filePath(u"missing.txt"_s)), u"!import_unreadable"_s);
}

void TstTavviScriptImport::pickerFilterAndCancel()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"script.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("  Mei boards the ferry.\n");
    file.close();
    QStringList filters;
    // The picker captures this by reference, so resetting it later turns the same picker into one
    // that was cancelled.
    std::optional<QString> chosen = path;
    setTavviScriptPicker(
        [&](QWidget *, FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            filters = options.nameFilters;
            co_return chosen;
        });
    // Leading spaces and the final newline are kept: the import does not trim.
    QCOMPARE(awaitTask(pickTavviScript(nullptr)),
             std::optional<QString>(u"  Mei boards the ferry.\n"_s));
    QCOMPARE(filters, QStringList{u"Script (*.txt *.md)"_s});
    chosen.reset();
    // Cancelling gives no value at all, which keeps it distinct from choosing an empty file.
    QCOMPARE(awaitTask(pickTavviScript(nullptr)), std::optional<QString>());
}

void TstTavviScriptImport::samplesOfTheDevelopmentRun()
{
    const QString sample = TestPaths::source("tests/support/samples/tavvi/script.md");
    QFile file(sample);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected text is decoded separately from the file's raw bytes, so the sample can be
    // edited without touching this test.
    QCOMPARE(outcome(sample), QString::fromUtf8(file.readAll()));
    QCOMPARE(outcome(TestPaths::source("tests/support/samples/tavvi/invalid-utf8.txt")),
             u"!import_invalid_utf8"_s);
}

QTEST_MAIN(TstTavviScriptImport)
#include "tst_tavvi_script_import.moc"
