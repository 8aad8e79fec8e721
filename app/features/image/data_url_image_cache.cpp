#include "features/image/data_url_image_cache.h"

#include <QByteArray>
#include <QCache>

namespace ImageStudio {

namespace {

// Decoded pixels are several times the encoded size: room for the references of a few pages.
constexpr qsizetype kMaxBytes = 256 * 1024 * 1024;

struct Cache
{
    // Costs in kilobytes: QCache counts in qsizetype, but keeps costs small this way.
    QCache<QString, QImage> images{int(kMaxBytes / 1024)};
    int decodes = 0;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

bool DataUrlImageCache::isInline(const QString &url)
{
    return url.startsWith(QLatin1String("data:")) && url.indexOf(u',') > 0;
}

QImage DataUrlImageCache::image(const QString &url)
{
    if (!isInline(url))
        return QImage();
    Cache &shared = cache();
    if (const QImage *found = shared.images.object(url))
        return *found;
    ++shared.decodes;
    const QByteArray encoded = url.mid(url.indexOf(u',') + 1).toLatin1();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    QImage picture;
    if (decoded)
        picture = QImage::fromData(decoded.decoded);
    // Failures are kept too, so a broken address is not decoded on every rebuild.
    const qsizetype cost = qMax<qsizetype>(1, picture.sizeInBytes() / 1024);
    shared.images.insert(url, new QImage(picture), cost);
    return picture;
}

int DataUrlImageCache::decodeCount()
{
    return cache().decodes;
}

void DataUrlImageCache::clear()
{
    cache().images.clear();
}

} // namespace ImageStudio
