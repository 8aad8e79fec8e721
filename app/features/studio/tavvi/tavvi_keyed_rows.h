#pragma once

#include <QAbstractListModel>
#include <QStringList>

// Rows known only by their keys, for a windowed list whose rows bind their content from the
// owner's data: a new key list resets the model only when it differs.
class TavviKeyedRows : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setKeys(const QStringList &keys);
    const QStringList &keys() const { return m_keys; }
    QString key(int row) const { return m_keys.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_keys;
};
