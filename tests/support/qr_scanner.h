#pragma once

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// Reads the QR codes of an image back with zbarimg (from zbar-tools), as a phone would.
namespace QrScanner {

// Where zbarimg is; empty when it is not installed.
inline QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

// The text of the code in image, drawn over white; empty when none reads.
inline QString read(const QImage &image)
{
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!opaque.save(file))
        return {};
    QProcess scanner;
    scanner.start(program(), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!scanner.waitForFinished(30000) || scanner.exitCode() != 0)
        return {};
    QByteArray decoded = scanner.readAllStandardOutput();
    if (decoded.endsWith('\n'))
        decoded.chop(1);
    return QString::fromUtf8(decoded);
}

// A link of exactly length characters (at least 18), as the service may send one.
inline QString sampleLink(int length)
{
    QString link = QStringLiteral("https://k.invalid/");
    const QString tail = QStringLiteral("Ab3Xk9Qz7-");
    for (int i = 0; link.size() < length; ++i)
        link += tail.at(i % tail.size());
    return link;
}

} // namespace QrScanner
