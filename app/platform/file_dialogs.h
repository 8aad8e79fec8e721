#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What a file dialog shows. Name the options in a local before passing them on.
struct FileDialogOptions
{
    // The dialog's title; Qt's own when empty.
    QString title;
    // The folder it opens in; when empty, the last one visited or the working folder.
    QString directory;
    // Type filters in Qt's form, "PNG image (*.png)"; all files when empty.
    QStringList nameFilters;
    // The filter selected at first; the first of nameFilters when empty.
    QString selectedNameFilter;
    // Save only: the proposed file name, and the suffix added to a name typed without one.
    QString suggestedName;
    QString defaultSuffix;
    // The dialog's objectName, so tests and UI automation find it.
    QString objectName;
    // The accept button's text; Qt's own when empty.
    QString acceptLabel;
    // Folder choice only: offer to create a new folder. Off, Qt's own dialog is used, the
    // only one that can leave the option out.
    bool createFolders = true;
    // The desktop's own dialog (the portal, or the desktop's file chooser) where there is
    // one. Off, Qt's widget dialog is used everywhere, which tests drive with findChild.
    bool nativeDialog = true;
};

// File dialogs opened with QDialog::open() and awaited: window-modal over context's window,
// never a nested event loop. Each task completes with nothing (none, an empty list) when
// the dialog is cancelled, when context or its window goes away while it is open, or when
// there is no context. Guard the co_await as for any task.
namespace FileDialogs {

// One existing file.
QCoro::Task<std::optional<QString>> openFile(QWidget *context, FileDialogOptions options);
// Existing files, in the order the dialog gives them.
QCoro::Task<QStringList> openFiles(QWidget *context, FileDialogOptions options);
// One existing folder.
QCoro::Task<std::optional<QString>> chooseFolder(QWidget *context, FileDialogOptions options);
// A path to write, proposing options.suggestedName.
QCoro::Task<std::optional<QString>> saveFile(QWidget *context, FileDialogOptions options);

} // namespace FileDialogs
