#pragma once

#include "core/json.h"

#include <QAbstractListModel>
#include <QList>

// The media library's images as list rows: the name for display, the thumbnail address
// ("thumbnail_url" when not empty, else "url") and the storage key.
class StudioAssetLibraryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ThumbnailRole = Qt::UserRole + 1, StorageKeyRole };

    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<Json> items);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Json> m_items;
};
