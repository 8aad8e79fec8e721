/*
 * Computes where each element of a poster design lands once its layout groups are applied.
 * resolvedElements indexes elements and groups by id, starts from the groups that no group lists
 * as a child, and walks down with resolveGroup, which writes positions into a working copy.
 * groupHasContent tells that walk which nested groups to leave out. The visit counter is shared by
 * the whole recursion and is not reset between calls, so use a new object for each resolution.
 */
#pragma once

#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_design.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

// Layout resolution written step by step, as plainly as it can be: a visiting set copied for
// every nested group, the content memo, no caching and no budget. The tests hold the real
// layout to it on designs small enough to walk in full.
class ReferralPosterReferenceLayout
{
public:
    // Both arguments are kept as references, so the design and the copy must outlive this object.
    ReferralPosterReferenceLayout(const ReferralPosterDesign &design,
                                  const ReferralPosterCopy &copy)
        : m_design(design), m_copy(copy)
    {}

    // Nothing when the walk would take more than maxVisits child visits.
    std::optional<QList<ReferralPosterElement>> resolvedElements(int maxVisits)
    {
        m_maxVisits = maxVisits;
        if (m_design.layoutGroups.isEmpty())
            return m_design.elements;
        for (const ReferralPosterElement &element : m_design.elements)
            m_elements.insert(element.id, element);
        // The working copy starts as the original set, so elements that no walked group places
        // keep the position the design gave them.
        m_resolved = m_elements;
        // A group listed as a child anywhere is not a starting point: its position comes from its
        // parent, and its own x and y go unused.
        QSet<QString> nested;
        for (const ReferralPosterLayoutGroup &group : m_design.layoutGroups) {
            m_groups.insert(group.id, group);
            for (const ReferralPosterLayoutChild &child : group.children) {
                if (child.type == u"group")
                    nested.insert(child.id);
            }
        }
        for (const ReferralPosterLayoutGroup &group : m_design.layoutGroups) {
            if (!nested.contains(group.id))
                resolveGroup(group.id, group.x, group.y, {});
        }
        // Past the limit the walk stops early and the positions are incomplete, so they must not
        // be returned. Exactly maxVisits visits still count as a full walk.
        if (m_visits > m_maxVisits)
            return std::nullopt;
        QList<ReferralPosterElement> result;
        for (const ReferralPosterElement &element : m_design.elements)
            result.append(m_resolved.value(element.id));
        return result;
    }

    int visits() const { return m_visits; }

private:
    // A displayed child reduced to what spacing needs: its declared size, and the id and type by
    // which it is placed.
    struct Item
    {
        double height = 0;
        QString id;
        QString type;
        double width = 0;
    };

    // The visiting set is passed by value, so it holds just the ancestors on this path. A group
    // that contains itself is cut off, yet one listed under two parents is walked under each, and
    // the later placement overwrites the earlier.
    void resolveGroup(const QString &id, double originX, double originY, QSet<QString> visiting)
    {
        if (m_visits > m_maxVisits || visiting.contains(id))
            return;
        visiting.insert(id);
        if (!m_groups.contains(id))
            return;
        const ReferralPosterLayoutGroup group = m_groups.value(id);
        QList<Item> items;
        // Hidden elements and groups without content are dropped before any measuring, so they
        // take neither space nor a gap.
        for (const ReferralPosterLayoutChild &child : group.children) {
            if (child.type == u"element" && m_elements.contains(child.id) &&
                m_elements.value(child.id).isDisplayed(m_copy)) {
                const ReferralPosterElement &element = m_elements[child.id];
                items.append({element.height, child.id, child.type, element.width});
            } else if (child.type == u"group" && m_groups.contains(child.id) &&
                       groupHasContent(child.id, nullptr)) {
                const ReferralPosterLayoutGroup &nested = m_groups[child.id];
                items.append({nested.height, child.id, child.type, nested.width});
            }
        }
        if (items.isEmpty())
            return;
        const bool row = group.direction == u"row";
        const double mainSize = row ? group.width : group.height;
        const double crossSize = row ? group.height : group.width;
        const double mainPadding = row ? group.paddingX : group.paddingY;
        const double crossPadding = row ? group.paddingY : group.paddingX;
        const double availableMain = std::max(0.0, mainSize - 2 * mainPadding);
        const double availableCross = std::max(0.0, crossSize - 2 * crossPadding);
        double used = 0;
        for (const Item &item : items)
            used += row ? item.width : item.height;
        const double gapCount = std::min<double>(double(items.size() - 1), 1000);
        // Room left after items and gaps, never below zero. With 300 available, three items adding
        // up to 200 and a gap of 10, it is 300 - 200 - 20 = 80; spaceBetween then steps 10 + 40 =
        // 50, while center leads with 40.
        const double free = std::max(0.0, availableMain - used - gapCount * group.gap);
        double step = group.gap;
        if (group.justifyContent == u"spaceBetween" && items.size() >= 2)
            step += free / double(items.size() - 1);
        const double lead = group.justifyContent == u"center" ? free / 2
                            : group.justifyContent == u"end"  ? free
                                                              : 0;
        double cursor = mainPadding + lead;
        for (const Item &item : items) {
            ++m_visits;
            const double crossFree =
                std::max(0.0, availableCross - (row ? item.height : item.width));
            const double crossOffset = group.alignItems == u"center" ? crossFree / 2
                                       : group.alignItems == u"end"  ? crossFree
                                                                     : 0;
            const double x = row ? originX + cursor : originX + crossPadding + crossOffset;
            const double y = row ? originY + crossPadding + crossOffset : originY + cursor;
            if (item.type == u"element") {
                ReferralPosterElement placed = m_elements.value(item.id);
                placed.x = x;
                placed.y = y;
                m_resolved.insert(item.id, placed);
            } else {
                resolveGroup(item.id, x, y, visiting);
            }
            cursor += (row ? item.width : item.height) + step;
        }
    }

    // An outer call starts its own path set and the recursion shares it, which is why the id is
    // removed again on the way out. The answer is kept for the next question about the same group.
    bool groupHasContent(const QString &id, QSet<QString> *given)
    {
        if (m_memo.contains(id))
            return m_memo.value(id);
        QSet<QString> own;
        QSet<QString> &visiting = given != nullptr ? *given : own;
        if (visiting.contains(id))
            return false;
        visiting.insert(id);
        bool answer = false;
        if (m_groups.contains(id)) {
            for (const ReferralPosterLayoutChild &child : m_groups.value(id).children) {
                if (child.type == u"element" && m_elements.contains(child.id) &&
                    m_elements.value(child.id).isDisplayed(m_copy)) {
                    answer = true;
                    break;
                }
                if (child.type == u"group" && groupHasContent(child.id, &visiting)) {
                    answer = true;
                    break;
                }
            }
        }
        visiting.remove(id);
        m_memo.insert(id, answer);
        return answer;
    }

    const ReferralPosterDesign &m_design;
    const ReferralPosterCopy &m_copy;
    QHash<QString, ReferralPosterElement> m_elements;
    QHash<QString, ReferralPosterElement> m_resolved;
    QHash<QString, ReferralPosterLayoutGroup> m_groups;
    QHash<QString, bool> m_memo;
    int m_visits = 0;
    int m_maxVisits = 0;
};
