#include "features/video/page/video_gallery_model.h"

using namespace VideoStudio;

VideoGalleryModel::VideoGalleryModel(QObject *parent) : QAbstractListModel(parent)
{}

int VideoGalleryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_artifacts.size());
}

QVariant VideoGalleryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_artifacts.size())
        return {};
    const VideoArtifact &artifact = m_artifacts.at(index.row());
    switch (role) {
    case ArtifactRole:
        return QVariant::fromValue(artifact);
    case StorageKeyRole:
        return artifact.storageKey;
    case UrlRole:
        return artifact.url;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return artifact.name.isEmpty() ? artifact.storageKey : artifact.name;
    default:
        return {};
    }
}

void VideoGalleryModel::setArtifacts(const QList<VideoArtifact> &artifacts)
{
    beginResetModel();
    m_artifacts.clear();
    m_rows.clear();
    endResetModel();
    merge(artifacts);
}

void VideoGalleryModel::merge(const QList<VideoArtifact> &page)
{
    QList<VideoArtifact> appended;
    QHash<QString, qsizetype> waiting;
    for (const VideoArtifact &artifact : page) {
        if (!artifact.isImage())
            continue;
        if (const int row = m_rows.value(artifact.storageKey, -1); row >= 0) {
            m_artifacts[row] = artifact;
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed);
            continue;
        }
        if (const auto repeated = waiting.constFind(artifact.storageKey);
            repeated != waiting.constEnd()) {
            appended[*repeated] = artifact;
            continue;
        }
        waiting.insert(artifact.storageKey, appended.size());
        appended.append(artifact);
    }
    if (appended.isEmpty())
        return;
    const int first = int(m_artifacts.size());
    beginInsertRows({}, first, first + int(appended.size()) - 1);
    for (const VideoArtifact &artifact : appended) {
        m_rows.insert(artifact.storageKey, int(m_artifacts.size()));
        m_artifacts.append(artifact);
    }
    endInsertRows();
}
