#pragma once

#include "features/image/page/image_batch_item.h"

#include <QCoroTask>
#include <QList>

#include <functional>

namespace ImageStudio {

// Runs a task over batch items with bounded concurrency.
namespace ImageBatchRunner {

using ItemTask = std::function<QCoro::Task<>(ImageBatchItem)>;

// Items start in list order with at most limit running at once; a worker that finishes picks
// up the next waiting item. Completes when every item's task has; a task's failure does not
// stop the others and is rethrown at the end.
QCoro::Task<> runConcurrent(QList<ImageBatchItem> items, int limit, ItemTask task);

} // namespace ImageBatchRunner

} // namespace ImageStudio
