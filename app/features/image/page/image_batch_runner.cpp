#include "features/image/page/image_batch_runner.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace ImageStudio::ImageBatchRunner {

namespace {

struct Shared
{
    QList<ImageBatchItem> items;
    ItemTask task;
    // Read and advanced with no await in between, so no item runs twice.
    qsizetype next = 0;
    std::exception_ptr failure;
};

QCoro::Task<> worker(std::shared_ptr<Shared> shared)
{
    while (shared->next < shared->items.size()) {
        const ImageBatchItem item = shared->items.at(shared->next++);
        try {
            QCoro::Task<> run = shared->task(item);
            co_await std::move(run);
        } catch (...) {
            if (!shared->failure)
                shared->failure = std::current_exception();
        }
    }
}

} // namespace

QCoro::Task<> runConcurrent(QList<ImageBatchItem> items, int limit, ItemTask task)
{
    auto shared = std::make_shared<Shared>();
    shared->items = std::move(items);
    shared->task = std::move(task);
    const qsizetype workerCount = std::min<qsizetype>(std::max(limit, 1), shared->items.size());
    std::vector<QCoro::Task<>> workers;
    workers.reserve(size_t(workerCount));
    // Tasks start at once: all workers run before the first is awaited.
    for (qsizetype i = 0; i < workerCount; ++i)
        workers.push_back(worker(shared));
    for (QCoro::Task<> &running : workers)
        co_await std::move(running);
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace ImageStudio::ImageBatchRunner
