#pragma once

#include "features/video/video_artifact.h"

#include <QAbstractListModel>
#include <QList>

// Library items in a list: each row is one artifact, named by its name or else its storage
// key. Subclasses decide how the list changes and answer their own roles.
class VideoArtifactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ArtifactRole = Qt::UserRole + 1,
        StorageKeyRole,
        // The first role a subclass answers.
        FirstOwnRole,
    };
    Q_ENUM(Role)

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<VideoStudio::VideoArtifact> &artifacts() const { return m_artifacts; }
    const VideoStudio::VideoArtifact &artifact(int row) const { return m_artifacts.at(row); }

protected:
    explicit VideoArtifactListModel(QObject *parent = nullptr);

    // A role from FirstOwnRole on.
    virtual QVariant ownData(const VideoStudio::VideoArtifact &artifact, int role) const = 0;

    QList<VideoStudio::VideoArtifact> m_artifacts;
};
