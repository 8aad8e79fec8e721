/*
 * Compares the cues of real caption files with those of a reference parser. A Node process reads
 * all the files once before the tests and prints its cues as one JSON object keyed by file name.
 * Each file then becomes a table row, is parsed here as well, and has its cues sorted into the
 * reference order and compared one by one. Node must be on the path for this to run.
 */
#include "features/developer/support/help_captions.h"

#include "core/utf8_text.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Serves both the Node run and the table rows, so the two cover the same files.
QStringList captionFiles()
{
    QStringList files;
    for (const QString &folder :
         {TestPaths::source(KESTRIN_WEBVTT_FIXTURES), TestPaths::source(KESTRIN_HELP_CAPTIONS)}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({u"*.vtt"_s}, QDir::Files, QDir::Name))
            files.append(dir.filePath(name));
    }
    return files;
}

// The order the W3C parser leaves its cues in: by start, the longer first, else file order.
QList<HelpCaptions::Cue> sortedAsTheW3cParser(QList<HelpCaptions::Cue> cues)
{
    // For equal starts the later end comes first: 1000 to 3000 goes before 1000 to 2000. The sort
    // must be stable so that cues with the same times keep their file order.
    std::stable_sort(cues.begin(), cues.end(), [](const auto &a, const auto &b) {
        return a.startMs != b.startMs ? a.startMs < b.startMs : a.endMs > b.endMs;
    });
    return cues;
}

} // namespace

// The caption files of the tests and of the development service read the same with our
// parser as with the npm package webvtt-parser (the W3C's parser) on Node.
class TestHelpCaptionsCrossCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameCuesAsTheW3cParser_data();
    void sameCuesAsTheW3cParser();

private:
    // Filled once in initTestCase() and then read by each row.
    QJsonObject m_reference;
};

void TestHelpCaptionsCrossCheck::initTestCase()
{
    const QStringList files = captionFiles();
    // A wrong folder would give an empty or short list, and the comparison would pass with little
    // to compare.
    QVERIFY(files.size() >= 8);
    QProcess node;
    node.start(u"node"_s,
               QStringList{TestPaths::source(KESTRIN_WEBVTT_CUES_SCRIPT),
                           TestPaths::build(KESTRIN_WEBVTT_PARSER)} +
                   files);
    QVERIFY2(node.waitForFinished(60'000), "node did not finish");
    QVERIFY2(node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0,
             node.readAllStandardError().constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(node.readAllStandardOutput(), &error);
    QVERIFY2(document.isObject(), qPrintable(error.errorString()));
    m_reference = document.object();
    // The keys are bare file names, so two files of the same name in the two folders would share
    // one entry and fail here.
    QCOMPARE(m_reference.size(), files.size());
}

void TestHelpCaptionsCrossCheck::sameCuesAsTheW3cParser_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &file : captionFiles())
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TestHelpCaptionsCrossCheck::sameCuesAsTheW3cParser()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<HelpCaptions> captions = HelpCaptions::parse(utf8Text(file.readAll()));
    QVERIFY(captions);
    const QList<HelpCaptions::Cue> ours = sortedAsTheW3cParser(captions->cues());

    QList<HelpCaptions::Cue> theirs;
    for (const QJsonValue &value : m_reference.value(QFileInfo(path).fileName()).toArray()) {
        const QJsonObject cue = value.toObject();
        // JSON numbers are read as doubles, and the cast to whole milliseconds drops any fraction.
        theirs.append({qint64(cue.value(u"start"_s).toDouble()),
                       qint64(cue.value(u"end"_s).toDouble()),
                       cue.value(u"text"_s).toString()});
    }
    // A file name not found in the reference yields an empty array, which is caught here.
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(ours.size(), theirs.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        QCOMPARE(ours[i].startMs, theirs[i].startMs);
        QCOMPARE(ours[i].endMs, theirs[i].endMs);
        QCOMPARE(ours[i].text, theirs[i].text);
    }
}

QTEST_MAIN(TestHelpCaptionsCrossCheck)
#include "tst_help_captions_cross_check.moc"
