#pragma once

#include "features/studio/tavvi/tavvi_workspace_media.h"

#include "core/shared_task.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The workspace's few job posters: one pending result per job, shared by every poster of
// that job. A failed result stays until its entry is evicted, so it is not asked again.
class TavviPosterCache
{
public:
    using Entries = QList<std::pair<QString, SharedTask<QByteArray>>>;
    using Fetch = std::function<QCoro::Task<QByteArray>(const QString &jobId)>;

    // The entry of jobId, created with fetch when there is none; the oldest entry goes first
    // when the cache is full.
    static SharedTask<QByteArray>
    lookup(Entries &entries, const QString &jobId, const Fetch &fetch);
};
