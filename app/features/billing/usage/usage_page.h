#pragma once

#include "features/billing/usage/usage_page_state.h"
#include "features/billing/views/billing_area_page.h"

#include "platform/scope_follower.h"

#include <functional>

class AppClock;
class AuthSessionController;
class QVBoxLayout;
class UsageChart;
class UsageService;

// What the account spent in a range of UTC days: the presets, three summary cards, the
// chart, the CSV export and the range's transactions, page by page.
class UsagePage : public BillingAreaPage
{
    Q_OBJECT

public:
    // From this width the summary cards stand in one row; from the compact one two share a row.
    static constexpr int kSummaryWide = 680;
    static constexpr int kSummaryCompact = 340;
    static constexpr int kCompactCaptionLines = 4;

    // saveLocation asks where the CSV goes; the desktop's save dialog when empty.
    UsagePage(AuthSessionController &session,
              UsageService &service,
              AppClock &clock,
              std::function<void(QWidget *origin)> openLogin,
              UsagePageState::SaveLocation saveLocation = {},
              QWidget *parent = nullptr);
    ~UsagePage() override;

    UsagePageState &state() { return *m_state; }

protected:
    void contentResized(int width) override;

private:
    void refresh();
    void showBody(State state);
    QWidget *centredView(const QString &name,
                         const QString &message,
                         const QString &button,
                         std::function<void()> action);
    void rebuildSections();
    QWidget *rangeControls();
    QWidget *summaryGrid();
    QWidget *exportRow();
    QWidget *transactionsCard();
    QWidget *paginationRow();
    void replace(QWidget *&slot, QWidget *widget);
    void startExport();

    UsagePageState *m_state = nullptr;
    std::function<void(QWidget *origin)> m_openLogin;
    UsagePageState::SaveLocation m_saveLocation;
    QVBoxLayout *m_column = nullptr;
    UsageChart *m_chart = nullptr;
    QWidget *m_range = nullptr;
    QWidget *m_summary = nullptr;
    QWidget *m_export = nullptr;
    QWidget *m_transactions = nullptr;
    QWidget *m_pagination = nullptr;
    int m_summaryColumns = 0;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               body()->invalidate();
                               refresh();
                           })};
};
