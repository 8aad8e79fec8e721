#include "features/video/page/video_artifact_list_model.h"

using namespace VideoStudio;

VideoArtifactListModel::VideoArtifactListModel(QObject *parent) : QAbstractListModel(parent)
{}

int VideoArtifactListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_artifacts.size());
}

QVariant VideoArtifactListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_artifacts.size())
        return {};
    const VideoArtifact &artifact = m_artifacts.at(index.row());
    switch (role) {
    case ArtifactRole:
        return QVariant::fromValue(artifact);
    case StorageKeyRole:
        return artifact.storageKey;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return artifact.name.isEmpty() ? artifact.storageKey : artifact.name;
    default:
        return role >= FirstOwnRole ? ownData(artifact, role) : QVariant();
    }
}
