/*
 * Decides whether a generation job's stored inputs still agree with the draft, and reads a job
 * from JSON. Shot, shot list and context are compared field by field against copies recorded in
 * the job, while matchesReferences() follows links to other jobs through a ReferenceCheck made for
 * that one call. The check calls back into matchesShot() and matchesContext() for each image it
 * considers and recurses along source images, remembering results by list position. The order of
 * the job list matters, because the first job that qualifies is taken as the current one.
 */
#include "features/studio/shared/tavvi/tavvi_job.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// These are the shot fields whose change makes a job stale; a difference in any other field of a
// shot goes unnoticed by matchesShot() and matchesProject().
constexpr const char *kShotFields[] = {"id",
                                       "name",
                                       "prompt",
                                       "framing",
                                       "duration",
                                       "characterIds",
                                       "sceneId",
                                       "startState",
                                       "endState"};

bool sameShotFields(const Json &a, const Json &b)
{
    for (const char *field : kShotFields) {
        if (!tavviSame(tavviAt(a, field), tavviAt(b, field)))
            return false;
    }
    return true;
}

// Whether the characters or scenes recorded in the context are the draft's, entry by entry.
// The map elements of a list, read in place: these checks run for every job of a poll, so
// they do not copy the draft's rows as tavviRows would.
QList<const Json *> rowsOf(const Json &value)
{
    // The pointers lead into value, so it must outlive the returned list and stay unchanged while
    // the list is used.
    QList<const Json *> rows;
    if (!value.is_array())
        return rows;
    for (const Json &element : value) {
        if (element.is_object())
            rows.append(&element);
    }
    return rows;
}

// Compares one way only: every recorded asset must exist in the draft unchanged, but assets added
// to the draft since then do not matter. A context that recorded none matches any draft.
bool sameAssets(const Json &context, const Json &draft, std::string_view key)
{
    const QList<const Json *> recordedRows = rowsOf(tavviAt(context, key));
    if (recordedRows.isEmpty())
        return true;
    QHash<QString, const Json *> byId;
    for (const Json *asset : rowsOf(tavviAt(draft, key))) {
        const QString id = tavviAssetId(*asset);
        // With duplicate ids the first asset in the draft counts.
        if (!byId.contains(id))
            byId.insert(id, asset);
    }
    for (const Json *row : recordedRows) {
        const Json &recorded = *row;
        const Json *current = byId.value(tavviAssetId(recorded));
        if (!current || !tavviSame(*current, recorded))
            return false;
    }
    return true;
}

// One top-level matchesReferences: the jobs being evaluated and the results found, so a chain
// of source images that loops back ends, and no job is evaluated twice.
class ReferenceCheck
{
public:
    // Holds references to the job list and the draft, so both must outlive the check and stay
    // unchanged, or the cached positions and results would no longer apply.
    ReferenceCheck(const QList<TavviJob> &jobs, const Json &draft) : m_jobs(jobs), m_draft(draft)
    {
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            // A repeated job id resolves to its first position, so later duplicates are never
            // found through a reference id.
            if (!m_firstById.contains(jobs.at(i).id))
                m_firstById.insert(jobs.at(i).id, i);
        }
    }

    bool top(const TavviJob &job)
    {
        // The job need not be in the list, so it is marked by id rather than by position; any
        // chain that leads back to this id then counts as not matching.
        m_evaluating.insert(job.id);
        return evaluate(job);
    }

private:
    // Result for the job at a list position, evaluated at most once to completion. Meeting an id
    // that is still being evaluated means the chain loops: A built on B built on A gives false for
    // the inner A, and that false is not stored, since it belongs to the loop and not to a
    // finished evaluation.
    bool listed(qsizetype index)
    {
        const TavviJob &job = m_jobs.at(index);
        if (const auto found = m_results.constFind(index); found != m_results.cend())
            return *found;
        if (m_evaluating.contains(job.id))
            return false;
        m_evaluating.insert(job.id);
        const bool result = evaluate(job);
        m_evaluating.remove(job.id);
        m_results.insert(index, result);
        return result;
    }

    // Answers from what is already recorded and starts no evaluation, so evaluate() can drop a
    // candidate before the costly comparisons.
    bool knownFalse(qsizetype index) const
    {
        const auto found = m_results.constFind(index);
        return found != m_results.cend() ? !*found : m_evaluating.contains(m_jobs.at(index).id);
    }

    // Several jobs may consider the same candidate, and comparing its whole context with the draft
    // is costly, so the answer is kept per position; the draft is the same for the whole check.
    bool context(qsizetype index)
    {
        if (const auto found = m_contexts.constFind(index); found != m_contexts.cend())
            return *found;
        const bool result = m_jobs.at(index).matchesContext(m_draft);
        m_contexts.insert(index, result);
        return result;
    }

    // Both jobs must share character, scene and their recorded inputs, and the candidate's style
    // and ratio must be the draft's present ones. A job with a costume counts only once
    // adoptedFrom is set.
    bool currentLook(const TavviJob &candidate, const TavviJob &referenced) const
    {
        return candidate.status == u"succeeded"_s &&
               (candidate.webCostume.empty() || candidate.adoptedFrom.has_value()) &&
               candidate.characterId == referenced.characterId &&
               candidate.sceneId == referenced.sceneId &&
               tavviSame(candidate.inputScene, referenced.inputScene) &&
               tavviSame(candidate.inputCharacter, referenced.inputCharacter) &&
               tavviSame(tavviAt(candidate.inputContext, "style"), tavviAt(m_draft, "style")) &&
               tavviSame(tavviAt(candidate.inputContext, "ratio"), tavviAt(m_draft, "ratio"));
    }

    // The position of the first job that is the current look for the referenced job's
    // character and scene, or -1.
    qsizetype lookFor(qsizetype referenced)
    {
        // The stored value may be -1, so a search that found nothing is not repeated either.
        if (const auto found = m_looks.constFind(referenced); found != m_looks.cend())
            return *found;
        qsizetype look = -1;
        for (qsizetype i = 0; i < m_jobs.size() && look < 0; ++i) {
            if (currentLook(m_jobs.at(i), m_jobs.at(referenced)))
                look = i;
        }
        m_looks.insert(referenced, look);
        return look;
    }

    // Checks the look references first, then the source image. Recursion runs through listed() and
    // ends because each level adds an id to m_evaluating.
    bool evaluate(const TavviJob &job)
    {
        for (const QString &referenceId : job.referenceJobIds) {
            const qsizetype referenced = m_firstById.value(referenceId, -1);
            if (referenced < 0)
                return false;
            // The referenced job must itself be the current look. If positions 0 and 2 both
            // qualify for the same character and scene, a reference to position 2 fails, since
            // lookFor() stops at 0.
            if (lookFor(referenced) != referenced)
                return false;
        }
        if (!job.sourceImageJobId)
            return true;
        // The user's choice is looked up by episode, version and shot: episode 2, version
        // "original", shot 5 reads mediaSelections, "2", "original", "image:5". A job without a
        // shot uses "image:null".
        const Json selections =
            tavviMap(tavviAt(tavviMap(tavviAt(m_draft, "webDetails")), "mediaSelections"));
        const Json episode =
            tavviMap(tavviAt(selections, QByteArray::number(job.episodeNumber).toStdString()));
        const Json version = tavviMap(tavviAt(episode, job.episodeVersionId.toStdString()));
        const std::string imageKey =
            "image:" +
            (job.shotId ? QByteArray::number(*job.shotId).toStdString() : std::string("null"));
        const Json &chosen = tavviAt(version, imageKey);
        for (qsizetype i = 0; i < m_jobs.size(); ++i) {
            const TavviJob &candidate = m_jobs.at(i);
            // The conditions are all required, so the cheap ones (and a job known not to
            // match, or being evaluated) are tried first.
            if (candidate.kind != u"image"_s || candidate.status != u"succeeded"_s ||
                candidate.episodeNumber != job.episodeNumber ||
                candidate.episodeVersionId != job.episodeVersionId || knownFalse(i))
                continue;
            // A recorded choice rules out every other image; with none, the first matching image
            // in list order is the current one.
            if (!chosen.is_null() && !tavviSame(Json(candidate.id), chosen))
                continue;
            // listed() stands last because it may recurse through the candidate's own references.
            if (!candidate.matchesShot(job.inputShot) || !context(i) || !listed(i))
                continue;
            // The first candidate to pass settles the answer, even when a later one is the job's
            // source image.
            return candidate.id == *job.sourceImageJobId;
        }
        return false;
    }

    const QList<TavviJob> &m_jobs;
    const Json &m_draft;
    QHash<QString, qsizetype> m_firstById;
    QSet<QString> m_evaluating;
    QHash<qsizetype, bool> m_results;
    QHash<qsizetype, qsizetype> m_looks;
    QHash<qsizetype, bool> m_contexts;
};

} // namespace

bool TavviJob::polling() const
{
    return status == u"queued"_s || status == u"submitting"_s || status == u"running"_s;
}

bool TavviJob::succeeded() const
{
    return status == u"succeeded"_s;
}

// Wider than polling(): a paused job or one in "needs_reconciliation" still blocks editing
// although it is not polled.
bool TavviJob::blocksEditing() const
{
    return polling() || status == u"paused"_s || status == u"needs_reconciliation"_s;
}

bool TavviJob::matchesShot(const Json &shot) const
{
    // A job without a shot id is compared as null, so it does not match a shot that has a number.
    const Json id = shotId ? Json(*shotId) : Json();
    return tavviSame(id, tavviAt(shot, "id")) && sameShotFields(inputShot, shot);
}

bool TavviJob::matchesProject(const Json &shots) const
{
    // Equal sizes keep at(i) within inputShots below; shots are compared by position, so
    // reordering them is a mismatch too.
    if (!shots.is_array() || inputShots.size() != shots.size())
        return false;
    for (size_t i = 0; i < shots.size(); ++i) {
        if (!sameShotFields(inputShots.at(i), shots.at(i)))
            return false;
    }
    return true;
}

bool TavviJob::matchesContext(const Json &draft) const
{
    // A missing version is accepted, any number but 1 is refused, even when no context was
    // recorded.
    if (consistencyVersion && *consistencyVersion != 1)
        return false;
    if (inputContext.empty())
        return true;
    if (!tavviSame(tavviAt(inputContext, "style"), tavviAt(draft, "style")) ||
        !tavviSame(tavviAt(inputContext, "ratio"), tavviAt(draft, "ratio")))
        return false;
    if (!sameAssets(inputContext, draft, "characters") ||
        !sameAssets(inputContext, draft, "scenes"))
        return false;
    // Without this key the neighbouring shots are not checked at all, not even a recorded
    // "nextStartState".
    if (!inputContext.contains("previousEndState"))
        return true;
    const QList<const Json *> shots = rowsOf(tavviAt(draft, "shots"));
    const Json id = shotId ? Json(*shotId) : Json();
    qsizetype position = -1;
    for (qsizetype i = 0; i < shots.size() && position < 0; ++i) {
        if (tavviSame(tavviAt(*shots.at(i), "id"), id))
            position = i;
    }
    // A shot no longer in the draft has no neighbours to compare, so this check does not reject
    // the job.
    if (position < 0)
        return true;
    // At either end of the list the missing neighbour counts as null: for the first of three
    // shots, before is null and after is the second shot's "startState". The references keep the
    // temporaries alive until the comparison.
    const Json &before = position > 0 ? tavviAt(*shots.at(position - 1), "endState") : Json();
    const Json &after =
        position + 1 < shots.size() ? tavviAt(*shots.at(position + 1), "startState") : Json();
    return tavviSame(tavviAt(inputContext, "previousEndState"), before) &&
           tavviSame(tavviAt(inputContext, "nextStartState"), after);
}

bool TavviJob::matchesReferences(const QList<TavviJob> &jobs, const Json &draft) const
{
    // A fresh check per call keeps results from one draft or job list out of the next.
    ReferenceCheck check(jobs, draft);
    return check.top(*this);
}

TavviJob TavviJob::fromJson(const Json &entry)
{
    using namespace TavviRead;
    TavviJob job;
    job.id = requiredText(entry, "id");
    job.kind = requiredText(entry, "kind");
    job.status = requiredText(entry, "status");
    job.created = textOr(entry, "created", QString());
    job.model = textOr(entry, "model", QString());
    job.webVoice = optionalText(entry, "webVoice");
    job.inputScript = optionalText(entry, "inputScript");
    // Only the JSON value true sets the flag; a text or number counts as false instead of failing.
    job.workflowPaused = tavviAt(entry, "workflowPaused") == Json(true);
    job.reviewStage = optionalText(entry, "reviewStage");
    job.characterId = optionalText(entry, "characterId");
    job.sceneId = optionalText(entry, "sceneId");
    job.sourceImageJobId = optionalText(entry, "sourceImageJobId");
    job.webCostume = tavviMap(tavviAt(entry, "webCostume"));
    job.adoptedFrom = optionalText(entry, "adoptedFrom");
    job.inputCharacter = tavviMap(tavviAt(entry, "inputCharacter"));
    job.inputScene = tavviMap(tavviAt(entry, "inputScene"));
    job.inputContext = tavviMap(tavviAt(entry, "inputContext"));
    job.referenceJobIds = textList(entry, "referenceJobIds");
    job.shotId = optionalInteger(entry, "shotId");
    job.consistencyVersion = optionalInteger(entry, "consistencyVersion");
    // These defaults also form the path under "mediaSelections" in ReferenceCheck, so changing
    // them changes which choice is found for jobs that lack the fields.
    job.episodeNumber = optionalInteger(entry, "episodeNumber").value_or(1);
    job.episodeVersionId = textOr(entry, "episodeVersionId", u"original"_s);
    job.dependencyJobIds = textList(entry, "dependencyJobIds");
    job.sourceJobId = optionalText(entry, "sourceJobId");
    job.error = optionalText(entry, "error");
    job.gatewayRequestId = optionalText(entry, "gatewayRequestId");
    job.batchId = optionalText(entry, "batchId");
    job.workflowId = optionalText(entry, "workflowId");
    job.inputShot = tavviMap(tavviAt(entry, "inputShot"));
    job.result = tavviMap(tavviAt(entry, "result"));
    job.inputShots = tavviRows(tavviAt(entry, "inputShots"));
    // Not kept, but a non-text value is as wrong as any other mistyped field.
    optionalText(entry, "audioText");
    return job;
}
