/*
 * Scans the list for the job and returns its shared task; a hit keeps its place, so eviction goes
 * by insertion, not by use.
 */
#include "features/studio/tavvi/tavvi_poster_cache.h"

SharedTask<QByteArray>
TavviPosterCache::lookup(Entries &entries, const QString &jobId, const Fetch &fetch)
{
    for (const auto &entry : std::as_const(entries)) {
        if (entry.first == jobId)
            return entry.second;
    }
    while (entries.size() >= TavviWorkspaceMedia::kPosterLimit)
        entries.removeFirst();
    SharedTask<QByteArray> pending(fetch(jobId));
    entries.append({jobId, pending});
    return pending;
}
