#pragma once

#include "features/image/image_artifact.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

Q_DECLARE_METATYPE(ImageStudio::ImageArtifact)

// The studio's gallery images for the history's list views. Each entry's lower-cased search
// text is made once, the first time a search asks for it, and kept until the entry changes or
// the scenario titles do.
class ImageArtifactListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ArtifactRole = Qt::UserRole + 1,
        StorageKeyRole,
        // The thumbnail, else the image's URL.
        ThumbnailUrlRole,
        // Name, model label, scenario key and title, template prompt; lower-cased.
        SearchTextRole,
        SourceTypeRole,
        // The model label, else the name.
        CaptionRole,
    };
    Q_ENUM(Role)

    // The shown title of a scenario's wire value.
    using ScenarioTitle = std::function<QString(const QString &wire)>;

    explicit ImageArtifactListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ImageStudio::ImageArtifact> &artifacts() const { return m_artifacts; }
    const ImageStudio::ImageArtifact &artifact(int row) const { return m_artifacts.at(row); }
    // Made on first use and kept.
    const QString &searchText(int row) const;
    // The row of the entry with storageKey, or -1.
    int rowOf(const QString &storageKey) const;

    // Searches match the titles too; a new function (another language) drops the made texts.
    void setScenarioTitle(ScenarioTitle title);
    // Counts every change of the entries, so a caller can tell whether they moved on.
    quint64 revision() const { return m_revision; }

    // Replaces every entry (one model reset).
    void setArtifacts(const QList<ImageStudio::ImageArtifact> &artifacts);
    // Removes every entry with storageKey; false when there was none.
    bool removeStorageKey(const QString &storageKey);
    // Adds a page: a key already present takes the newer entry in its place, new keys follow
    // in their order.
    void merge(const QList<ImageStudio::ImageArtifact> &page);

    // The same merge on plain lists.
    static QList<ImageStudio::ImageArtifact>
    merged(const QList<ImageStudio::ImageArtifact> &current,
           const QList<ImageStudio::ImageArtifact> &page);
    static QString searchTextOf(const ImageStudio::ImageArtifact &artifact,
                                const ScenarioTitle &title = {});

private:
    // Both tables are made on first need, so a reset costs the same for any count.
    void ensureIndex() const;
    void ensureSearchTexts() const;

    QList<ImageStudio::ImageArtifact> m_artifacts;
    ScenarioTitle m_scenarioTitle;
    quint64 m_revision = 0;
    // Null until first asked for.
    mutable QStringList m_searchTexts;
    mutable QHash<QString, int> m_rows;
    mutable bool m_indexed = false;
};
