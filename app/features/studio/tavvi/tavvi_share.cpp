#include "features/studio/tavvi/tavvi_share.h"

#include "core/app_exception.h"
#include "core/atomic_file.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QCoro::Task<>
shareTavviFile(QWidget *context, TavviShareFile file, QString fileName, TavviSaveDialog dialog)
{
    const QString ownName = file.path.isEmpty() ? file.name : QFileInfo(file.path).fileName();
    FileDialogOptions options;
    options.suggestedName = fileName.isEmpty() ? ownName : fileName;
    options.objectName = u"tavvi-save-dialog"_s;
    QCoro::Task<std::optional<QString>> choosing =
        dialog ? dialog(context, options) : FileDialogs::saveFile(context, options);
    const std::optional<QString> target = co_await std::move(choosing);
    if (!target)
        co_return;
    QByteArray bytes = file.bytes;
    if (!file.path.isEmpty()) {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly))
            throw AppException(u"Could not read %1: %2"_s.arg(ownName, source.errorString()));
        bytes = source.readAll();
    }
    QString error;
    if (!writeFileAtomically(*target, bytes, &error))
        throw AppException(u"Could not save %1: %2"_s.arg(options.suggestedName, error));
}
