/*
 * Walks the attachments and, for the images among them, loads the source bytes, scales the decoded
 * picture into the preview box and encodes it as PNG; a step that fails yields nullopt, which
 * drops that one image and lets the rest go on.
 */
#include "features/dev_agent/page/development_image_previews.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace {

constexpr int kPreviewWidth = 360;
constexpr int kPreviewHeight = 240;

std::optional<QByteArray> sourceBytes(const DevelopmentAttachment &attachment)
{
    if (attachment.bytes)
        return *attachment.bytes;
    const QFileInfo info(attachment.path);
    // The size is checked before anything is read.
    if (!info.isFile() || info.size() > kDevelopmentPreviewSourceLimit)
        return std::nullopt;
    QFile file(attachment.path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte over the limit is asked for, so a file that grew after the size check comes back
    // oversized and the caller drops it.
    return file.read(kDevelopmentPreviewSourceLimit + 1);
}

std::optional<QByteArray> previewOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    const double w = size.width();
    const double h = size.height();
    const double widthRatio = w / kPreviewWidth;
    const double heightRatio = h / kPreviewHeight;
    // The side that overshoots more sets the scale: 1600 by 800 has ratios 4.44 and 3.33 and
    // becomes 360 by 180. qMax keeps one pixel where rounding gives 0, as for the height of 4000
    // by 2.
    if (w > kPreviewWidth && widthRatio >= heightRatio)
        reader.setScaledSize(QSize(kPreviewWidth, qMax(1, int(std::lround(h / widthRatio)))));
    else if (h > kPreviewHeight && heightRatio > widthRatio)
        reader.setScaledSize(QSize(qMax(1, int(std::lround(w / heightRatio))), kPreviewHeight));
    // The first frame only.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace

QMap<int, QByteArray>
captureDevelopmentImagePreviews(const QList<DevelopmentAttachment> &attachments)
{
    QMap<int, QByteArray> previews;
    for (int index = 0; index < attachments.size(); ++index) {
        const DevelopmentAttachment &attachment = attachments.at(index);
        if (attachment.kind != DevelopmentAttachmentKind::image)
            continue;
        const std::optional<QByteArray> bytes = sourceBytes(attachment);
        // Bytes already held in memory were not measured by sourceBytes, so the limit is applied
        // to them here.
        if (!bytes || bytes->size() > kDevelopmentPreviewSourceLimit)
            continue;
        // The key counts other attachments too: a non-image followed by an image gives key 1.
        if (std::optional<QByteArray> preview = previewOf(*bytes))
            previews.insert(index, std::move(*preview));
    }
    return previews;
}
