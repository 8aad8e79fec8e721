/*
 * Keeps the workspace list as a flat sequence of rows and turns a whole new list into small model
 * changes. setRows compares old and new rows by identity, removes and inserts only the differing
 * middle, then reports the kept rows whose content changed. data offers only the row's key, so a
 * view fetches the row itself through rowAt.
 */
#include "features/dev_agent/view/development_workspace_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int DevelopmentWorkspaceModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DevelopmentWorkspaceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    return keyOf(index.row());
}

QString DevelopmentWorkspaceModel::keyOf(int row) const
{
    return row >= 0 && row < m_rows.size() ? keyOf(m_rows.at(row)) : QString();
}

QString DevelopmentWorkspaceModel::keyOf(const Row &row)
{
    switch (row.kind) {
    case Kind::projects:
        return u"projects"_s;
    case Kind::hint:
        return u"hint"_s;
    case Kind::footer:
        return u"footer"_s;
    case Kind::turn:
        break;
    }
    // A turn object lives as long as its chat shows it: its address names it.
    return u"turn-"_s + QString::number(quintptr(row.turn.get()), 16);
}

namespace {

// Compares identity, not content: a turn that has progressed is still the same row, and setRows
// reports it through changed.
bool sameRow(const DevelopmentWorkspaceModel::Row &a, const DevelopmentWorkspaceModel::Row &b)
{
    return a.kind == b.kind && a.turn == b.turn;
}

} // namespace

void DevelopmentWorkspaceModel::setRows(QList<Row> rows,
                                        const std::function<bool(const Row &)> &changed)
{
    // Keep the common head and tail; replace what lies between.
    const qsizetype shorter = std::min(rows.size(), m_rows.size());
    qsizetype head = 0;
    while (head < shorter && sameRow(rows.at(head), m_rows.at(head)))
        ++head;
    qsizetype tail = 0;
    // Stopping at shorter - head keeps a row from counting in both head and tail. Going from hint,
    // A, footer to hint, A, B, footer gives head 2 and tail 1, so the old middle is empty and B is
    // inserted at row 2.
    while (tail < shorter - head &&
           sameRow(rows.at(rows.size() - 1 - tail), m_rows.at(m_rows.size() - 1 - tail)))
        ++tail;

    const qsizetype oldMiddle = m_rows.size() - head - tail;
    const qsizetype newMiddle = rows.size() - head - tail;
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
        m_rows.remove(head, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head + newMiddle - 1));
        for (qsizetype i = 0; i < newMiddle; ++i)
            m_rows.insert(head + i, rows.at(head + i));
        endInsertRows();
    }
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        // Inserted rows are skipped, as the view has just learnt of them.
        const bool inserted = row >= head && row < head + newMiddle;
        if (!inserted && changed && changed(m_rows.at(row)))
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

void DevelopmentWorkspaceModel::touch(int row)
{
    if (row >= 0 && row < m_rows.size())
        Q_EMIT dataChanged(index(row), index(row));
}
