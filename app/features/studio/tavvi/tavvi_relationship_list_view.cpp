#include "features/studio/tavvi/tavvi_relationship_list_view.h"

#include "platform/controls/painted_tile_list_items.h"

#include <QKeyEvent>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace {

using Button = TavviRelationshipRowDelegate::Button;

QList<Button> enabledOf(const QList<Button> &buttons)
{
    QList<Button> enabled;
    for (const Button &button : buttons) {
        if (button.enabled)
            enabled.append(button);
    }
    return enabled;
}

// The rows as a screen reader's list: a row's name is its title and its description the line
// under it; only the buttons that act now are offered.
class RowItems : public PaintedTileButtonItems<TavviRelationshipListView>
{
public:
    using PaintedTileButtonItems::PaintedTileButtonItems;

    bool rowsOpen() const override { return false; }
    void open(int) override {}

protected:
    QList<Button> buttons(int row) const override { return enabledOf(view()->buttonsAt(row)); }
};

} // namespace

TavviRelationshipListView::TavviRelationshipListView(QWidget *parent) : PaintedTileListView(parent)
{
    setObjectName(u"tavvi-relationship-rows"_s);
    m_delegate = new TavviRelationshipRowDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Rows differ in height: their texts wrap and cards hold buttons.
    setUniformItemSizes(false);
    // The page's surface shows between the rows.
    setStyleSheet(u"QListView { background: transparent; }"_s);
    setFollowDataChanges(true);
    PaintedListAccessible::attach(this, std::make_unique<RowItems>(this));
}

void TavviRelationshipListView::relayout()
{
    m_delegate->setWidth(viewport()->width());
    int height = 0;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        height += m_delegate->height(model()->index(row, 0), this);
    setFixedHeight(height + frameWidth() * 2);
    if (!hasRow(currentIndex().row()))
        m_keyButton = -1;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QRect TavviRelationshipListView::tileAt(int row) const
{
    if (!hasRow(row))
        return {};
    return TavviRelationshipRowDelegate::tileRect(visualRect(model()->index(row, 0)));
}

QList<Button> TavviRelationshipListView::buttonsAt(int row) const
{
    if (!hasRow(row))
        return {};
    const QModelIndex index = model()->index(row, 0);
    return m_delegate->buttons(visualRect(index), index, this);
}

const Button *TavviRelationshipListView::buttonAt(const QList<Button> &buttons,
                                                  const QPoint &point) const
{
    for (const Button &button : buttons) {
        if (button.rect.contains(point))
            return &button;
    }
    return nullptr;
}

void TavviRelationshipListView::pressButton(int row, const QString &action)
{
    for (const Button &button : buttonsAt(row)) {
        if (button.action == action && button.enabled) {
            Q_EMIT actionRequested(row, action);
            return;
        }
    }
}

void TavviRelationshipListView::clickItem(int row, const QPoint &point)
{
    const QList<Button> buttons = buttonsAt(row);
    if (const Button *button = buttonAt(buttons, point); button && button->enabled)
        Q_EMIT actionRequested(row, button->action);
}

bool TavviRelationshipListView::hoverAt(const QModelIndex &index, const QPoint &point)
{
    const QList<Button> buttons = index.isValid() ? buttonsAt(index.row()) : QList<Button>();
    const Button *button = buttonAt(buttons, point);
    const bool active = button && button->enabled;
    m_delegate->setHovered(index, active ? button->action : QString());
    return active;
}

void TavviRelationshipListView::clearHover()
{
    m_delegate->setHovered({}, {});
}

QString TavviRelationshipListView::buttonToolTip(int row, const QPoint &point) const
{
    const QList<Button> buttons = buttonsAt(row);
    const Button *button = buttonAt(buttons, point);
    return button ? button->label : QString();
}

void TavviRelationshipListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const QList<Button> buttons =
        current.isValid() ? enabledOf(buttonsAt(current.row())) : QList<Button>();
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !buttons.isEmpty()) {
        const int step = key == Qt::Key_Right ? 1 : -1;
        m_keyButton = m_keyButton < 0
                          ? (step > 0 ? 0 : int(buttons.size()) - 1)
                          : (m_keyButton + step + int(buttons.size())) % int(buttons.size());
        m_delegate->setKeyButton(current, m_keyButton);
        viewport()->update();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (m_keyButton >= 0 && m_keyButton < buttons.size())
            Q_EMIT actionRequested(current.row(), buttons.at(m_keyButton).action);
        event->accept();
        return;
    }
    PaintedTileListView::keyPressEvent(event);
}

void TavviRelationshipListView::currentChanged(const QModelIndex &current,
                                               const QModelIndex &previous)
{
    PaintedTileListView::currentChanged(current, previous);
    m_keyButton = -1;
    m_delegate->setKeyButton(current, -1);
}

void TavviRelationshipListView::resizeEvent(QResizeEvent *event)
{
    PaintedTileListView::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        relayout();
}

void TavviRelationshipListView::showEvent(QShowEvent *event)
{
    PaintedTileListView::showEvent(event);
    relayout();
}
