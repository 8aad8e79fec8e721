/*
 * Keeps the entries in a list and each key's row in a hash, so that a known key is found without a
 * search. Both setItems and a further page go through merge, the one place where entries are
 * written. Single rows are not removed or moved; only a reset clears them, and so the row numbers
 * in the hash stay right.
 */
#include "platform/media/media_pick_model.h"

MediaPickModel::MediaPickModel(QObject *parent) : QAbstractListModel(parent)
{}

int MediaPickModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MediaPickModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const MediaPickItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.label;
    case KeyRole:
        return item.key;
    case ThumbnailUrlRole:
        return item.thumbnailUrl;
    case ItemRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> MediaPickModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(ThumbnailUrlRole, "thumbnailUrl");
    names.insert(ItemRole, "item");
    return names;
}

void MediaPickModel::setItems(const QList<MediaPickItem> &items)
{
    // The reset leaves an empty model; the entries then come in through merge, so repeated keys
    // collapse here too.
    beginResetModel();
    m_items.clear();
    m_rows.clear();
    endResetModel();
    merge(items);
}

void MediaPickModel::merge(const QList<MediaPickItem> &page)
{
    QList<MediaPickItem> appended;
    // Where in appended each new key stands: new keys a, b, a give two rows, the first with the
    // second a's entry.
    QHash<QString, qsizetype> waiting;
    for (const MediaPickItem &item : page) {
        if (const int row = m_rows.value(item.key, -1); row >= 0) {
            m_items[row] = item;
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed);
            continue;
        }
        if (const auto repeated = waiting.constFind(item.key); repeated != waiting.constEnd()) {
            appended[*repeated] = item;
            continue;
        }
        waiting.insert(item.key, appended.size());
        appended.append(item);
    }
    // An insertion needs at least one row.
    if (appended.isEmpty())
        return;
    const int first = int(m_items.size());
    // Both ends are included: 2 new entries after 3 rows are rows 3 to 4.
    beginInsertRows({}, first, first + int(appended.size()) - 1);
    for (const MediaPickItem &item : appended) {
        m_rows.insert(item.key, int(m_items.size()));
        m_items.append(item);
    }
    endInsertRows();
}
