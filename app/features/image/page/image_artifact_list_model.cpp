/*
 * Holds the gallery's artifacts as a flat list model, with storage keys as their identity. Two
 * caches hang on the rows: an index from key to row, and one lower-case search text per row. Both
 * are filled only when needed, and each change to the list must either update them or mark them
 * stale. Pages from the service come in through merge(), which keeps known rows in place, while
 * setArtifacts() replaces everything.
 */
#include "features/image/page/image_artifact_list_model.h"

using namespace ImageStudio;

ImageArtifactListModel::ImageArtifactListModel(QObject *parent) : QAbstractListModel(parent)
{}

int ImageArtifactListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_artifacts.size());
}

QVariant ImageArtifactListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_artifacts.size())
        return {};
    const ImageArtifact &artifact = m_artifacts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return artifact.name;
    case ArtifactRole:
        return QVariant::fromValue(artifact);
    case StorageKeyRole:
        return artifact.storageKey;
    case ThumbnailUrlRole:
        return artifact.thumbnailUrl.value_or(artifact.url);
    case SearchTextRole:
        return searchText(index.row());
    case SourceTypeRole:
        return artifact.sourceType;
    case CaptionRole:
        // A missing or empty model label falls back to the name.
        return artifact.modelLabel && !artifact.modelLabel->isEmpty() ? *artifact.modelLabel
                                                                      : artifact.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> ImageArtifactListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ArtifactRole, "artifact");
    names.insert(StorageKeyRole, "storageKey");
    names.insert(ThumbnailUrlRole, "thumbnailUrl");
    names.insert(SearchTextRole, "searchText");
    names.insert(SourceTypeRole, "sourceType");
    names.insert(CaptionRole, "caption");
    return names;
}

// Gives -1 for an unknown key, and the first row if several share the key.
int ImageArtifactListModel::rowOf(const QString &storageKey) const
{
    ensureIndex();
    return m_rows.value(storageKey, -1);
}

// The row must exist; it is not checked. The reference points into the cache and holds only until
// the list or the cache changes.
const QString &ImageArtifactListModel::searchText(int row) const
{
    ensureSearchTexts();
    QString &text = m_searchTexts[row];
    // Null means not yet built, which differs from empty. A built text is not null: five joined
    // parts contain at least four spaces, even if all parts are empty.
    if (text.isNull())
        text = searchTextOf(m_artifacts.at(row), m_scenarioTitle);
    return text;
}

QString ImageArtifactListModel::searchTextOf(const ImageArtifact &artifact,
                                             const ScenarioTitle &title)
{
    const QString scenario = artifact.scenario.value_or(QString());
    return QStringList{artifact.name,
                       artifact.modelLabel.value_or(QString()),
                       scenario,
                       scenario.isEmpty() || !title ? QString() : title(scenario),
                       artifact.generationTemplate ? artifact.generationTemplate->prompt
                                                   : QString()}
        .join(u' ')
        .toLower();
}

void ImageArtifactListModel::setScenarioTitle(ScenarioTitle title)
{
    m_scenarioTitle = std::move(title);
    // The texts contain scenario titles. Emptying the list makes ensureSearchTexts() lay it out
    // anew on the next use.
    m_searchTexts.clear();
}

bool ImageArtifactListModel::removeStorageKey(const QString &storageKey)
{
    bool removed = false;
    // Runs from the end, so a removal does not shift the rows still to be checked.
    for (int row = int(m_artifacts.size()) - 1; row >= 0; --row) {
        if (m_artifacts.at(row).storageKey != storageKey)
            continue;
        beginRemoveRows({}, row, row);
        m_artifacts.removeAt(row);
        // The cache may not be laid out yet; if it is, its entry goes too, so the later texts stay
        // with their artifacts.
        if (m_searchTexts.size() > row)
            m_searchTexts.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed) {
        // Rows after it moved up.
        m_indexed = false;
        ++m_revision;
    }
    return removed;
}

void ImageArtifactListModel::setArtifacts(const QList<ImageArtifact> &artifacts)
{
    beginResetModel();
    m_artifacts = artifacts;
    // Both caches are dropped before the reset ends, so views that ask during the reset signal get
    // fresh answers.
    m_searchTexts.clear();
    m_rows.clear();
    m_indexed = false;
    ++m_revision;
    endResetModel();
}

// Rows A, B merged with a page B2, C, C2 become A, B2, C2: B is replaced in place, and of the
// repeated new key the later artifact is kept.
void ImageArtifactListModel::merge(const QList<ImageArtifact> &page)
{
    // The loop uses m_rows and m_searchTexts directly, so both must match the rows first.
    ensureIndex();
    ensureSearchTexts();
    ++m_revision;
    QList<ImageArtifact> appended;
    QHash<QString, qsizetype> waiting;
    for (const ImageArtifact &artifact : page) {
        const int row = m_rows.value(artifact.storageKey, -1);
        if (row >= 0) {
            m_artifacts[row] = artifact;
            // Back to null, so searchText() builds it again from the new artifact.
            m_searchTexts[row] = QString();
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed);
            continue;
        }
        // A key repeated within the page itself keeps its first place.
        const auto repeated = waiting.constFind(artifact.storageKey);
        if (repeated != waiting.constEnd()) {
            // Not in the model yet, so no change needs to be signalled.
            appended[*repeated] = artifact;
            continue;
        }
        waiting.insert(artifact.storageKey, appended.size());
        appended.append(artifact);
    }
    if (appended.isEmpty())
        return;
    const int first = int(m_artifacts.size());
    beginInsertRows({}, first, first + int(appended.size()) - 1);
    for (const ImageArtifact &artifact : appended) {
        // The size before the append is the new artifact's row, which keeps the index valid
        // without a rebuild.
        m_rows.insert(artifact.storageKey, int(m_artifacts.size()));
        m_artifacts.append(artifact);
        m_searchTexts.append(QString());
    }
    endInsertRows();
}

// The same merging rule on plain lists, without a model or signals. Keys repeated within the
// current list are joined as well.
QList<ImageArtifact> ImageArtifactListModel::merged(const QList<ImageArtifact> &current,
                                                    const QList<ImageArtifact> &page)
{
    QList<ImageArtifact> result;
    result.reserve(current.size() + page.size());
    QHash<QString, qsizetype> rows;
    rows.reserve(current.size() + page.size());
    const auto add = [&result, &rows](const ImageArtifact &artifact) {
        const auto found = rows.constFind(artifact.storageKey);
        if (found != rows.constEnd()) {
            result[*found] = artifact;
            return;
        }
        rows.insert(artifact.storageKey, result.size());
        result.append(artifact);
    };
    for (const ImageArtifact &artifact : current)
        add(artifact);
    for (const ImageArtifact &artifact : page)
        add(artifact);
    return result;
}

void ImageArtifactListModel::ensureIndex() const
{
    if (m_indexed)
        return;
    m_indexed = true;
    m_rows.clear();
    m_rows.reserve(m_artifacts.size());
    for (int row = 0; row < m_artifacts.size(); ++row) {
        // setArtifacts() takes lists as they are, so keys may repeat; the first row is kept.
        if (!m_rows.contains(m_artifacts.at(row).storageKey))
            m_rows.insert(m_artifacts.at(row).storageKey, row);
    }
}

void ImageArtifactListModel::ensureSearchTexts() const
{
    // The size alone tells whether the cache fits. That is enough because setArtifacts() empties
    // it, so a new list of equal length cannot pass with old texts.
    if (m_searchTexts.size() != m_artifacts.size())
        m_searchTexts = QStringList(m_artifacts.size());
}
