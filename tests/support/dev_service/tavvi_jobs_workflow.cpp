/*
 * Runs a production as a chain of jobs that share a "workflowId" in their records, with its
 * settings kept in m_productions under the same id. startProduction() gives the id to the story;
 * continueProduction() adds the next stage to m_jobs once every step so far has succeeded;
 * controlProduction() applies one action to all the steps. recoverStory() stands apart: it settles
 * a single job that waits for reconciliation. All of them read or change the shared job list, so
 * they need the caller's lock.
 */
#include "dev_service/tavvi_jobs.h"

#include <QSet>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

// Step-by-step production and the recovery of a script analysis. A story submitted with a
// "workflow" starts a production: when it succeeds, a reference image of every shot follows;
// when those succeed, a video of every shot waits paused at the "images" review; when those
// succeed, the export waits paused at the "videos" review. "resume" lets the paused steps
// run, "pause" holds the queued ones, "cancel" ends every step that has not finished.

namespace {

// Gives a static null for an absent key or a non-object, so lookups can be chained without checks;
// the const operator[] must not be used on a missing key. The result refers into value, which has
// to outlive it.
const Json &field(const Json &value, const char *key)
{
    static const Json none;
    return value.is_object() && value.contains(key) ? value[key] : none;
}

std::string text(const Json &value, const char *key)
{
    const Json &entry = field(value, key);
    return entry.is_string() ? entry.get<std::string>() : std::string();
}

// The shots of an episode as the project holds them now.
Json episodeShots(const Json &project, const Json &number)
{
    // An episode's own shots win; the project's top-level "shots" serve when no episode with that
    // number has a list.
    const Json &episodes = field(project, "episodes");
    if (episodes.is_array()) {
        for (const Json &episode : episodes) {
            if (field(episode, "number") == number && field(episode, "shots").is_array())
                return episode["shots"];
        }
    }
    const Json &shots = field(project, "shots");
    return shots.is_array() ? shots : Json::array();
}

} // namespace

// Without a non-empty "workflow" object the story gets no id, and continueProduction() then
// returns early for it.
void TavviJobs::startProduction(Job &story, const Json &body)
{
    const Json &workflow = field(body, "workflow");
    if (!workflow.is_object() || workflow.empty())
        return;
    const std::string id = "dev-workflow-" + std::to_string(++m_serial);
    story.record["workflowId"] = id;
    m_productions.insert(QString::fromStdString(id), workflow);
}

// The pointers lead into m_jobs and hold only until the list changes. A job without a workflow id
// gives an empty list, not every other job without one.
QList<TavviJobs::Job *> TavviJobs::productionOf(const Job &job)
{
    QList<Job *> steps;
    const std::string id = text(job.record, "workflowId");
    for (Job &other : m_jobs) {
        if (!id.empty() && other.projectId == job.projectId &&
            text(other.record, "workflowId") == id)
            steps.append(&other);
    }
    return steps;
}

// Takes the job by value: the prepends below can move the elements of m_jobs, which would leave a
// reference to one of them dangling.
void TavviJobs::continueProduction(Job finished)
{
    const QString workflowId = QString::fromStdString(text(finished.record, "workflowId"));
    Json *project = m_projects(finished.projectId);
    if (workflowId.isEmpty() || !project)
        return;
    QSet<std::string> kinds;
    // One step that is unfinished or failed stops here, so with three shots only the last success
    // moves the production on.
    for (const Job *step : productionOf(finished)) {
        if (text(step->record, "status") != "succeeded")
            return;
        kinds.insert(text(step->record, "kind"));
    }
    const Json workflow = m_productions.value(workflowId);
    // What the stage after the last finished one makes, and where it waits.
    std::string kind = "image";
    std::string review;
    std::string model = text(workflow, "imageModel");
    // The set holds the kinds of all stages so far, so the latest must be tested first: story and
    // image together mean that the videos come next.
    if (kinds.contains("export")) {
        return;
    } else if (kinds.contains("video")) {
        kind = "export";
        review = "videos";
        model.clear();
    } else if (kinds.contains("image")) {
        kind = "video";
        review = "images";
        model = text(workflow, "videoModel");
    }
    // Takes the place of a submission's body for makeRecord() and recordShot().
    Json body = {{"kind", kind},
                 {"episodeNumber", field(finished.record, "episodeNumber")},
                 {"episodeVersionId", field(finished.record, "episodeVersionId")},
                 {"model", model},
                 {"webStoryboard", true}};
    // An export is one job without a shot, the other kinds one job per shot. With no usable shot
    // nothing is added and the production ends here.
    QList<std::optional<qint64>> shots;
    if (kind == "export") {
        shots.append(std::nullopt);
    } else {
        for (const Json &shot : episodeShots(*project, body["episodeNumber"])) {
            if (field(shot, "id").is_number_integer())
                shots.append(shot["id"].get<qint64>());
        }
    }
    const QString course = courseOf(QString::fromStdString(kind), QString::fromStdString(model));
    for (const std::optional<qint64> &shot : shots) {
        Job step{finished.projectId,
                 finished.orgId,
                 makeRecord(*project, QString::fromStdString(kind), shot, body),
                 course,
                 0};
        step.record["workflowId"] = workflowId.toStdString();
        if (shot)
            recordShot(finished.projectId, *project, step.record, *shot, body);
        // Images have no review and keep the status makeRecord() gave them; videos and the export
        // wait for "resume".
        if (!review.empty()) {
            step.record["status"] = "paused";
            step.record["reviewStage"] = review;
        }
        m_jobs.prepend(std::move(step));
    }
}

// A pause holds only steps still queued; one already running is not held. A record without the
// flag counts as not paused.
bool TavviJobs::productionHolds(const Job &job) const
{
    return field(job.record, "workflowPaused") == Json(true) &&
           text(job.record, "status") == "queued";
}

FakeResponse TavviJobs::controlProduction(Job &job, const Json &body)
{
    const std::string action = text(body, "action");
    QList<Job *> steps = productionOf(job);
    // A job outside any production is controlled alone.
    if (steps.isEmpty())
        steps.append(&job);
    Json jobs = Json::array();
    for (Job *step : std::as_const(steps)) {
        Json &record = step->record;
        const std::string status = text(record, "status");
        const bool waiting = status == "queued" || status == "paused";
        if (action == "pause") {
            record["workflowPaused"] = true;
        } else if (action == "resume") {
            record["workflowPaused"] = false;
            // Released from its review, the step walks its course from the first answer.
            if (status == "paused") {
                record["status"] = "queued";
                record.erase("reviewStage");
                step->step = 0;
            }
        } else if (action == "cancel") {
            record["workflowPaused"] = false;
            // The failed status also keeps continueProduction() from adding another stage.
            if (waiting) {
                record["status"] = "failed";
                record["error"] = "workflow_cancelled";
                record.erase("reviewStage");
            }
        }
        jobs.push_back(record);
    }
    return FakeResponse::json({{"jobs", jobs}});
}

// Answers with the job and whether its saved response is unusable; a job in any other status comes
// back unchanged.
FakeResponse TavviJobs::recoverStory(Job &job, const Json &body)
{
    Json &record = job.record;
    if (text(record, "status") != "needs_reconciliation")
        return FakeResponse::json({{"job", record}, {"unusable", false}});
    if (text(record, "devRecovery") == "unusable") {
        // Closing takes an explicit consent: without the flag the job stays as it is and only
        // "unusable" is reported.
        if (field(body, "closeInvalidResponse") != Json(true))
            return FakeResponse::json({{"job", record}, {"unusable", true}});
        record["status"] = "failed";
        record["error"] = "story_response_unusable_closed";
        return FakeResponse::json({{"job", record}, {"unusable", false}});
    }
    // The saved answer is the canned story.
    const QList<Json> course = m_courses.value(u"story"_s);
    // The last answer of the "story" course carries the finished result; without such a course the
    // result is empty.
    const Json result = course.isEmpty() ? Json::object() : field(course.constLast(), "result");
    record["status"] = "succeeded";
    record["result"] = result.is_object() ? result : Json::object();
    writeStory(job, result);
    return FakeResponse::json({{"job", record}, {"unusable", false}});
}
