/*
 * Keeps alternative versions of the current episode as snapshots under
 * "webDetails"."episodeVersions". The live state is in the document itself, and a stored snapshot
 * is refreshed only by tavviCaptureVersion, which switching and creating call before they change
 * the current id. Both start from a synchronised copy and synchronise the result again. Media
 * choices are filed apart, by episode and version, so a switch changes which of them apply without
 * copying them.
 */
#include "features/studio/shared/tavvi/tavvi_versions.h"

#include "core/format_exception.h"
#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The fields a switch copies from the snapshot to the top level of the document. Title, shot
// groups and assets need their own handling there.
constexpr const char *kRestoredKeys[] = {"script", "stage", "shots", "junctions", "style"};

[[noreturn]] void versionNotFound()
{
    throw FormatException(u"episode_version_not_found"_s);
}

Json originalVersion()
{
    Json version = Json::object();
    version["id"] = "original";
    version["label"] = "V1";
    return version;
}

const Json &versionRecord(const Json &document, const std::string &episodeKey)
{
    return tavviPath(document, {"webDetails", "episodeVersions", episodeKey});
}

// The value under key when it is not null, else fallback.
Json valueOr(const Json &object, std::string_view key, Json fallback)
{
    const Json &value = tavviAt(object, key);
    return value.is_null() ? std::move(fallback) : value;
}

// Compares through the text form: the integer 3 matches the key "3", while 3.0 or a text "3" does
// not match.
bool numberIsKey(const Json &episode, const std::string &episodeKey)
{
    const Json &number = tavviAt(episode, "number");
    return number.is_number_integer() && tavviKey(number.get<qint64>()) == episodeKey;
}

// The map entries of list, with the ids of the assets among them.
Json assetRows(const Json &list, QSet<QString> *ids)
{
    Json rows = tavviRows(list);
    for (const Json &asset : rows)
        ids->insert(tavviAssetId(asset));
    return rows;
}

} // namespace

Json tavviVersions(const Json &document)
{
    const std::string key = tavviKey(tavviCurrentEpisode(document));
    Json versions = tavviRows(tavviAt(versionRecord(document, key), "versions"));
    if (versions.empty())
        versions.push_back(originalVersion());
    return versions;
}

QString tavviVersionId(const Json &document, std::optional<qint64> episode)
{
    const std::string key = tavviKey(episode.value_or(tavviCurrentEpisode(document)));
    const Json &current = tavviAt(versionRecord(document, key), "currentId");
    return current.is_string() ? current.get<QString>() : u"original"_s;
}

void tavviCaptureVersion(Json &document)
{
    const qint64 episodeNumber = tavviCurrentEpisode(document);
    const std::string key = tavviKey(episodeNumber);
    // Edited as a copy and stored at the very end, so the exceptions below leave document as it
    // was.
    Json record = tavviMap(versionRecord(document, key));
    if (record.empty())
        return;
    Json versions = tavviRows(tavviAt(record, "versions"));
    const Json &currentId = tavviAt(record, "currentId");
    auto current = versions.end();
    for (auto version = versions.begin(); version != versions.end(); ++version) {
        if (tavviSame(tavviAt(*version, "id"), currentId)) {
            current = version;
            break;
        }
    }
    if (current == versions.end())
        versionNotFound();

    // The snapshot comes from a synchronised copy of the episode list; document itself is not
    // synchronised here.
    const Json episodes = tavviEpisodes(tavviSyncEpisodes(document));
    const Json *episode = nullptr;
    for (const Json &entry : episodes) {
        if (numberIsKey(entry, key)) {
            episode = &entry;
            break;
        }
    }
    if (!episode)
        throw FormatException(u"episode_not_found"_s);
    Json snapshot = *episode;
    // Shot groups and assets are kept outside the episode entry, so they are added to the snapshot
    // separately.
    const Json &groups = tavviPath(document, {"webDetails", "shotGroups", key});
    snapshot["shotGroups"] = groups.is_null() ? Json::object() : groups;
    Json assets = Json::object();
    assets["characters"] = valueOr(document, "characters", Json::array());
    assets["scenes"] = valueOr(document, "scenes", Json::array());
    snapshot["assets"] = std::move(assets);

    (*current)["snapshot"] = std::move(snapshot);
    record["versions"] = std::move(versions);
    // The record read from this path was not empty, so each level already exists.
    document["webDetails"]["episodeVersions"][key] = std::move(record);
}

Json tavviSwitchVersion(const Json &document, const QString &id)
{
    Json base = tavviSyncEpisodes(document);
    const Json wanted = id;
    Json target;
    for (const Json &version : tavviVersions(base)) {
        if (tavviSame(tavviAt(version, "id"), wanted)) {
            target = version;
            break;
        }
    }
    if (target.is_null())
        versionNotFound();
    // Switching to the current version must stop here: its stored snapshot can be older than the
    // live state, and restoring it would lose edits. An episode without a record also ends here,
    // as "original" is its only version.
    if (tavviVersionId(base) == id)
        return base;

    // Saves the version being left before its fields are overwritten. target is a copy of a
    // different version, so the capture does not change it.
    tavviCaptureVersion(base);
    const Json snapshot = tavviMap(tavviAt(target, "snapshot"));
    const std::string key = tavviKey(tavviCurrentEpisode(base));
    base["webDetails"]["episodeVersions"][key]["currentId"] = id;
    for (const char *restored : kRestoredKeys) {
        // A field missing from the snapshot keeps its present value.
        const auto found = snapshot.find(restored);
        if (found != snapshot.end())
            base[restored] = *found;
    }

    Json episodes = tavviEpisodes(base);
    for (Json &episode : episodes) {
        if (numberIsKey(episode, key)) {
            // Unlike the fields above, a title missing from the snapshot becomes empty text.
            episode["title"] = valueOr(snapshot, "title", "");
            break;
        }
    }
    base["episodes"] = std::move(episodes);
    tavviEnsureMap(tavviEnsureMap(base, "webDetails"), "shotGroups")[key] =
        valueOr(snapshot, "shotGroups", Json::object());

    const Json &snapshotAssets = tavviAt(snapshot, "assets");
    // Assets are merged, not replaced: with a and b present and b and c in the snapshot, the
    // result is a, b, c, and b keeps its present content.
    for (const char *list : {"characters", "scenes"}) {
        QSet<QString> ids;
        Json merged = assetRows(tavviAt(base, list), &ids);
        for (const Json &asset : tavviRows(tavviAt(snapshotAssets, list))) {
            if (!ids.contains(tavviAssetId(asset)))
                merged.push_back(asset);
        }
        base[list] = std::move(merged);
    }
    return tavviSyncEpisodes(base);
}

Json tavviCreateVersion(const Json &document)
{
    Json base = tavviSyncEpisodes(document);
    const std::string key = tavviKey(tavviCurrentEpisode(base));
    Json &records = tavviEnsureMap(tavviEnsureMap(base, "webDetails"), "episodeVersions");
    // The first extra version also needs a record for the original; without it the capture below
    // would do nothing and the state so far would have no version to return to.
    if (tavviMap(tavviAt(records, key)).empty()) {
        Json record = Json::object();
        record["currentId"] = "original";
        record["versions"] = Json::array({originalVersion()});
        records[key] = std::move(record);
    }
    tavviCaptureVersion(base);

    // Taken after the capture, which replaces the whole record.
    Json &record = base["webDetails"]["episodeVersions"][key];
    Json &versions = record["versions"];
    // Checked before adding, so 999 versions still take one more and 1000 throw.
    if (versions.size() >= size_t(kTavviVersionLimit))
        throw FormatException(u"episode_version_limit"_s);
    // The new version starts with the snapshot just captured for the current one.
    Json snapshot = Json::object();
    for (const Json &version : versions) {
        if (tavviSame(tavviAt(version, "id"), tavviAt(record, "currentId"))) {
            snapshot = tavviMap(tavviAt(version, "snapshot"));
            break;
        }
    }
    const QString id = tavviNewId();
    Json version = Json::object();
    version["id"] = id;
    // The count does not include the new version yet: with only the original present, the label is
    // "V2".
    version["label"] = u"V%1"_s.arg(versions.size() + 1);
    version["created"] = tavviNow();
    version["snapshot"] = std::move(snapshot);
    versions.push_back(std::move(version));
    record["currentId"] = id;

    // The new version starts at stage 1 with shots and at 0 without, whatever stage the captured
    // one had reached.
    base["stage"] = tavviRows(tavviAt(base, "shots")).empty() ? 0 : 1;
    return tavviSyncEpisodes(base);
}

Json tavviMediaSelections(const Json &document)
{
    const std::string key = tavviKey(tavviCurrentEpisode(document));
    const std::string version = tavviVersionId(document).toStdString();
    return tavviMap(tavviPath(document, {"webDetails", "mediaSelections", key, version}));
}

Json tavviChooseMedia(const Json &document, const TavviJob &job)
{
    // A succeeded job of another episode or version is refused too, so a choice can only enter the
    // current selection map.
    const bool accepted =
        job.status == u"succeeded"_s && job.episodeNumber == tavviCurrentEpisode(document) &&
        job.episodeVersionId == tavviVersionId(document) &&
        (job.kind == u"image"_s || job.kind == u"video"_s || job.kind == u"export"_s);
    if (!accepted)
        throw FormatException(u"invalid_media_selection"_s);
    Json base = tavviCopy(document);
    Json &selections = tavviEnsureMap(
        tavviEnsureMap(tavviEnsureMap(tavviEnsureMap(base, "webDetails"), "mediaSelections"),
                       tavviKey(job.episodeNumber)),
        job.episodeVersionId.toStdString());
    // Gives keys such as "video:7", or "export:composite" for an export without a shot; a later
    // choice under the same key replaces the earlier one. tavviClearShot erases by these keys, so
    // the two must change together.
    const QString shot = job.shotId ? QString::number(*job.shotId) : u"composite"_s;
    selections[(job.kind + u':' + shot).toStdString()] = job.id;
    return base;
}
