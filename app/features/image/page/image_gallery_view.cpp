/*
 * Shows the gallery tiles at full height and turns clicks on painted areas into signals. Nothing
 * here is a child button: partsAt rebuilds a tile's geometry from the delegate, and hit tests,
 * tooltips, names and keys all start from it. relayout keeps the delegate's width, the grid size
 * and the fixed height in step, so it has to run after a change of layout, width or row count.
 */
#include "features/image/page/image_gallery_view.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_gallery_accessible.h"

#include <QResizeEvent>

using namespace Qt::StringLiterals;

ImageGalleryView::ImageGalleryView(QWidget *parent) : PaintedTileListView(parent)
{
    // setItemDelegate takes no ownership; the parent is what deletes the delegate with the view.
    m_delegate = new ImageGalleryTileDelegate(this);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    ImageGalleryAccessible::attach(this);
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
    // Comes first because sizeHint, painting and partsAt all read the width from the delegate.
    m_delegate->setViewWidth(width);
    const QSize cell = ImageGalleryTileDelegate::cellSize(m_delegate->layout(), width);
    if (gridSize() != cell)
        setGridSize(cell);
    const int rows = model() ? model()->rowCount() : 0;
    // With no model or no rows the height is 0.
    setFixedHeight(ImageGalleryTileDelegate::contentHeight(m_delegate->layout(), width, rows));
    // Needed even if the grid size stayed the same, as the number of rows may have changed.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void ImageGalleryView::resizeEvent(QResizeEvent *event)
{
    PaintedTileListView::resizeEvent(event);
    // Only a new width matters. The height is set by relayout itself, so reacting to it would
    // start the layout again for nothing.
    if (m_delegate->viewWidth() != viewport()->width())
        relayout();
}

ImageGalleryTileDelegate::Tile ImageGalleryView::tileAt(int row) const
{
    return model() ? m_delegate->tileOf(model()->index(row, 0)) : ImageGalleryTileDelegate::Tile{};
}

ImageGalleryTileDelegate::Parts ImageGalleryView::partsAt(int row) const
{
    // A missing row gives empty parts, which contain no point, so buttonAt reports -2 for it.
    if (!hasRow(row))
        return {};
    const QRect cell = visualRect(model()->index(row, 0));
    const ImageGalleryTileDelegate::Layout layout = m_delegate->layout();
    return ImageGalleryTileDelegate::partsOf(
        layout,
        ImageGalleryTileDelegate::tileRect(layout, cell, m_delegate->viewWidth()),
        int(tileAt(row).actions.size()));
}

// Names and keys are listed in this same order, so one index serves all three. With "More actions"
// in use each list has a single entry.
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
    if (!hasRow(row))
        return {};
    const QString key =
        model()->index(row, 0).data(ImageArtifactListModel::StorageKeyRole).toString();
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (!parts.more.isEmpty())
        return {u"image-creation-artifact-actions-"_s + key};
    QStringList keys;
    // For storage key K, "save" gives image-creation-artifact-save-K and "template" gives
    // image-creation-template-K. The two-argument arg fills both places at once, so a % sequence
    // in the key is left alone.
    for (const QString &action : tileAt(row).actions)
        keys.append(action == u"template" ? u"image-creation-template-"_s + key
                                          : u"image-creation-artifact-%1-%2"_s.arg(action, key));
    return keys;
}

QString ImageGalleryView::rowName(int row) const
{
    if (!hasRow(row))
        return {};
    return model()->index(row, 0).data(ImageArtifactListModel::CaptionRole).toString();
}

// Takes the index of buttonRects, where "More actions" is 0, not the -1 that buttonAt returns.
void ImageGalleryView::pressButton(int row, int button)
{
    const ImageGalleryTileDelegate::Parts parts = partsAt(row);
    if (!parts.more.isEmpty()) {
        if (button == 0)
            Q_EMIT moreRequested(row);
        return;
    }
    const QStringList actions = tileAt(row).actions;
    // The actions are fetched anew after the geometry, so the index is checked against both lists;
    // one out of range does nothing.
    if (button >= 0 && button < parts.buttons.size() && button < actions.size())
        Q_EMIT actionRequested(row, actions.at(button));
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

bool ImageGalleryView::hoverAt(const QModelIndex &index, const QPoint &point)
{
    const int button = index.isValid() ? buttonAt(index.row(), point) : -2;
    m_delegate->setHovered(index, button);
    // True over a button or the image, but not over the caption or the gap between tiles.
    return index.isValid() && (button != -2 || partsAt(index.row()).image.contains(point));
}

void ImageGalleryView::clearHover()
{
    m_delegate->setHovered({}, -2);
}

void ImageGalleryView::clickItem(int row, const QPoint &point)
{
    const int button = buttonAt(row, point);
    if (button == -1)
        Q_EMIT moreRequested(row);
    else if (button >= 0)
        pressButton(row, button);
    else if (partsAt(row).tile.contains(point))
        Q_EMIT openRequested(row);
}

QString ImageGalleryView::buttonToolTip(int row, const QPoint &point) const
{
    const int button = buttonAt(row, point);
    if (button == -2)
        return {};
    const QStringList names = buttonNames(row);
    // buttonNames holds just one label when the "More actions" button is hit, so -1 becomes 0.
    const int at = button == -1 ? 0 : button;
    return at < names.size() ? names.at(at) : QString();
}
