#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>

class DevelopmentTurn;

// The rows of one chat's workspace list: the compact layout's projects section, the hint when
// no project is open, the turns oldest first, and the footer. Setting new rows changes only
// what differs, so rows that stay keep their widgets.
class DevelopmentWorkspaceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { projects, hint, turn, footer };

    struct Row
    {
        Kind kind = Kind::footer;
        std::shared_ptr<DevelopmentTurn> turn;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // changed: rows that stay but whose content may differ (a turn still running).
    void setRows(QList<Row> rows, const std::function<bool(const Row &)> &changed);
    // The row's content changed; it stays where it is.
    void touch(int row);
    const Row &rowAt(int row) const { return m_rows.at(row); }
    QString keyOf(int row) const;

private:
    static QString keyOf(const Row &row);

    QList<Row> m_rows;
};
