#include "features/referral/poster/referral_poster_layout.h"

#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_design.h"

#include <algorithm>

namespace {

// The children a group looks at: its first kMaxChildren, also for a group built in code.
qsizetype childCount(const ReferralPosterLayoutGroup &group)
{
    return std::min(group.children.size(), ReferralPosterLayoutGroup::kMaxChildren);
}

} // namespace

ReferralPosterLayout::ReferralPosterLayout(const ReferralPosterDesign &design,
                                           const ReferralPosterCopy &copy)
    : m_design(design), m_copy(copy)
{}

ReferralPosterLayout::~ReferralPosterLayout() = default;

QList<ReferralPosterElement> ReferralPosterLayout::resolvedElements()
{
    m_childVisits = 0;
    m_stoppedAtBudget = false;
    if (m_design.layoutGroups.isEmpty())
        return m_design.elements;

    index();
    for (const ReferralPosterLayoutGroup &group : m_design.layoutGroups) {
        if (m_stoppedAtBudget)
            break;
        // A root starts at its own x and y; the group laid out is its id's last definition.
        const int slot = m_groupSlots.value(group.id);
        if (!m_groups[slot].nested)
            resolveGroup(slot, group.x, group.y);
    }

    QList<ReferralPosterElement> resolved;
    resolved.reserve(m_design.elements.size());
    for (const ReferralPosterElement &designed : m_design.elements) {
        const Element &element = m_elements[m_elementSlots.value(designed.id)];
        ReferralPosterElement placed = *element.definition;
        if (element.position) {
            placed.x = element.position->x();
            placed.y = element.position->y();
        }
        resolved.append(std::move(placed));
    }
    return resolved;
}

void ReferralPosterLayout::index()
{
    m_elementSlots.clear();
    m_elements.clear();
    m_groupSlots.clear();
    m_groups.clear();
    // A repeated id keeps its slot and takes the later definition.
    for (const ReferralPosterElement &element : m_design.elements) {
        auto slot = m_elementSlots.constFind(element.id);
        if (slot == m_elementSlots.cend()) {
            slot = m_elementSlots.insert(element.id, int(m_elements.size()));
            m_elements.emplace_back();
        }
        m_elements[*slot].definition = &element;
        m_elements[*slot].displayed = element.isDisplayed(m_copy);
    }
    for (const ReferralPosterLayoutGroup &group : m_design.layoutGroups) {
        auto slot = m_groupSlots.constFind(group.id);
        if (slot == m_groupSlots.cend()) {
            slot = m_groupSlots.insert(group.id, int(m_groups.size()));
            m_groups.emplace_back();
        }
        m_groups[*slot].definition = &group;
    }
    // Every definition names its nested groups, also one that a later one replaces.
    for (const ReferralPosterLayoutGroup &group : m_design.layoutGroups) {
        std::vector<Child> children = lookUpChildren(group);
        Group &indexed = m_groups[m_groupSlots.value(group.id)];
        if (indexed.definition == &group)
            indexed.children = std::move(children);
    }
}

std::vector<ReferralPosterLayout::Child>
ReferralPosterLayout::lookUpChildren(const ReferralPosterLayoutGroup &group)
{
    std::vector<Child> children;
    children.reserve(std::size_t(childCount(group)));
    // Hostile designs list one id many times in a row; those are looked up once.
    const ReferralPosterLayoutChild *previous = nullptr;
    Child looked;
    for (qsizetype i = 0; i < childCount(group); ++i) {
        const ReferralPosterLayoutChild &child = group.children[i];
        const bool isGroup = child.type == u"group";
        if (!isGroup && child.type != u"element")
            continue;
        if (previous == nullptr || isGroup != looked.isGroup || child.id != previous->id) {
            const QHash<QString, int> &slots = isGroup ? m_groupSlots : m_elementSlots;
            looked = {isGroup, slots.value(child.id, -1)};
            previous = &child;
        }
        if (looked.isGroup && looked.slot >= 0)
            m_groups[looked.slot].nested = true;
        children.push_back(looked);
    }
    return children;
}

// The path set of the walk: a group is skipped when it is already being laid out further up
// the same path, which is what a visiting set copied for each nested group amounts to.
void ReferralPosterLayout::resolveGroup(int slot, double originX, double originY)
{
    Group &group = m_groups[slot];
    if (group.onResolvePath)
        return;
    if (!group.items) {
        // What takes room depends only on the copy and the content memo, which keeps its first
        // answer for each group, so one group's items are the same at every entry.
        group.items = placementItems(slot);
    }
    group.onResolvePath = true;
    const bool row = group.definition->isRow();
    for (const Item &item : *group.items) {
        if (m_childVisits >= kMaxChildVisits) {
            m_stoppedAtBudget = true;
            break;
        }
        ++m_childVisits;
        const double x =
            row ? originX + item.cursor : originX + item.crossPadding + item.crossOffset;
        const double y =
            row ? originY + item.crossPadding + item.crossOffset : originY + item.cursor;
        if (!item.isGroup) {
            m_elements[item.slot].position = QPointF(x, y);
            continue;
        }
        resolveGroup(item.slot, x, y);
        if (m_stoppedAtBudget)
            break;
    }
    m_groups[slot].onResolvePath = false;
}

bool ReferralPosterLayout::groupHasContent(int slot)
{
    // m_groups does not grow during the walk, so the reference stays good.
    Group &group = m_groups[slot];
    if (group.hasContent)
        return *group.hasContent;
    // A group met again on the same path adds nothing; that answer is not kept.
    if (group.onContentPath)
        return false;
    group.onContentPath = true;
    bool hasContent = false;
    for (const Child &child : group.children) {
        if (child.slot < 0)
            continue;
        hasContent = child.isGroup ? groupHasContent(child.slot) : m_elements[child.slot].displayed;
        if (hasContent)
            break;
    }
    group.onContentPath = false;
    group.hasContent = hasContent;
    return hasContent;
}

std::vector<ReferralPosterLayout::Item> ReferralPosterLayout::placementItems(int slot)
{
    const ReferralPosterLayoutGroup &group = *m_groups[slot].definition;
    struct Sized
    {
        Item item;
        double width = 0;
        double height = 0;
    };
    std::vector<Sized> sized;
    for (const Child &child : m_groups[slot].children) {
        if (child.slot < 0)
            continue;
        if (!child.isGroup) {
            if (!m_elements[child.slot].displayed)
                continue;
            const ReferralPosterElement &element = *m_elements[child.slot].definition;
            sized.push_back(
                {{.isGroup = false, .slot = child.slot}, element.width, element.height});
        } else if (groupHasContent(child.slot)) {
            const ReferralPosterLayoutGroup &nested = *m_groups[child.slot].definition;
            sized.push_back({{.isGroup = true, .slot = child.slot}, nested.width, nested.height});
        }
    }
    std::vector<Item> items;
    if (sized.empty())
        return items;

    const bool row = group.isRow();
    const double mainSize = row ? group.width : group.height;
    const double crossSize = row ? group.height : group.width;
    const double mainPadding = row ? group.paddingX : group.paddingY;
    const double crossPadding = row ? group.paddingY : group.paddingX;
    const double availableMain = std::max(0.0, mainSize - 2 * mainPadding);
    const double availableCross = std::max(0.0, crossSize - 2 * crossPadding);
    double used = 0;
    for (const Sized &entry : sized)
        used += row ? entry.width : entry.height;
    const qsizetype count = qsizetype(sized.size());
    const double gapCount = double(std::min<qsizetype>(count - 1, 1000));
    const double free = std::max(0.0, availableMain - used - gapCount * group.gap);
    double step = group.gap;
    if (group.justifyContent == u"spaceBetween" && count >= 2)
        step += free / double(count - 1);
    double lead = 0;
    if (group.justifyContent == u"center")
        lead = free / 2;
    else if (group.justifyContent == u"end")
        lead = free;

    double cursor = mainPadding + lead;
    items.reserve(sized.size());
    for (Sized &entry : sized) {
        const double main = row ? entry.width : entry.height;
        const double cross = row ? entry.height : entry.width;
        const double crossFree = std::max(0.0, availableCross - cross);
        double crossOffset = 0;
        if (group.alignItems == u"center")
            crossOffset = crossFree / 2;
        else if (group.alignItems == u"end")
            crossOffset = crossFree;
        entry.item.cursor = cursor;
        entry.item.crossPadding = crossPadding;
        entry.item.crossOffset = crossOffset;
        items.push_back(entry.item);
        cursor += main + step;
    }
    return items;
}
