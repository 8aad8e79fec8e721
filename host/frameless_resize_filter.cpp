/*
 * Turns mouse events on one frameless window into resize cursors and system resizes. Hover moves
 * and left presses are reduced by edgesAt to a set of edges: a hover uses it to pick the cursor, a
 * press passes it to startSystemResize. A flag remembers whether the cursor is the filter's own.
 * The one event withheld from the widgets is a press that really started a resize.
 */
#include "frameless_resize_filter.h"

#include <QMouseEvent>
#include <QWindow>

// The window must not be null; as parent it also owns the filter.
FramelessResizeFilter::FramelessResizeFilter(QWindow *window, int border)
    : QObject(window), m_window(window), m_border(border)
{
    window->installEventFilter(this);
}

// With width 800 and border 6, x 0 to 5 is left and 794 to 799 right. In a window narrower than
// two borders, left and top win.
Qt::Edges FramelessResizeFilter::edgesAt(const QPoint &position, const QSize &size, int border)
{
    Qt::Edges edges;
    if (position.x() < border)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - border)
        edges |= Qt::RightEdge;
    if (position.y() < border)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

bool FramelessResizeFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    const bool resizable = !(m_window->windowStates() &
                             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A held button leaves the cursor alone, so a drag crossing the border keeps its shape.
        if (mouse->buttons() == Qt::NoButton)
            updateCursor(resizable
                             ? edgesAt(mouse->position().toPoint(), m_window->size(), m_border)
                             : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!resizable || mouse->button() != Qt::LeftButton)
            break;
        const Qt::Edges edges = edgesAt(mouse->position().toPoint(), m_window->size(), m_border);
        if (edges && m_window->startSystemResize(edges))
            return true;
        break;
    }
    case QEvent::Leave:
        updateCursor({});
        break;
    default:
        break;
    }
    return false;
}

void FramelessResizeFilter::updateCursor(Qt::Edges edges)
{
    if (!edges) {
        // Only undo our own cursor: the widgets set theirs through the same window.
        if (m_cursorOverridden)
            m_window->unsetCursor();
        m_cursorOverridden = false;
        return;
    }
    Qt::CursorShape shape = Qt::SizeAllCursor;
    // Corners are compared exactly and first; the horizontal test below would also match them.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else
        shape = Qt::SizeVerCursor;
    m_window->setCursor(shape);
    m_cursorOverridden = true;
}
