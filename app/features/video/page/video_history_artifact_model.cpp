#include "features/video/page/video_history_artifact_model.h"

using namespace VideoStudio;

VideoHistoryArtifactModel::VideoHistoryArtifactModel(QObject *parent) : QAbstractListModel(parent)
{}

int VideoHistoryArtifactModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_artifacts.size());
}

QString VideoHistoryArtifactModel::thumbnailOf(const VideoArtifact &artifact)
{
    if (artifact.thumbnailUrl && !artifact.thumbnailUrl->isEmpty())
        return *artifact.thumbnailUrl;
    return artifact.isImage() ? artifact.url : QString();
}

QString VideoHistoryArtifactModel::titleOf(const VideoArtifact &artifact,
                                           const QString &imageFallback,
                                           const QString &videoFallback)
{
    if (!artifact.name.isEmpty())
        return artifact.name;
    return artifact.isImage() ? imageFallback : videoFallback;
}

QVariant VideoHistoryArtifactModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_artifacts.size())
        return {};
    const VideoArtifact &artifact = m_artifacts.at(index.row());
    switch (role) {
    case ArtifactRole:
        return QVariant::fromValue(artifact);
    case StorageKeyRole:
        return artifact.storageKey;
    case ThumbnailRole:
        return thumbnailOf(artifact);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return artifact.name.isEmpty() ? artifact.storageKey : artifact.name;
    default:
        return {};
    }
}

void VideoHistoryArtifactModel::setArtifacts(const QList<VideoArtifact> &artifacts)
{
    if (artifacts == m_artifacts)
        return;
    beginResetModel();
    m_artifacts = artifacts;
    endResetModel();
}
