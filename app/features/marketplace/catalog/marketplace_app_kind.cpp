/*
 * Gives each app kind its qualified name as text.
 */
#include "features/marketplace/catalog/marketplace_app_kind.h"

using namespace Qt::StringLiterals;

QString toText(MarketplaceAppKind value)
{
    switch (value) {
    case MarketplaceAppKind::staticApp:
        return u"MarketplaceAppKind.staticApp"_s;
    case MarketplaceAppKind::sharedApp:
        return u"MarketplaceAppKind.sharedApp"_s;
    }
    // Reached only by a value that is no enumerator.
    return {};
}
