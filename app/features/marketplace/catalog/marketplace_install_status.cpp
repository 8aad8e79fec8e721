/*
 * Turns an install status into fixed text that repeats the enumerator's name; a value outside the
 * enumerators gives a null string.
 */
#include "features/marketplace/catalog/marketplace_install_status.h"

using namespace Qt::StringLiterals;

QString toText(MarketplaceInstallStatus value)
{
    switch (value) {
    case MarketplaceInstallStatus::none:
        return u"MarketplaceInstallStatus.none"_s;
    case MarketplaceInstallStatus::running:
        return u"MarketplaceInstallStatus.running"_s;
    case MarketplaceInstallStatus::paused:
        return u"MarketplaceInstallStatus.paused"_s;
    }
    return {};
}
