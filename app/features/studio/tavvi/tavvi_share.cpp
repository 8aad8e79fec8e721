/*
 * Saves a file or a text where the user picks, with one coroutine built on the other. The text one
 * writes into a temporary folder, passes that path to the file one and waits for it, so the folder
 * lives through the dialog and the copy. Errors leave the file one as exceptions; the text one
 * catches them and turns them into a toast.
 */
#include "features/studio/tavvi/tavvi_share.h"

#include "features/studio/tavvi/tavvi_strings.h"

#include "core/app_exception.h"
#include "core/atomic_file.h"
#include "platform/desktop/app_toast.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

QCoro::Task<>
shareTavviFile(QWidget *context, TavviShareFile file, QString fileName, TavviSaveDialog dialog)
{
    // A path wins over bytes: when it is set, the name and the content both come from it, and
    // file.name and file.bytes go unread.
    const QString ownName = file.path.isEmpty() ? file.name : QFileInfo(file.path).fileName();
    FileDialogOptions options;
    options.suggestedName = fileName.isEmpty() ? ownName : fileName;
    options.objectName = u"tavvi-save-dialog"_s;
    // The window, so closing the view that asked leaves the dialog open.
    QWidget *window = context ? context->window() : nullptr;
    QCoro::Task<std::optional<QString>> choosing =
        dialog ? dialog(window, options) : FileDialogs::saveFile(window, options);
    const std::optional<QString> target = co_await std::move(choosing);
    if (!target)
        co_return;
    QString error;
    const bool written = file.path.isEmpty() ? writeFileAtomically(*target, file.bytes, &error)
                                             : copyFileAtomically(file.path, *target, &error);
    if (!written)
        throw AppException(u"Could not save %1: %2"_s.arg(options.suggestedName, error));
}

QCoro::Task<>
shareTavviText(QWidget *context, QString text, QString fileName, TavviSaveDialog dialog)
{
    const QPointer<QWidget> view(context);
    // Kept beyond the inner scope, whose end removes the folder, so the toast comes after the
    // removal.
    std::exception_ptr failure;
    {
        QTemporaryDir folder(QDir::tempPath() + u"/tavvi-captions-XXXXXX"_s);
        try {
            if (!folder.isValid())
                throw AppException(
                    u"Could not make a temporary folder: %1"_s.arg(folder.errorString()));
            const QString path = folder.filePath(fileName);
            QString error;
            if (!writeFileAtomically(path, text.toUtf8(), &error))
                throw AppException(u"Could not write %1: %2"_s.arg(fileName, error));
            text.clear();
            if (view) {
                TavviShareFile file;
                file.path = path;
                // The empty name lets the path decide: a text written as "a.srt" is also offered
                // as "a.srt".
                QCoro::Task<> saving = shareTavviFile(view, std::move(file), {}, dialog);
                co_await std::move(saving);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure && view)
        AppToast::show(view, TavviStrings::of(view).tavviError(failure), AppToastTone::error);
}
