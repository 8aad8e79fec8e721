#pragma once

#include "features/video/video_artifact.h"

#include "platform/media/media_pick_sheet.h"

#include <QList>

#include <optional>

class ImageFileCache;
class VideoService;

namespace VideoStudio {

// The media library's images to take a product image from (MediaPickSheet::chooseValue gives
// the VideoArtifact): three columns of square tiles over the library's images (other media and
// reported images left out), further pages from the service. cache null: tiles show their
// placeholder.
MediaPickSheet::Inputs libraryImageInputs(VideoService &videos,
                                          ImageFileCache *cache,
                                          QList<VideoArtifact> images,
                                          std::optional<QString> cursor,
                                          bool hasMore);

} // namespace VideoStudio
