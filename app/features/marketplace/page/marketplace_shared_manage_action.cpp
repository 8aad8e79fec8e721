/*
 * Maps a manage action to its dotted text; unsubscribe breaks out of the switch, so the final
 * return serves it.
 */
#include "features/marketplace/page/marketplace_shared_manage_action.h"

using namespace Qt::StringLiterals;

QString toText(MarketplaceSharedManageAction action)
{
    switch (action) {
    case MarketplaceSharedManageAction::rotateKey:
        return u"MarketplaceSharedManageAction.rotateKey"_s;
    case MarketplaceSharedManageAction::unsubscribe:
        break;
    }
    return u"MarketplaceSharedManageAction.unsubscribe"_s;
}
