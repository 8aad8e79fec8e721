#pragma once

#include <QCoroTask>
#include <QList>

#include <functional>

class ImageFileCache;
class MediaFileCache;

// What the settings do with the application's caches: ask every cache for its size and
// clear them all. The page takes the operations, so that tests can run them at their pace.
struct SettingsCacheAccess
{
    using SizeOperation = std::function<QCoro::Task<qint64>()>;
    using ClearOperation = std::function<QCoro::Task<>()>;

    QList<SizeOperation> sizes;
    QList<ClearOperation> clears;

    // The caches must outlive every operation.
    static SettingsCacheAccess of(ImageFileCache &images, MediaFileCache &media);
};
