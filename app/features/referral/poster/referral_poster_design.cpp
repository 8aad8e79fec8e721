/*
 * Normalises a published design and writes it back as JSON. fromJson settles the canvas size
 * first, because element positions and sizes are bounded by it, then reads elements, background
 * and groups, filling gaps from a fresh default design. Elements go through the most steps:
 * choosing a list, cutting it to the limit, pairing each entry with a fallback, making ids unique
 * and ensuring a QR element. Final positions are not stored; resolvedElements hands the design and
 * the poster copy to the layout, which works them out per call.
 */
#include "features/referral/poster/referral_poster_design.h"

#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/referral_poster_layout.h"
#include "features/referral/poster/referral_poster_read.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

namespace {

// Rounds a side to a whole number, so 1080.5 becomes 1081. The limits are whole numbers too, so
// rounding cannot step outside them.
int canvasSide(const Json *value, int fallback)
{
    const double side = Read::number(value,
                                     fallback,
                                     ReferralPosterDesign::kMinCanvasSide,
                                     ReferralPosterDesign::kMaxCanvasSide);
    // std::round takes halves away from zero.
    return static_cast<int>(std::round(side));
}

// id, or id with "-2", "-3" ... appended: the first that is not used yet.
QString uniqueId(const QString &id, const QSet<QString> &used)
{
    if (!used.contains(id))
        return id;
    // Ends because used is finite. For the ids "a", "a", "a-2" in turn the results are "a", "a-2"
    // and "a-2-2".
    for (int counter = 2;; ++counter) {
        const QString candidate = id + u'-' + QString::number(counter);
        if (!used.contains(candidate))
            return candidate;
    }
}

QList<ReferralPosterElement>
readElements(const Json &json, const ReferralPosterDesign &defaults, int width, int height)
{
    // Points into defaults.elements, which stays unchanged while this function runs.
    QHash<QString, const ReferralPosterElement *> defaultsById;
    for (const ReferralPosterElement &element : defaults.elements)
        defaultsById.insert(element.id, &element);

    // Must live as long as entries, which may point into it.
    Json defaultEntries = Json::array();
    QList<const Json *> entries = Read::list(JsonRead::find(json, "elements"));
    if (entries.isEmpty()) {
        // The default elements read again, so that they are bounded by this canvas.
        for (const ReferralPosterElement &element : defaults.elements)
            defaultEntries.push_back(element.toJson());
        // Pointers are taken after the last push_back, since growing the array could move its
        // entries.
        entries = Read::list(&defaultEntries);
    } else if (entries.size() > ReferralPosterDesign::kMaxElements) {
        entries.resize(ReferralPosterDesign::kMaxElements);
    }

    QList<ReferralPosterElement> elements;
    QSet<QString> used;
    for (int index = 0; index < entries.size(); ++index) {
        const Json &entry = *entries[index];
        // Compared as published, before fromJson passes it through safeId. A known id picks that
        // default element wherever the entry stands; otherwise the default at the same index
        // serves, and past the end of the defaults a plain one.
        const QString rawId = Read::string(JsonRead::find(entry, "id"), QString());
        const ReferralPosterElement *fallback = defaultsById.value(rawId);
        const ReferralPosterElement indexFallback = index < defaults.elements.size()
                                                        ? defaults.elements[index]
                                                        : ReferralPosterElement::fallback(index);
        ReferralPosterElement element = ReferralPosterElement::fromJson(
            entry, fallback != nullptr ? *fallback : indexFallback, index, width, height);
        // Renamed after the fallback was chosen, so a repeated id still inherits from the default
        // of that name.
        element.id = uniqueId(element.id, used);
        used.insert(element.id);
        elements.append(std::move(element));
    }

    const auto isQr = [](const ReferralPosterElement &element) {
        return element.type == u"qr";
    };
    // Checked after the cut, so 32 published elements without a QR code become 33.
    if (std::none_of(elements.cbegin(), elements.cend(), isQr)) {
        // Restored exactly as designed: a poster always carries its referral code.
        const auto qr = std::find_if(defaults.elements.cbegin(), defaults.elements.cend(), isQr);
        if (qr != defaults.elements.cend())
            elements.append(*qr);
    }
    return elements;
}

QList<ReferralPosterLayoutGroup> readGroups(const Json &json)
{
    const Json *list = JsonRead::find(json, "layoutGroups");
    // An explicit null counts as missing and leads to the second spelling; an empty list does not.
    if (list == nullptr || list->is_null())
        list = JsonRead::find(json, "layout_groups");
    QList<const Json *> entries = Read::list(list);
    if (entries.size() > ReferralPosterDesign::kMaxLayoutGroups)
        entries.resize(ReferralPosterDesign::kMaxLayoutGroups);

    QList<ReferralPosterLayoutGroup> groups;
    for (const Json *entry : entries) {
        ReferralPosterLayoutGroup group = ReferralPosterLayoutGroup::fromJson(*entry);
        // Dropped after the cut, so a group without an id still counts towards the limit.
        if (!group.id.isEmpty())
            groups.append(std::move(group));
    }
    return groups;
}

} // namespace

ReferralPosterDesign ReferralPosterDesign::fromJson(const Json &json)
{
    const ReferralPosterDesign defaults = defaultReferralPosterDesign();
    ReferralPosterDesign design;
    design.width = canvasSide(JsonRead::find(json, "width"), defaults.width);
    design.height = canvasSide(JsonRead::find(json, "height"), defaults.height);
    design.elements = readElements(json, defaults, design.width, design.height);
    design.background = ReferralPosterBackground::fromJson(
        Read::map(JsonRead::find(json, "background")), defaults.background);
    design.layoutGroups = readGroups(json);
    return design;
}

Json ReferralPosterDesign::toJson() const
{
    Json elementList = Json::array();
    for (const ReferralPosterElement &element : elements)
        elementList.push_back(element.toJson());
    Json groupList = Json::array();
    for (const ReferralPosterLayoutGroup &group : layoutGroups)
        groupList.push_back(group.toJson());
    return Json{
        {"width", width},
        {"height", height},
        {"background", background.toJson()},
        {"elements", elementList},
        {"layoutGroups", groupList},
    };
}

QList<ReferralPosterElement>
ReferralPosterDesign::resolvedElements(const ReferralPosterCopy &copy) const
{
    return ReferralPosterLayout(*this, copy).resolvedElements();
}
