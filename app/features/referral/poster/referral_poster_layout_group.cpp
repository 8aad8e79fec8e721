/*
 * Turns a layout group's JSON into a value and back. Reading starts from the struct's defaults and
 * passes each scalar through a word list or a range; children come from one of two keys and go
 * through one shared filter. Writing knows only the "children" form, so a group read from
 * "elementIds" is saved as typed children.
 */
#include "features/referral/poster/referral_poster_layout_group.h"

#include "features/referral/poster/referral_poster_json.h"
#include "features/referral/poster/referral_poster_read.h"

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

ReferralPosterLayoutGroup ReferralPosterLayoutGroup::fromJson(const Json &json)
{
    static const QStringList kDirections{u"row"_s, u"column"_s};
    static const QStringList kJustifications{u"start"_s, u"center"_s, u"end"_s, u"spaceBetween"_s};
    static const QStringList kAlignments{u"start"_s, u"center"_s, u"end"_s};
    const auto at = [&json](std::string_view key) {
        return JsonRead::find(json, key);
    };

    ReferralPosterLayoutGroup group;
    group.id = Read::safeId(Read::string(at("id"), QString()), QString());
    // Each member is its own fallback: the argument is read before the assignment, while the
    // member still holds the struct's default.
    group.direction = Read::choice(at("direction"), kDirections, group.direction);
    group.x = Read::number(at("x"), group.x, 0, 4096);
    group.y = Read::number(at("y"), group.y, 0, 4096);
    group.width = Read::number(at("width"), group.width, 24, 4096);
    group.height = Read::number(at("height"), group.height, 24, 4096);
    group.gap = Read::number(at("gap"), group.gap, 0, 512);
    group.paddingX = Read::number(at("paddingX"), group.paddingX, 0, 512);
    group.paddingY = Read::number(at("paddingY"), group.paddingY, 0, 512);
    group.justifyContent =
        Read::choice(at("justifyContent"), kJustifications, group.justifyContent);
    group.alignItems = Read::choice(at("alignItems"), kAlignments, group.alignItems);

    // An empty id takes no place in the count: 1000 usable ids mixed with empty ones all stay,
    // while the 1001st usable one is dropped. Order and duplicates are kept.
    const auto keep = [&group](const ReferralPosterLayoutChild &child) {
        if (!child.id.isEmpty() && group.children.size() < kMaxChildren)
            group.children.append(child);
    };
    const QList<const Json *> children = Read::list(at("children"));
    // The source is settled before the ids are filtered, so a list whose children all have empty
    // ids gives a group without children and "elementIds" is not consulted.
    if (!children.isEmpty()) {
        for (const Json *child : children)
            keep(ReferralPosterLayoutChild::fromJson(*child));
        return group;
    }
    const Json *elementIds = at("elementIds");
    if (elementIds != nullptr && elementIds->is_array()) {
        // Each entry read as the id of an element child, so a number is dropped.
        for (const Json &id : *elementIds)
            keep({u"element"_s, Read::safeId(Read::string(&id, QString()), QString())});
    }
    return group;
}

Json ReferralPosterLayoutGroup::toJson() const
{
    using ReferralPosterJson::number;
    // Starts as an array so that a group without children still writes an empty list.
    Json childList = Json::array();
    for (const ReferralPosterLayoutChild &child : children)
        childList.push_back(child.toJson());
    return Json{
        {"id", id},
        {"direction", direction},
        {"x", number(x)},
        {"y", number(y)},
        {"width", number(width)},
        {"height", number(height)},
        {"gap", number(gap)},
        {"paddingX", number(paddingX)},
        {"paddingY", number(paddingY)},
        {"justifyContent", justifyContent},
        {"alignItems", alignItems},
        {"children", childList},
    };
}
