/*
 * A scroll area whose size hint follows its content until the window leaves no more room. The
 * content must not be null.
 */
#include "platform/controls/window_fitted_scroll_area.h"

#include <algorithm>

WindowFittedScrollArea::WindowFittedScrollArea(QWidget *content,
                                               int windowMargin,
                                               int minimumHeight,
                                               QWidget *parent)
    : QScrollArea(parent), m_windowMargin(windowMargin), m_minimumHeight(minimumHeight)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget() turns the content's own background on.
    content->setAutoFillBackground(false);
}

QSize WindowFittedScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    // At least 1, as the viewport may have no width before the first layout.
    const int width = std::max(1, viewport()->width());
    const int natural = content->hasHeightForWidth() ? content->heightForWidth(width)
                                                     : content->sizeHint().height();
    // In a window 900 high with a margin of 200, content of 500 gets 500 and content of 1000 gets
    // 700.
    const int room = std::max(m_minimumHeight, window()->height() - m_windowMargin);
    return {content->sizeHint().width(), std::min(natural, room)};
}
