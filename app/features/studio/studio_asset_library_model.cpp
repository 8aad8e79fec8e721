/*
 * Serves library rows held as loosely typed JSON to a flat list view, replacing the list as a
 * whole and giving empty text for a field that is missing or not a string.
 */
#include "features/studio/studio_asset_library_model.h"

namespace {

QString textOf(const Json &row, const char *key)
{
    const auto found = row.is_object() ? row.find(key) : row.end();
    if (!row.is_object() || found == row.end() || !found->is_string())
        return {};
    return utf8Text(found->get_ref<const std::string &>());
}

} // namespace

void StudioAssetLibraryModel::setItems(QList<Json> items)
{
    // Skipping an equal list avoids a model reset, which would cost the view its current item and
    // selection.
    if (items == m_items)
        return;
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int StudioAssetLibraryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list must report no children for a valid parent.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant StudioAssetLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Json &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return textOf(item, "name");
    case ThumbnailRole: {
        const QString thumbnail = textOf(item, "thumbnail_url");
        return thumbnail.isEmpty() ? textOf(item, "url") : thumbnail;
    }
    case StorageKeyRole:
        return textOf(item, "storage_key");
    default:
        return {};
    }
}
