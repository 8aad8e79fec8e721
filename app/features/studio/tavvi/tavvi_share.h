#pragma once

#include "platform/file_dialogs.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// A file to save: a path on disk, or bytes in memory under a name.
struct TavviShareFile
{
    QString path;
    QByteArray bytes;
    QString name;
    QString contentType;
};

// Asks where to save; FileDialogs::saveFile unless a test records the question.
using TavviSaveDialog =
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, FileDialogOptions options)>;

// Offers the save dialog over context's window with fileName (the file's own name when empty)
// and no type filter, and writes the file atomically where the user chooses. The dialog hangs
// on the window, not on context: a view closed meanwhile still gets its file saved, and only
// the window's end cancels. A cancelled dialog does nothing; failures reach the caller.
QCoro::Task<> shareTavviFile(QWidget *context,
                             TavviShareFile file,
                             QString fileName = {},
                             TavviSaveDialog dialog = {});

// Saves text as the UTF-8 file fileName through shareTavviFile, from a fresh temporary folder
// ("tavvi-captions-" in the system's temporary folder) that is removed on every path. A
// failure becomes an error toast over context while it exists; nothing reaches the caller.
QCoro::Task<>
shareTavviText(QWidget *context, QString text, QString fileName, TavviSaveDialog dialog = {});
