#pragma once

#include <QHashFunctions>
#include <QString>

// Two UTC calendar days, YYYY-MM-DD, both inclusive. Equal when both texts are: a reply for
// another range is recognised by value.
struct UsageRange
{
    QString from;
    QString to;

    bool operator==(const UsageRange &) const = default;
};

inline size_t qHash(const UsageRange &range, size_t seed = 0)
{
    return qHashMulti(seed, range.from, range.to);
}
