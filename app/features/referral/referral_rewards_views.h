#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;
class ReferralRewardsPageState;
struct ReferralCapSummary;
struct ReferralInviteSummary;
struct ReferralSummary;

// The pieces of the referral rewards page, each built from the state it shows. Breakpoints are
// multiplied by the text scale the views are built at.
namespace ReferralRewardsViews {

inline constexpr int kOverviewBreakpoint = 760;
inline constexpr int kPosterCardWidth = 360;
inline constexpr int kPosterCardGap = 16;
inline constexpr int kLinkButtonBreakpoint = 520;
inline constexpr int kMetricsFourColumns = 840;
inline constexpr int kMetricsTwoColumns = 320;
inline constexpr int kPaginationBreakpoint = 420;
inline constexpr int kGap = 12;

// The metric grid's columns at width and text scale: 4, 2 or 1.
int metricColumns(int width, qreal scale);

// A label of the page with its objectName, font role taken by the caller.
QLabel *label(const QString &name, const QString &text, const QFont &font, bool wrap = true);

QWidget *noticeCard(QWidget *host, const QString &message);
// The link card, the poster card and the points column: side by side from the breakpoint.
QWidget *overview(QWidget *host, QWidget *link, QWidget *poster, QWidget *points);
QWidget *linkCard(QWidget *host, const ReferralRewardsPageState &state, std::function<void()> copy);
QWidget *
posterCard(QWidget *host, const ReferralRewardsPageState &state, std::function<void()> save);
QWidget *
pointsColumn(QWidget *host, const ReferralRewardsPageState &state, std::function<void()> redeem);
QWidget *capCard(QWidget *host, const ReferralCapSummary &cap);
QWidget *inviteSection(QWidget *host,
                       const ReferralRewardsPageState &state,
                       std::function<void(int page)> openPage);
QWidget *inviteTile(QWidget *host, const ReferralInviteSummary &invite);

} // namespace ReferralRewardsViews
