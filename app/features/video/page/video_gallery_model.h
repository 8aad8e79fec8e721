#pragma once

#include "features/video/page/video_artifact_list_model.h"

#include <QHash>
#include <QList>

// The library images of the gallery sheet, in their order, with an index by storage key so
// that merging a page costs the page, not the whole list.
class VideoGalleryModel : public VideoArtifactListModel
{
    Q_OBJECT

public:
    enum Role {
        ArtifactRole = VideoArtifactListModel::ArtifactRole,
        StorageKeyRole = VideoArtifactListModel::StorageKeyRole,
        UrlRole = VideoArtifactListModel::FirstOwnRole,
    };
    Q_ENUM(Role)

    explicit VideoGalleryModel(QObject *parent = nullptr);

    void setArtifacts(const QList<VideoStudio::VideoArtifact> &artifacts);
    // The page's images: a known storage key keeps its place and takes the new data, new keys
    // follow in their order; other media are left out.
    void merge(const QList<VideoStudio::VideoArtifact> &page);

protected:
    QVariant ownData(const VideoStudio::VideoArtifact &artifact, int role) const override;

private:
    QHash<QString, int> m_rows;
};
