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

    // The storyboard stage (studio_workflow_storyboard.cpp), seeded from the fixture routes
    // "storyboard-workspace" and "production-workspace". A generation job is queued, then
    // running, then succeeded with two suggested candidates; adopting one, saving groups and
    // resolving bindings each make a revision and refuse a stale "expectedStoryboardHead".
    // Preflights are blocked until the bindings are resolved, priced unless the model has no
    // price ("motion-lite"), and of scope "single" for one group. Production jobs and dubbing
    // previews run over the workspace's polls; takes and dubbing previews are served as
    // http addresses of this service.
public:
    std::optional<FakeResponse> storyboardAnswer(const RecordedRequest &request,
                                                 const QString &projectId,
                                                 const QStringList &segments,
                                                 const Json &storyWorkspace);

private:
    struct Storyboard
    {
        Json workspace = Json({{"revision", nullptr},
                               {"groups", Json::array()},
                               {"candidates", Json::array()},
                               {"storyboardGenerationJobs", Json::array()}});
        Json production = Json({{"jobs", Json::array()},
                                {"takes", Json::array()},
                                {"selectedTakeByGroup", Json::object()}});
        QHash<QString, int> polls;
        QHash<QString, Json> preflights;
        bool materialized = false;
    };

    bool seedStoryboard(const QString &projectId, const QString &part, const Json &body);
    void setRevision(Storyboard &board,
                     const QString &projectId,
                     Json content,
                     const Json &storyWorkspace);
    void pollStoryboard(Storyboard &board, const Json &storyWorkspace);
    void pollProduction(Storyboard &board, const QString &projectId);
    FakeResponse preflight(Storyboard &board, const Json &body);
    FakeResponse startProduction(Storyboard &board, const Json &body, bool retake);
    static Json absolute(Json value, const QByteArray &host);

    QHash<QString, Storyboard> m_storyboards;
};
