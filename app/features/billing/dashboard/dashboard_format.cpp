/*
 * Turns the dashboard's raw figures into short display text. The functions hold no state:
 * sentences come from the text objects passed in, and the choice of sentence is made here. The
 * order of the tests matters in most of them, since an earlier case shields a later one.
 */
#include "features/billing/dashboard/dashboard_format.h"

#include "features/billing/texts/billing_texts.h"

#include "core/strings/app_strings.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace DashboardFormat {

QString tokens(qint64 n)
{
    // 1,250,000 gives 12.5 tenths, rounded to 13 and written "1.3M".
    if (n > 999'999) {
        // One decimal, the tenth rounded half away from zero.
        const double tenths = std::round(double(n) / 100'000.0);
        return QString::number(tenths / 10.0, 'f', 1) + u'M';
    }
    // Negative numbers also leave here, written in full.
    if (n < 1000)
        return QString::number(n);
    // 12,500 gives 12.5, rounded to 13 and written "13K".
    return QString::number(qint64(std::round(double(n) / 1000.0))) + u'K';
}

QString vsYesterday(const DashboardTokenStats &stats, const BillingTexts &texts)
{
    if (!stats.vsYesterday)
        return texts.dashboardNoUsageYesterday();
    const qint64 change = *stats.vsYesterday;
    // A negative number brings its own sign, so only zero and above get a plus: 0 becomes "+0%".
    return (change >= 0 ? u"+"_s : QString()) + QString::number(change) + u"% "_s +
           texts.dashboardVsYesterday();
}

QString timeAgo(const QDateTime &time, const QDateTime &now, const AppStrings &strings)
{
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - time.toMSecsSinceEpoch();
    // Each unit is cut from the one before, so 5,400 seconds are 90 minutes and then 1 hour.
    const qint64 seconds = elapsedMs > 0 ? elapsedMs / 1000 : 0;
    if (seconds < 60)
        return strings.timeAgoSeconds(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return strings.timeAgoMinutes(minutes);
    const qint64 hours = minutes / 60;
    if (hours >= 24)
        return strings.timeAgoDays(hours / 24);
    return strings.timeAgoHours(hours);
}

QString eventMessage(const DashboardEvent &event, const AppStrings &strings)
{
    // The sentence needs both values; with either unset the event falls back to its plain message.
    if (event.messageTemplate == u"subAccountRequest"_s && event.model && event.tokens)
        return strings.subAccountRequest(*event.model, tokens(*event.tokens));
    if (event.message)
        return *event.message;
    return event.level;
}

QString
agentsCaption(const DashboardSummary &summary, const BillingTexts &texts, const AppStrings &strings)
{
    const qint64 total = summary.agents.size();
    const qint64 active = summary.activeAgents();
    // Tested first, because with no agents active equals total and the next test would report all
    // running.
    if (total == 0)
        return texts.dashboardNoAgents();
    if (active == total)
        return texts.dashboardAllRunning();
    return strings.stoppedAgents(total - active);
}

QString channelsCaption(const DashboardChannels &channels,
                        const BillingTexts &texts,
                        const AppStrings &strings)
{
    // As with the agents, zero channels must not count as all healthy. With 5 channels and 3
    // online the last line reports 2 offline.
    if (channels.total == 0)
        return texts.dashboardNoChannels();
    if (channels.online == channels.total)
        return texts.dashboardAllHealthy();
    return strings.offlineChannels(channels.total - channels.online);
}

} // namespace DashboardFormat
