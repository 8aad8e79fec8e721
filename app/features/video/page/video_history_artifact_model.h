#pragma once

#include "features/video/page/video_artifact_list_model.h"

#include <QString>

// The visible items of the library page shown, in server order.
class VideoHistoryArtifactModel : public VideoArtifactListModel
{
    Q_OBJECT

public:
    enum Role {
        ArtifactRole = VideoArtifactListModel::ArtifactRole,
        StorageKeyRole = VideoArtifactListModel::StorageKeyRole,
        // The picture a card shows: the thumbnail, for an image without one its URL.
        ThumbnailRole = VideoArtifactListModel::FirstOwnRole,
    };
    Q_ENUM(Role)

    explicit VideoHistoryArtifactModel(QObject *parent = nullptr);

    // Resets only when the list differs, so a redraw keeps hover and focus.
    void setArtifacts(const QList<VideoStudio::VideoArtifact> &artifacts);

    static QString thumbnailOf(const VideoStudio::VideoArtifact &artifact);
    // The name, else "Preview" for an image and "Video ready" for a video.
    static QString titleOf(const VideoStudio::VideoArtifact &artifact,
                           const QString &imageFallback,
                           const QString &videoFallback);

protected:
    QVariant ownData(const VideoStudio::VideoArtifact &artifact, int role) const override;
};
