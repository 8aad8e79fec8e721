#pragma once

#include "features/billing/dashboard/dashboard_trend_point.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QWidget>

// The bars of the last seven days: each point's tokens over the largest, never lower than
// 0.04 of the area, the last bar highlighted, the value above and the date below.
class DashboardTrendChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 180;
    static constexpr int kBarGap = 8;
    static constexpr double kMinimumFraction = 0.04;

    explicit DashboardTrendChart(QList<DashboardTrendPoint> points, QWidget *parent = nullptr);

    // The bar heights as fractions of the area, in the points' order; empty when there is
    // nothing to draw (no points, or none above 0).
    static QList<double> barFractions(const QList<DashboardTrendPoint> &points);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DashboardTrendPoint> m_points;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { update(); })};
};
