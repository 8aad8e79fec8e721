#include "features/studio/tavvi/tavvi_share.h"

#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTavviShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesWhereTheUserChooses_data();
    void savesWhereTheUserChooses();
};

void TestTavviShare::savesWhereTheUserChooses_data()
{
    QTest::addColumn<bool>("fromDisk");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("suggested");

    QTest::newRow("bytes under a given name") << false << u"graph.png"_s << false << u"graph.png"_s;
    QTest::newRow("bytes under their own name") << false << QString() << false << u"own.png"_s;
    QTest::newRow("a file under its own name") << true << QString() << false << u"source.bin"_s;
    QTest::newRow("cancelled") << false << QString() << true << u"own.png"_s;
}

void TestTavviShare::savesWhereTheUserChooses()
{
    QFETCH(bool, fromDisk);
    QFETCH(QString, fileName);
    QFETCH(bool, cancel);
    QFETCH(QString, suggested);
    QTemporaryDir dir;
    TavviShareFile file;
    if (fromDisk) {
        file.path = dir.filePath(u"source.bin"_s);
        QFile source(file.path);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("content");
    } else {
        file.bytes = "content";
        file.name = u"own.png"_s;
    }
    const QString target = dir.filePath(u"chosen"_s);
    QString asked;
    awaitTask(shareTavviFile(
        nullptr,
        file,
        fileName,
        [&](QWidget *, FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            asked = options.suggestedName;
            co_return cancel ? std::nullopt : std::optional(target);
        }));
    QCOMPARE(asked, suggested);
    QFile written(target);
    QCOMPARE(written.exists(), !cancel);
    if (!cancel) {
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("content"));
    }
}

QTEST_MAIN(TestTavviShare)
#include "tst_tavvi_share.moc"
