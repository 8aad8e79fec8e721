#pragma once

#include "features/video/video_artifact.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The library images of the gallery sheet, in their order, with an index by storage key so
// that merging a page costs the page, not the whole list.
class VideoGalleryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ArtifactRole = Qt::UserRole + 1,
        StorageKeyRole,
        UrlRole,
    };
    Q_ENUM(Role)

    explicit VideoGalleryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<VideoStudio::VideoArtifact> &artifacts() const { return m_artifacts; }
    const VideoStudio::VideoArtifact &artifact(int row) const { return m_artifacts.at(row); }

    void setArtifacts(const QList<VideoStudio::VideoArtifact> &artifacts);
    // The page's images: a known storage key keeps its place and takes the new data, new keys
    // follow in their order; other media are left out.
    void merge(const QList<VideoStudio::VideoArtifact> &page);

private:
    QList<VideoStudio::VideoArtifact> m_artifacts;
    QHash<QString, int> m_rows;
};
