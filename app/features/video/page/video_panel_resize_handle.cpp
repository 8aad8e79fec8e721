/*
 * Turns mouse drags and arrow keys into dragged() steps and leaves the resizing to whoever
 * receives the signal. A left press records the pointer, each move emits the distance since the
 * last one, and a release ends the drag.
 */
#include "features/video/page/video_panel_resize_handle.h"

#include "core/theme/theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

VideoPanelResizeHandle::VideoPanelResizeHandle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("video-creation-settings-resize"));
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void VideoPanelResizeHandle::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter painter(this);
    const int x = width() / 2;
    // The line sits at x = 4 of the 8 px. QWidget repaints on focus changes, so the focus colour
    // needs no handler here.
    painter.fillRect(QRect(x, 0, 1, height()), hasFocus() ? scheme.primary : scheme.outlineVariant);
}

void VideoPanelResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // Global coordinates, because the handle itself shifts when the panel resizes and local ones
    // would shift with it.
    m_lastX = event->globalPosition().x();
}

void VideoPanelResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const double x = event->globalPosition().x();
    const double dx = x - m_lastX;
    // Steps are relative to the previous move, not to the press: a press at 500 followed by moves
    // to 506 and 503 emits 6, then -3.
    m_lastX = x;
    if (dx != 0)
        Q_EMIT dragged(dx);
}

void VideoPanelResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of any button ends the drag, not just the left one.
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void VideoPanelResizeHandle::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        Q_EMIT dragged(-kKeyStep);
    else if (event->key() == Qt::Key_Right)
        Q_EMIT dragged(kKeyStep);
    else
        QWidget::keyPressEvent(event);
}
