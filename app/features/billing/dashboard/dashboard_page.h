#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppClock;
class AuthSessionController;
class DashboardPageState;
class DashboardService;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;

// The dashboard of the current organisation: headline metrics, the token trend, agents, top
// models and recent events, with scope tabs while sub-accounts use tokens. Loads when it
// opens (signed in), on pull to refresh and on "Retry".
class DashboardPage : public QWidget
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
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Body { none, login, progress, failure, summary };

    void refresh();
    void showBody(Body body, bool tabs);
    QWidget *loginView();
    QWidget *failureView(const QString &message);
    QWidget *tabbed(QWidget *list);
    void rebuildContent();
    int contentWidth() const;

    DashboardPageState *m_state = nullptr;
    AppClock &m_clock;
    std::function<void(QWidget *origin)> m_openLogin;
    QWidget *m_host = nullptr;
    QVBoxLayout *m_hostLayout = nullptr;
    QPointer<QWidget> m_current;
    Body m_body = Body::none;
    bool m_tabs = false;
    PullToRefresh *m_pull = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    int m_metricColumns = 0;
    bool m_wide = false;
    bool m_restyle = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               m_restyle = true;
                               refresh();
                           })};
};
