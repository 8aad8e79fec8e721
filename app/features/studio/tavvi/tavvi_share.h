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

// Offers the save dialog with fileName (the file's own name when empty) and writes the file
// where the user chooses. A cancelled dialog does nothing; failures reach the caller.
QCoro::Task<> shareTavviFile(QWidget *context,
                             TavviShareFile file,
                             QString fileName = {},
                             TavviSaveDialog dialog = {});
