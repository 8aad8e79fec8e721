/*
 * Turns clicks, keys and tooltip requests on painted rows into activations and tips, and tells
 * others where a part lies and what it is called. hitAt maps a viewport point to a row and part
 * with the delegate's geometry, and presses, releases, hover and tips start from it. Mouse,
 * keyboard and accessible actions meet in activate, which asks canActivate before it emits
 * partActivated. The pressed and hovered pairs use row -1 for none and are cleared on a model
 * reset, since row numbers may then mean other rows.
 */
#include "features/dev_agent/view/development_sidebar_list.h"

#include "core/theme/theme_scope.h"
#include "features/dev_agent/view/development_sidebar_accessible.h"
#include "features/dev_agent/view/development_sidebar_delegate.h"
#include "features/dev_agent/view/development_sidebar_model.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

using Row = DevelopmentSidebarRow;

DevelopmentSidebarList::DevelopmentSidebarList(DevelopmentSidebarModel *model,
                                               bool compact,
                                               bool fitsContent,
                                               QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new DevelopmentSidebarDelegate(compact, this))
    , m_fitsContent(fitsContent)
{
    // Comes before the setup below, so that nothing there can make Qt create and keep a default
    // accessible interface for this list.
    DevelopmentSidebarAccessible::attach(this);
    setItemDelegate(m_delegate);
    setModel(model);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list that fits its content is as tall as its rows, so it needs no scroll bar of its own.
    setVerticalScrollBarPolicy(fitsContent ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The highlight comes from the row data and not from the view's selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding,
                  fitsContent ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    // The list lies on the sidebar's own surface.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // A new shape has new heights; the pressed and hovered rows may be others now.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_pressed = {-1, Part::row};
        setHovered(-1, Part::row);
        updateGeometry();
    });
}

// Callers pass -1 when nothing is hit or current, and test the result for null.
const Row *DevelopmentSidebarList::rowAt(int row) const
{
    return m_model->rowAt(row);
}

QRect DevelopmentSidebarList::partRect(int row, Part part) const
{
    const Row *item = rowAt(row);
    if (!item)
        return {};
    const auto style =
        DevelopmentSidebarDelegate::Style::standard(ThemeScope::of(this), m_delegate->isCompact());
    // visualRect follows scrolling, so the result is in present viewport coordinates and goes
    // stale once the list scrolls.
    return DevelopmentSidebarDelegate::partRect(
        style, *item, visualRect(m_model->index(row)), part);
}

std::pair<int, DevelopmentSidebarList::Part>
DevelopmentSidebarList::hitAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    const Row *item = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!item)
        return {-1, Part::row};
    const auto style =
        DevelopmentSidebarDelegate::Style::standard(ThemeScope::of(this), m_delegate->isCompact());
    return {index.row(),
            DevelopmentSidebarDelegate::partAt(style, *item, visualRect(index), point)};
}

// Gives the row's full text, even where the painted name is cut with an ellipsis.
QString DevelopmentSidebarList::partName(int row, Part part) const
{
    const Row *item = rowAt(row);
    if (!item || (part != Part::row && !item->hasPart(part)))
        return {};
    switch (part) {
    case Part::row:
        return item->text;
    case Part::toggle:
        return item->toggleText;
    case Part::menu:
        return item->menuText;
    case Part::indicator:
        return item->indicatorText;
    }
    return {};
}

QString DevelopmentSidebarList::toolTipAt(const QPoint &viewportPoint) const
{
    const auto [row, part] = hitAt(viewportPoint);
    const Row *item = rowAt(row);
    if (!item)
        return {};
    // A row has a tip of its own, while a smaller part shows its name, the same text a screen
    // reader reads.
    return part == Part::row ? item->toolTip : partName(row, part);
}

bool DevelopmentSidebarList::canActivate(int row, Part part) const
{
    const Row *item = rowAt(row);
    // Part::row is checked too, so a row that does not hold it cannot be activated.
    if (!item || !item->hasPart(part))
        return false;
    // The expand control only changes what the sidebar lists, so it works while busy.
    return item->enabled || part == Part::toggle;
}

bool DevelopmentSidebarList::activate(int row, Part part)
{
    // A refusal emits nothing and returns false, so callers may pass a part that the row lacks.
    if (!canActivate(row, part))
        return false;
    // The indicator is a part of its chat's row for a click.
    Q_EMIT partActivated(row, part == Part::indicator ? Part::row : part);
    return true;
}

void DevelopmentSidebarList::relayoutRows()
{
    // For changes that alter row heights without a model reset: the view lays its items out again,
    // the parent layout asks for the size anew, and the rows are repainted.
    doItemsLayout();
    updateGeometry();
    viewport()->update();
}

int DevelopmentSidebarList::contentHeight() const
{
    int height = 0;
    // Each hint includes the gap below its row. In the wide layout New chat, a project and its
    // last chat give 36 + 36 + 40 = 112.
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += sizeHintForRow(row);
    return height + 2 * frameWidth();
}

QSize DevelopmentSidebarList::sizeHint() const
{
    if (!m_fitsContent)
        return QListView::sizeHint();
    return {QListView::sizeHint().width(), contentHeight()};
}

QSize DevelopmentSidebarList::minimumSizeHint() const
{
    if (!m_fitsContent)
        return QListView::minimumSizeHint();
    // The height cannot be squeezed below the rows, as there is no scroll bar to reach the rest;
    // the width may shrink because the text is cut to fit.
    return {0, contentHeight()};
}

void DevelopmentSidebarList::mousePressEvent(QMouseEvent *event)
{
    // Another button clears the pair, so a left release after it does not count as a click.
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint())
                                                  : std::pair{-1, Part::row};
    QListView::mousePressEvent(event);
}

void DevelopmentSidebarList::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before activation, so code run by the signal finds no press pending.
    const std::pair<int, Part> pressed = std::exchange(m_pressed, {-1, Part::row});
    QListView::mouseReleaseEvent(event);
    // The release has to land on the same row and part: pressing the menu and releasing on the
    // name does nothing.
    if (event->button() == Qt::LeftButton && pressed.first >= 0 &&
        hitAt(event->position().toPoint()) == pressed)
        activate(pressed.first, pressed.second);
}

void DevelopmentSidebarList::mouseMoveEvent(QMouseEvent *event)
{
    const auto [row, part] = hitAt(event->position().toPoint());
    setHovered(row, part);
    QListView::mouseMoveEvent(event);
}

void DevelopmentSidebarList::leaveEvent(QEvent *event)
{
    // No move event reports the pointer outside the list, so the last hovered row would otherwise
    // keep its fill.
    setHovered(-1, Part::row);
    QListView::leaveEvent(event);
}

void DevelopmentSidebarList::setHovered(int row, Part part)
{
    // Moves within one part stop here and cause no repaint.
    if (m_hovered == std::pair{row, part})
        return;
    const int previous = std::exchange(m_hovered, {row, part}).first;
    m_delegate->setHovered(row, part);
    // The row left and the row entered both need repainting. The bounds check covers -1 and a
    // previous row that a model reset has removed.
    for (const int touched : {previous, row}) {
        if (touched >= 0 && touched < m_model->rowCount())
            viewport()->update(visualRect(m_model->index(touched)));
    }
}

void DevelopmentSidebarList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    const Row *item = rowAt(row);
    if (item) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The key is consumed even when the row refuses, so QListView does not handle it as
            // well.
            activate(row, Part::row);
            return;
        // One comparison serves both keys: Left acts when expanded is true, Right when it is
        // false. Otherwise the key goes on to QListView.
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Left folds an open project, right opens a folded one.
            if (item->expandable && item->expanded == (event->key() == Qt::Key_Left)) {
                activate(row, Part::toggle);
                return;
            }
            break;
        case Qt::Key_Menu:
            // On a row without a menu part activate refuses, and the key does nothing.
            activate(row, Part::menu);
            return;
        case Qt::Key_F10:
            if (event->modifiers() & Qt::ShiftModifier) {
                activate(row, Part::menu);
                return;
            }
            break;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

bool DevelopmentSidebarList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            // The tip goes when the pointer leaves the part it names.
            const auto [row, part] = hitAt(help->pos());
            QToolTip::showText(help->globalPos(), tip, viewport(), partRect(row, part));
        }
        // Handled even without a tip, after hiding one left from another part.
        return true;
    }
    return QListView::viewportEvent(event);
}
