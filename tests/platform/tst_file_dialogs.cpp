/*
 * Runs the file dialogs as coroutines: a call opens the dialog and returns a task, the test finds
 * the dialog by its object name and works it like a user, then awaits the task for the chosen
 * paths. Cancelling, and losing the dialog, its window or the widget that asked, must all finish
 * the task with an empty result and not leave it hanging. The tests use Qt's own widget dialog,
 * since a native one could not be reached from here. Files live in a temporary folder that init()
 * replaces for each test.
 */
#include "platform/file_dialogs.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class DialogKind { openFile, openFiles, chooseFolder, saveFile };

const QString kDialogName = u"test-file-dialog"_s;

// Options shared by the tests. The object name is how findChild() gets at the dialog, and without
// the native dialog there are real widgets to click and type into.
FileDialogOptions widgetDialog(const QString &directory)
{
    FileDialogOptions options;
    options.directory = directory;
    options.objectName = kDialogName;
    options.nativeDialog = false;
    return options;
}

// Every kind as a list of paths, so the tables can cover them all.
QCoro::Task<QStringList> openDialog(DialogKind kind, QWidget *context, FileDialogOptions options)
{
    if (kind == DialogKind::openFiles) {
        QCoro::Task<QStringList> files = FileDialogs::openFiles(context, std::move(options));
        const QStringList chosen = co_await std::move(files);
        co_return chosen;
    }
    // Just one branch of the conditional is evaluated, so the options are moved from once.
    QCoro::Task<std::optional<QString>> file =
        kind == DialogKind::openFile       ? FileDialogs::openFile(context, std::move(options))
        : kind == DialogKind::chooseFolder ? FileDialogs::chooseFolder(context, std::move(options))
                                           : FileDialogs::saveFile(context, std::move(options));
    const std::optional<QString> chosen = co_await std::move(file);
    // No choice becomes an empty list, the same as openFiles() gives, so the tables can expect one
    // value for every kind.
    co_return chosen ? QStringList{*chosen} : QStringList();
}

// QVERIFY returns from this helper and not from the test that called it. The failure is recorded,
// but the test goes on.
void writeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The name Qt gives the line edit inside its widget dialog. The result is null when there is none,
// so callers check it.
QLineEdit *fileNameEdit(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
}

} // namespace

// Lets the enum be a column in the test tables. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DialogKind)

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cancelGivesNothing_data();
    void cancelGivesNothing();
    void closingTheWindowGivesNothing_data();
    void closingTheWindowGivesNothing();
    void contextGoingAwayGivesNothing();
    void dialogDeletedGivesNothing();
    void withoutContextNothingOpens();
    void opensOneFile();
    void severalFilesComeBackInOrder();
    void choosesAFolder();
    void folderColumnsShowWholeValues();
    void saveProposesTheNameAndFilter();
    void saveAddsTheSuffix_data();
    void saveAddsTheSuffix();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestFileDialogs::init()
{
    // The new folder is made before the old one is released, and releasing the old one deletes it
    // with the files of the previous test.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Two ways to cancel, reject() and the Escape key, spread over the four kinds.
void TestFileDialogs::cancelGivesNothing_data()
{
    QTest::addColumn<DialogKind>("kind");
    QTest::addColumn<bool>("escape");

    QTest::newRow("open, reject") << DialogKind::openFile << false;
    QTest::newRow("open several, Escape") << DialogKind::openFiles << true;
    QTest::newRow("folder, reject") << DialogKind::chooseFolder << false;
    QTest::newRow("save, Escape") << DialogKind::saveFile << true;
}

void TestFileDialogs::cancelGivesNothing()
{
    QFETCH(DialogKind, kind);
    QFETCH(bool, escape);

    const QString file = m_folder->filePath(u"a.txt"_s);
    writeFile(file);
    QWidget window;
    window.show();
    FileDialogOptions options = widgetDialog(m_folder->path());
    // Gives the save dialog a name to start with, so that it too has a selection to throw away.
    options.suggestedName = u"a.txt"_s;
    QCoro::Task<QStringList> picking = openDialog(kind, &window, std::move(options));

    // Found without running the event loop: the dialog is already open when the call returns its
    // task. The QPointer turns null when the dialog is destroyed.
    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // It is a child of the window, yet a top-level window of its own, and modal to that window
    // alone.
    QVERIFY(dialog->isWindow());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Something is chosen, and still nothing comes back.
    QVERIFY(!dialog->selectedFiles().isEmpty());
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->reject();

    QCOMPARE(awaitTask(std::move(picking)), QStringList());
    // The dialog may be deleted a little after the result is there, hence the wait.
    QTRY_VERIFY(dialog.isNull());
}

void TestFileDialogs::closingTheWindowGivesNothing_data()
{
    QTest::addColumn<DialogKind>("kind");

    QTest::newRow("open") << DialogKind::openFile;
    QTest::newRow("open several") << DialogKind::openFiles;
    QTest::newRow("folder") << DialogKind::chooseFolder;
    QTest::newRow("save") << DialogKind::saveFile;
}

// The widget that asked is a page inside the window, and deleting the window takes page and dialog
// along while the coroutine is suspended. The task still has to finish, with nothing chosen.
void TestFileDialogs::closingTheWindowGivesNothing()
{
    QFETCH(DialogKind, kind);

    auto *window = new QWidget;
    auto *page = new QWidget(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    FileDialogOptions options = widgetDialog(m_folder->path());
    QCoro::Task<QStringList> picking = openDialog(kind, page, std::move(options));
    QPointer<QFileDialog> dialog = window->findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());

    delete window;
    // No waiting here: the dialog is destroyed as part of deleting the window.
    QVERIFY(dialog.isNull());
    QCOMPARE(awaitTask(std::move(picking), 2000), QStringList());
}

// The window stays and only the page goes, so the dialog has to be closed on the page's account
// and not through the window's end.
void TestFileDialogs::contextGoingAwayGivesNothing()
{
    QWidget window;
    auto *page = new QWidget(&window);
    window.show();
    const FileDialogOptions options = widgetDialog(m_folder->path());
    QCoro::Task<std::optional<QString>> picking = FileDialogs::openFile(page, options);
    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);

    // A deleted child leaves its parent's list, so the window on the stack won't delete the page
    // again.
    delete page;
    QCOMPARE(awaitTask(std::move(picking), 2000), std::nullopt);
    // The dialog does not outlive the page that asked for it.
    QTRY_VERIFY(dialog.isNull());
}

// Here the dialog disappears without having been accepted or rejected, so the task can't count on
// hearing of either.
void TestFileDialogs::dialogDeletedGivesNothing()
{
    QWidget window;
    window.show();
    const FileDialogOptions options = widgetDialog(m_folder->path());
    QCoro::Task<QStringList> picking = FileDialogs::openFiles(&window, options);
    auto *dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);

    delete dialog;
    QCOMPARE(awaitTask(std::move(picking), 2000), QStringList());
}

// Covers both result types: an empty list for several files and nullopt for a single path.
void TestFileDialogs::withoutContextNothingOpens()
{
    const FileDialogOptions options = widgetDialog(m_folder->path());
    QCOMPARE(awaitTask(FileDialogs::openFiles(nullptr, options)), QStringList());
    QCOMPARE(awaitTask(FileDialogs::saveFile(nullptr, options)), std::nullopt);
}

void TestFileDialogs::opensOneFile()
{
    const QString file = m_folder->filePath(u"photo.png"_s);
    writeFile(file);
    writeFile(m_folder->filePath(u"notes.txt"_s));
    QWidget window;
    window.show();
    FileDialogOptions options = widgetDialog(m_folder->path());
    options.title = u"Choose an image"_s;
    options.nameFilters = {u"Images (*.png *.jpg)"_s, u"All files (*)"_s};
    QCoro::Task<std::optional<QString>> picking = FileDialogs::openFile(&window, options);

    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->windowTitle(), options.title);
    // The title also serves as the accessible name, for screen readers.
    QCOMPARE(dialog->accessibleName(), options.title);
    QCOMPARE(dialog->nameFilters(), options.nameFilters);
    // With no filter selected in the options, the first one applies.
    QCOMPARE(dialog->selectedNameFilter(), options.nameFilters.constFirst());
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, which gives one folder two spellings.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_folder->path()).canonicalPath());
    dialog->selectFile(file);
    // QFileDialog makes accept() protected, while QDialog has it public. The call is virtual, so
    // QFileDialog's own version still runs.
    static_cast<QDialog *>(dialog.data())->accept();

    const std::optional<QString> picked = awaitTask(std::move(picking));
    QVERIFY(picked);
    QCOMPARE(QFileInfo(*picked).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    QTRY_VERIFY(dialog.isNull());
}

// The names are neither in ascending nor in descending order, so a result that had been sorted
// would not match.
void TestFileDialogs::severalFilesComeBackInOrder()
{
    const QStringList names{u"c.txt"_s, u"a.txt"_s, u"b.txt"_s};
    for (const QString &name : names)
        writeFile(m_folder->filePath(name));
    QWidget window;
    window.show();
    const FileDialogOptions options = widgetDialog(m_folder->path());
    QCoro::Task<QStringList> picking = FileDialogs::openFiles(&window, options);

    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QLineEdit *edit = fileNameEdit(dialog);
    QVERIFY(edit);
    // Typed as a user lists several files: each in quotes, in the order wanted.
    edit->setText(u"\"c.txt\" \"a.txt\" \"b.txt\""_s);
    static_cast<QDialog *>(dialog.data())->accept();

    const QStringList picked = awaitTask(std::move(picking));
    QStringList expected;
    for (const QString &name : names)
        expected.append(QFileInfo(m_folder->filePath(name)).canonicalFilePath());
    QStringList canonical;
    for (const QString &path : picked)
        canonical.append(QFileInfo(path).canonicalFilePath());
    QCOMPARE(canonical, expected);
}

void TestFileDialogs::choosesAFolder()
{
    const QString folder = m_folder->filePath(u"exports"_s);
    QVERIFY(QDir().mkpath(folder));
    // A plain file next to the folder, which a dialog for folders is told not to show.
    writeFile(m_folder->filePath(u"a.txt"_s));
    QWidget window;
    window.show();
    const FileDialogOptions options = widgetDialog(m_folder->path());
    QCoro::Task<std::optional<QString>> picking = FileDialogs::chooseFolder(&window, options);

    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
    dialog->selectFile(folder);
    static_cast<QDialog *>(dialog.data())->accept();

    const std::optional<QString> picked = awaitTask(std::move(picking));
    QVERIFY(picked);
    QCOMPARE(QFileInfo(*picked).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
}

void TestFileDialogs::folderColumnsShowWholeValues()
{
    // Gives the dialog a row to show, so that the columns have contents to be measured.
    QVERIFY(QDir().mkpath(m_folder->filePath(u"some-project"_s)));
    QWidget window;
    window.resize(1000, 700);
    window.show();
    FileDialogOptions options = widgetDialog(m_folder->path());
    options.createFolders = false;
    QCoro::Task<std::optional<QString>> picking = FileDialogs::chooseFolder(&window, options);
    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    // The name of the detail list inside Qt's widget dialog.
    auto *details = dialog->findChild<QTreeView *>(u"treeView"_s);
    QVERIFY(details);
    // Qt reads the folder in the background, so the rows turn up some time after the dialog opens.
    QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
    QHeaderView *header = details->header();
    // QTreeView makes sizeHintForColumn() protected. Through the base class it can be called, and
    // being virtual it still measures the tree view's own contents.
    const QAbstractItemView *view = details;
    // Size, type and date as wide as what they show; the name takes the rest.
    for (int column = 1; column < header->count(); ++column) {
        // Retried, since the widths can change while file details are still coming in. The message
        // names the column that is too narrow.
        QTRY_VERIFY2(header->sectionSize(column) >= view->sizeHintForColumn(column),
                     qPrintable(u"column %1"_s.arg(column)));
    }
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    dialog->reject();
    QVERIFY(!awaitTask(std::move(picking)));
}

// The second filter is selected and the suggested name ends in .png, so the filter, the name and
// the default suffix can be told apart. The name comes back as proposed: a selected JPEG filter
// does not change its ending.
void TestFileDialogs::saveProposesTheNameAndFilter()
{
    QWidget window;
    window.show();
    FileDialogOptions options = widgetDialog(m_folder->path());
    options.suggestedName = u"Kestrin-2026-03-01.png"_s;
    options.nameFilters = {u"PNG image (*.png)"_s, u"JPEG image (*.jpg)"_s};
    options.selectedNameFilter = u"JPEG image (*.jpg)"_s;
    options.defaultSuffix = u"png"_s;
    QCoro::Task<std::optional<QString>> picking = FileDialogs::saveFile(&window, options);

    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->nameFilters(), options.nameFilters);
    QCOMPARE(dialog->selectedNameFilter(), options.selectedNameFilter);
    QCOMPARE(dialog->defaultSuffix(), u"png"_s);
    QLineEdit *edit = fileNameEdit(dialog);
    QVERIFY(edit);
    QCOMPARE(edit->text(), options.suggestedName);
    const QString expected = QDir(m_folder->path()).filePath(options.suggestedName);
    QCOMPARE(dialog->selectedFiles(), QStringList{expected});
    // No file of that name exists, so the dialog does not stop to ask about overwriting.
    static_cast<QDialog *>(dialog.data())->accept();

    QCOMPARE(awaitTask(std::move(picking)), std::optional<QString>(expected));
    // Choosing a path writes nothing.
    QVERIFY(!QFile::exists(expected));
}

// The suffix is added to a name without one, so "poster" becomes "poster.png", and "poster.png"
// does not become "poster.png.png".
void TestFileDialogs::saveAddsTheSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    QTest::newRow("as typed") << u"poster.png"_s << u"poster.png"_s;
    QTest::newRow("suffix added") << u"poster"_s << u"poster.png"_s;
}

void TestFileDialogs::saveAddsTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    QWidget window;
    window.show();
    FileDialogOptions options = widgetDialog(m_folder->path());
    options.suggestedName = u"Kestrin.png"_s;
    options.nameFilters = {u"PNG image (*.png)"_s};
    options.defaultSuffix = u"png"_s;
    QCoro::Task<std::optional<QString>> picking = FileDialogs::saveFile(&window, options);

    QPointer<QFileDialog> dialog = window.findChild<QFileDialog *>(kDialogName);
    QVERIFY(dialog);
    QLineEdit *edit = fileNameEdit(dialog);
    QVERIFY(edit);
    // Replaces the suggested name, so the result shows that the typed text counts.
    edit->setText(typed);
    static_cast<QDialog *>(dialog.data())->accept();

    QCOMPARE(awaitTask(std::move(picking)),
             std::optional<QString>(QDir(m_folder->path()).filePath(saved)));
}

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
