#pragma once

#include "features/video/video_generation_job.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace VideoStudio {

// One page of the video job history.
struct VideoHistoryPage
{
    // Jobs with an id, in server order.
    QList<VideoGenerationJob> jobs;
    bool hasMore = false;
    std::optional<QString> nextCursor;

    // Without a "jobs" list the empty page, whatever "hasMore" says.
    static VideoHistoryPage fromJson(const Json &answer);

    bool operator==(const VideoHistoryPage &) const = default;
};

} // namespace VideoStudio
