#pragma once

#include "features/billing/dashboard/dashboard_event.h"
#include "features/billing/dashboard/dashboard_summary.h"
#include "features/billing/dashboard/dashboard_token_stats.h"

#include <QDateTime>
#include <QString>

class AppStrings;
class BillingTexts;

// How the dashboard writes its figures.
namespace DashboardFormat {

// 999 as it is, 12,345 as "12K", 1,234,567 as "1.2M" (halves away from zero).
QString tokens(qint64 n);
// "+12% vs yesterday", "-5% vs yesterday", or "No usage yesterday".
QString vsYesterday(const DashboardTokenStats &stats, const BillingTexts &texts);
// In whole units, truncated; a time in the future is 0 seconds ago.
QString timeAgo(const QDateTime &time, const QDateTime &now, const AppStrings &strings);
// The sub-account request sentence, else the message, else the level.
QString eventMessage(const DashboardEvent &event, const AppStrings &strings);
// The captions of the agents and channels cards.
QString agentsCaption(const DashboardSummary &summary,
                      const BillingTexts &texts,
                      const AppStrings &strings);
QString channelsCaption(const DashboardChannels &channels,
                        const BillingTexts &texts,
                        const AppStrings &strings);

} // namespace DashboardFormat
