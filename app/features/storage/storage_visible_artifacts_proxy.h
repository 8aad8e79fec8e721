#pragma once

#include "features/storage/storage_artifact.h"

#include <QSortFilterProxyModel>

#include <functional>

class StorageArtifactModel;

// The artifacts of a StorageArtifactModel the user may see: those reported are left out.
// Listing order is kept; the proxy never sorts.
class StorageVisibleArtifactsProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using IsReported = std::function<bool(const StorageArtifact &artifact)>;

    explicit StorageVisibleArtifactsProxy(QObject *parent = nullptr);

    void setArtifactModel(StorageArtifactModel *model);
    StorageArtifactModel *artifactModel() const { return m_model; }
    // Without one nothing is left out.
    void setIsReported(IsReported isReported);
    // Asks again after the hidden content changed.
    void refreshReported();

    const StorageArtifact *artifactAt(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    StorageArtifactModel *m_model = nullptr;
    IsReported m_isReported;
};
