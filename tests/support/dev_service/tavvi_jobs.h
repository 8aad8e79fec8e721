#pragma once

#include "fake_response.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class DevServiceFixtures;

// The generation jobs of the development short-drama studio, newest first in each project.
//
// A job walks a course: the answers of a route GET /api/studio/tavvi/dev/courses/<name> of the
// fixture folder, one per poll (the first page of a project's job list), each a map merged
// into the job while it is active; the last one repeats. "<name>-<kind>" is taken before
// "<name>". A submission whose model contains "fail" takes "fails", one whose model contains
// "uncertain" takes "uncertain", a story "story", any other "succeeds".
//
// Jobs of the routes GET /api/studio/tavvi/dev/projects/<project>/jobs/<set> ({"jobs": [...]},
// files read in name order) are the projects' first jobs, in that order; an active one that
// names a "devCourse" walks that course from its first answer, the others stay as written.
//
// Each job records what the client's staleness checks read: the episode and its production
// version, the saved shot ("inputShot", the nine shot fields), the episode's shots and script,
// the asset of a reference image (for a costume image also the costume's snapshot; a look's
// references begin with the character's current reference), the style, ratio and
// neighbouring shot states, the current references of the shot's cast and scene and, for a
// video, the image shown for its shot. A "shotIds" submission (but an export) makes one job
// per shot sharing one "batchId"; an organisation has at most three active jobs. A finished
// story writes its canned shots, characters and scenes into the project, at stage 1 and one
// version on. A finished job downloads as a drawn PNG (images), an MP4 (videos, exports) or an
// MP3 (speech) made at build time, or subtitles; every job has a PNG poster.
//
// Not thread-safe: the caller holds its own lock.
class TavviJobs
{
public:
    using Json = nlohmann::ordered_json;
    // The stored project of an id, or null.
    using Projects = std::function<Json *(const QString &projectId)>;

    explicit TavviJobs(Projects projects);

    void seed(const DevServiceFixtures &fixtures);

    // A keyed write, operation "jobs", "adopt-look" or "deliveries": the jobs the key made
    // before, or new queued ones ({"job": the first, "jobs": all of them}).
    FakeResponse submit(const QString &projectId,
                        const QByteArray &orgId,
                        const QString &operation,
                        const Json &body);
    // A page of the project's jobs; the first page moves every active job on.
    FakeResponse page(const QString &projectId, qsizetype offset);
    // GET "download" of one job, with the request's Range header (empty when none): the
    // development media of tavvi_jobs_media.cpp, else act()'s answer.
    // resuming: the request continues a copy it checks with "if-range".
    FakeResponse download(const QString &projectId,
                          const QString &jobId,
                          const QByteArray &range,
                          bool resuming);
    // "download", "thumbnail" (GET) or a control action (POST) on one job.
    FakeResponse
    act(const QString &projectId, const QString &jobId, const QString &action, const Json &body);
    // The project's job records, newest first.
    QList<Json> records(const QString &projectId) const;

private:
    struct Job
    {
        QString projectId;
        QByteArray orgId;
        Json record;
        QString course;
        int step = 0;
        // The development media it serves ("large-video", "srt", "zip"), none for the rest.
        QString media;
        // A copy cut halfway has been resumed.
        bool resumed = false;
    };

    Json makeRecord(const Json &project,
                    const QString &kind,
                    std::optional<qint64> shotId,
                    const Json &body);
    void recordShot(const QString &projectId,
                    const Json &project,
                    Json &record,
                    qint64 shotId,
                    const Json &body) const;
    static void recordAsset(Json &record, const Json &project);
    // Names the adopted look in the character's details of the project.
    static void approveLook(Json &project, const Json &record, const Json &lookId);
    std::optional<std::string> currentReference(const QString &projectId,
                                                const char *idKey,
                                                const char *inputKey,
                                                const Json &asset,
                                                const Json &context) const;
    std::optional<std::string>
    shownImage(const QString &projectId, const Json &record, const Json &body) const;
    QString courseOf(const QString &kind, const QString &model) const;
    void advance(Job &job);
    void writeStory(const Job &job, const Json &result);
    FakeResponse media(const Job &job) const;
    Job *find(const QString &projectId, const QString &jobId);
    qsizetype activeOf(const QByteArray &orgId) const;

    // Step-by-step production and the recovery of a script analysis (tavvi_jobs_workflow.cpp).
    void startProduction(Job &story, const Json &body);
    QList<Job *> productionOf(const Job &job);
    void continueProduction(Job finished);
    bool productionHolds(const Job &job) const;
    FakeResponse controlProduction(Job &job, const Json &body);
    FakeResponse recoverStory(Job &job, const Json &body);

    // Deliveries (tavvi_jobs_delivery.cpp): what the jobs just submitted serve and repair, and
    // the takes of the audio repairs that finished.
    void noteDeliveries(const QStringList &ids, const Json &body);
    void repairTakes(const QString &projectId);

    Projects m_projects;
    QList<Job> m_jobs;
    QHash<QString, QList<Json>> m_courses;
    QHash<QString, QStringList> m_keyed;
    int m_serial = 0;
    QByteArray m_largeVideo;
    int m_batches = 0;
    mutable QByteArray m_videoClip;
    mutable QByteArray m_audioClip;
    // The "workflow" settings of each production, by workflow id.
    QHash<QString, Json> m_productions;
    // The audio repairs whose takes were made.
    QSet<QString> m_repairs;
};
