#pragma once

#include "features/video/video_artifact.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace VideoStudio {

// One page of the media library.
struct MediaArtifactPage
{
    // Items with a URL, in server order.
    QList<VideoArtifact> items;
    bool hasMore = false;
    std::optional<QString> nextCursor;

    // Without a "data" list the empty page, whatever "hasMore" says.
    static MediaArtifactPage fromJson(const Json &answer);

    bool operator==(const MediaArtifactPage &) const = default;
};

} // namespace VideoStudio
