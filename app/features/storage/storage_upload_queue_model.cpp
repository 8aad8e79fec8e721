/*
 * Holds the rows the card shows and decides how much the view has to redo when they change. The
 * same ids in the same order lead to dataChanged for the altered rows only; any other list resets
 * the model. The delegate receives the whole row through RowRole, while the display and accessible
 * roles return one line of text in the language last set.
 */
#include "features/storage/storage_upload_queue_model.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_texts.h"

using namespace Qt::StringLiterals;

StorageUploadQueueModel::StorageUploadQueueModel(QObject *parent) : QAbstractListModel(parent)
{}

void StorageUploadQueueModel::setRows(const QList<StorageUploadQueueRow> &rows)
{
    // The sizes are compared first because std::equal reads as many old rows as there are new
    // ones. Ids a, b followed by b, a count as different and cause a reset.
    const bool sameIds = rows.size() == m_rows.size() &&
                         std::equal(rows.begin(),
                                    rows.end(),
                                    m_rows.begin(),
                                    [](const StorageUploadQueueRow &a,
                                       const StorageUploadQueueRow &b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows.at(row) == m_rows.at(row))
            continue;
        m_rows[row] = rows.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
}

void StorageUploadQueueModel::setRow(int row, const StorageUploadQueueRow &values)
{
    // Unchanged values emit nothing, which saves a repaint. The id is not compared, so the caller
    // must know which row stands at this place.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row) == values)
        return;
    m_rows[row] = values;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void StorageUploadQueueModel::setChinese(bool chinese)
{
    if (chinese == m_chinese)
        return;
    m_chinese = chinese;
    // Without rows there is no first or last index to report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

int StorageUploadQueueModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StorageUploadQueueModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StorageUploadQueueRow &row = m_rows.at(index.row());
    switch (role) {
    case RowRole:
        return QVariant::fromValue(row);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const StorageTexts texts(m_chinese);
        QString text = row.name + u", "_s + readableBytes(row.size) + u", "_s +
                       texts.uploadStatusLabel(row.status);
        if (row.message)
            text += u", "_s + *row.message;
        return text;
    }
    default:
        return {};
    }
}
