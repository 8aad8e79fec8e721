#pragma once

#include "platform/file_dialogs.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The limits of a script file: its size on disk and the length of its text in UTF-16 units.
inline constexpr qint64 kTavviScriptMaxBytes = 150000;
inline constexpr qsizetype kTavviScriptMaxUnits = 40000;

// Opens the file picker for one script ("Script (*.txt *.md)") and returns the file's text as
// it is, untrimmed; none when the user cancels. Throws FormatException "import_too_large" for
// a file over 150,000 bytes (without reading it) or a text over 40,000 units, and a
// FormatException with a code of its own for a file that is not strict UTF-8 or cannot be
// read.
QCoro::Task<std::optional<QString>> pickTavviScript(QWidget *context);

// The text of the script file at path, under the same rules as pickTavviScript.
QString readTavviScript(const QString &path);

// The picker pickTavviScript opens, FileDialogs::openFile unless replaced (tests replace it;
// an empty function restores the dialog).
using TavviScriptPicker =
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, FileDialogOptions options)>;
void setTavviScriptPicker(TavviScriptPicker picker);
