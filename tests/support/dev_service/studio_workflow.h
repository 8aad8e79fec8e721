#pragma once

#include "fake_response.h"
#include "recorded_request.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QStringList>

#include <optional>

class DevServiceFixtures;

// The stage resources of the studio's story projects, kept per project for the run and seeded
// from the fixture routes below "/api/studio/projects/{id}/": the film stage's timeline and
// renders. Saves check "expectedRevisionId" (409 when stale); a render is queued, then running,
// then succeeded over its polls and leaves an output whose bytes download; the interchange
// answers OTIO and CMX 3600 EDL and takes OTIO imports as a new revision.
class StudioWorkflowStore
{
public:
    using Json = nlohmann::ordered_json;

    void seed(const DevServiceFixtures &fixtures);
    // The answer for segments after the project id, or none for a path it does not keep.
    std::optional<FakeResponse>
    answer(const RecordedRequest &request, const QString &projectId, const QStringList &segments);

    // The OTIO serialization of a timeline document, and its EDL.
    static Json otio(const Json &timeline);
    static QByteArray edl(const Json &timeline);

private:
    struct Film
    {
        Json timeline;
        Json renders = Json({{"jobs", Json::array()}, {"outputs", Json::array()}});
        QHash<QString, int> polls;
    };

    FakeResponse newRevision(Film &film);
    void pollRenders(Film &film);

    QHash<QString, Film> m_films;
    int m_serial = 0;
};
