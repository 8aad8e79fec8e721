#pragma once

#include <QHashFunctions>
#include <QString>

// Names one entry of the image file cache. URLs that differ only in ways that do not change
// the picture (a rotating "session" parameter, parameter order, a fragment, the file-type
// extension) get the same identity, so they share one file.
class ImageDiskCacheKey
{
public:
    static ImageDiskCacheKey fromUrl(const QString &url);

    // The canonical URL.
    const QString &identity() const { return m_identity; }
    // 64 lower-case hexadecimal digits of the SHA-256 of the identity.
    const QString &fileName() const { return m_fileName; }

    bool operator==(const ImageDiskCacheKey &other) const { return m_identity == other.m_identity; }

    static QString identityOf(const QString &url);
    // Cuts a trailing image extension (".png", ".JPG", ...) after the last "/".
    static QString stripImageExtension(const QString &text);

private:
    ImageDiskCacheKey(QString identity, QString fileName);

    QString m_identity;
    QString m_fileName;
};

inline size_t qHash(const ImageDiskCacheKey &key, size_t seed = 0) noexcept
{
    return qHash(key.identity(), seed);
}
