/*
 * Shows a long list with widgets bound only to the rows near the view, recycling them as it
 * scrolls. m_heights holds a height for each row, an estimate until the row is bound and measured;
 * m_scroll is the position the layout goes by, and the scroll bar is set from it. Model changes
 * adjust the heights and the bound rows, then queue one relayout(), which binds, measures, places
 * and releases widgets. Scrolling and resizing call relayout() directly. Code that needs an
 * up-to-date extent calls ensureLaidOut() first.
 */
#include "platform/controls/windowed_list_view.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace {

// How far beyond the view rows are bound and measured, in viewport heights.
constexpr qreal kWindowMargin = 0.5;
// Recycled widgets kept beyond the bound ones.
constexpr int kPoolSize = 12;
// Measuring can move the window; it settles within a few passes.
constexpr int kLayoutPasses = 4;
constexpr int kSingleStep = 40;

} // namespace

WindowedListView::WindowedListView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The rows are children of the viewport, so their layout requests arrive there and not at this
    // view.
    viewport()->installEventFilter(this);
    verticalScrollBar()->setSingleStep(kSingleStep);
    // Animates the scroll bar rather than m_scroll; each step comes back through
    // scrollContentsBy().
    m_animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    m_animation->setDuration(int(kScrollDuration.count()));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
}

WindowedListView::~WindowedListView() = default;

void WindowedListView::setModel(QAbstractItemModel *model, RowKey key)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_key = std::move(key);
    if (model) {
        // The parent index is dropped here and below, so the model has to be a flat list.
        connect(model,
                &QAbstractItemModel::rowsInserted,
                this,
                [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
        connect(model,
                &QAbstractItemModel::rowsRemoved,
                this,
                [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); });
        connect(model,
                &QAbstractItemModel::dataChanged,
                this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    rowsChanged(topLeft.row(), bottomRight.row());
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { reset(); });
    }
    reset();
}

void WindowedListView::setRowDelegate(RowDelegate delegate)
{
    m_delegate = std::move(delegate);
    reset();
}

void WindowedListView::setRowMargins(const QMargins &margins)
{
    m_margins = margins;
    scheduleLayout();
}

// Drops the measurements but keeps the bound widgets; the queued layout measures the rows in its
// window again.
void WindowedListView::invalidateLayouts()
{
    m_heights.invalidateAll();
    scheduleLayout();
}

int WindowedListView::measuredRowCount() const
{
    int measured = 0;
    for (int row = 0; row < m_heights.count(); ++row)
        measured += m_heights.isMeasured(row) ? 1 : 0;
    return measured;
}

QWidget *WindowedListView::widgetForRow(int row) const
{
    const auto found = m_bound.find(row);
    return found == m_bound.end() ? nullptr : found->second;
}

QSize WindowedListView::sizeHint() const
{
    return {400, 400};
}

// False between reset() and the next layout, while m_scroll is only a placeholder.
bool WindowedListView::hasScrollPosition() const
{
    return m_laidOut && m_heights.count() > 0;
}

int WindowedListView::distanceFromBottom() const
{
    return maximumScroll() - m_scroll;
}

void WindowedListView::scrollToBottom(bool animated)
{
    ensureLaidOut();
    m_animation->stop();
    if (!animated) {
        setScroll(maximumScroll());
        relayout();
        // Rows measured at the end can change the extent: settle on the new end.
        setScroll(maximumScroll());
        relayout();
        return;
    }
    // The end is fixed when the animation starts; rows measured on the way don't move it.
    m_animation->setStartValue(m_scroll);
    m_animation->setEndValue(maximumScroll());
    m_animation->start();
}

// Remembers the position by the key of the top row and not by its number, so it survives inserted
// rows. With a top margin of 8, a scroll of 330 and a top row starting at 300, the offset is 22.
WindowedListView::Anchor WindowedListView::anchor() const
{
    Anchor anchor;
    anchor.atEnd = distanceFromBottom() <= 0;
    if (!m_model || m_heights.count() == 0)
        return anchor;
    const int row = m_heights.rowAt(m_scroll - m_margins.top());
    anchor.key = keyOf(row);
    if (!anchor.key.isEmpty())
        anchor.offset = int(m_scroll - m_margins.top() - m_heights.offsetOf(row));
    return anchor;
}

// Adds the saved offset to wherever the row with that key starts now: 22 into a row that moved to
// 500, under a margin of 8, gives 530. When no row has the key, the position stays as it is.
void WindowedListView::restoreAnchor(const Anchor &anchor)
{
    ensureLaidOut();
    if (anchor.atEnd || !m_model) {
        scrollToBottom(false);
        return;
    }
    for (int row = m_heights.count() - 1; row >= 0; --row) {
        if (keyOf(row) == anchor.key) {
            setScroll(int(m_margins.top() + m_heights.offsetOf(row)) + anchor.offset);
            relayout();
            return;
        }
    }
}

void WindowedListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Called by Qt when the scroll bar's value changes. The base class isn't called, since relayout()
// places each row itself; m_settingScroll filters out the changes that relayout() makes to the
// bar.
void WindowedListView::scrollContentsBy(int, int)
{
    if (m_settingScroll)
        return;
    m_scroll = verticalScrollBar()->value();
    relayout();
}

bool WindowedListView::viewportEvent(QEvent *event)
{
    // The rows are widgets: the viewport paints nothing of its own.
    if (event->type() == QEvent::Paint)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

bool WindowedListView::eventFilter(QObject *watched, QEvent *event)
{
    // A row whose content changed its size (an image arrived, a text grew) asks for layout.
    if (watched == viewport() && event->type() == QEvent::LayoutRequest) {
        // The event doesn't tell which row asked, so all bound rows are measured again.
        for (const auto &[row, widget] : m_bound)
            m_heights.invalidate(row);
        scheduleLayout();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Many requests in one turn of the event loop lead to one layout. relayout() clears the flag, so a
// direct call in between turns the queued one into a no-op.
void WindowedListView::scheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_layoutPending)
                relayout();
        },
        Qt::QueuedConnection);
}

// Binds without invalidating heights; a row whose size changes has to ask for layout itself.
void WindowedListView::rebindVisible()
{
    if (!m_delegate.bind)
        return;
    for (const auto &[row, widget] : m_bound)
        m_delegate.bind(widget, row);
}

void WindowedListView::remeasure(const QWidget *rowWidget)
{
    for (const auto &[row, widget] : m_bound) {
        if (widget == rowWidget) {
            m_heights.invalidate(row);
            scheduleLayout();
            return;
        }
    }
}

void WindowedListView::ensureLaidOut()
{
    if (m_layoutPending || !m_laidOut)
        relayout();
}

int WindowedListView::estimate(int row) const
{
    // 600 stands in for the width until the first layout has set m_width.
    const int width = m_width > 0 ? m_width : 600;
    return m_delegate.estimate ? qMax(1, m_delegate.estimate(row, width)) : 60;
}

int WindowedListView::contentHeight() const
{
    return int(m_heights.total()) + m_margins.top() + m_margins.bottom();
}

int WindowedListView::maximumScroll() const
{
    return qMax(0, contentHeight() - viewport()->height());
}

// Changes only m_scroll, clamped to the current extent; the scroll bar and the widgets follow in
// relayout().
void WindowedListView::setScroll(int value)
{
    m_scroll = qBound(0, value, maximumScroll());
}

WindowedListView::Window WindowedListView::windowAt(int scrollY) const
{
    if (m_heights.count() == 0)
        return {};
    const int margin = int(viewport()->height() * kWindowMargin);
    // Positions count from the first row, below the top margin. With a viewport of 800, a scroll
    // of 1000 and no margin, the window runs from 600 to 2200. The top can be negative and the
    // bottom can lie past the last row; rowAt() gets both unclamped.
    const qint64 top = qint64(scrollY) - m_margins.top() - margin;
    const qint64 bottom = qint64(scrollY) - m_margins.top() + viewport()->height() + margin;
    return {m_heights.rowAt(top), m_heights.rowAt(bottom)};
}

// Finds a widget for row: first the one in previous with the same key, then one from the pool,
// then a new one. A widget taken from previous is erased there, as relayout() releases whatever is
// left in it.
QWidget *WindowedListView::bindRow(int row, std::map<int, QWidget *> &previous)
{
    const QString id = keyOf(row);
    QWidget *widget = nullptr;
    // The widget that showed this row keeps showing it, with its state.
    for (auto it = previous.begin(); it != previous.end(); ++it) {
        if (m_boundIds.value(it->second) == id) {
            widget = it->second;
            previous.erase(it);
            break;
        }
    }
    if (!widget) {
        if (!m_pool.isEmpty())
            widget = m_pool.takeLast();
        else if (m_delegate.create)
            widget = m_delegate.create(viewport());
        else
            widget = new QWidget(viewport());
        m_boundIds.insert(widget, id);
        // The widget is new to this row, so an earlier height can't be relied on; relayout()
        // measures it right after binding.
        m_heights.invalidate(row);
    }
    if (m_delegate.bind)
        m_delegate.bind(widget, row);
    return widget;
}

// The id goes first, so a pooled widget can't be matched to its former row. The caller has to take
// the widget out of m_bound itself.
void WindowedListView::release(QWidget *widget)
{
    m_boundIds.remove(widget);
    widget->hide();
    if (m_pool.size() < kPoolSize)
        m_pool.append(widget);
    else
        widget->deleteLater();
}

void WindowedListView::relayout()
{
    // Measuring, showing widgets and changing the scroll bar can lead back here; a nested run
    // would work on m_bound while it is half built.
    if (m_inLayout)
        return;
    m_inLayout = true;
    m_layoutPending = false;
    const int width = qMax(1, viewport()->width() - m_margins.left() - m_margins.right());
    // Row heights depend on the width, so a new width makes all measurements void.
    if (width != m_width) {
        m_width = width;
        m_heights.invalidateAll();
    }
    // All bound widgets become candidates; bindRow() takes back those whose rows are still in the
    // window.
    std::map<int, QWidget *> previous = std::move(m_bound);
    m_bound.clear();
    if (m_model && m_heights.count() > 0) {
        // The row at the top of the view and how far into it the view starts.
        const int anchorRow = m_heights.rowAt(m_scroll - m_margins.top());
        const qint64 anchorOffset = m_scroll - m_margins.top() - m_heights.offsetOf(anchorRow);
        // Judged before the rows are measured, as their new heights change the maximum. A list
        // that fits has a scroll of 0 and is held by its anchor row instead.
        const bool atEnd = m_laidOut && m_scroll >= maximumScroll() && m_scroll > 0;
        // Each pass binds and measures the rows of the window, then corrects the scroll, which may
        // bring other rows into it. It ends early once no height differs from the one assumed.
        for (int pass = 0; pass < kLayoutPasses; ++pass) {
            const Window window = windowAt(m_scroll);
            bool changed = false;
            for (int row = window.first; row <= window.last; ++row) {
                if (m_bound.count(row) == 0) {
                    // Rows bound in an earlier pass go back to the candidates.
                    m_bound[row] = bindRow(row, previous);
                }
                if (m_heights.isMeasured(row))
                    continue;
                QWidget *widget = m_bound[row];
                int height = widget->hasHeightForWidth() ? widget->heightForWidth(m_width)
                                                         : widget->sizeHint().height();
                height = qMax(0, height);
                changed = changed || height != m_heights.height(row);
                m_heights.setHeight(row, height, true);
            }
            // Rows that left the window since the earlier pass give up their widgets here, so the
            // next pass can use them again.
            for (auto it = m_bound.begin(); it != m_bound.end();) {
                if (it->first < window.first || it->first > window.last) {
                    previous[it->first] = it->second;
                    it = m_bound.erase(it);
                } else {
                    ++it;
                }
            }
            // Rows above that changed their height leave the anchor row where it was.
            if (atEnd)
                setScroll(maximumScroll());
            else
                setScroll(int(m_margins.top() + m_heights.offsetOf(anchorRow) + anchorOffset));
            if (!changed)
                break;
        }
        m_laidOut = true;
    }
    // Released only after the last pass, so a row that drops out and comes back finds its own
    // widget.
    for (const auto &[row, widget] : previous)
        release(widget);

    // setRange() can clamp the bar's value and so trigger scrollContentsBy(), which would
    // overwrite m_scroll.
    m_settingScroll = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, maximumScroll());
    bar->setPageStep(viewport()->height());
    // A running animation owns the bar's value; setting it here would pull against it.
    if (m_animation->state() != QAbstractAnimation::Running)
        bar->setValue(m_scroll);
    m_settingScroll = false;
    for (const auto &[row, widget] : m_bound) {
        // The widgets sit in viewport coordinates, so the scroll is taken off the row's place in
        // the content.
        const int top = int(m_margins.top() + m_heights.offsetOf(row)) - m_scroll;
        widget->setGeometry(m_margins.left(), top, m_width, m_heights.height(row));
        widget->show();
    }
    m_inLayout = false;
}

void WindowedListView::rowsInserted(int first, int last)
{
    const int count = last - first + 1;
    // Taken before the insertion, while the row numbers still match the view.
    const int anchorRow = m_heights.count() > 0 ? m_heights.rowAt(m_scroll - m_margins.top()) : 0;
    const qint64 before = m_heights.total();
    m_heights.insert(first, count, [this](int row) { return estimate(row); });
    // Rows above the view push it down by what they add, so what is shown stays.
    if (m_laidOut && first <= anchorRow && m_scroll > 0)
        m_scroll += int(m_heights.total() - before);
    // Row numbers after the insertion moved.
    std::map<int, QWidget *> moved;
    for (const auto &[row, widget] : m_bound)
        moved[row >= first ? row + count : row] = widget;
    m_bound = std::move(moved);
    scheduleLayout();
}

// Bound widgets of removed rows are released and those behind move down by count. m_scroll is left
// alone; while rows remain, the next layout clamps it.
void WindowedListView::rowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    m_heights.remove(first, count);
    std::map<int, QWidget *> moved;
    for (const auto &[row, widget] : m_bound) {
        if (row < first)
            moved[row] = widget;
        else if (row > last)
            moved[row - count] = widget;
        else
            release(widget);
    }
    m_bound = std::move(moved);
    scheduleLayout();
}

void WindowedListView::rowsChanged(int first, int last)
{
    for (int row = first; row <= last && row < m_heights.count(); ++row) {
        // Also for rows without a widget, so that they are measured when they come into the
        // window.
        m_heights.invalidate(row);
        if (QWidget *widget = widgetForRow(row); widget && m_delegate.bind) {
            // A row whose key changed (an answer given its id) keeps its widget.
            if (const QString key = keyOf(row); !key.isEmpty())
                m_boundIds[widget] = key;
            m_delegate.bind(widget, row);
        }
    }
    scheduleLayout();
}

// Starts over from estimates at the top. Clearing m_laidOut keeps rowsInserted() from shifting the
// scroll and makes ensureLaidOut() run a layout.
void WindowedListView::reset()
{
    for (const auto &[row, widget] : m_bound)
        release(widget);
    m_bound.clear();
    m_heights.reset(rowCount(), [this](int row) { return estimate(row); });
    m_scroll = 0;
    m_laidOut = false;
    scheduleLayout();
}

int WindowedListView::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString WindowedListView::keyOf(int row) const
{
    // Without a key function, or for a row outside the model, the key is empty; anchor() then
    // leaves its offset unset.
    return m_key && row >= 0 && row < rowCount() ? m_key(row) : QString();
}
