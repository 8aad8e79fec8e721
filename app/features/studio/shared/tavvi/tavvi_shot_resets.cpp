/*
 * Resets single shots of a document and keeps unfinished ones out of the saved shot list. A reset
 * swaps the shot for an empty one and files a record under "webDetails"."clearedShots", by
 * episode, version and shot, which the other functions read. tavviPersistShotDrafts moves
 * incomplete reset shots from the list into their records, and tavviRestoreShotDrafts moves them
 * back. Restore before persisting again: persisting takes a parked shot that is missing from the
 * list as deleted and drops its draft.
 */
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A missing or null list means no hidden jobs; any other wrong shape throws, so a malformed record
// is not taken for one that hides nothing.
QStringList hiddenJobIds(const Json &record)
{
    const Json &value = tavviAt(record, "hiddenJobIds");
    QStringList ids;
    if (value.is_null())
        return ids;
    if (!value.is_array())
        throw TavviTypeError(u"\"hiddenJobIds\" is not a list."_s);
    for (const Json &id : value) {
        if (!id.is_string())
            throw TavviTypeError(u"\"hiddenJobIds\" holds a value that is not text."_s);
        ids.append(id.get<QString>());
    }
    return ids;
}

// A job counts when it was made for the shot or used it as an input, so a job without a shotId can
// still match through inputShots.
bool jobTouchesShot(const TavviJob &job, qint64 id)
{
    if (job.shotId == id)
        return true;
    const Json wanted = id;
    return std::any_of(job.inputShots.begin(), job.inputShots.end(), [&wanted](const Json &shot) {
        return tavviSame(tavviAt(shot, "id"), wanted);
    });
}

// The reset records of the current episode and version inside document, or null.
Json *resetRecords(Json &document)
{
    // Walks the path without creating anything, unlike tavviEnsureMap, and returns a pointer into
    // document, so the caller's edits land there.
    const std::string episode = tavviKey(tavviCurrentEpisode(document));
    const std::string version = tavviVersionId(document).toStdString();
    Json *value = &document;
    for (const std::string &key :
         {std::string("webDetails"), std::string("clearedShots"), episode, version}) {
        if (!value->is_object())
            return nullptr;
        const auto found = value->find(key);
        if (found == value->end())
            return nullptr;
        value = &*found;
    }
    return value->is_object() ? value : nullptr;
}

// The key of a shot in its records: a text id as it is, any other value as decimal text.
std::string shotKey(const Json &shot)
{
    // A numeric id 7 gives "7", the same key that tavviClearShot writes through tavviKey.
    const Json &id = tavviAt(shot, "id");
    return id.is_string() ? id.get<std::string>() : toJsonBytes(id).toStdString();
}

bool nonEmptyMap(const Json &value)
{
    return value.is_object() && !value.empty();
}

bool listHoldsId(const Json &shots, const Json &id)
{
    return std::any_of(shots.begin(), shots.end(), [&id](const Json &shot) {
        return tavviSame(tavviAt(shot, "id"), id);
    });
}

} // namespace

// The empty name and prompt make tavviShotComplete false, so a freshly reset shot is parked at the
// next persist.
Json tavviEmptyShot(const Json &id)
{
    Json shot = Json::object();
    shot["id"] = id;
    shot["name"] = "";
    shot["prompt"] = "";
    shot["framing"] = "";
    shot["duration"] = 5;
    shot["characterIds"] = Json::array();
    shot["startState"] = "";
    shot["endState"] = "";
    return shot;
}

// Files the record, swaps the shot, then drops what refers to the old one: junctions, media
// choices and its shot group entry. The id is looked up first, so an unknown id leaves no empty
// "clearedShots" maps behind.
Json tavviClearShot(const Json &document, qint64 id, const QList<TavviJob> &jobs)
{
    Json base = tavviCopy(document);
    Json shots = tavviRows(tavviAt(base, "shots"));
    const Json shotId = id;
    size_t index = 0;
    while (index < shots.size() && !tavviSame(tavviAt(shots.at(index), "id"), shotId))
        ++index;
    if (index == shots.size())
        return base;

    const qint64 episodeNumber = tavviCurrentEpisode(base);
    const std::string episode = tavviKey(episodeNumber);
    const QString version = tavviVersionId(base);
    const std::string key = tavviKey(id);
    Json &records = tavviEnsureMap(
        tavviEnsureMap(tavviEnsureMap(tavviEnsureMap(base, "webDetails"), "clearedShots"), episode),
        version.toStdString());

    // The record is replaced whole below, so the ids of an earlier reset are carried over. With
    // [a] recorded and jobs a and b touching the shot, the list becomes [a, b].
    QStringList hidden = hiddenJobIds(tavviAt(records, key));
    for (const TavviJob &job : jobs) {
        if (job.episodeNumber == episodeNumber && job.episodeVersionId == version &&
            jobTouchesShot(job, id) && !hidden.contains(job.id))
            hidden.append(job.id);
    }
    Json record = Json::object();
    record["position"] = index;
    record["draft"] = tavviEmptyShot(shotId);
    Json hiddenIds = Json::array();
    for (const QString &hiddenId : std::as_const(hidden))
        hiddenIds.push_back(hiddenId);
    record["hiddenJobIds"] = std::move(hiddenIds);
    records[key] = std::move(record);

    shots[index] = tavviEmptyShot(shotId);
    base["shots"] = std::move(shots);

    // A junction goes if either end is the reset shot: of 1-2, 2-3 and 3-4, resetting 2 leaves
    // only 3-4.
    const Json &junctions = tavviAt(base, "junctions");
    if (junctions.is_array()) {
        Json kept = Json::array();
        for (const Json &junction : junctions) {
            if (!tavviSame(tavviAt(junction, "fromShotId"), shotId) &&
                !tavviSame(tavviAt(junction, "toShotId"), shotId))
                kept.push_back(junction);
        }
        base["junctions"] = std::move(kept);
    }

    // This is a copy, so the trimmed map has to be written back below. The keys are those of
    // tavviChooseMedia, such as "image:7"; the composite export choice is dropped whichever shot
    // is reset.
    Json selections = tavviMediaSelections(base);
    selections.erase("image:" + key);
    selections.erase("video:" + key);
    selections.erase("export:composite");
    Json &webDetails = base["webDetails"];
    const auto allSelections = webDetails.find("mediaSelections");
    if (allSelections != webDetails.end() && allSelections->is_object()) {
        const auto found = allSelections->find(episode);
        if (found != allSelections->end() && found->is_object())
            (*found)[version.toStdString()] = std::move(selections);
    }

    // Shot groups are filed by episode alone, without a version level.
    const auto groups = webDetails.find("shotGroups");
    if (groups != webDetails.end() && groups->is_object()) {
        const auto episodeGroups = groups->find(episode);
        if (episodeGroups != groups->end() && episodeGroups->is_object())
            episodeGroups->erase(key);
    }
    return base;
}

Json tavviShotResets(const Json &document)
{
    const std::string episode = tavviKey(tavviCurrentEpisode(document));
    const std::string version = tavviVersionId(document).toStdString();
    return tavviMap(tavviPath(document, {"webDetails", "clearedShots", episode, version}));
}

bool tavviResetHidesJob(const Json &document, const TavviJob &job)
{
    const Json &records = tavviPath(document,
                                    {"webDetails",
                                     "clearedShots",
                                     tavviKey(job.episodeNumber),
                                     job.episodeVersionId.toStdString()});
    if (!records.is_object())
        return false;
    // The records of all shots are searched, since a job with several input shots is hidden by the
    // reset of any one of them.
    for (const Json &record : records) {
        if (record.is_object() && hiddenJobIds(record).contains(job.id))
            return true;
    }
    return false;
}

bool tavviShotComplete(const Json &shot)
{
    return !tavviTrimmed(TavviRead::textOr(shot, "name", QString())).isEmpty() &&
           !tavviTrimmed(TavviRead::textOr(shot, "prompt", QString())).isEmpty();
}

Json tavviPersistShotDrafts(const Json &document)
{
    Json base = tavviCopy(document);
    const Json shots = tavviRows(tavviAt(base, "shots"));
    Json *records = resetRecords(base);
    Json kept = Json::array();
    if (records) {
        for (Json &record : *records) {
            if (!record.is_object())
                continue;
            const auto draft = record.find("draft");
            // A draft whose shot is not in the list belongs to a deleted shot; if it stayed, the
            // next restore would bring the shot back.
            if (draft != record.end() && nonEmptyMap(*draft) &&
                !listHoldsId(shots, tavviAt(*draft, "id")))
                record.erase("draft");
        }
    }
    // i counts parked shots too, so positions refer to the full list. With A, B, C, D and
    // incomplete resets B and C, the records get 1 and 2 and the list keeps A and D.
    for (size_t i = 0; i < shots.size(); ++i) {
        const Json &shot = shots.at(i);
        Json *record = nullptr;
        if (records) {
            const auto found = records->find(shotKey(shot));
            if (found != records->end() && found->is_object())
                record = &*found;
        }
        // Only shots with a reset record are parked; an incomplete shot that was never reset stays
        // in the list.
        if (record && !tavviShotComplete(shot)) {
            (*record)["draft"] = shot;
            (*record)["position"] = i;
            continue;
        }
        // The record itself stays, because its hiddenJobIds must go on hiding the old jobs.
        if (record)
            record->erase("draft");
        kept.push_back(shot);
    }
    base["shots"] = std::move(kept);
    return tavviSyncEpisodes(base);
}

Json tavviRestoreShotDrafts(const Json &document)
{
    Json base = tavviCopy(document);
    Json shots = tavviRows(tavviAt(base, "shots"));
    struct Parked
    {
        qint64 position;
        Json draft;
    };
    QList<Parked> parked;
    const Json records = tavviShotResets(base);
    for (const Json &entry : records) {
        const Json record = tavviMap(entry);
        const qint64 position = TavviRead::requiredInteger(record, "position");
        parked.append({position, tavviAt(record, "draft")});
    }
    // Stable, so records of one position come back in their stored order every time.
    std::stable_sort(parked.begin(), parked.end(), [](const Parked &a, const Parked &b) {
        return a.position < b.position;
    });
    // Ascending order makes the positions fit: A, D with B at 1 and C at 2 grows to A, B, D and
    // then A, B, C, D. Inserting C first would end in A, B, D, C.
    for (const Parked &shot : parked) {
        // Skips finished shots, whose records hold no draft, and shots already in the list, so a
        // second restore adds no duplicates.
        if (!nonEmptyMap(shot.draft) || listHoldsId(shots, tavviAt(shot.draft, "id")))
            continue;
        // The list may be shorter than when the shot was parked: position 5 in a list of 2 becomes
        // 2, which appends instead of inserting past the end.
        const qint64 at = std::clamp<qint64>(shot.position, 0, qint64(shots.size()));
        shots.insert(shots.begin() + at, shot.draft);
    }
    base["shots"] = std::move(shots);
    return base;
}
