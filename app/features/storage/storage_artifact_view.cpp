#include "features/storage/storage_artifact_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "features/storage/storage_artifact_delegate.h"
#include "features/storage/storage_artifact_geometry.h"
#include "features/storage/storage_artifact_model.h"
#include "features/storage/storage_row_controls_accessible.h"
#include "features/storage/storage_texts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

using namespace StorageArtifactGeometry;

StorageArtifactView::StorageArtifactView(QWidget *parent)
    : QListView(parent), m_delegate(new StorageArtifactDelegate(this))
{
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The base class lays nothing out that is used: uniform rows keep its own pass cheap.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    StorageRowControlsAccessible::attach(this, this);
}

bool StorageArtifactView::rowHasControl(int row) const
{
    return m_layout == StorageLayout::list && model() && row >= 0 && row < model()->rowCount() &&
           model()->index(row, 0).data(StorageArtifactModel::ManageableRole).toBool();
}

QString StorageArtifactView::rowControlName(int row) const
{
    Q_UNUSED(row);
    return StorageTexts::of(this).selectArtifact();
}

bool StorageArtifactView::rowControlChecked(int row) const
{
    return rowHasControl(row) &&
           m_delegate->isSelectedId(
               model()->index(row, 0).data(StorageArtifactModel::IdRole).toString());
}

QRect StorageArtifactView::rowControlRect(int row) const
{
    return rowHasControl(row)
               ? StorageArtifactDelegate::checkboxRect(visualRect(model()->index(row, 0)))
               : QRect();
}

void StorageArtifactView::pressRowControl(int row)
{
    if (rowHasControl(row))
        Q_EMIT selectionToggled(model()->index(row, 0));
}

void StorageArtifactView::setArtifactLayout(StorageLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_delegate->setLayout(layout);
    relayout();
}

void StorageArtifactView::setModel(QAbstractItemModel *newModel)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QListView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    connect(newModel, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); });
    connect(newModel, &QAbstractItemModel::rowsInserted, this, [this] { relayout(); });
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); });
    relayout();
}

void StorageArtifactView::relayout()
{
    const int count = model() ? model()->rowCount() : 0;
    m_masonry.clear();
    const qreal width = viewport()->width();
    if (m_layout == StorageLayout::block && count > 0) {
        QList<qreal> ratios;
        ratios.reserve(count);
        for (int row = 0; row < count; ++row)
            ratios.append(
                model()->index(row, 0).data(StorageArtifactModel::AspectRatioRole).toReal());
        m_masonry = masonry(ratios, width);
    }
    m_masonryColumns.clear();
    for (int row = 0; row < m_masonry.size(); ++row) {
        const qreal left = m_masonry.at(row).left();
        int column = 0;
        while (column < m_masonryColumns.size() &&
               m_masonry.at(m_masonryColumns.at(column).constFirst()).left() != left)
            ++column;
        if (column == m_masonryColumns.size())
            m_masonryColumns.append(QList<int>());
        m_masonryColumns[column].append(row);
    }
    const int height =
        int(std::ceil(StorageArtifactGeometry::contentHeight(m_layout, count, width, m_masonry)));
    if (this->height() != height)
        setFixedHeight(height);
    viewport()->update();
}

QRectF StorageArtifactView::itemRect(int row) const
{
    const qreal width = viewport()->width();
    switch (m_layout) {
    case StorageLayout::list:
        return listRow(row, width);
    case StorageLayout::grid:
        return gridTile(row, width);
    case StorageLayout::block:
        return row >= 0 && row < m_masonry.size() ? m_masonry.at(row) : QRectF();
    }
    return {};
}

QList<int> StorageArtifactView::masonryRowsIn(qreal top, qreal bottom) const
{
    QList<int> rows;
    for (const QList<int> &column : m_masonryColumns) {
        // Cards of a column are stacked in row order, so their bottoms grow with the row.
        auto first = std::lower_bound(column.begin(), column.end(), top, [this](int row, qreal y) {
            return m_masonry.at(row).bottom() < y;
        });
        for (auto it = first; it != column.end() && m_masonry.at(*it).top() <= bottom; ++it)
            rows.append(*it);
    }
    return rows;
}

QRect StorageArtifactView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    return itemRect(index.row()).toAlignedRect();
}

QModelIndex StorageArtifactView::indexAt(const QPoint &point) const
{
    if (!model())
        return {};
    const int count = model()->rowCount();
    if (m_layout == StorageLayout::block) {
        for (int row : masonryRowsIn(point.y(), point.y())) {
            if (m_masonry.at(row).contains(point))
                return model()->index(row, 0);
        }
        return {};
    }
    const auto [first, last] =
        visibleRange(m_layout, count, viewport()->width(), point.y(), point.y());
    for (int row = first; row <= last; ++row) {
        if (itemRect(row).contains(point))
            return model()->index(row, 0);
    }
    return {};
}

void StorageArtifactView::scrollTo(const QModelIndex &, ScrollHint)
{
    // The page's scroll area holds this view whole; there is nothing to scroll here.
}

void StorageArtifactView::paintEvent(QPaintEvent *event)
{
    m_lastPainted = 0;
    if (!model())
        return;
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int count = model()->rowCount();
    const auto paintRow = [&](int row) {
        const QRectF rect = itemRect(row);
        if (!rect.intersects(exposed))
            return;
        const QModelIndex index = model()->index(row, 0);
        QStyleOptionViewItem itemOption = option;
        itemOption.rect = rect.toAlignedRect();
        itemOption.state = QStyle::State_Enabled;
        if (index == currentIndex() && hasFocus())
            itemOption.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, itemOption, index);
        ++m_lastPainted;
    };
    if (m_layout == StorageLayout::block) {
        for (int row : masonryRowsIn(exposed.top(), exposed.bottom()))
            paintRow(row);
        return;
    }
    const auto [first, last] =
        visibleRange(m_layout, count, viewport()->width(), exposed.top(), exposed.bottom());
    for (int row = first; row <= last; ++row)
        paintRow(row);
}

void StorageArtifactView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Places depend on the width alone; the height follows from them.
    if (event->size().width() != event->oldSize().width())
        relayout();
}

void StorageArtifactView::updateGeometries()
{
    // No scroll bars: the base class would size them for its own layout.
    QAbstractItemView::updateGeometries();
}

QModelIndex StorageArtifactView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!model() || model()->rowCount() == 0)
        return {};
    const int count = model()->rowCount();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int step = 1;
    if (m_layout == StorageLayout::grid)
        step = gridColumnCount(viewport()->width());
    int next = current;
    switch (cursorAction) {
    case MoveUp:
        next = current - step;
        break;
    case MoveDown:
        next = current + step;
        break;
    case MoveLeft:
    case MovePrevious:
        next = current - 1;
        break;
    case MoveRight:
    case MoveNext:
        next = current + 1;
        break;
    case MoveHome:
    case MovePageUp:
        next = 0;
        break;
    case MoveEnd:
    case MovePageDown:
        next = count - 1;
        break;
    }
    return model()->index(std::clamp(next, 0, count - 1), 0);
}

void StorageArtifactView::setSelection(const QRect &rect,
                                       QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid() && selectionModel())
        selectionModel()->select(index, command);
}

QRegion StorageArtifactView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

QRect StorageArtifactView::menuRect(const QModelIndex &index) const
{
    return StorageArtifactDelegate::menuRect(m_layout, visualRect(index));
}

void StorageArtifactView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        setCurrentIndex(index);
        if (menuRect(index).contains(point))
            Q_EMIT menuRequested(index);
        else if (m_layout == StorageLayout::list &&
                 index.data(StorageArtifactModel::ManageableRole).toBool() &&
                 StorageArtifactDelegate::checkboxRect(visualRect(index)).contains(point))
            Q_EMIT selectionToggled(index);
        else
            Q_EMIT artifactActivated(index);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void StorageArtifactView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        if (event->key() == Qt::Key_Menu ||
            (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT menuRequested(index);
            return;
        }
        if (event->key() == Qt::Key_Space && m_layout == StorageLayout::list &&
            index.data(StorageArtifactModel::ManageableRole).toBool()) {
            Q_EMIT selectionToggled(index);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Q_EMIT artifactActivated(index);
            return;
        }
    }
    QListView::keyPressEvent(event);
}
