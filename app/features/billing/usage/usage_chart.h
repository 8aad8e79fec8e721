#pragma once

#include "features/billing/usage/usage_chart_data.h"
#include "features/billing/usage/usage_daily_bucket.h"

#include "platform/scope_follower.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;
class QScrollArea;
class QVBoxLayout;
struct VantleAppTheme;

// The usage page's chart card: the range's spend per day as bars stacked by model, daily or
// cumulated, with a legend. The mode stays while the card does.
class UsageChart : public QWidget
{
    Q_OBJECT

public:
    // From this width the mode switch stands beside the header text.
    static constexpr int kHeaderSideBySide = 520;
    static constexpr int kEmptyHeight = 160;

    explicit UsageChart(QWidget *parent = nullptr);

    void setBuckets(QList<UsageDailyBucket> buckets, bool creditPack);
    void setMode(UsageChartMode mode);
    UsageChartMode mode() const { return m_mode; }
    const UsageChartData &data() const { return m_data; }

    // The colour of the model at index, repeating every six models.
    static QColor modelColor(const VantleAppTheme &theme, int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void refreshTexts();
    void placeHeader();

    QList<UsageDailyBucket> m_buckets;
    bool m_creditPack = false;
    UsageChartMode m_mode = UsageChartMode::daily;
    UsageChartData m_data;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_switch = nullptr;
    QToolButton *m_daily = nullptr;
    QToolButton *m_cumulative = nullptr;
    QVBoxLayout *m_headerColumn = nullptr;
    QWidget *m_headerText = nullptr;
    bool m_headerWide = true;
    QWidget *m_legend = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QLabel *m_empty = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); })};
};
