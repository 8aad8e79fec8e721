/*
 * Covers the navigator's area, sizes and places one popover panel inside it, and paints that
 * panel's shadow, which falls outside the panel's own bounds. Placement is worked out again on a
 * resize and when the panel's layout asks for it. A press that reaches the barrier is swallowed
 * and, if allowed, pops the popover.
 */
#include "platform/desktop/desktop_popover_barrier.h"

#include "platform/desktop/popover_alignment.h"
#include "platform/navigation/app_navigator.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kShadowLayers = 12;
// Opacity of each ring; the rings overlap, so the shadow is densest at the panel's edge.
constexpr qreal kShadowOpacity = 0.018;

} // namespace

DesktopPopoverBarrier::DesktopPopoverBarrier(DesktopPopoverPanel *panel,
                                             const Placement &placement,
                                             QWidget *parent)
    : QWidget(parent), m_panel(panel), m_placement(placement)
{
    setObjectName(QStringLiteral("desktop-popover-barrier"));
    panel->setParent(this);
    relayout();
}

QSize DesktopPopoverBarrier::panelSize(const QSize &area) const
{
    const DesktopPopoverPanelStyle style = m_panel->panelStyle();
    const QLayout *layout = m_panel->layout();
    const QSize hint = layout->sizeHint();
    const QSize minimum = layout->minimumSize();
    const QSize maximum = layout->maximumSize();
    // The content's own maximum wins over the style's minimum width (a narrow window).
    const int lowest = qMin(qMax(minimum.width(), style.minWidth), maximum.width());
    int width = qBound(lowest, hint.width(), maximum.width());
    // The available area has the last word, even below the content's minimum.
    width = qMin(width, area.width());
    // Asked after the width is settled, since wrapped text grows taller as it narrows.
    int height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : hint.height();
    height = qMin(qBound(minimum.height(), height, maximum.height()), area.height());
    return {qMax(0, width), qMax(0, height)};
}

void DesktopPopoverBarrier::relayout()
{
    const int inset = m_placement.insetPadding;
    const QRect area = rect().adjusted(inset, inset, -inset, -inset);
    const QSize size = panelSize(area.size());
    QPointF topLeft;
    if (m_placement.anchor) {
        // The alignment works in coordinates that start at the inset area's corner, so the anchor
        // is shifted there and the result shifted back. With an inset of 24, an anchor at x 100 is
        // passed as 76.
        const PopoverAlignment alignment{m_placement.anchor->translated(-area.topLeft()),
                                         QSizeF(area.size())};
        topLeft = alignment.place(QSizeF(size), m_placement.gap) + area.topLeft();
    } else {
        topLeft = QPointF(area.left() + (area.width() - size.width()) / 2.0, area.top());
    }
    const QRect geometry(topLeft.toPoint(), size);
    // The shadow is painted by the barrier, so moving the panel must repaint the barrier too; an
    // unchanged geometry costs nothing.
    if (m_panel->geometry() != geometry) {
        m_panel->setGeometry(geometry);
        update();
    }
}

bool DesktopPopoverBarrier::event(QEvent *event)
{
    // The panel's content changed its size hint.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void DesktopPopoverBarrier::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Overlapping rings of the shadow colour, denser towards the panel, shifted down a little.
void DesktopPopoverBarrier::paintEvent(QPaintEvent *)
{
    const DesktopPopoverPanelStyle style = m_panel->panelStyle();
    if (style.elevation <= 0 || !style.shadow.isValid() || style.shadow.alpha() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF panel = QRectF(m_panel->geometry()).translated(0, style.elevation / 3);
    QColor color = style.shadow;
    // Replaces the shadow colour's own alpha, which above decides just whether a shadow is drawn.
    color.setAlphaF(float(kShadowOpacity));
    p.setBrush(color);
    for (int layer = kShadowLayers; layer >= 1; --layer) {
        // With an elevation of 8 the rings reach from 12 px out down to 1 px. All twelve overlap
        // at the panel's edge, adding up to about 20 % opacity.
        const qreal spread = 1.5 * style.elevation * layer / kShadowLayers;
        const qreal radius = style.radius + spread;
        p.drawRoundedRect(panel.adjusted(-spread, -spread, spread, spread), radius, radius);
    }
}

void DesktopPopoverBarrier::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_placement.dismissible)
        return;
    // Pops only while this popover is the current route, so a press cannot close another one
    // opened over it.
    if (AppNavigator *navigator = AppNavigator::of(parentWidget());
        navigator && navigator->isCurrent(this))
        navigator->maybePop();
}
