/*
 * Runs the save flow of shareTavviFile and shareTavviText against a picker passed in as a
 * coroutine, so a test decides which path the user "chooses". The picker also records what it was
 * offered and what lies in the temporary folder while it is being asked. Once the task has
 * finished, the tests compare the target's bytes, the toasts shown and what is left in the
 * temporary folder. The last test swaps in a real, non-native QFileDialog and deletes the page
 * while that dialog is open.
 */
#include "features/studio/tavvi/tavvi_share.h"

#include "core/strings/app_strings_scope.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestTavviShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesWhereTheUserChooses_data();
    void savesWhereTheUserChooses();
    void textIsSavedAndItsFolderRemoved_data();
    void textIsSavedAndItsFolderRemoved();
    void closedViewStillGetsItsFile();

private:
    // A view inside a navigator, so toasts have a place.
    struct Screen
    {
        Screen()
        {
            navigator = new AppNavigator;
            window.setChild(navigator);
            view = new QWidget;
            navigator->push(AppRoute::page(view));
            window.resize(640, 480);
            window.show();
        }
        // The body runs before the members are destroyed, so the toast is hidden while the window
        // still exists.
        ~Screen() { AppToast::hide(); }
        QList<AppToastView *> toasts() const
        {
            return navigator->findChildren<AppToastView *>(u"app-toast"_s);
        }
        AppStringsScope window;
        AppNavigator *navigator = nullptr;
        // One test deletes the page itself; the QPointer then turns null instead of dangling.
        QPointer<QWidget> view;
    };
    // Points the system's temporary folder at a fresh one for the test.
    struct Temporary
    {
        // Members are built in declaration order, so folder is created under the old TMPDIR and
        // only then does the variable point at it. Code that asks for the temporary location must
        // run while this object lives.
        Temporary() : before(qgetenv("TMPDIR")) { qputenv("TMPDIR", folder.path().toUtf8()); }
        ~Temporary() { qputenv("TMPDIR", before); }
        QStringList entries() const
        {
            return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        }
        QTemporaryDir folder;
        QByteArray before;
    };
};

void TestTavviShare::savesWhereTheUserChooses_data()
{
    QTest::addColumn<bool>("fromDisk");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("suggested");

    // The rows fix which name wins: the fileName argument, then the file's own name, then the last
    // part of its path. With "graph.png" given, "own.png" is ignored; with only a path ending in
    // "source.bin", that is suggested.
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
        // Local to this branch, so it is closed and its content flushed before the share reads the
        // path.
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
    // Checked for the cancelled row too, since the name is offered before the user answers.
    QCOMPARE(asked, suggested);
    QFile written(target);
    QCOMPARE(written.exists(), !cancel);
    if (!cancel) {
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("content"));
    }
}

void TestTavviShare::textIsSavedAndItsFolderRemoved_data()
{
    // The answer is a path relative to the output folder, and an empty one stands for a cancelled
    // dialog.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saved");

    QTest::newRow("saved") << u"chosen.txt"_s << true;
    QTest::newRow("cancelled") << QString() << false;
    // A target under a plain file cannot be written.
    QTest::newRow("write fails") << u"blocker/chosen.txt"_s << false;
}

void TestTavviShare::textIsSavedAndItsFolderRemoved()
{
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    // Outside the folder under test.
    QTemporaryDir out;
    Temporary temporary;
    QFile blocker(out.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Screen screen;
    // Mixes \r\n with \n and holds a character outside the BMP, so the byte comparison below fails
    // if line endings are converted or a surrogate pair is broken.
    const QString text = u"===== \u7b2c1\u96c6\uff1a =====\r\nRain \U0001F327 falls.\n"_s;
    QString suggested;
    QStringList during;
    awaitTask(shareTavviText(
        screen.view,
        text,
        u"script.txt"_s,
        [&](QWidget *, FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            suggested = options.suggestedName;
            // Taken while the share waits for an answer, the one moment its own folder must exist.
            during = temporary.entries();
            if (answer.isEmpty())
                co_return std::nullopt;
            co_return out.filePath(answer);
        }));
    QCOMPARE(suggested, u"script.txt"_s);
    QCOMPARE(during.size(), 1);
    QVERIFY(during.constFirst().startsWith(u"tavvi-captions-"_s));
    // Holds for all three rows: the folder goes after a save, a cancel and a failed write alike.
    QCOMPARE(temporary.entries(), QStringList());
    QFile written(out.filePath(u"chosen.txt"_s));
    QCOMPARE(written.exists(), saved);
    if (saved) {
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), text.toUtf8());
    }
    // Only the "blocker/chosen.txt" row has a slash. A cancel also saves nothing, but it must not
    // raise a toast.
    const bool failed = answer.contains(u'/');
    QCOMPARE(screen.toasts().size(), failed ? 1 : 0);
    if (failed)
        QCOMPARE(screen.toasts().constFirst()->message(),
                 u"The operation did not finish. Check your connection and refresh task status "
                 "before retrying."_s);
}

void TestTavviShare::closedViewStillGetsItsFile()
{
    // Outside the folder under test.
    QTemporaryDir out;
    Temporary temporary;
    Screen screen;
    const QString target = out.filePath(u"kept.txt"_s);
    QPointer<QFileDialog> open;
    // Kept rather than awaited, because the test has to act while the dialog is still open.
    QCoro::Task<> sharing = shareTavviText(
        screen.view,
        u"kept"_s,
        u"script.txt"_s,
        [&](QWidget *context, FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            // A native dialog would offer no widgets to drive; Qt's own can be filled in with
            // selectFile and accepted from code.
            options.nativeDialog = false;
            options.directory = out.path();
            // The task is started but not yet awaited, which leaves room to look up the dialog it
            // opens before waiting for the answer.
            QCoro::Task<std::optional<QString>> asking =
                FileDialogs::saveFile(context, std::move(options));
            open = screen.window.findChild<QFileDialog *>(u"tavvi-save-dialog"_s);
            const std::optional<QString> chosen = co_await std::move(asking);
            co_return chosen;
        });
    QTRY_VERIFY(open);
    // The page goes while the dialog is open; the user then picks a place.
    delete screen.view;
    // Still set, so the dialog did not go down with the page; as a child of the page it would have
    // been deleted too.
    QVERIFY(open);
    open->selectFile(target);
    // Through the base, where accept is public; the dialog's own checks still run.
    static_cast<QDialog *>(open.data())->accept();
    awaitTask(std::move(sharing));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("kept"));
    QCOMPARE(screen.toasts().size(), 0);
    QCOMPARE(temporary.entries(), QStringList());
}

QTEST_MAIN(TestTavviShare)
#include "tst_tavvi_share.moc"
