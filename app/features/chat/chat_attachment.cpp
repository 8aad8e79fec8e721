/*
 * Formats attachment sizes and names for display and settles an attachment's media type. Sizes
 * step up by 1024, with the unit chosen before rounding; the media type comes from the reported
 * value if usable, otherwise from the name.
 */
#include "features/chat/chat_attachment.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString scaled(double value, const QString &unit)
{
    // One decimal below 10, none from there on: 6 gives "6.0" and 12.4 gives "12".
    const QString number =
        value < 10 ? QString::number(value, 'f', 1) : QString::number(std::round(value), 'f', 0);
    return number + u' ' + unit;
}

} // namespace

QString ChatAttachment::sizeLabel() const
{
    return formatAttachmentSize(sizeBytes);
}

QString ChatAttachment::summary() const
{
    const QString size = sizeLabel();
    return size.isEmpty() ? name : name + u" ("_s + size + u')';
}

QString formatAttachmentSize(qint64 bytes)
{
    if (bytes < 1)
        return {};
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    const double kilobytes = double(bytes) / 1024;
    // The limit is tested on the unrounded value: 1536 bytes give 1.5 and print as "2 KB", while
    // 1023.6 stays in this branch and prints as "1024 KB".
    if (kilobytes < 1024)
        return QString::number(qint64(std::round(kilobytes))) + u" KB"_s;
    const double megabytes = kilobytes / 1024;
    if (megabytes < 1024)
        return scaled(megabytes, u"MB"_s);
    return scaled(megabytes / 1024, u"GB"_s);
}

QString middleEllipsize(const QString &text, int maxLength)
{
    const QString trimmed = text.trimmed();
    // A limit below 4 returns the trimmed text whole, however long it is.
    if (maxLength >= trimmed.size() || maxLength < 4)
        return trimmed;
    const auto isSeparator = [](QChar c) {
        return c == u'-' || c == u'_' || c == u'.' || c.isSpace();
    };
    // The ceiling of (maxLength - 1) / 2.
    const int headLength = maxLength / 2;
    QString head = trimmed.left(headLength);
    while (!head.isEmpty() && isSeparator(head.back()))
        head.chop(1);
    // One place is kept for the ellipsis: a limit of 10 takes 5 characters in front and 4 behind,
    // 10 in all.
    QString tail = trimmed.right(maxLength - headLength - 1);
    while (!tail.isEmpty() && isSeparator(tail.front()))
        tail.remove(0, 1);
    return head + u'…' + tail;
}

QString chatAttachmentMimeType(ChatAttachmentKind kind,
                               const QString &name,
                               const std::optional<QString> &reportedType)
{
    if (reportedType) {
        const QString type = reportedType->section(u';', 0, 0).trimmed().toLower();
        // A reported value without a slash is ignored and the name decides.
        if (type.contains(u'/'))
            return type;
    }
    const QString lower = name.toLower();
    if (kind == ChatAttachmentKind::image) {
        if (lower.endsWith(u".png"))
            return u"image/png"_s;
        if (lower.endsWith(u".webp"))
            return u"image/webp"_s;
        if (lower.endsWith(u".gif"))
            return u"image/gif"_s;
        if (lower.endsWith(u".heic") || lower.endsWith(u".heif"))
            return u"image/heic"_s;
        // An image with any other extension, or none, counts as JPEG.
        return u"image/jpeg"_s;
    }
    // Image extensions are not looked at for plain files: a "photo.png" picked as a file without a
    // reported type ends as application/octet-stream.
    if (lower.endsWith(u".pdf"))
        return u"application/pdf"_s;
    if (lower.endsWith(u".txt"))
        return u"text/plain"_s;
    if (lower.endsWith(u".md") || lower.endsWith(u".markdown"))
        return u"text/markdown"_s;
    if (lower.endsWith(u".csv"))
        return u"text/csv"_s;
    if (lower.endsWith(u".json"))
        return u"application/json"_s;
    return u"application/octet-stream"_s;
}
