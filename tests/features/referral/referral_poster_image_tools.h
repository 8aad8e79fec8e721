#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Reads poster PNGs back with the command-line tools a user's phone and a PNG validator stand
// in for: zbarimg decodes the QR code, pngcheck checks the file's structure.
namespace ReferralPosterImageTools {

inline QString writeTemporary(const QTemporaryDir &dir, const QByteArray &png, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return {};
    return path;
}

// Every symbol zbarimg finds, as raw text; empty when none is found.
inline QString decodeQr(const QByteArray &png)
{
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, png, QStringLiteral("poster.png"));
    QProcess zbar;
    zbar.start(
        QStringLiteral("zbarimg"),
        {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path});
    if (!zbar.waitForFinished(60'000))
        return {};
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

// pngcheck's verdict: true when it reports no error.
inline bool pngcheckAccepts(const QByteArray &png, QString *report = nullptr)
{
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, png, QStringLiteral("poster.png"));
    QProcess check;
    check.start(QStringLiteral("pngcheck"), {path});
    if (!check.waitForFinished(60'000))
        return false;
    if (report != nullptr)
        *report = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

// Writes a picture for a person to look at when KESTRIN_REFERRAL_SHOTS names a folder.
inline void writeShot(const QByteArray &png, const QString &name)
{
    const QString folder = qEnvironmentVariable("KESTRIN_REFERRAL_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QFile file(QDir(folder).filePath(name + QStringLiteral(".png")));
    if (file.open(QIODevice::WriteOnly))
        file.write(png);
}

} // namespace ReferralPosterImageTools
