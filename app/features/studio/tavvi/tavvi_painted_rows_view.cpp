/*
 * Lays out painted cards whose buttons and check boxes are mere rectangles computed by the
 * delegate. Clicks, hover, tooltips, keys and screen reader presses look a control up in a freshly
 * built list for the row, and activation ends in activate(), which emits the signal. The view
 * decides which control is hovered or chosen by keyboard, and hands that to the delegate, which
 * draws the marks. relayout() must give the delegate its width before heights are added up, since
 * the delegate measures and caches for that width.
 */
#include "features/studio/tavvi/tavvi_painted_rows_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/painted_tile_list_items.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order, so a position in the result is both the keyboard's position and the screen
// reader's button number.
QList<TavviRowControl> enabledOf(const QList<TavviRowControl> &controls)
{
    QList<TavviRowControl> enabled;
    for (const TavviRowControl &control : controls) {
        if (control.enabled)
            enabled.append(control);
    }
    return enabled;
}

// The result points into controls, so callers hold the list in a local variable while they use it.
// Disabled controls are found too; callers check enabled themselves.
const TavviRowControl *controlAt(const QList<TavviRowControl> &controls, const QPoint &point)
{
    for (const TavviRowControl &control : controls) {
        if (control.rect.contains(point))
            return &control;
    }
    return nullptr;
}

// The cards as a screen reader's list: a card's name is its title and its description the
// line under it; only the controls that act now are offered, check boxes as check boxes.
class CardItems : public PaintedTileListItems<TavviPaintedRowsView>
{
public:
    using PaintedTileListItems::PaintedTileListItems;

    bool rowsOpen() const override { return false; }
    QStringList buttonNames(int row) const override
    {
        QStringList names;
        for (const TavviRowControl &control : view()->enabledControlsAt(row))
            names.append(control.label);
        return names;
    }
    QList<QRect> buttonRects(int row) const override
    {
        QList<QRect> rects;
        for (const TavviRowControl &control : view()->enabledControlsAt(row))
            rects.append(control.rect);
        return rects;
    }
    bool buttonCheckable(int row, int button) const override
    {
        // value() yields a default control for a button number out of range, which reads as not
        // checkable.
        return view()->enabledControlsAt(row).value(button).checkable;
    }
    bool buttonChecked(int row, int button) const override
    {
        return view()->enabledControlsAt(row).value(button).checked;
    }
    void open(int) override {}
    void pressButton(int row, int button) override
    {
        // button counts enabled controls only: if the first of three is disabled, button 0 is the
        // second. The list is rebuilt here, so a number that no longer exists presses nothing.
        const QList<TavviRowControl> controls = view()->enabledControlsAt(row);
        if (button >= 0 && button < controls.size())
            view()->press(row, controls.at(button).action);
    }
};

} // namespace

QFont TavviRowDelegate::titleFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.titleSmall.font();
}

QFont TavviRowDelegate::bodyFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.bodySmall.font();
}

QFont TavviRowDelegate::buttonFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.labelLarge.font();
}

QRect TavviRowDelegate::wrapped(
    const QFont &font, int left, int top, int width, const QString &text)
{
    if (text.isEmpty())
        return QRect(left, top, width, 0);
    // The very tall rectangle leaves width as the sole limit on wrapping. The result keeps the
    // given width, not that of the longest line.
    const QRect bounds = QFontMetrics(font).boundingRect(
        QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    return QRect(left, top, width, bounds.height());
}

int TavviRowDelegate::buttonWidth(const QString &label, const QWidget *widget)
{
    return QFontMetrics(buttonFont(widget)).horizontalAdvance(label) + 2 * kButtonPadding;
}

void TavviRowDelegate::paintTile(QPainter *painter,
                                 const QRect &tile,
                                 const QColor &fill,
                                 bool outlined,
                                 bool current,
                                 const QWidget *widget)
{
    const VantleColorScheme &scheme = ThemeScope::of(widget).scheme;
    QPainterPath shape;
    shape.addRoundedRect(
        QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), VantleToken::kRadiusM, VantleToken::kRadiusM);
    painter->fillPath(shape, fill);
    // The current card gets its accent outline even when no outline was asked for.
    if (outlined || current) {
        QPen outline(current ? scheme.primary : scheme.outlineVariant);
        outline.setWidthF(current ? 2.0 : 1.0);
        painter->setPen(outline);
        painter->drawPath(shape);
    }
}

void TavviRowDelegate::paintButtons(QPainter *painter,
                                    const QModelIndex &index,
                                    const QList<TavviRowControl> &controls,
                                    const QWidget *widget,
                                    const std::function<QColor(const TavviRowControl &)> &ink) const
{
    const VantleColorScheme &scheme = ThemeScope::of(widget).scheme;
    painter->setFont(buttonFont(widget));
    for (int i = 0; i < controls.size(); ++i) {
        const TavviRowControl &button = controls.at(i);
        // Skipped inside the loop, not filtered out beforehand, because keyed() needs i as the
        // position in the full list.
        if (button.checkable)
            continue;
        QPainterPath pill;
        pill.addRoundedRect(QRectF(button.rect).adjusted(0.5, 0.5, -0.5, -0.5),
                            button.rect.height() / 2.0,
                            button.rect.height() / 2.0);
        QColor text = ink(button);
        QColor edge = scheme.outlineVariant;
        // Comes before the hover test, so a disabled button shows no veil.
        if (!button.enabled) {
            text = scheme.onSurface;
            text.setAlphaF(VantleToken::kDisabledOpacity);
            edge.setAlphaF(VantleToken::kDisabledFillOpacity);
        } else if (hovered(index, button.action)) {
            QColor veil = text;
            veil.setAlphaF(VantleToken::kHoverOpacity);
            painter->fillPath(pill, veil);
        }
        const bool onKey = keyed(index, controls, i);
        QPen pen(onKey ? scheme.primary : edge);
        pen.setWidthF(onKey ? 2.0 : 1.0);
        painter->setPen(pen);
        painter->drawPath(pill);
        painter->setPen(text);
        painter->drawText(button.rect, Qt::AlignCenter, button.label);
    }
}

void TavviRowDelegate::setHovered(const QModelIndex &index, const QString &action)
{
    // Kept as a persistent index, so the mark follows its card when rows are inserted or removed
    // above it. Nothing is repainted here.
    m_hovered = index;
    m_hoveredAction = action;
}

void TavviRowDelegate::setKeyControl(const QModelIndex &index, int control)
{
    m_keyRow = index;
    m_keyControl = control;
}

bool TavviRowDelegate::hovered(const QModelIndex &index, const QString &action) const
{
    return index == m_hovered && action == m_hoveredAction;
}

bool TavviRowDelegate::keyed(const QModelIndex &index,
                             const QList<TavviRowControl> &controls,
                             int control) const
{
    // A disabled control cannot carry the keyboard mark, even though its count of enabled controls
    // before it could match.
    if (index != m_keyRow || control < 0 || control >= controls.size() ||
        !controls.at(control).enabled)
        return false;
    // Turns a position among all controls into one among the enabled ones. With enabled, disabled,
    // enabled and m_keyControl 1, the third control has one enabled before it and is marked. A
    // stored -1 matches no control, as the count starts at 0.
    const auto enabledBefore = std::count_if(controls.cbegin(),
                                             controls.cbegin() + control,
                                             [](const TavviRowControl &c) { return c.enabled; });
    return enabledBefore == m_keyControl;
}

void TavviRowDelegate::setWidth(int width)
{
    m_width = std::max(1, width);
    // The cache key holds the shape but not the width, so heights measured for the old width must
    // go.
    m_shapeHeights.clear();
}

int TavviRowDelegate::rowHeight(const QModelIndex &index, const QWidget *widget) const
{
    const QString key = shapeKey(index);
    if (key.isEmpty())
        return height(index, widget);
    // Rows that share a shape key are measured once, by whichever is asked for first. That holds
    // only if shapeKey() names everything that affects the height.
    auto known = m_shapeHeights.constFind(key);
    if (known == m_shapeHeights.cend())
        known = m_shapeHeights.insert(key, height(index, widget));
    return *known;
}

QSize TavviRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(m_width, rowHeight(index, option.widget));
}

TavviPaintedRowsView::TavviPaintedRowsView(TavviRowDelegate *delegate, QWidget *parent)
    : PaintedTileListView(parent), m_delegate(delegate)
{
    m_delegate->setParent(this);
    setItemDelegate(m_delegate);
    // There is still a current card, which the arrow keys and the accent outline go by.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Cards differ in height: their texts wrap and some hold buttons.
    setUniformItemSizes(false);
    // The page's surface shows between the cards.
    setStyleSheet(u"QListView { background: transparent; }"_s);
    setFollowDataChanges(true);
    PaintedListAccessible::attach(this, std::make_unique<CardItems>(this));
}

// Sizes the view to the sum of its rows, so that the surrounding page does the scrolling. Two rows
// of 72 and 104 with a frame of 1 give 178; no model or no rows leaves just the frame.
void TavviPaintedRowsView::relayout()
{
    m_delegate->setWidth(viewport()->width());
    int height = 0;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        height += m_delegate->rowHeight(model()->index(row, 0), this);
    setFixedHeight(height + frameWidth() * 2);
    // The chosen control belonged to a card that is gone, so the next Left or Right starts afresh.
    if (!hasRow(currentIndex().row()))
        m_keyControl = -1;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QRect TavviPaintedRowsView::tileAt(int row) const
{
    if (!hasRow(row))
        return {};
    return TavviRowDelegate::tileRect(visualRect(model()->index(row, 0)));
}

QList<TavviRowControl> TavviPaintedRowsView::controlsAt(int row) const
{
    if (!hasRow(row))
        return {};
    // Computed from the row's present visual rectangle on every call, so hit tests agree with the
    // layout after a resize or a model change.
    const QModelIndex index = model()->index(row, 0);
    return m_delegate->controls(visualRect(index), index, this);
}

QList<TavviRowControl> TavviPaintedRowsView::enabledControlsAt(int row) const
{
    return enabledOf(controlsAt(row));
}

void TavviPaintedRowsView::activate(int row, const TavviRowControl &control)
{
    // The one check that keeps disabled controls inert, whichever way they were reached.
    if (!control.enabled)
        return;
    // Sends the state the box should turn to: a checked box emits false. The view does not flip
    // the box itself; that shows once the delegate reports the new state.
    if (control.checkable)
        Q_EMIT toggled(row, !control.checked);
    else
        Q_EMIT actionRequested(row, control.action);
}

void TavviPaintedRowsView::press(int row, const QString &action)
{
    for (const TavviRowControl &control : controlsAt(row)) {
        if (control.action == action) {
            activate(row, control);
            return;
        }
    }
}

void TavviPaintedRowsView::clickItem(int row, const QPoint &point)
{
    const QList<TavviRowControl> controls = controlsAt(row);
    // A click on the card outside its controls does nothing.
    if (const TavviRowControl *control = controlAt(controls, point))
        activate(row, *control);
}

bool TavviPaintedRowsView::hoverAt(const QModelIndex &index, const QPoint &point)
{
    const QList<TavviRowControl> controls =
        index.isValid() ? controlsAt(index.row()) : QList<TavviRowControl>();
    const TavviRowControl *control = controlAt(controls, point);
    // Over a disabled control or bare card the row is recorded with an empty action, and the
    // result is false.
    const bool active = control && control->enabled;
    m_delegate->setHovered(index, active ? control->action : QString());
    return active;
}

void TavviPaintedRowsView::clearHover()
{
    m_delegate->setHovered({}, {});
}

QString TavviPaintedRowsView::buttonToolTip(int row, const QPoint &point) const
{
    const QList<TavviRowControl> controls = controlsAt(row);
    const TavviRowControl *control = controlAt(controls, point);
    // Disabled buttons give their label as well; check boxes give none.
    return control && !control->checkable ? control->label : QString();
}

void TavviPaintedRowsView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const QList<TavviRowControl> controls =
        current.isValid() ? enabledControlsAt(current.row()) : QList<TavviRowControl>();
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !controls.isEmpty()) {
        const int count = int(controls.size());
        const int step = key == Qt::Key_Right ? 1 : -1;
        // The first Right picks the first control and the first Left the last; after that the
        // choice wraps. With three controls, Right from 2 gives (2 + 1 + 3) % 3 = 0 and Left from
        // 0 gives (0 - 1 + 3) % 3 = 2. Adding count keeps the remainder from going negative.
        m_keyControl =
            m_keyControl < 0 ? (step > 0 ? 0 : count - 1) : (m_keyControl + step + count) % count;
        m_delegate->setKeyControl(current, m_keyControl);
        viewport()->update();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // The upper bound matters because a control may have been disabled since it was chosen,
        // which shortens the list.
        if (m_keyControl >= 0 && m_keyControl < controls.size())
            activate(current.row(), controls.at(m_keyControl));
        // Accepted even when no control is chosen, so the base class does not act on the key.
        event->accept();
        return;
    }
    PaintedTileListView::keyPressEvent(event);
}

void TavviPaintedRowsView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    PaintedTileListView::currentChanged(current, previous);
    // The choice is a position within one card and means nothing on the next, so the view's copy
    // and the delegate's are reset together.
    m_keyControl = -1;
    m_delegate->setKeyControl(current, -1);
}

void TavviPaintedRowsView::resizeEvent(QResizeEvent *event)
{
    PaintedTileListView::resizeEvent(event);
    // relayout() sets the view's height, which causes a resize of its own. Reacting to width alone
    // keeps that from starting another layout.
    if (event->oldSize().width() != event->size().width())
        relayout();
}

void TavviPaintedRowsView::showEvent(QShowEvent *event)
{
    PaintedTileListView::showEvent(event);
    // Measures again on every show, dropping heights cached before the view was hidden.
    relayout();
}
