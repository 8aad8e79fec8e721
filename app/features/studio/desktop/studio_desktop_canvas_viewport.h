#pragma once

#include "platform/scope_follower.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

class QToolButton;
class QWheelEvent;

// A pannable, zoomable view of a canvas. The child paints the canvas itself through
// transform() (canvas units to viewport pixels) and fills the viewport; the transform lives as
// long as the viewport, across every change of the canvas, starting at the identity.
class StudioDesktopCanvasViewport : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kMaxScale = 2.5;
    static constexpr double kMinScaleFloor = 0.25;
    static constexpr double kFitMargin = 32;
    static constexpr double kZoomInFactor = 1.25;
    static constexpr double kZoomOutFactor = 0.8;
    // Screen units of scroll delta per wheel notch (an angle delta of 120).
    static constexpr double kNotchDelta = 53;

    explicit StudioDesktopCanvasViewport(QWidget *parent = nullptr);
    ~StudioDesktopCanvasViewport() override;

    // Takes ownership; the child fills the viewport under the zoom buttons.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    // A new origin shifts the transform by the change, so cards stay put on screen.
    void setCanvas(QPointF origin, QRectF contentBounds);
    QPointF origin() const { return m_origin; }
    QRectF contentBounds() const { return m_contentBounds; }

    const QTransform &transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    double scale() const;
    // Fits the content bounds with their margin, never enlarging; 1 for an empty viewport.
    double fitScale() const;
    double minimumScale() const;
    QPointF centre() const;

    void zoom(QPointF focal, double factor, double minimum);
    void fit(QPointF centre, double scale);
    // A scroll of (dx, dy) screen units: pans against it, or zooms about position with Control
    // or Meta held.
    void scroll(QPointF delta, Qt::KeyboardModifiers modifiers, QPointF position, double minimum);
    // Moves the content by delta screen units.
    void pan(QPointF delta);

    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QToolButton *zoomInButton() const { return m_zoomIn; }
    QToolButton *fitButton() const { return m_fit; }

Q_SIGNALS:
    void transformChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool handleWheel(QWheelEvent *event);
    bool handleGesture(QEvent *event);
    void refreshIcons();
    void placeChildren();

    QPointer<QWidget> m_child;
    QWidget *m_tools = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_fit = nullptr;
    QTransform m_transform;
    QPointF m_origin;
    QRectF m_contentBounds;
    bool m_hasOrigin = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshIcons(); })};
};
