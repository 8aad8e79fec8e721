/*
 * Builds a changed copy of a batch item from a set of optional edits, leaving the source as it
 * was.
 */
#include "features/image/page/image_batch_item.h"

namespace ImageStudio {

ImageBatchItem ImageBatchItem::copyWith(const Change &change) const
{
    ImageBatchItem copy = *this;
    if (change.status)
        copy.status = *change.status;
    // Clearing wins when a new value is given too.
    if (change.clearJobId)
        copy.jobId.reset();
    else if (change.jobId)
        copy.jobId = change.jobId;
    if (change.results)
        copy.results = *change.results;
    if (change.clearError)
        copy.error.reset();
    else if (change.error)
        copy.error = change.error;
    return copy;
}

} // namespace ImageStudio
