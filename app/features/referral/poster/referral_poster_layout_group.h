#pragma once

#include "features/referral/poster/referral_poster_layout_child.h"

#include "core/json.h"

#include <QList>
#include <QString>

// A box that stacks its children in a row or a column, with padding, gaps, justification on
// the main axis and alignment on the cross axis.
struct ReferralPosterLayoutGroup
{
    // Children past this many are dropped: laying out a group costs one step per child.
    static constexpr qsizetype kMaxChildren = 1000;

    // Empty only for a group that a design drops.
    QString id;
    // "row" or "column".
    QString direction = QStringLiteral("row");
    double x = 0;
    double y = 0;
    double width = 320;
    double height = 200;
    double gap = 0;
    double paddingX = 0;
    double paddingY = 0;
    // "start", "center", "end" or "spaceBetween".
    QString justifyContent = QStringLiteral("start");
    // "start", "center" or "end".
    QString alignItems = QStringLiteral("center");
    QList<ReferralPosterLayoutChild> children;

    // The children from "children" when it holds an object, else from "elementIds".
    static ReferralPosterLayoutGroup fromJson(const Json &json);
    Json toJson() const;

    bool isRow() const { return direction == u"row"; }

    bool operator==(const ReferralPosterLayoutGroup &) const = default;
};
