/*
 * Fills the options of a PNG save dialog from the header's constants and returns the task of
 * FileDialogs::saveFile as it is, so its result reaches the caller unchanged.
 */
#include "features/chat/conversation_save_dialog.h"

#include "platform/file_dialogs.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace ConversationSaveDialog {

QString nameFilter()
{
    // Gives "PNG image (*.png)"; pick() takes its default suffix from the same constant, so the
    // two agree.
    return u"%1 (*.%2)"_s.arg(QString::fromUtf16(kTypeLabel), QLatin1StringView(kExtension));
}

QCoro::Task<std::optional<QString>> pick(QWidget *parent, QString suggestedFileName)
{
    FileDialogOptions options;
    options.nameFilters = {nameFilter()};
    options.defaultSuffix = QLatin1StringView(kExtension);
    options.suggestedName = std::move(suggestedFileName);
    options.objectName = QString::fromLatin1(kObjectName);
    return FileDialogs::saveFile(parent, std::move(options));
}

} // namespace ConversationSaveDialog
