#include "features/chat/conversation_save_dialog.h"

#include <QDir>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace ConversationSaveDialog {

QString nameFilter()
{
    return u"%1 (*.%2)"_s.arg(QString::fromUtf16(kTypeLabel), QLatin1StringView(kExtension));
}

std::optional<QString> pick(QWidget *parent, const QString &suggestedFileName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter());
    dialog.setDefaultSuffix(QLatin1StringView(kExtension));
    dialog.selectFile(suggestedFileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}

} // namespace ConversationSaveDialog
