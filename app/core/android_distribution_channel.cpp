/*
 * Turns a distribution channel into text, either the bare member name or that name behind the
 * type's prefix. Both forms come from one switch, so a new enumerator needs a case there.
 */
#include "core/android_distribution_channel.h"

QString channelName(AndroidDistributionChannel channel)
{
    switch (channel) {
    case AndroidDistributionChannel::generic:
        return QStringLiteral("generic");
    case AndroidDistributionChannel::officialWebsite:
        return QStringLiteral("officialWebsite");
    case AndroidDistributionChannel::huawei:
        return QStringLiteral("huawei");
    case AndroidDistributionChannel::xiaomi:
        return QStringLiteral("xiaomi");
    case AndroidDistributionChannel::oppo:
        return QStringLiteral("oppo");
    case AndroidDistributionChannel::vivo:
        return QStringLiteral("vivo");
    }
    // Reached by a value outside the enumerators, as a cast can make; toString then gives the
    // prefix alone.
    return {};
}

QString toString(AndroidDistributionChannel channel)
{
    return QStringLiteral("AndroidDistributionChannel.") + channelName(channel);
}
