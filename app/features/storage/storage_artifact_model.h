#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_collection.h"

#include <QAbstractListModel>
#include <QList>

// The loaded listing page as rows, one per artifact in listing order. The values a card or a
// row paints are computed when asked for, so a reset costs only the copy of the list.
class StorageArtifactModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // "storage-artifact-" + id: the control key of the card or row, also its accessible name.
        KeyRole = Qt::UserRole + 1,
        IdRole,
        KindRole,
        TitleRole,
        // Kind, size and date; the list adds the source label itself.
        MetaLineRole,
        // "#tag" and "▣ collection" joined by two spaces; empty without either.
        TagLineRole,
        // The first present preview URL, for kinds that show a picture; empty otherwise.
        PreviewUrlRole,
        AspectRatioRole,
        FavoritedRole,
        // Whether the artifact has content to open.
        OpenableRole,
        ManageableRole,
        // The parts of the meta line, for the list row that adds the source between them.
        SizeTextRole,
        DateTextRole,
        // The source's category, empty without a source.
        SourceCategoryRole,
    };
    Q_ENUM(Role)

    static QString keyOf(const QString &artifactId);

    explicit StorageArtifactModel(QObject *parent = nullptr);

    void setArtifacts(QList<StorageArtifact> artifacts, QList<StorageCollection> collections);
    const QList<StorageArtifact> &artifacts() const { return m_artifacts; }
    // Null out of range.
    const StorageArtifact *artifactAt(int row) const;
    std::optional<int> rowOf(const QString &artifactId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<StorageArtifact> m_artifacts;
    QList<StorageCollection> m_collections;
};
