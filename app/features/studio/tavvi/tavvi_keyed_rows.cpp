/*
 * Serves a flat list of keys to a view, one per row, as the display text.
 */
#include "features/studio/tavvi/tavvi_keyed_rows.h"

void TavviKeyedRows::setKeys(const QStringList &keys)
{
    // Equal keys may still stand for changed content, so the rows are announced as changed without
    // a reset. An empty list has no index range to announce.
    if (keys == m_keys) {
        if (!m_keys.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_keys.size()) - 1));
        return;
    }
    beginResetModel();
    m_keys = keys;
    endResetModel();
}

int TavviKeyedRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant TavviKeyedRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size() || role != Qt::DisplayRole)
        return {};
    return m_keys.at(index.row());
}
