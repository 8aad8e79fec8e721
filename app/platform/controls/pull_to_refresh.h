#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class PullToRefreshIndicator;
class QAbstractScrollArea;
class QMouseEvent;
class QWheelEvent;

// Reloads a scrolling view when it is pulled down at its top: dragged with the mouse or a
// finger, or with the wheel turned on upward from the top. F5 and the accessible action
// kRefreshAction do the same. The indicator shows until the refresh's task ends, failed or
// not; a pull while one runs does nothing. A view without overflow can be pulled too.
//
//     auto *pull = new PullToRefresh(list, [this] { return m_state->reload(); }, this);
class PullToRefresh : public QWidget
{
    Q_OBJECT

public:
    using Refresh = std::function<QCoro::Task<>()>;

    // The name of the accessible action (its label follows the language).
    static inline const QString kRefreshAction = QStringLiteral("refresh");
    // Wheel events further apart than this start a new wheel gesture.
    static constexpr std::chrono::milliseconds kWheelGestureGap{200};
    // What one wheel notch pulls, in logical pixels.
    static constexpr qreal kPullPerWheelNotch = 40;

    // Takes area as its content, filling this widget.
    PullToRefresh(QAbstractScrollArea *area, Refresh refresh, QWidget *parent = nullptr);
    ~PullToRefresh() override;

    QAbstractScrollArea *area() const { return m_area; }
    void setRefresh(Refresh refresh);

    // How far the view must be pulled to refresh, in logical pixels: a sixth of the viewport's
    // height, held between one and two control heights.
    int threshold() const;
    // The pull under way, 0 at rest and while refreshing.
    qreal pullDistance() const { return m_pull; }
    bool isRefreshing() const { return m_refreshing; }
    // Runs the refresh as a completed pull does; false when one runs already or none is set.
    bool refresh();

    PullToRefreshIndicator *indicator() const { return m_indicator; }

Q_SIGNALS:
    void refreshingChanged(bool refreshing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<> run(QPointer<PullToRefresh> self, Refresh refresh);
    static void installAccessibility();

    bool atTop() const;
    bool handleMouse(QWidget *viewport, QMouseEvent *event);
    bool handleWheel(QWheelEvent *event);
    void endWheelGesture();
    void setPull(qreal pull);
    void setRefreshing(bool refreshing);
    void placeIndicator();
    void refreshTexts();

    QPointer<QAbstractScrollArea> m_area;
    Refresh m_refresh;
    PullToRefreshIndicator *m_indicator;
    qreal m_pull = 0;
    bool m_refreshing = false;
    // A press at the top that may become a pull once it moves down far enough.
    bool m_pressAtTop = false;
    bool m_dragging = false;
    qreal m_dragOrigin = 0;
    // Set while this widget ends the view's press itself, so the filter lets that event pass.
    bool m_endingPress = false;
    // Only a wheel gesture that begins at the top pulls: one that scrolled up to it stops there.
    QTimer m_wheelGesture;
    bool m_wheelFromTop = false;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
