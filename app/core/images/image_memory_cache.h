#pragma once

#include <QCache>
#include <QImage>
#include <QString>

#include <optional>

// Decoded images kept in memory, least recently used dropped first once the total size
// passes the limit. Keyed by the identity of the image's disk entry.
class ImageMemoryCache
{
public:
    static constexpr qsizetype kDefaultMaximumBytes = 100 * 1024 * 1024;

    explicit ImageMemoryCache(qsizetype maximumBytes = kDefaultMaximumBytes);

    // Not const: a hit makes the image the most recently used.
    std::optional<QImage> find(const QString &key);
    bool contains(const QString &key) const { return m_images.contains(key); }
    // An image larger than the whole limit is not kept.
    void insert(const QString &key, const QImage &image);
    bool evict(const QString &key);
    void clear();
    qsizetype count() const { return m_images.count(); }

private:
    QCache<QString, QImage> m_images;
};
