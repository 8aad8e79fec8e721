#pragma once

#include "features/image/image_artifact.h"

#include <QAbstractListModel>
#include <QPointer>

// One client page of the history: at most size rows of a source list starting at a first
// row. Any change of the source's rows resets the window, which holds a handful of rows.
class ImageGalleryPageWindow : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ImageGalleryPageWindow(int size, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }
    void setFirstRow(int first);
    int firstRow() const { return m_first; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry shown at row (its ArtifactRole).
    ImageStudio::ImageArtifact artifact(int row) const;

private:
    void resetWindow();
    void forwardDataChanged(const QModelIndex &from, const QModelIndex &to);

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    int m_size;
    int m_first = 0;
};
