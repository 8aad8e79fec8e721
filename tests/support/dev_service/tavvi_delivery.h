#pragma once

#include "fake_response.h"

#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

class DevServiceFixtures;

// The delivery manifests of the development short-drama studio. A project with a route
// GET /api/studio/tavvi/dev/manifests/<project>/<episode> in the fixture folder answers that
// manifest, followed by the takes its audio repairs made; its third manifest names another
// episode version, once, so the page's version check can be seen. Any other project lists its
// succeeded media jobs of the episode's current production version.
//
// Not thread-safe: the caller holds its own lock.
class TavviDelivery
{
public:
    using Json = nlohmann::ordered_json;

    void seed(const DevServiceFixtures &fixtures);
    // jobs: the project's job records, newest first.
    FakeResponse manifest(const Json &project, qint64 episode, const QList<Json> &jobs);

private:
    QHash<QString, Json> m_manifests;
    QHash<QString, int> m_asked;
};
