/*
 * Supplies the history with artifacts, their pictures and their titles. The list is replaced as a
 * whole, or left alone when equal. The one role added to the base model hands out the picture that
 * thumbnailOf() picks.
 */
#include "features/video/page/video_history_artifact_model.h"

using namespace VideoStudio;

VideoHistoryArtifactModel::VideoHistoryArtifactModel(QObject *parent)
    : VideoArtifactListModel(parent)
{}

QString VideoHistoryArtifactModel::thumbnailOf(const VideoArtifact &artifact)
{
    if (artifact.thumbnailUrl && !artifact.thumbnailUrl->isEmpty())
        return *artifact.thumbnailUrl;
    // A video without a thumbnail gives an empty string, since its own URL is no picture; a card
    // then draws its placeholder.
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

QVariant VideoHistoryArtifactModel::ownData(const VideoArtifact &artifact, int role) const
{
    return role == ThumbnailRole ? QVariant(thumbnailOf(artifact)) : QVariant();
}

void VideoHistoryArtifactModel::setArtifacts(const QList<VideoArtifact> &artifacts)
{
    if (artifacts == m_artifacts)
        return;
    beginResetModel();
    m_artifacts = artifacts;
    endResetModel();
}
