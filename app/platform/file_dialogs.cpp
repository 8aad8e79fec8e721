/*
 * Runs QFileDialog as an awaitable task. The public functions choose a file mode and an accept
 * mode; run() configures the dialog, opens it without blocking and suspends until an outcome is
 * recorded. The signal handlers and the coroutine share that outcome, and the first ending
 * recorded wins. runForOne() reduces the list to its first entry, so cancelling, losing the
 * context and choosing nothing all become an empty optional.
 */
#include "platform/file_dialogs.h"

#include "core/async_wakeup.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

#include <memory>
#include <utility>

namespace {

// Shared by the signal handlers and the coroutine; once done is true, files no longer changes.
struct Outcome
{
    bool done = false;
    QStringList files;
};

// Qt's own dialog opens with fixed column widths that cut the dates short: the name takes
// what the size, type and date leave.
void fitColumns(QFileDialog *dialog)
{
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    // The view is looked up by the object name Qt gives it; without it the columns stay as they
    // are.
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets every column and would undo the stretch.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

void configure(QFileDialog *dialog,
               const FileDialogOptions &options,
               QFileDialog::FileMode fileMode,
               QFileDialog::AcceptMode acceptMode)
{
    // First: whether Qt builds its own widgets depends on it.
    const bool ownDialog =
        !options.nativeDialog || (fileMode == QFileDialog::Directory && !options.createFolders);
    // A folder choice with createFolders off uses Qt's dialog even when nativeDialog is true.
    dialog->setOption(QFileDialog::DontUseNativeDialog, ownDialog);
    dialog->setObjectName(options.objectName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(fileMode);
    dialog->setAcceptMode(acceptMode);
    if (fileMode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!options.title.isEmpty()) {
        dialog->setWindowTitle(options.title);
        dialog->setAccessibleName(options.title);
    }
    if (!options.directory.isEmpty())
        dialog->setDirectory(options.directory);
    if (!options.nameFilters.isEmpty()) {
        dialog->setNameFilters(options.nameFilters);
        // Comes after setNameFilters, which selects the first filter itself.
        if (!options.selectedNameFilter.isEmpty())
            dialog->selectNameFilter(options.selectedNameFilter);
    }
    if (!options.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, options.acceptLabel);
    // Read-only mode is what takes folder creation out of Qt's dialog.
    dialog->setOption(QFileDialog::ReadOnly,
                      fileMode == QFileDialog::Directory && !options.createFolders);
    if (!options.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(options.defaultSuffix);
    if (!options.suggestedName.isEmpty())
        dialog->selectFile(options.suggestedName);
    if (ownDialog)
        fitColumns(dialog);
}

// Opens the dialog and waits for it: the files it was accepted with, or none.
QCoro::Task<QStringList> run(QWidget *context,
                             FileDialogOptions options,
                             QFileDialog::FileMode fileMode,
                             QFileDialog::AcceptMode acceptMode)
{
    if (!context)
        co_return QStringList();
    // Remembered before the dialog takes the focus; the QPointer turns null if that widget is
    // deleted meanwhile.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();

    // A child of the window, so it goes when the window does.
    QPointer<QFileDialog> dialog = new QFileDialog(context->window());
    configure(dialog, options, fileMode, acceptMode);

    // The dialog's signals can come more than once (finished, then destroyed), so they wake
    // the coroutine through AsyncWakeup rather than qCoro(signal).
    const auto wakeup = std::make_unique<AsyncWakeup>();
    const auto outcome = std::make_shared<Outcome>();
    AsyncWakeup *waker = wakeup.get();
    // waker is the context object, so these connections end with the coroutine's frame. The list
    // is only stored here; finished decides whether it counts.
    QObject::connect(
        dialog, &QFileDialog::filesSelected, waker, [outcome](const QStringList &files) {
            if (!outcome->done)
                outcome->files = files;
        });
    QObject::connect(dialog, &QDialog::finished, waker, [outcome, waker](int result) {
        if (outcome->done)
            return;
        // A cancelled dialog returns no files, even if a list was stored earlier.
        if (result != QDialog::Accepted)
            outcome->files.clear();
        outcome->done = true;
        waker->wake();
    });
    // Ends the wait when no result can come any more. After a normal finish done is already set,
    // so a later destruction changes nothing.
    const auto endWithout = [outcome, waker] {
        if (outcome->done)
            return;
        outcome->files.clear();
        outcome->done = true;
        waker->wake();
    };
    QObject::connect(dialog, &QObject::destroyed, waker, endWithout);
    // context can be deleted while its window, and with it the dialog, lives on.
    QObject::connect(context, &QObject::destroyed, waker, endWithout);

    dialog->open();

    // Testing done first skips the wait if the dialog ended inside open(), and a wake without an
    // outcome just waits again.
    while (!outcome->done)
        co_await wakeup->wait();

    if (dialog)
        dialog->deleteLater();
    if (focusBefore)
        focusBefore->setFocus(Qt::OtherFocusReason);
    QStringList files = outcome->files;
    // Drops empty names, so a list holding just an empty string counts as no choice.
    files.removeAll(QString());
    co_return files;
}

QCoro::Task<std::optional<QString>> runForOne(QWidget *context,
                                              FileDialogOptions options,
                                              QFileDialog::FileMode fileMode,
                                              QFileDialog::AcceptMode acceptMode)
{
    QCoro::Task<QStringList> running = run(context, std::move(options), fileMode, acceptMode);
    const QStringList files = co_await std::move(running);
    const std::optional<QString> file =
        files.isEmpty() ? std::nullopt : std::optional<QString>(files.constFirst());
    co_return file;
}

} // namespace

namespace FileDialogs {

QCoro::Task<std::optional<QString>> openFile(QWidget *context, FileDialogOptions options)
{
    return runForOne(
        context, std::move(options), QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QCoro::Task<QStringList> openFiles(QWidget *context, FileDialogOptions options)
{
    return run(context, std::move(options), QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QCoro::Task<std::optional<QString>> chooseFolder(QWidget *context, FileDialogOptions options)
{
    return runForOne(context, std::move(options), QFileDialog::Directory, QFileDialog::AcceptOpen);
}

QCoro::Task<std::optional<QString>> saveFile(QWidget *context, FileDialogOptions options)
{
    // AnyFile also accepts a name that does not exist yet, which a new file needs.
    return runForOne(context, std::move(options), QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

} // namespace FileDialogs
