/*
 * Filters an artifact model through a replaceable check. The check can change its answers without
 * the model signalling anything, so refreshReported has to be called to filter again.
 */
#include "features/storage/storage_visible_artifacts_proxy.h"

#include "features/storage/storage_artifact_model.h"

StorageVisibleArtifactsProxy::StorageVisibleArtifactsProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
}

void StorageVisibleArtifactsProxy::setArtifactModel(StorageArtifactModel *model)
{
    // Set first, because filtering the new source reads it.
    m_model = model;
    setSourceModel(model);
}

void StorageVisibleArtifactsProxy::setIsReported(IsReported isReported)
{
    m_isReported = std::move(isReported);
    invalidateFilter();
}

void StorageVisibleArtifactsProxy::refreshReported()
{
    invalidateFilter();
}

const StorageArtifact *StorageVisibleArtifactsProxy::artifactAt(int row) const
{
    if (!m_model)
        return nullptr;
    // A row out of range maps to an invalid index, so the model is asked for row -1.
    return m_model->artifactAt(mapToSource(index(row, 0)).row());
}

bool StorageVisibleArtifactsProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_model || !m_isReported)
        return true;
    const StorageArtifact *artifact = m_model->artifactAt(sourceRow);
    return artifact && !m_isReported(*artifact);
}
