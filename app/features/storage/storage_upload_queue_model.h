#pragma once

#include "features/storage/storage_upload_queue_row.h"

#include <QAbstractListModel>

// The rows of the upload queue card. The page hands it the whole list on every change; rows
// that only changed their values are reported one by one, so a progress report repaints its
// own row and nothing else.
class StorageUploadQueueModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RowRole = Qt::UserRole + 1,
    };

    explicit StorageUploadQueueModel(QObject *parent = nullptr);

    // Rows that kept their place report only what changed; anything else resets the model.
    void setRows(const QList<StorageUploadQueueRow> &rows);
    // One row's new values, in place.
    void setRow(int row, const StorageUploadQueueRow &values);
    const QList<StorageUploadQueueRow> &rows() const { return m_rows; }
    // The language of the accessible texts.
    void setChinese(bool chinese);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<StorageUploadQueueRow> m_rows;
    bool m_chinese = false;
};

Q_DECLARE_METATYPE(StorageUploadQueueRow)
