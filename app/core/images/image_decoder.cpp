/*
 * Turns the bytes of an image into a QImage. A path is read whole into memory, the start of the
 * bytes decides between SVG and raster, and the chosen reader either returns a picture or throws
 * with the caller's label in the message, so a null image never reaches the caller.
 */
#include "core/images/image_decoder.h"

#include "core/images/image_cache_exception.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {

// Enough to pass an XML declaration, a doctype and a few comments.
constexpr qsizetype kSvgSniffBytes = 4096;

QImage renderSvg(const QByteArray &bytes, const QString &label)
{
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        throw ImageCacheException(u"The SVG image "_s + label + u" could not be read."_s);
    const QSize size = renderer.defaultSize();
    // A size with a zero or negative side would give an image with no pixels, so it is refused
    // before the allocation.
    if (size.isEmpty())
        throw ImageCacheException(u"The SVG image "_s + label + u" has no size."_s);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw ImageCacheException(u"The SVG image "_s + label + u" is too large."_s);
    // A new QImage has uninitialised pixels, and whatever the SVG leaves unpainted would show
    // them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage readRaster(const QByteArray &bytes, const QString &label)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        throw ImageCacheException(u"The image "_s + label + u" could not be decoded: "_s +
                                  reader.errorString());
    }
    return image;
}

} // namespace

bool ImageDecoder::looksLikeSvg(const QByteArray &bytes)
{
    QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), kSvgSniffBytes));
    // A byte order mark and then white space are skipped, as either may precede the first tag.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    head = head.trimmed();
    if (!head.startsWith('<'))
        return false;
    // A text that opens with the svg tag passes here; one that opens with an html tag fails this
    // test and the next.
    if (head.startsWith("<svg"))
        return true;
    // Past a declaration, doctype or comment the document element must still be <svg>.
    return (head.startsWith("<?xml") || head.startsWith("<!")) && head.contains("<svg");
}

QImage ImageDecoder::decode(const QByteArray &bytes, const QString &label)
{
    if (bytes.isEmpty())
        throw ImageCacheException(u"The image "_s + label + u" is empty."_s);
    return looksLikeSvg(bytes) ? renderSvg(bytes, label) : readRaster(bytes, label);
}

QImage ImageDecoder::decodeFile(const QString &path, const QString &label)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImageCacheException(u"The image "_s + label + u" could not be read: "_s +
                                  file.errorString());
    }
    return decode(file.readAll(), label);
}
