/*
 * Derives file names, extensions and media types for studio images from whatever hints are at
 * hand. studioImageFilename() picks a name through lastUrlSegment() and, when that name has no
 * image extension, appends the one extensionFor() finds. The functions work on strings alone and
 * touch neither disk nor network.
 */
#include "features/image/studio_image_names.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

const QString kDefaultName = u"kestrin-image"_s;

std::optional<QString> lastUrlSegment(const QString &url)
{
    // An inline image's "path" is a piece of its encoded bytes, no name.
    if (url.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    const QString path = parsed.path();
    const QString segment = path.section(u'/', -1);
    return segment.isEmpty() ? std::nullopt : std::optional<QString>(segment);
}

QString extensionFor(const std::optional<QString> &mimeType, const QString &url)
{
    const QString type = mimeType.value_or(QString()).toLower();
    if (type == u"image/jpeg")
        return u"jpg"_s;
    if (type == u"image/webp")
        return u"webp"_s;
    if (type == u"image/gif")
        return u"gif"_s;
    if (type == u"image/heic")
        return u"heic"_s;
    if (type == u"image/heif")
        return u"heif"_s;
    // Without a media type listed above, the head of an inline image's address decides; "png" is
    // the last resort.
    const QString lowered = url.toLower();
    if (lowered.startsWith(u"data:image/jpeg"))
        return u"jpg"_s;
    if (lowered.startsWith(u"data:image/webp"))
        return u"webp"_s;
    return u"png"_s;
}

} // namespace

bool canSaveStudioImage(const QString &url)
{
    if (url.startsWith(u"data:image/") || url.startsWith(u'/'))
        return true;
    const QUrl parsed(url);
    const QString scheme = parsed.scheme();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https");
}

QString studioImageFilename(const QString &url,
                            const std::optional<QString> &storageKey,
                            const std::optional<QString> &mimeType,
                            const std::optional<QString> &preferredName)
{
    QList<std::optional<QString>> candidates{preferredName};
    if (storageKey)
        candidates.append(storageKey->section(u'/', -1));
    candidates.append(lastUrlSegment(url));
    QString name = kDefaultName;
    for (const std::optional<QString> &candidate : candidates) {
        if (candidate && !candidate->trimmed().isEmpty()) {
            name = *candidate;
            break;
        }
    }
    // A whole run of refused characters becomes one dash: "a:/b" turns into "a-b".
    static const QRegularExpression refused(uR"([\\/:*?"<>|]+)"_s);
    name = name.replace(refused, u"-"_s).trimmed();
    if (name.isEmpty())
        name = kDefaultName;
    static const QRegularExpression imageExtension(uR"(\.(png|jpg|jpeg|webp|gif|heic|heif)$)"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
    // An image extension already in the name wins over mimeType, so "photo.png" keeps its name
    // even with "image/jpeg".
    if (imageExtension.match(name).hasMatch())
        return name;
    return name + u'.' + extensionFor(mimeType, url);
}

QString imageMimeType(const QString &fileName, const std::optional<QString> &pickerType)
{
    if (pickerType && pickerType->startsWith(u"image/"))
        return *pickerType;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name without a dot is taken as an extension itself, so plain "jpg" gives "image/jpeg".
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (extension == u"jpg" || extension == u"jpeg")
        return u"image/jpeg"_s;
    if (extension == u"webp")
        return u"image/webp"_s;
    if (extension == u"heic")
        return u"image/heic"_s;
    return u"image/png"_s;
}

} // namespace ImageStudio
