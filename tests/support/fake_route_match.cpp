/*
 * Decides whether a recorded request meets a route's conditions, and whether two routes list the
 * same ones. Matching checks the query first and parses the body only when some condition needs
 * it. Comparing two matches sorts copies of both, so the lists themselves keep their order.
 */
#include "fake_route_match.h"

#include <algorithm>

namespace {

// Object keys compare in any order, as a server reading the body would.
bool sameJson(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b)
{
    // Converting to nlohmann::json sorts the object keys; ordered_json would compare them in
    // order. Array order still counts.
    return nlohmann::json(a) == nlohmann::json(b);
}

FakeRouteMatch sorted(FakeRouteMatch match)
{
    std::sort(match.query.begin(), match.query.end());
    std::sort(match.body.begin(), match.body.end(), [](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && a.second.dump() < b.second.dump());
    });
    match.bodyKeys.sort();
    return match;
}

} // namespace

bool FakeRouteMatch::isEmpty() const
{
    return specificity() == 0;
}

qsizetype FakeRouteMatch::specificity() const
{
    return query.size() + body.size() + bodyKeys.size();
}

bool FakeRouteMatch::matches(const RecordedRequest &request) const
{
    for (const auto &[name, value] : query) {
        const bool carried = std::any_of(
            request.query.cbegin(), request.query.cend(), [&name, &value](const auto &item) {
                // One equal item is enough: a=1&a=2 meets a condition a=2.
                return item.first == name && item.second == value;
            });
        if (!carried)
            return false;
    }
    if (body.isEmpty() && bodyKeys.isEmpty())
        return true;
    const nlohmann::ordered_json parsed = request.json();
    if (!parsed.is_object())
        return false;
    for (const QString &key : bodyKeys) {
        // A key whose value is null counts as present.
        if (!parsed.contains(key.toStdString()))
            return false;
    }
    for (const auto &[key, value] : body) {
        const auto found = parsed.find(key.toStdString());
        if (found == parsed.end() || !sameJson(*found, value))
            return false;
    }
    return true;
}

bool FakeRouteMatch::sameConditions(const FakeRouteMatch &other) const
{
    const FakeRouteMatch a = sorted(*this);
    const FakeRouteMatch b = sorted(other);
    // The equal body sizes let the loop below index both lists.
    if (a.query != b.query || a.bodyKeys != b.bodyKeys || a.body.size() != b.body.size())
        return false;
    for (qsizetype i = 0; i < a.body.size(); ++i) {
        if (a.body[i].first != b.body[i].first || !sameJson(a.body[i].second, b.body[i].second))
            return false;
    }
    return true;
}
