/*
 * Serves a fixed list of artifact entries to a list view, formatting each row's text when the view
 * asks for it.
 */
#include "features/storage/storage_entries_model.h"

#include "features/storage/readable_bytes.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

StorageEntriesModel::StorageEntriesModel(QList<StorageArtifactEntry> entries, QObject *parent)
    : QAbstractListModel(parent), m_entries(std::move(entries))
{}

int StorageEntriesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant StorageEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const StorageArtifactEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.path + u'\n' + readableBytes(entry.bytes);
    case Qt::AccessibleTextRole:
        // The same path and size as the display text, joined on one line with a comma instead of a
        // line break.
        return entry.path + u", "_s + readableBytes(entry.bytes);
    case Qt::FontRole:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    case Qt::ToolTipRole:
        return entry.path;
    default:
        return {};
    }
}
