#pragma once

#include "recorded_request.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <utility>

// What a request must carry, beyond its method and path, for a route to answer it. An empty
// match accepts every request; among the routes of one path the one with the most conditions
// that all hold answers.
struct FakeRouteMatch
{
    // Query items the request must carry with exactly these (decoded) values.
    QList<std::pair<QString, QString>> query;
    // Top-level keys of a JSON object body with exactly these values.
    QList<std::pair<QString, nlohmann::ordered_json>> body;
    // Top-level keys of a JSON object body that must be present, whatever their values.
    QStringList bodyKeys;

    bool isEmpty() const;
    // The number of conditions; more wins.
    qsizetype specificity() const;
    bool matches(const RecordedRequest &request) const;
    // The same conditions, in whatever order they were listed.
    bool sameConditions(const FakeRouteMatch &other) const;
};
