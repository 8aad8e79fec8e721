#pragma once

#include "features/billing/views/billing_area_page.h"

#include "platform/scope_follower.h"

#include <functional>

class AppClock;
class AuthSessionController;
class DashboardPageState;
class DashboardService;
class QVBoxLayout;

// The dashboard of the current organisation: headline metrics, the token trend, agents, top
// models and recent events, with scope tabs while sub-accounts use tokens. Loads when it
// opens (signed in), on pull to refresh and on "Retry".
class DashboardPage : public BillingAreaPage
{
    Q_OBJECT

public:
    // The metric cards' width and the gaps of their wrapping row.
    static constexpr int kMetricWidth = 168;
    static constexpr int kMetricGap = 12;
    // From this width the trend and agent cards stand side by side.
    static constexpr int kInsightSideBySide = 720;
    static constexpr int kTopModels = 6;
    static constexpr int kRecentEvents = 8;

    DashboardPage(AuthSessionController &session,
                  DashboardService &service,
                  AppClock &clock,
                  std::function<void(QWidget *origin)> openLogin,
                  QWidget *parent = nullptr);
    ~DashboardPage() override;

    DashboardPageState &state() { return *m_state; }

protected:
    void contentResized(int width) override;

private:
    void refresh();
    void showBody(State state, bool tabs);
    QWidget *loginView();
    QWidget *failureView(const QString &message);
    QWidget *tabbed(QWidget *list);
    void rebuildContent();

    DashboardPageState *m_state = nullptr;
    AppClock &m_clock;
    std::function<void(QWidget *origin)> m_openLogin;
    bool m_tabs = false;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    int m_metricColumns = 0;
    bool m_wide = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               body()->invalidate();
                               refresh();
                           })};
};
