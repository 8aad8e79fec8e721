#include "core/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create ") + folder);
    QSaveFile file(path);
    // Unbuffered: Qt 6.4's buffered QSaveFile reports a full write and commits a truncated
    // file when the flush fails (disk full, file-size limit); a direct write shows the
    // short count.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                    file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("write failed for ") + path + QStringLiteral(": ") + reason);
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot replace ") + path + QStringLiteral(": ") +
                    file.errorString());
    return true;
}
