/*
 * Keeps one affine transform from canvas units to viewport pixels and turns button clicks, wheel,
 * touchpad and pinch input into changes of it. Input over the child is caught by an event filter,
 * input on the viewport itself by its own handlers, and both end in zoom or pan, while the fit
 * button ends in fit. These go through setTransform, which emits transformChanged so that
 * listeners can follow. setCanvas supplies the content bounds from which the fit and the lower
 * zoom limit are computed.
 */
#include "features/studio/desktop/studio_desktop_canvas_viewport.h"

#include "features/studio/texts/studio_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputDevice>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

enum class ToolGlyph { zoomOut, zoomIn, fit };

QIcon toolIcon(ToolGlyph glyph, const QColor &color)
{
    // 40 device pixels at ratio 2 give a 20 by 20 drawing area, so the coordinates below are in
    // the same units as the buttons' icon size.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (glyph == ToolGlyph::fit) {
        const double a = 3.5, b = 8, c = 16.5, d = 12;
        p.drawPolyline(QPolygonF({{a, b}, {a, a}, {b, a}}));
        p.drawPolyline(QPolygonF({{d, a}, {c, a}, {c, b}}));
        p.drawPolyline(QPolygonF({{c, d}, {c, c}, {d, c}}));
        p.drawPolyline(QPolygonF({{b, c}, {a, c}, {a, d}}));
    } else {
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.drawLine(QPointF(12.6, 12.6), QPointF(16.5, 16.5));
        p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        // Both zoom glyphs share the lens and the horizontal bar; the upright bar alone turns
        // minus into plus.
        if (glyph == ToolGlyph::zoomIn)
            p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

StudioDesktopCanvasViewport::StudioDesktopCanvasViewport(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"studio-canvas-viewport"_s);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    auto *card = new OutlinedCard(u"studio-canvas-zoom-tools"_s, 2, 0, this);
    m_tools = card;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    card->column()->addLayout(row);
    const auto addButton = [&](const QString &name) {
        auto *button = new QToolButton(card);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(36, 36);
        row->addWidget(button);
        return button;
    };
    m_zoomOut = addButton(u"studio-canvas-zoom-out"_s);
    m_zoomIn = addButton(u"studio-canvas-zoom-in"_s);
    m_fit = addButton(u"studio-canvas-fit"_s);
    // Centre and limits are worked out at click time, so they match the current size and content.
    // The factors 0.8 and 1.25 are reciprocal: one step in and one out restore the scale unless a
    // limit cut in.
    connect(m_zoomOut, &QToolButton::clicked, this, [this] {
        zoom(centre(), kZoomOutFactor, minimumScale());
    });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] {
        zoom(centre(), kZoomInFactor, minimumScale());
    });
    connect(m_fit, &QToolButton::clicked, this, [this] { fit(centre(), fitScale()); });
    refreshIcons();
}

StudioDesktopCanvasViewport::~StudioDesktopCanvasViewport() = default;

void StudioDesktopCanvasViewport::setChild(QWidget *child)
{
    // Setting the current child again must return here, or the delete below would destroy the
    // widget being set.
    if (m_child == child)
        return;
    delete m_child;
    m_child = child;
    if (!child)
        return;
    child->setParent(this);
    // The child covers the whole viewport and so gets wheel and pinch events first; the filter
    // diverts them here.
    child->installEventFilter(this);
    child->setAttribute(Qt::WA_AcceptTouchEvents, false);
    child->show();
    placeChildren();
}

void StudioDesktopCanvasViewport::setCanvas(QPointF origin, QRectF contentBounds)
{
    // The first call only records the origin, as there is no earlier one to shift from. Later the
    // change is scaled to pixels: at scale 2, an origin moving by (-50, 0) shifts the translation
    // by (-100, 0).
    if (m_hasOrigin && origin != m_origin) {
        const QPointF shift = (origin - m_origin) * scale();
        QTransform next = m_transform;
        next.setMatrix(next.m11(),
                       next.m12(),
                       0,
                       next.m21(),
                       next.m22(),
                       0,
                       next.dx() + shift.x(),
                       next.dy() + shift.y(),
                       1);
        m_transform = next;
        Q_EMIT transformChanged();
    }
    m_origin = origin;
    m_hasOrigin = true;
    m_contentBounds = contentBounds;
}

void StudioDesktopCanvasViewport::setTransform(const QTransform &transform)
{
    m_transform = transform;
    Q_EMIT transformChanged();
}

double StudioDesktopCanvasViewport::scale() const
{
    // The longer image of the two unit axes; for the uniform transforms that zoom and fit build,
    // this is simply their factor.
    return std::max(std::hypot(m_transform.m11(), m_transform.m12()),
                    std::hypot(m_transform.m21(), m_transform.m22()));
}

double StudioDesktopCanvasViewport::fitScale() const
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return 1;
    // The tighter axis wins. Content of 1536 by 536 in a viewport of 800 by 600 gives min(800 /
    // 1600, 600 / 600, 1) = 0.5.
    return std::min({w / (m_contentBounds.width() + 2 * kFitMargin),
                     h / (m_contentBounds.height() + 2 * kFitMargin),
                     1.0});
}

double StudioDesktopCanvasViewport::minimumScale() const
{
    // Including the current scale keeps a zoom out from enlarging a view already below the other
    // two limits: at 0.1 with a fit of 0.5, it stays at 0.1 instead of jumping to 0.25.
    return std::min({kMinScaleFloor, fitScale(), scale()});
}

QPointF StudioDesktopCanvasViewport::centre() const
{
    return QPointF(width() / 2.0, height() / 2.0);
}

void StudioDesktopCanvasViewport::zoom(QPointF focal, double factor, double minimum)
{
    const double s = std::clamp(scale() * factor, minimum, kMaxScale);
    bool invertible = false;
    // Finds the canvas point under focal, then picks the translation that puts it back there at
    // the new scale. From the identity, focal (100, 50) and factor 1.25 give a translation of
    // (-25, -12.5), and 100 * 1.25 - 25 is 100 again. A transform without an inverse is left
    // unchanged.
    const QPointF p = m_transform.inverted(&invertible).map(focal);
    if (!invertible)
        return;
    const QPointF t = focal - p * s;
    setTransform(QTransform(s, 0, 0, s, t.x(), t.y()));
}

void StudioDesktopCanvasViewport::fit(QPointF centre, double scale)
{
    // Solves for the translation that lands the content's middle on centre: middle (300, 200) at
    // scale 0.5 with centre (400, 300) gives (250, 200).
    const QPointF t = centre - m_contentBounds.center() * scale;
    setTransform(QTransform(scale, 0, 0, scale, t.x(), t.y()));
}

void StudioDesktopCanvasViewport::scroll(QPointF delta,
                                         Qt::KeyboardModifiers modifiers,
                                         QPointF position,
                                         double minimum)
{
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        // The exponential makes opposite scrolls cancel, limits aside: a delta of -53 multiplies
        // the scale by about 1.30, and +53 by about 0.77.
        zoom(position, std::exp(-delta.y() / 200.0), minimum);
        return;
    }
    pan(-delta);
}

void StudioDesktopCanvasViewport::pan(QPointF delta)
{
    QTransform next = m_transform;
    // Only the translation changes, so the scale is kept.
    next.setMatrix(next.m11(),
                   next.m12(),
                   0,
                   next.m21(),
                   next.m22(),
                   0,
                   next.dx() + delta.x(),
                   next.dy() + delta.y(),
                   1);
    setTransform(next);
}

bool StudioDesktopCanvasViewport::handleWheel(QWheelEvent *event)
{
    const QPointingDevice *device = event->pointingDevice();
    // A device of mouse type that reports pixel deltas is handled like a touchpad. That branch
    // ignores the modifiers, so only notched wheels zoom with Control or Meta.
    const bool mouse =
        device && device->type() == QInputDevice::DeviceType::Mouse && event->pixelDelta().isNull();
    // The event may have been sent to the child or to the viewport, so the position is taken from
    // global coordinates.
    const QPointF position = mapFromGlobal(event->globalPosition());
    if (mouse) {
        // The sign is flipped here and again in scroll, so a notch up (angle delta 120) becomes
        // -53 and pans the content 53 down.
        const QPointF delta =
            QPointF(-event->angleDelta().x(), -event->angleDelta().y()) * (kNotchDelta / 120.0);
        scroll(delta, event->modifiers(), position, minimumScale());
    } else {
        // A touchpad scroll pans with the fingers, as the view's own gesture.
        const QPointF pixels = event->pixelDelta().isNull()
                                   ? QPointF(event->angleDelta()) * (kNotchDelta / 120.0)
                                   : QPointF(event->pixelDelta());
        pan(pixels);
    }
    event->accept();
    return true;
}

bool StudioDesktopCanvasViewport::handleGesture(QEvent *event)
{
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    if (gesture->gestureType() != Qt::ZoomNativeGesture)
        return false;
    // The gesture value is an increment to the scale, so 0.1 means a factor of 1.1.
    zoom(mapFromGlobal(gesture->globalPosition()), 1.0 + gesture->value(), minimumScale());
    event->accept();
    return true;
}

bool StudioDesktopCanvasViewport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child) {
        if (event->type() == QEvent::Wheel)
            return handleWheel(static_cast<QWheelEvent *>(event));
        if (event->type() == QEvent::NativeGesture)
            return handleGesture(event);
    }
    return QWidget::eventFilter(watched, event);
}

void StudioDesktopCanvasViewport::wheelEvent(QWheelEvent *event)
{
    handleWheel(event);
}

bool StudioDesktopCanvasViewport::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture && handleGesture(event))
        return true;
    return QWidget::event(event);
}

void StudioDesktopCanvasViewport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void StudioDesktopCanvasViewport::refreshIcons()
{
    // The theme and text follower can only style buttons that exist. m_fit is created last, so
    // once it is set the other two are too; the constructor calls this again at its end.
    if (!m_fit)
        return;
    const StudioTexts texts = StudioTexts::of(this);
    const QColor color = ThemeScope::of(this).scheme.onSurfaceVariant;
    const auto set = [&](QToolButton *button, ToolGlyph glyph, const QString &tip) {
        button->setIcon(toolIcon(glyph, color));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    };
    set(m_zoomOut, ToolGlyph::zoomOut, texts.canvasZoomOut());
    set(m_zoomIn, ToolGlyph::zoomIn, texts.canvasZoomIn());
    set(m_fit, ToolGlyph::fit, texts.canvasFit());
}

void StudioDesktopCanvasViewport::placeChildren()
{
    if (m_child)
        m_child->setGeometry(rect());
    m_tools->adjustSize();
    m_tools->move(12, 12);
    // A newly parented child is stacked on top, so the tools must be raised above it each time.
    m_tools->raise();
}
