#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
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

bool copyFileAtomically(const QString &sourcePath, const QString &path, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + sourcePath + QStringLiteral(": ") +
                    source.errorString());
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create ") + folder);
    QSaveFile file(path);
    // Unbuffered for the reason given above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                    file.errorString());
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            const QString reason = source.errorString();
            file.cancelWriting();
            return fail(QStringLiteral("read failed for ") + sourcePath + QStringLiteral(": ") +
                        reason);
        }
        if (file.write(chunk) != chunk.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fail(QStringLiteral("write failed for ") + path + QStringLiteral(": ") + reason);
        }
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot replace ") + path + QStringLiteral(": ") +
                    file.errorString());
    return true;
}
