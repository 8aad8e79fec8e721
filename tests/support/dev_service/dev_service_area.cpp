/*
 * Holds the table that ties an area's name to the function registering its routes. The table is
 * built once, on the first call of all(), and find() searches that same table, so the references
 * and pointers handed out stay valid until the program's statics are destroyed.
 */
#include "dev_service/dev_service_area.h"

#include "dev_service/account.h"
#include "dev_service/auth.h"
#include "dev_service/billing.h"
#include "dev_service/chat.h"
#include "dev_service/consent.h"
#include "dev_service/dev_agent.h"
#include "dev_service/developer.h"
#include "dev_service/image.h"
#include "dev_service/legal.h"
#include "dev_service/marketplace.h"
#include "dev_service/media.h"
#include "dev_service/referral.h"
#include "dev_service/storage.h"
#include "dev_service/studio.h"
#include "dev_service/support.h"
#include "dev_service/tavvi.h"
#include "dev_service/version.h"
#include "dev_service/video.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// A new area needs its header included above and a line in this table; find() then sees it without
// further change.
const QList<DevServiceArea> &DevServiceArea::all()
{
    // One line per area.
    static const QList<DevServiceArea> areas = {
        {u"account"_s, registerAccountDevService},
        {u"auth"_s, registerAuthDevService},
        {u"billing"_s, registerBillingDevService},
        {u"chat"_s, registerChatDevService},
        {u"consent"_s, registerConsentDevService},
        {u"dev_agent"_s, registerDevAgentDevService},
        {u"developer"_s, registerDeveloperDevService},
        {u"image"_s, registerImageDevService},
        {u"legal"_s, registerLegalDevService},
        {u"marketplace"_s, registerMarketplaceDevService},
        {u"media"_s, registerMediaDevService},
        {u"referral"_s, registerReferralDevService},
        {u"storage"_s, registerStorageDevService},
        {u"studio"_s, registerStudioDevService},
        {u"support"_s, registerSupportDevService},
        {u"tavvi"_s, registerTavviDevService},
        {u"version"_s, registerVersionDevService},
        {u"video"_s, registerVideoDevService},
    };
    return areas;
}

// The comparison is exact and case-sensitive: "chat" is found, "Chat" is not. An unknown name
// gives nullptr, which callers must test for.
const DevServiceArea *DevServiceArea::find(QStringView name)
{
    const QList<DevServiceArea> &areas = all();
    const auto found =
        std::find_if(areas.cbegin(), areas.cend(), [name](const DevServiceArea &area) {
            return area.name == name;
        });
    // Points into the static table, so the caller must not delete it.
    return found == areas.cend() ? nullptr : &*found;
}
