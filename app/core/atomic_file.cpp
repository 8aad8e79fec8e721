#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Writes path through a QSaveFile that fill writes into; fill answers why it failed, or
// nothing. A failure leaves path as it was.
bool writeThrough(const QString &path,
                  QString *error,
                  const std::function<QString(QSaveFile &file)> &fill)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot create ") + folder);
    QSaveFile file(path);
    // Unbuffered: Qt 6.4's buffered QSaveFile reports a full write and commits a truncated
    // file when the flush fails (disk full, file-size limit); a direct write shows the
    // short count.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error,
                    QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                        file.errorString());
    const QString failure = fill(file);
    if (!failure.isEmpty()) {
        file.cancelWriting();
        return fail(error, failure);
    }
    if (!file.commit())
        return fail(error,
                    QStringLiteral("cannot replace ") + path + QStringLiteral(": ") +
                        file.errorString());
    return true;
}

QString writeFailed(const QString &path, const QSaveFile &file)
{
    return QStringLiteral("write failed for ") + path + QStringLiteral(": ") + file.errorString();
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeThrough(path, error, [&path, &bytes](QSaveFile &file) {
        return file.write(bytes) == bytes.size() ? QString() : writeFailed(path, file);
    });
}

bool copyFileAtomically(const QString &sourcePath, const QString &path, QString *error)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error,
                    QStringLiteral("cannot read ") + sourcePath + QStringLiteral(": ") +
                        source.errorString());
    return writeThrough(path, error, [&source, &sourcePath, &path](QSaveFile &file) {
        constexpr qint64 kChunk = 1 << 20;
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(kChunk);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
                return QStringLiteral("read failed for ") + sourcePath + QStringLiteral(": ") +
                       source.errorString();
            if (file.write(chunk) != chunk.size())
                return writeFailed(path, file);
        }
        return QString();
    });
}
