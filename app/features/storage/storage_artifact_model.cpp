/*
 * Serves the loaded artifacts as a flat, read-only list whose roles are worked out from the
 * artifact on each data() call. setArtifacts() replaces artifacts and collections together inside
 * one model reset, since the tag line of a row needs both. Most formatting is left to
 * StorageLabels; the view and QML-style role names reach the same values through the Role numbers.
 */
#include "features/storage/storage_artifact_model.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_artifact_labels.h"

using namespace Qt::StringLiterals;

QString StorageArtifactModel::keyOf(const QString &artifactId)
{
    return u"storage-artifact-"_s + artifactId;
}

StorageArtifactModel::StorageArtifactModel(QObject *parent) : QAbstractListModel(parent)
{}

void StorageArtifactModel::setArtifacts(QList<StorageArtifact> artifacts,
                                        QList<StorageCollection> collections)
{
    // Both lists must change between the begin and end calls: views drop their indexes on a reset
    // and may read the new rows as soon as it ends.
    beginResetModel();
    m_artifacts = std::move(artifacts);
    m_collections = std::move(collections);
    endResetModel();
}

// The pointer goes into m_artifacts, so it must not be kept across the next setArtifacts().
const StorageArtifact *StorageArtifactModel::artifactAt(int row) const
{
    if (row < 0 || row >= m_artifacts.size())
        return nullptr;
    return &m_artifacts.at(row);
}

std::optional<int> StorageArtifactModel::rowOf(const QString &artifactId) const
{
    // A linear search; if an id occurs twice, the first row wins.
    for (int row = 0; row < m_artifacts.size(); ++row) {
        if (m_artifacts.at(row).id == artifactId)
            return row;
    }
    return std::nullopt;
}

int StorageArtifactModel::rowCount(const QModelIndex &parent) const
{
    // Zero under a valid parent is what tells Qt that this is a list and not a tree.
    return parent.isValid() ? 0 : int(m_artifacts.size());
}

QVariant StorageArtifactModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which artifactAt() returns null, so one test covers it
    // along with rows past the end.
    const StorageArtifact *artifact = artifactAt(index.row());
    if (!artifact || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return artifact->title;
    case Qt::AccessibleTextRole:
    case KeyRole:
        return keyOf(artifact->id);
    case Qt::AccessibleDescriptionRole:
        return artifact->title + u", "_s + StorageLabels::metaLine(*artifact);
    case IdRole:
        return artifact->id;
    case KindRole:
        return artifact->kind;
    case MetaLineRole:
        return StorageLabels::metaLine(*artifact);
    case TagLineRole:
        // The names are looked up on each request, which costs a pass over all loaded collections
        // per row.
        return StorageLabels::tagLine(*artifact,
                                      StorageLabels::collectionNames(m_collections, *artifact));
    case PreviewUrlRole:
        // The thumbnail check comes first, so a document with a preview URL still yields an empty
        // string here.
        return StorageLabels::hasPictureThumbnail(*artifact)
                   ? StorageLabels::previewUrl(*artifact).value_or(QString())
                   : QString();
    case AspectRatioRole:
        return artifact->previewAspectRatio();
    case FavoritedRole:
        return artifact->userState.favorited;
    case OpenableRole:
        return artifact->contentUrl.has_value();
    case ManageableRole:
        return artifact->permissions.manage;
    case SizeTextRole:
        return readableBytes(artifact->version ? artifact->version->bytes : 0);
    case DateTextRole:
        return StorageLabels::shortDate(artifact->updatedAt);
    case SourceCategoryRole:
        return artifact->source ? artifact->source->category : QString();
    default:
        return {};
    }
}

Qt::ItemFlags StorageArtifactModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are enabled but not selectable.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> StorageArtifactModel::roleNames() const
{
    // Starting from the base names keeps Qt's standard roles, such as "display", available beside
    // the new ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(IdRole, "artifactId");
    names.insert(KindRole, "kind");
    names.insert(TitleRole, "title");
    names.insert(MetaLineRole, "metaLine");
    names.insert(TagLineRole, "tagLine");
    names.insert(PreviewUrlRole, "previewUrl");
    names.insert(AspectRatioRole, "aspectRatio");
    names.insert(FavoritedRole, "favorited");
    names.insert(OpenableRole, "openable");
    names.insert(ManageableRole, "manageable");
    names.insert(SizeTextRole, "sizeText");
    names.insert(DateTextRole, "dateText");
    names.insert(SourceCategoryRole, "sourceCategory");
    return names;
}
