#include "features/image/page/image_gallery_view.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_gallery_accessible.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

ImageGalleryView::ImageGalleryView(QWidget *parent) : QListView(parent)
{
    m_delegate = new ImageGalleryTileDelegate(this);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    // The card's surface shows between the tiles.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    ImageGalleryAccessible::attach(this);
}

void ImageGalleryView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(model);
    if (model) {
        const auto again = [this] {
            relayout();
        };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, again),
            connect(model, &QAbstractItemModel::rowsInserted, this, again),
            connect(model, &QAbstractItemModel::rowsRemoved, this, again),
        };
    }
    relayout();
}

void ImageGalleryView::setGalleryLayout(ImageGalleryTileDelegate::Layout layout)
{
    if (m_delegate->layout() == layout)
        return;
    m_delegate->setLayout(layout);
    relayout();
}

void ImageGalleryView::relayout()
{
    const int width = viewport()->width();
    m_delegate->setViewWidth(width);
    const QSize cell = ImageGalleryTileDelegate::cellSize(m_delegate->layout(), width);
    if (gridSize() != cell)
        setGridSize(cell);
    const int rows = model() ? model()->rowCount() : 0;
    setFixedHeight(ImageGalleryTileDelegate::contentHeight(m_delegate->layout(), width, rows));
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void ImageGalleryView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (m_delegate->viewWidth() != viewport()->width())
        relayout();
}

ImageGalleryTileDelegate::Tile ImageGalleryView::tileAt(int row) const
{
    return model() ? m_delegate->tileOf(model()->index(row, 0)) : ImageGalleryTileDelegate::Tile{};
}

ImageGalleryTileDelegate::Parts ImageGalleryView::partsAt(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    const QRect cell = visualRect(model()->index(row, 0));
    const ImageGalleryTileDelegate::Layout layout = m_delegate->layout();
    return ImageGalleryTileDelegate::partsOf(
        layout,
        ImageGalleryTileDelegate::tileRect(layout, cell, m_delegate->viewWidth()),
        int(tileAt(row).actions.size()));
}

QList<QRect> ImageGalleryView::buttonRects(int row) const
{
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (!parts.more.isEmpty())
        return {parts.more};
    return parts.buttons;
}

QString ImageGalleryView::actionLabel(const ImageTexts &texts, const QString &action, bool selected)
{
    if (action == u"toggle")
        return selected ? texts.removeReferenceLabel() : texts.useAsReferenceLabel();
    if (action == u"template")
        return texts.useTemplateLabel();
    if (action == u"save")
        return texts.saveImageLabel();
    if (action == u"report")
        return texts.reportImageLabel();
    if (action == u"delete")
        return texts.deleteImageLabel();
    if (action == u"preview")
        return texts.previewTitle();
    return texts.moreActionsLabel();
}

QStringList ImageGalleryView::buttonNames(int row) const
{
    const ImageTexts texts = ImageTexts::of(this);
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (!parts.more.isEmpty())
        return {texts.moreActionsLabel()};
    const ImageGalleryTileDelegate::Tile tile = tileAt(row);
    QStringList names;
    for (const QString &action : tile.actions)
        names.append(actionLabel(texts, action, tile.selected));
    return names;
}

QStringList ImageGalleryView::buttonKeys(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    const QString key =
        model()->index(row, 0).data(ImageArtifactListModel::StorageKeyRole).toString();
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (!parts.more.isEmpty())
        return {u"image-creation-artifact-actions-"_s + key};
    QStringList keys;
    for (const QString &action : tileAt(row).actions)
        keys.append(action == u"template" ? u"image-creation-template-"_s + key
                                          : u"image-creation-artifact-%1-%2"_s.arg(action, key));
    return keys;
}

QString ImageGalleryView::rowName(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    return model()->index(row, 0).data(ImageArtifactListModel::CaptionRole).toString();
}

void ImageGalleryView::pressButton(int row, int button)
{
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (!parts.more.isEmpty()) {
        if (button == 0)
            Q_EMIT moreRequested(row);
        return;
    }
    const QStringList actions = tileAt(row).actions;
    if (button >= 0 && button < parts.buttons.size() && button < actions.size())
        Q_EMIT actionRequested(row, actions.at(button));
}

void ImageGalleryView::openRow(int row)
{
    if (model() && row >= 0 && row < model()->rowCount())
        Q_EMIT openRequested(row);
}

int ImageGalleryView::buttonAt(int row, const QPoint &point) const
{
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (parts.more.contains(point))
        return -1;
    for (int i = 0; i < parts.buttons.size(); ++i) {
        if (parts.buttons.at(i).contains(point))
            return i;
    }
    return -2;
}

void ImageGalleryView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void ImageGalleryView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int button = index.isValid() ? buttonAt(index.row(), at) : -2;
    m_delegate->setHovered(index, button);
    const bool active =
        index.isValid() && (button != -2 || partsAt(index.row()).image.contains(at));
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void ImageGalleryView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    m_delegate->setHovered({}, -2);
    viewport()->update();
}

void ImageGalleryView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    if (!click)
        return;
    const int row = index.row();
    const int button = buttonAt(row, at);
    if (button == -1)
        Q_EMIT moreRequested(row);
    else if (button >= 0)
        pressButton(row, button);
    else if (partsAt(row).tile.contains(at))
        Q_EMIT openRequested(row);
}

void ImageGalleryView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        Q_EMIT openRequested(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool ImageGalleryView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const int button = index.isValid() ? buttonAt(index.row(), help->pos()) : -2;
        if (button == -2) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const QStringList names = buttonNames(index.row());
        const int at = button == -1 ? 0 : button;
        if (at < names.size())
            QToolTip::showText(help->globalPos(), names.at(at), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}
