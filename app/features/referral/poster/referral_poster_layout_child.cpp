/*
 * Reads one child reference from JSON: a missing or unknown type becomes "element", and an id that
 * is missing or not a string comes back empty.
 */
#include "features/referral/poster/referral_poster_layout_child.h"

#include "features/referral/poster/referral_poster_read.h"

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

ReferralPosterLayoutChild ReferralPosterLayoutChild::fromJson(const Json &json)
{
    static const QStringList kTypes{u"element"_s, u"group"_s};
    ReferralPosterLayoutChild child;
    child.type = Read::choice(JsonRead::find(json, "type"), kTypes, u"element"_s);
    child.id = Read::safeId(Read::string(JsonRead::find(json, "id"), QString()), QString());
    return child;
}
