#pragma once

#include "features/referral/poster/referral_poster_copy.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

struct ReferralPosterDesign;
struct ReferralPosterElement;
struct ReferralPosterLayoutGroup;

// Places the elements that a design's layout groups arrange, for one poster copy: root groups
// in list order lay out their displayed children depth-first, nested groups where their parent
// puts them; hidden children take no room, nothing is shrunk, the last placement wins.
//
// A design can make the walk exponential (groups listing the next group many times), so one
// resolution makes at most kMaxChildVisits child visits (an element placed or a group
// entered); past that it stops, and the positions placed so far stay.
class ReferralPosterLayout
{
public:
    static constexpr int kMaxChildVisits = 10'000;

    // design and copy outlive the layout.
    ReferralPosterLayout(const ReferralPosterDesign &design, const ReferralPosterCopy &copy);
    ~ReferralPosterLayout();

    ReferralPosterLayout(const ReferralPosterLayout &) = delete;
    ReferralPosterLayout &operator=(const ReferralPosterLayout &) = delete;

    // The design's elements in order, each as its id's last definition with the position its
    // last placement gave it.
    QList<ReferralPosterElement> resolvedElements();

    // Of the last resolvedElements() call.
    int childVisits() const { return m_childVisits; }
    bool stoppedAtBudget() const { return m_stoppedAtBudget; }

private:
    struct Item
    {
        bool isGroup = false;
        int slot = -1;
        double cursor = 0;
        double crossPadding = 0;
        double crossOffset = 0;
    };
    // A child with its id looked up once: an element or group slot, or -1 when there is none.
    struct Child
    {
        bool isGroup = false;
        int slot = -1;
    };
    struct Group
    {
        const ReferralPosterLayoutGroup *definition = nullptr;
        // The definition's children, only those of a known type.
        std::vector<Child> children;
        // Some group lists it as a child group, so it is no root.
        bool nested = false;
        // Where the children go relative to the group's origin; made on the first entry.
        std::optional<std::vector<Item>> items;
        std::optional<bool> hasContent;
        bool onResolvePath = false;
        bool onContentPath = false;
    };
    struct Element
    {
        const ReferralPosterElement *definition = nullptr;
        bool displayed = false;
        std::optional<QPointF> position;
    };

    void index();
    // The children of group that are elements or groups, looked up; nested groups are marked.
    std::vector<Child> lookUpChildren(const ReferralPosterLayoutGroup &group);
    void resolveGroup(int slot, double originX, double originY);
    bool groupHasContent(int slot);
    std::vector<Item> placementItems(int slot);

    const ReferralPosterDesign &m_design;
    // A copy: callers pass temporaries.
    const ReferralPosterCopy m_copy;
    QHash<QString, int> m_elementSlots;
    std::vector<Element> m_elements;
    QHash<QString, int> m_groupSlots;
    std::vector<Group> m_groups;
    int m_childVisits = 0;
    bool m_stoppedAtBudget = false;
};
