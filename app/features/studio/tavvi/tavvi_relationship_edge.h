#pragma once

#include <QString>

// One relationship the graph draws: from one character id to another, with its label.
struct TavviRelationshipEdge
{
    bool directed = false;
    QString from;
    QString label;
    QString to;

    bool operator==(const TavviRelationshipEdge &) const = default;
};
