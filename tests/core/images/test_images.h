#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures made in the test, so no binary fixture is needed.
namespace TestImages {

inline QByteArray rasterBytes(QSize size, QColor colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray pngBytes(QSize size = {40, 20}, QColor colour = Qt::red)
{
    return rasterBytes(size, colour, "PNG");
}

// A filled rectangle; the XML declaration makes the sniffing look past the first tag.
inline QByteArray svgBytes(QSize size = {40, 20}, QColor colour = Qt::blue)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>\n")
        .arg(size.width())
        .arg(size.height())
        .arg(colour.name())
        .toUtf8();
}

inline bool isColour(QRgb pixel, QColor colour)
{
    const auto near = [](int a, int b) {
        return std::abs(a - b) <= 8;
    };
    return near(qRed(pixel), colour.red()) && near(qGreen(pixel), colour.green()) &&
           near(qBlue(pixel), colour.blue()) && qAlpha(pixel) > 200;
}

} // namespace TestImages
