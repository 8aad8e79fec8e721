#pragma once

#include "fake_response.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The material import's background jobs of the development service, one per "requestId":
// - "start" makes a job, or answers the one that request id already has;
// - "status" moves the job one step on (queued, running batch by batch, then "completed" or
//   "needs_attention"); an unknown request id (the service restarted) gets a job running from
//   its start, and no request id answers the project's latest import;
// - "cancel" goes through "cancelling" to "cancelled", the unstarted batches "cancelled", its
//   result reporting 2 skipped items and one skipped relationship;
// - "resume" and a batch's "retry" run again over a few polls, "reconciling" for the first.
// The chat model picks the course: "dev-chat" completes (episodes 3 to 5),
// "dev-chat-attention" ends "needs_attention" (episodes 3, 5, 6, a "failed" and an "uncertain"
// batch), and "dev-chat-slow" completes but answers its start after 15 s.
// Not thread-safe: the caller holds its own lock.
class TavviImportJobs
{
public:
    // The project's version, for jobs the service has to make up.
    explicit TavviImportJobs(std::function<qint64(const QString &projectId)> version);

    // A finished needs_attention import of the project, its latest.
    void seedAttention(const QString &projectId, const QString &requestId);
    FakeResponse answer(const nlohmann::ordered_json &body);

private:
    struct Batch
    {
        int episode = 0;
        QString kind;
        QString state = QStringLiteral("waiting");
        // The state it ends in the first time it runs.
        QString outcome = QStringLiteral("completed");
    };
    struct Job
    {
        QString projectId;
        QString requestId;
        QString model;
        nlohmann::ordered_json projectVersion;
        QString status = QStringLiteral("queued");
        QList<Batch> batches;
        QList<int> episodes;
        bool reconciling = false;
        int revision = 0;
    };

    Job &make(const QString &projectId,
              const QString &requestId,
              const QString &model,
              nlohmann::ordered_json projectVersion);
    static void step(Job &job);
    static void rerun(Job &job, int batch);
    static nlohmann::ordered_json answerOf(const Job &job);

    std::function<qint64(const QString &)> m_version;
    QList<Job> m_jobs;
    QHash<QString, qsizetype> m_byRequest;
};
