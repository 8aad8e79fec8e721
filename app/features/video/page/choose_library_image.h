#pragma once

#include "features/video/video_artifact.h"

#include "platform/media/media_pick_sheet.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class ImageFileCache;
class QWidget;
class VideoService;

namespace VideoStudio {

// The media library's images to take a product image from: three columns of square tiles
// over the library's images (other media and reported images left out), further pages from
// the service. cache null: tiles show their placeholder.
MediaPickSheet::Inputs libraryImageInputs(VideoService &videos,
                                          ImageFileCache *cache,
                                          QList<VideoArtifact> images,
                                          std::optional<QString> cursor,
                                          bool hasMore);

// Opens the gallery as an application modal over context, on the nearest image cache; the
// chosen image, or none.
QCoro::Task<std::optional<VideoArtifact>> chooseLibraryImage(QWidget *context,
                                                             VideoService &videos,
                                                             QList<VideoArtifact> images,
                                                             std::optional<QString> cursor,
                                                             bool hasMore);

} // namespace VideoStudio
