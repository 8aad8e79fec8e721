/*
 * Turns picked image bytes into an upload-ready PNG. The coroutine at the end hands the work to
 * the global thread pool and awaits its future. The pool run checks length, signature, animation
 * and pixel count before it decodes a pixel, then decodes and encodes at falling edge lengths
 * until the result fits. Failures travel back as text inside the result and become an exception
 * only in the awaiting coroutine.
 */
#include "features/developer/support/support_screenshot_preparation.h"

#include "core/format_exception.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPromise>
#include <QThreadPool>
#include <QtEndian>

#include <array>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Must stay in falling order: the first edge whose PNG fits is returned, so the sharpest version
// wins.
constexpr std::array<int, 4> kEdges{1600, 1200, 900, 700};

// What one run on the pool gives back: the result or the failure's message.
struct Prepared
{
    // Set on success only; when it is empty, failure holds the message to throw.
    std::optional<SupportScreenshot> screenshot;
    QString failure;
};

QByteArray encodedPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // An empty array stands for a failed write, which prepare treats like a PNG that does not fit
    // and answers with the next edge.
    if (!writer.write(image))
        return {};
    return png;
}

// Width and height from the header alone, before any pixel is decoded. A PNG's are read
// from its first chunk directly: the decoder refuses to report them for a file whose image
// data is missing or whose size passes its own limits.
QSize headerSize(const QByteArray &bytes, const QByteArray &format)
{
    if (format == "png") {
        // The 8-byte signature, a 4-byte length and the type at 12 put the width at 16 and the
        // height at 20, so 24 bytes are the least that hold both.
        if (bytes.size() < 24 || QByteArrayView(bytes.constData() + 12, 4) != "IHDR")
            return {};
        const quint32 width = qFromBigEndian<quint32>(bytes.constData() + 16);
        const quint32 height = qFromBigEndian<quint32>(bytes.constData() + 20);
        // QSize holds signed ints, so a side above 0x7fffffff could not be converted; the invalid
        // size returned here ends as "Unsupported screenshot".
        if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
            return {};
        return QSize(int(width), int(height));
    }
    QBuffer header;
    header.setData(bytes);
    header.open(QIODevice::ReadOnly);
    return QImageReader(&header, format).size();
}

Prepared prepare(const QString &name, const QByteArray &bytes)
{
    using namespace SupportScreenshotRules;
    if (bytes.isEmpty() || bytes.size() > kMaxInputBytes)
        return {std::nullopt, u"Invalid screenshot"_s};
    const std::optional<QByteArray> format = formatOf(bytes);
    if (!format)
        return {std::nullopt, u"Unsupported screenshot"_s};
    if (*format == "png" && isAnimatedPng(bytes))
        return {std::nullopt, u"Animated screenshot"_s};

    const QSize size = headerSize(bytes, *format);
    if (!size.isValid() || size.isEmpty())
        return {std::nullopt, u"Unsupported screenshot"_s};
    // Widened before multiplying, since 70000 x 70000 would already overflow an int. The limit
    // itself passes: 4000 x 3000 is exactly 12,000,000.
    if (qint64(size.width()) * size.height() > kMaxPixels)
        return {std::nullopt, u"Image too large"_s};

    for (const int edge : kEdges) {
        // Each edge reads the source bytes again with a new reader, so a smaller try is scaled
        // from the original and not from the previous try.
        QBuffer input;
        input.setData(bytes);
        input.open(QIODevice::ReadOnly);
        QImageReader reader(&input, *format);
        const int frames = reader.imageCount();
        // Catches animation in the formats other than PNG. Only counts above one are refused,
        // because Qt reports 0 where a format cannot count its frames.
        if (frames > 1)
            return {std::nullopt, u"Animated screenshot"_s};
        reader.setScaledSize(targetSize(size, edge));
        const QImage frame = reader.read();
        if (frame.isNull())
            return {std::nullopt, u"Unsupported screenshot"_s};
        const QByteArray png = encodedPng(frame);
        // The same 2 MiB as SupportService::kMaxScreenshotBytes; if this limit were the higher
        // one, createTicket would refuse screenshots accepted here.
        if (!png.isEmpty() && png.size() <= 2 * 1024 * 1024)
            return {SupportScreenshot{uploadName(name), u"image/png"_s, png}, {}};
    }
    return {std::nullopt, u"Screenshot too large"_s};
}

QFuture<Prepared> prepareInPool(QString name, QByteArray bytes)
{
    // QPromise can only be moved; sharing it keeps the lambda copyable and the promise alive until
    // the pooled run has finished.
    auto promise = std::make_shared<QPromise<Prepared>>();
    QFuture<Prepared> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, name = std::move(name), bytes = std::move(bytes)] {
            promise->addResult(prepare(name, bytes));
            promise->finish();
        });
    return future;
}

} // namespace

namespace SupportScreenshotRules {

std::optional<QByteArray> formatOf(const QByteArray &bytes)
{
    static const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() >= 8 && bytes.startsWith(kPng))
        return QByteArray("png");
    if (bytes.size() >= 3 && bytes.startsWith(QByteArray("\xff\xd8\xff", 3)))
        return QByteArray("jpeg");
    // Bytes 4 to 7 of a RIFF file hold its size, so the "WEBP" mark sits at 8 and other RIFF files
    // do not match.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArray("webp");
    return std::nullopt;
}

bool isAnimatedPng(const QByteArray &bytes)
{
    // Chunks: 4-byte big-endian length, 4-byte type, data, 4-byte CRC.
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        if (type == "acTL")
            return true;
        if (type == "IDAT" || type == "IEND")
            return false;
        if (length > quint32(bytes.size()))
            return false;
        // Length, type and CRC add 12 bytes to the data: an IHDR of 13 bytes at offset 8 leads to
        // offset 33.
        at += 12 + qsizetype(length);
    }
    return false;
}

QSize targetSize(QSize size, int edge)
{
    // 3000 x 1000 at edge 1600 gives 1600 x 533, 800 x 600 stays as it is, and 5000 x 1 keeps a
    // height of 1 instead of rounding to 0.
    const int longest = std::max(size.width(), size.height());
    const double scale = longest > 0 ? std::min(1.0, double(edge) / longest) : 1.0;
    const auto side = [scale](int length) {
        return std::max(1, int(std::round(length * scale)));
    };
    return {side(size.width()), side(size.height())};
}

QString uploadName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size() + 4);
    for (const QChar character : name) {
        const char16_t c = character.unicode();
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || character == u'_' || character == u'.' ||
                          character == u'(' || character == u')' || character == u' ' ||
                          character == u'-';
        // The old extension stays, so "shot.jpg" becomes "shot.jpg.png"; a character made of two
        // UTF-16 units becomes two underscores.
        cleaned.append(kept ? character : u'_');
    }
    return cleaned + u".png"_s;
}

} // namespace SupportScreenshotRules

QCoro::Task<SupportScreenshot> prepareSupportScreenshot(QString name, QByteArray bytes)
{
    QFuture<Prepared> work = prepareInPool(std::move(name), std::move(bytes));
    const Prepared prepared = co_await std::move(work);
    if (!prepared.screenshot)
        throw FormatException(prepared.failure);
    co_return *prepared.screenshot;
}
