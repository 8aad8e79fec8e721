/*
 * Keeps the gallery's images and merges further pages into them by storage key. A full load
 * empties the list and then takes the same path as a page. m_rows maps a key to its row in
 * m_artifacts, so the two have to change together.
 */
#include "features/video/page/video_gallery_model.h"

using namespace VideoStudio;

VideoGalleryModel::VideoGalleryModel(QObject *parent) : VideoArtifactListModel(parent)
{}

QVariant VideoGalleryModel::ownData(const VideoArtifact &artifact, int role) const
{
    return role == UrlRole ? QVariant(artifact.url) : QVariant();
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
        // A key that comes twice in one page, as in a, b, a, replaces its waiting entry at
        // position 0, so two rows are inserted and the last data wins.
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
    // The last row is inclusive: 3 new images after 10 take rows 10 to 12.
    beginInsertRows({}, first, first + int(appended.size()) - 1);
    for (const VideoArtifact &artifact : appended) {
        m_rows.insert(artifact.storageKey, int(m_artifacts.size()));
        m_artifacts.append(artifact);
    }
    endInsertRows();
}
