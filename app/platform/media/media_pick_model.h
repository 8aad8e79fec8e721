#pragma once

#include "platform/media/media_pick_item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// A media picker's entries in their order, with an index by key so that merging a page costs
// the page, not the whole list.
class MediaPickModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        ThumbnailUrlRole,
        // The MediaPickItem.
        ItemRole,
    };
    Q_ENUM(Role)

    explicit MediaPickModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MediaPickItem> &items() const { return m_items; }
    const MediaPickItem &item(int row) const { return m_items.at(row); }

    void setItems(const QList<MediaPickItem> &items);
    // A known key keeps its place and takes the new entry; new keys follow in their order, a
    // key repeated within the page at its first place.
    void merge(const QList<MediaPickItem> &page);

private:
    QList<MediaPickItem> m_items;
    QHash<QString, int> m_rows;
};
