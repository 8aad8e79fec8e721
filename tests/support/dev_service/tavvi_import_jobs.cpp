/*
 * Plays background import jobs whose work moves on by one step per status poll instead of by time.
 * answer handles each request: start creates a job through make, status advances it through step,
 * cancel marks it, and resume and retry go through rerun; answerOf then writes the job out as the
 * reply. m_jobs holds the jobs in order of creation and m_byRequest maps request ids to positions
 * in it, so removing or reordering jobs would break the lookup.
 */
#include "dev_service/tavvi_import_jobs.h"

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSlowStartMs = 15'000;

// States in which a batch is finished; step passes over these when it looks for the next batch to
// work on.
bool settled(const QString &state)
{
    return state == u"completed" || state == u"failed" || state == u"uncertain" ||
           state == u"cancelled";
}

QString text(const Json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// The body repeats the HTTP status, so callers pass the same number here and to
// FakeResponse::json.
Json error(int status, const char *detail)
{
    return {{"detail", detail}, {"status", status}};
}

} // namespace

// The callback supplies a project's version for jobs created without one from a client: the seeded
// job and one started over by a status poll.
TavviImportJobs::TavviImportJobs(std::function<qint64(const QString &)> version)
    : m_version(std::move(version))
{}

// Fixes the whole course of a job up front: each batch gets its outcome here, and step later
// copies it into the state. The returned reference points into m_jobs and is good only until the
// next job is appended.
TavviImportJobs::Job &TavviImportJobs::make(const QString &projectId,
                                            const QString &requestId,
                                            const QString &model,
                                            Json projectVersion)
{
    Job job;
    job.projectId = projectId;
    job.requestId = requestId;
    job.model = model.isEmpty() ? u"dev-chat"_s : model;
    job.projectVersion = std::move(projectVersion);
    // This model makes episode 5 fail and episode 6 end uncertain; the other batches keep the
    // default outcome.
    const bool attention = job.model == u"dev-chat-attention";
    job.episodes = attention ? QList<int>{3, 5, 6} : QList<int>{3, 4, 5};
    for (int episode : job.episodes) {
        Batch batch;
        batch.episode = episode;
        if (attention && episode == 5)
            batch.outcome = u"failed"_s;
        if (attention && episode == 6)
            batch.outcome = u"uncertain"_s;
        job.batches.append(batch);
    }
    // These two batches have a kind and no episode of their own. answerOf tells the two sorts
    // apart by whether kind is empty.
    for (const QString &kind : {u"prop"_s, u"creature"_s}) {
        Batch batch;
        batch.kind = kind;
        job.batches.append(batch);
    }
    m_jobs.append(job);
    m_byRequest.insert(requestId, m_jobs.size() - 1);
    return m_jobs.last();
}

void TavviImportJobs::seedAttention(const QString &projectId, const QString &requestId)
{
    Job &job = make(projectId, requestId, u"dev-chat-attention"_s, m_version(projectId));
    // Jumps straight to the planned outcomes, so the job is finished without any polls.
    for (Batch &batch : job.batches)
        batch.state = batch.outcome;
    job.status = u"needs_attention"_s;
    job.revision = 1;
}

// One poll's worth of work: queued starts, a running job settles its next batch, and a job
// whose batches have all settled finishes.
void TavviImportJobs::step(Job &job)
{
    if (job.status == u"queued") {
        job.status = u"running"_s;
        return;
    }
    if (job.status == u"cancelling") {
        // Batches that settled before the cancel keep their state, so their finds still appear in
        // the result.
        for (Batch &batch : job.batches) {
            if (!settled(batch.state))
                batch.state = u"cancelled"_s;
        }
        job.status = u"cancelled"_s;
        ++job.revision;
        return;
    }
    if (job.status != u"running")
        return;
    // The first poll after a rerun only clears the flag and settles nothing. The reply to the
    // resume or retry itself is the one that shows it as true.
    if (job.reconciling) {
        job.reconciling = false;
        return;
    }
    // One batch per poll. A queued job with five waiting batches needs seven polls: one to start
    // running, five to settle the batches and one to finish.
    for (Batch &batch : job.batches) {
        if (!settled(batch.state)) {
            batch.state = batch.outcome;
            return;
        }
    }
    bool clean = true;
    for (const Batch &batch : job.batches)
        clean = clean && batch.state == u"completed";
    // A single batch that didn't complete is enough for needs_attention. The revision rises at
    // each finish, so the result after a retry can be told from the one before it.
    job.status = clean ? u"completed"_s : u"needs_attention"_s;
    ++job.revision;
}

// A resume (batch -1) or the retry of one batch: the batches run again and now succeed.
void TavviImportJobs::rerun(Job &job, int batch)
{
    for (qsizetype i = 0; i < job.batches.size(); ++i) {
        Batch &entry = job.batches[i];
        // A resume takes every batch that isn't completed, a retry just the one at the index.
        // Retrying only episode 5 of an attention job leaves episode 6 uncertain, so the job ends
        // in needs_attention again.
        if ((batch < 0 && entry.state != u"completed") || i == batch) {
            entry.state = u"waiting"_s;
            // The planned outcome has to change too, or step would copy the old failure back into
            // the state.
            entry.outcome = u"completed"_s;
        }
    }
    job.status = u"running"_s;
    job.reconciling = true;
}

Json TavviImportJobs::answerOf(const Job &job)
{
    Json batches = Json::array();
    for (qsizetype i = 0; i < job.batches.size(); ++i) {
        const Batch &batch = job.batches.at(i);
        // The index is the number a retry sends back as "batch".
        Json entry = {{"index", i}};
        entry["episode"] = batch.kind.isEmpty() ? Json(batch.episode) : Json();
        if (!batch.kind.isEmpty())
            entry["kind"] = batch.kind.toStdString();
        entry["state"] = batch.state.toStdString();
        batches.push_back(std::move(entry));
    }
    Json answer = Json::object();
    answer["job"] = {{"status", job.status.toStdString()},
                     {"reconciling", job.reconciling},
                     {"episodeCount", job.episodes.size()},
                     {"batches", std::move(batches)}};
    answer["requestId"] = job.requestId.toStdString();
    answer["projectVersion"] = job.projectVersion;
    answer["model"] = job.model.toStdString();
    answer["upstreamRequestId"] = "dev-upstream-" + job.requestId.toStdString();
    const bool running =
        job.status == u"queued" || job.status == u"running" || job.status == u"cancelling";
    // An unfinished job answers its progress only; the result and revision are added once it has
    // stopped.
    if (running)
        return answer;
    // All the job's episodes are listed, even those whose batch failed. Only the assets below
    // depend on completed batches.
    Json episodes = Json::array();
    for (int episode : job.episodes) {
        episodes.push_back(
            {{"number", episode},
             {"title", "Episode " + std::to_string(episode)},
             {"script",
              "Mei crosses the river once more, night " + std::to_string(episode) + "."}});
    }
    Json assets = {{"role", Json::array()},
                   {"scene", Json::array()},
                   {"prop", Json::array()},
                   {"creature", Json::array()}};
    for (const Batch &batch : job.batches) {
        if (batch.state != u"completed")
            continue;
        if (batch.kind.isEmpty()) {
            const std::string n = std::to_string(batch.episode);
            assets["role"].push_back(
                {{"name", "Traveller " + n}, {"description", "Met in episode " + n}});
            assets["scene"].push_back(
                {{"name", "Dock " + n}, {"description", "The landing of episode " + n}});
        } else {
            // The kind doubles as the key in assets, so a new kind of batch needs its own empty
            // array above.
            assets[batch.kind.toStdString()].push_back(
                {{"name", "River " + batch.kind.toStdString()},
                 {"description", "Found along the river"}});
        }
    }
    answer["result"] = {{"episodes", std::move(episodes)}, {"assets", std::move(assets)}};
    answer["importRevision"] = job.revision;
    // A cancelled parse reports what it left out, as the service does for unfinished work.
    const bool cancelled = job.status == u"cancelled";
    answer["skippedItems"] = cancelled ? 2 : 0;
    answer["skippedRelations"] = Json::array();
    if (cancelled)
        answer["skippedRelations"].push_back(
            {{"from", "Traveller 3"}, {"to", "Captain Luo"}, {"label", "owes a debt to"}});
    return answer;
}

FakeResponse TavviImportJobs::answer(const Json &body)
{
    if (!body.is_object())
        return FakeResponse::json(error(422, "Invalid body"), 422);
    const QString action = text(body, "action");
    const QString projectId = text(body, "projectId");
    const QString requestId = text(body, "requestId");
    // Without a request id, status looks for the project's newest job, searching from the end. It
    // only reports that job and doesn't advance it.
    if (action == u"status" && requestId.isEmpty()) {
        for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
            if (m_jobs.at(i).projectId == projectId)
                return FakeResponse::json(answerOf(m_jobs.at(i)));
        }
        return FakeResponse::json({{"job", nullptr}});
    }
    if (requestId.isEmpty())
        return FakeResponse::json(error(422, "requestId is required"), 422);
    const auto known = m_byRequest.constFind(requestId);
    if (action == u"start") {
        // Sending start again with a known request id gives back the existing job unchanged, so a
        // repeated submission creates no second one.
        if (known != m_byRequest.constEnd())
            return FakeResponse::json(answerOf(m_jobs.at(*known)));
        const Job &job =
            make(projectId, requestId, text(body, "model"), body.value("version", Json()));
        const FakeResponse started = FakeResponse::json(answerOf(job));
        // The job is stored before the reply is delayed, so it can already be found by its request
        // id while the start is still waiting for its answer.
        return job.model == u"dev-chat-slow" ? started.withDelay(kSlowStartMs) : started;
    }
    if (known == m_byRequest.constEnd()) {
        if (action != u"status")
            return FakeResponse::json(error(404, "No such import"), 404);
        // The service lost its jobs: the request starts over.
        Job &job = make(projectId, requestId, {}, Json(m_version(projectId)));
        // Skips the queued step, so the next poll already settles a batch. The empty model passed
        // to make becomes "dev-chat", whatever model the lost job used.
        job.status = u"running"_s;
        return FakeResponse::json(answerOf(job));
    }
    Job &job = m_jobs[*known];
    if (action == u"status") {
        // Advanced before answering, so the reply shows the state after this poll's work.
        step(job);
    } else if (action == u"cancel") {
        // Only marks the job; the next status poll cancels the open batches. A job that has
        // already finished is left as it is and simply answered.
        if (job.status == u"queued" || job.status == u"running")
            job.status = u"cancelling"_s;
    } else if (action == u"resume" || action == u"retry") {
        // A retry without a batch number becomes -2 and is refused by the range check below. The
        // value -1 is kept for resume, where rerun takes any negative number as all unfinished
        // batches.
        const int batch = action == u"retry" ? body.value("batch", -2) : -1;
        if (action == u"retry" && (batch < 0 || batch >= job.batches.size()))
            return FakeResponse::json(error(422, "No such batch"), 422);
        rerun(job, batch);
    } else {
        return FakeResponse::json(error(422, "Unknown action"), 422);
    }
    return FakeResponse::json(answerOf(job));
}
