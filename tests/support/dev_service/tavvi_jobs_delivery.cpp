// The deliveries of the development short-drama studio: a bundle and an editor draft download
// as the ZIP bundle once done; an audio repair makes a new take of each video it was given but
// the last one, which fails when there are two or more, and names both in its result.
#include "tavvi_jobs.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// Looks each id up in m_jobs and changes the stored job in place; an id without a job is passed
// over.
void TavviJobs::noteDeliveries(const QStringList &ids, const Json &body)
{
    for (const QString &id : ids) {
        Job *job = nullptr;
        for (Job &entry : m_jobs) {
            if (entry.record.value("id", std::string()) == id.toStdString())
                job = &entry;
        }
        if (!job)
            continue;
        const std::string kind = job->record.value("kind", std::string());
        // download() picks the file by this mark: a job with an empty media goes to act() instead.
        if (kind == "bundle" || kind == "jianying")
            job->media = u"zip"_s;
        // Kept in the record because repairTakes() reads its sources from there, long after the
        // request body is gone.
        if (body.is_object() && body.contains("jobIds"))
            job->record["jobIds"] = body["jobIds"];
    }
}

// Handles each succeeded repair of the project once, with m_repairs as the memory. Of the sources
// a, b and c, a and b get a take and c is reported as failed; a single source a gets its take.
void TavviJobs::repairTakes(const QString &projectId)
{
    // Gathered aside, since adding to m_jobs inside the loop would invalidate the loop's iterator
    // and references.
    QList<Job> takes;
    for (Job &job : m_jobs) {
        const Json &record = job.record;
        const std::string id = record.value("id", std::string());
        if (job.projectId != projectId || record.value("kind", std::string()) != "repair_audio" ||
            record.value("status", std::string()) != "succeeded" ||
            m_repairs.contains(QString::fromStdString(id)))
            continue;
        m_repairs.insert(QString::fromStdString(id));
        const Json sources = record.value("jobIds", Json::array());
        Json done = Json::array();
        Json failed = Json::array();
        for (size_t i = 0; i < sources.size(); ++i) {
            const std::string source = sources[i].is_string() ? sources[i].get<std::string>() : "";
            if (sources.size() > 1 && i + 1 == sources.size()) {
                failed.push_back({{"jobId", source}, {"error", "audio_repair_failed"}});
                continue;
            }
            // A source that is no job of this project appears in neither "done" nor "failed".
            const Job *original = find(projectId, QString::fromStdString(source));
            if (!original)
                continue;
            Job take = *original;
            // The serial keeps ids apart when one source is repaired twice: with m_serial at 7,
            // "a" becomes "a-repair-8".
            take.record["id"] = source + "-repair-" + std::to_string(++m_serial);
            take.record["repairedFrom"] = source;
            take.record["devRepairOf"] = source;
            take.record["created"] =
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
            take.course.clear();
            done.push_back({{"jobId", source}, {"repairedJobId", take.record["id"]}});
            takes.append(std::move(take));
        }
        job.record["result"] = {{"done", done}, {"failed", failed}};
    }
    // Each prepend goes to the front, so takes made in the order a, b are listed as b, a.
    for (const Job &take : std::as_const(takes))
        m_jobs.prepend(take);
}

QList<TavviJobs::Json> TavviJobs::records(const QString &projectId) const
{
    QList<Json> records;
    for (const Job &job : m_jobs) {
        if (job.projectId == projectId)
            records.append(job.record);
    }
    return records;
}
