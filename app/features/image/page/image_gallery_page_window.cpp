/*
 * Shows a slice of another list model as a model of its own. Nothing is copied: row counts and
 * data are read from the source at the moment of asking, shifted by the first row. Structural
 * changes in the source therefore only need a reset here, while data changes are translated into
 * the slice's own row numbers and passed on.
 */
#include "features/image/page/image_gallery_page_window.h"

#include "features/image/page/image_artifact_list_model.h"

#include <algorithm>

using namespace ImageStudio;

ImageGalleryPageWindow::ImageGalleryPageWindow(int size, QObject *parent)
    : QAbstractListModel(parent), m_size(size)
{}

void ImageGalleryPageWindow::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Only the connections made here are dropped; otherwise the previous source would go on
    // resetting this window.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        const auto reset = [this] {
            resetWindow();
        };
        m_connections = {
            connect(source, &QAbstractItemModel::modelReset, this, reset),
            connect(source, &QAbstractItemModel::rowsInserted, this, reset),
            connect(source, &QAbstractItemModel::rowsRemoved, this, reset),
            connect(source, &QAbstractItemModel::rowsMoved, this, reset),
            connect(source, &QAbstractItemModel::layoutChanged, this, reset),
            connect(source,
                    &QAbstractItemModel::dataChanged,
                    this,
                    [this](const QModelIndex &from, const QModelIndex &to) {
                        forwardDataChanged(from, to);
                    }),
        };
    }
    endResetModel();
}

void ImageGalleryPageWindow::setFirstRow(int first)
{
    if (m_first == first)
        return;
    beginResetModel();
    m_first = first;
    endResetModel();
}

int ImageGalleryPageWindow::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    // With 45 source rows and a size of 20, a first row of 40 gives 5 rows; a first row of 60
    // gives -15, clamped to 0, so a page past the end is simply empty.
    return std::clamp(m_source->rowCount() - m_first, 0, m_size);
}

QVariant ImageGalleryPageWindow::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source || index.row() >= rowCount())
        return {};
    return m_source->index(m_first + index.row(), 0).data(role);
}

QHash<int, QByteArray> ImageGalleryPageWindow::roleNames() const
{
    return m_source ? m_source->roleNames() : QAbstractListModel::roleNames();
}

ImageArtifact ImageGalleryPageWindow::artifact(int row) const
{
    return data(index(row, 0), ImageArtifactListModel::ArtifactRole).value<ImageArtifact>();
}

void ImageGalleryPageWindow::resetWindow()
{
    beginResetModel();
    endResetModel();
}

void ImageGalleryPageWindow::forwardDataChanged(const QModelIndex &from, const QModelIndex &to)
{
    // Cuts the changed range to the window. With a first row of 20 and 20 rows shown, source rows
    // 15 to 25 become 0 to 5; source rows 0 to 10 give a last row of -10, and nothing is emitted.
    const int first = std::max(from.row() - m_first, 0);
    const int last = std::min(to.row() - m_first, rowCount() - 1);
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, 0));
}
