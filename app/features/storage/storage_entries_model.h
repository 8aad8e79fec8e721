#pragma once

#include "features/storage/storage_artifact_entry.h"

#include <QAbstractListModel>
#include <QList>

// The files of the entries sheet, read straight from the list: nothing is built per row, so a
// list of any length opens as fast as a short one.
class StorageEntriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit StorageEntriesModel(QList<StorageArtifactEntry> entries, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const StorageArtifactEntry &entry(int row) const { return m_entries.at(row); }

private:
    QList<StorageArtifactEntry> m_entries;
};
