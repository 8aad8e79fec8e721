#pragma once

#include "features/video/page/video_gallery_model.h"
#include "features/video/video_artifact.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The visible items of the library page shown, in server order.
class VideoHistoryArtifactModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ArtifactRole = VideoGalleryModel::ArtifactRole,
        StorageKeyRole,
        // The picture a card shows: the thumbnail, for an image without one its URL.
        ThumbnailRole,
    };
    Q_ENUM(Role)

    explicit VideoHistoryArtifactModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<VideoStudio::VideoArtifact> &artifacts() const { return m_artifacts; }
    const VideoStudio::VideoArtifact &artifact(int row) const { return m_artifacts.at(row); }
    // Resets only when the list differs, so a redraw keeps hover and focus.
    void setArtifacts(const QList<VideoStudio::VideoArtifact> &artifacts);

    static QString thumbnailOf(const VideoStudio::VideoArtifact &artifact);
    // The name, else "Preview" for an image and "Video ready" for a video.
    static QString titleOf(const VideoStudio::VideoArtifact &artifact,
                           const QString &imageFallback,
                           const QString &videoFallback);

private:
    QList<VideoStudio::VideoArtifact> m_artifacts;
};
