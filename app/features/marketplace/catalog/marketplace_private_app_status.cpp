/*
 * Gives each deployment state a fixed text made of the type's and the enumerator's name. The
 * switch has no default, so a compiler that checks enum switches can point out a state added
 * later.
 */
#include "features/marketplace/catalog/marketplace_private_app_status.h"

using namespace Qt::StringLiterals;

QString toText(MarketplacePrivateAppStatus value)
{
    switch (value) {
    case MarketplacePrivateAppStatus::notStarted:
        return u"MarketplacePrivateAppStatus.notStarted"_s;
    case MarketplacePrivateAppStatus::provisioning:
        return u"MarketplacePrivateAppStatus.provisioning"_s;
    case MarketplacePrivateAppStatus::ready:
        return u"MarketplacePrivateAppStatus.ready"_s;
    case MarketplacePrivateAppStatus::paused:
        return u"MarketplacePrivateAppStatus.paused"_s;
    case MarketplacePrivateAppStatus::failed:
        return u"MarketplacePrivateAppStatus.failed"_s;
    }
    return {};
}
