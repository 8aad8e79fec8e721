/*
 * Edits the cast and scene lists in the project draft and ties their entries to image jobs and
 * shots. Entries are addressed by storage list and position: asset() does the bounds-checked read,
 * and editAsset() builds on it to hand out a pointer for changes in place. Edits stay in the draft
 * until it is saved; adding, deleting or setting a gender also emits changed(), while renaming and
 * detail patches do not emit it here. The coroutines check again after each wait that the object
 * is alive, and that the page is still current before they change the draft or project.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

namespace {

// Chooses between the two kinds of asset throughout: any storage other than "characters" is
// handled as scenes, so callers must pass one of the two list names.
bool castList(const QString &storage)
{
    return storage == u"characters";
}

// Whether the shot names the asset: a cast member among its characters, a scene as its place.
bool shotUses(const Json &shot, bool cast, const QString &id)
{
    if (!cast)
        return tavviAt(shot, "sceneId").is_string() &&
               tavviAt(shot, "sceneId").get<QString>() == id;
    const Json &ids = tavviAt(shot, "characterIds");
    if (!ids.is_array())
        return false;
    // Entries that are not strings are skipped before conversion, so a malformed cast list gives
    // no match for them instead of a failed conversion.
    return std::any_of(ids.begin(), ids.end(), [&id](const Json &entry) {
        return entry.is_string() && entry.get<QString>() == id;
    });
}

} // namespace

bool TavviWorkspacePageState::assetAddEnabled() const
{
    const Json &list = tavviAt(m_draft, assetStorageKind(m_navigation.assetKind).toStdString());
    // Characters, props and creatures share one list and so one limit.
    const int count = list.is_array() ? int(list.size()) : 0;
    // The count covers the whole stored list, not just the tab: 60 characters and 40 creatures
    // reach the limit of 100 and block adding in either tab.
    return !sharedBlocked() && count < kAssetLimit;
}

void TavviWorkspacePageState::addAsset()
{
    if (!assetAddEnabled())
        return;
    const QString kind = m_navigation.assetKind;
    Json &list = m_draft[assetStorageKind(kind).toStdString()];
    // A missing or malformed list becomes an empty array first, since push_back below needs an
    // array.
    if (!list.is_array())
        list = Json::array();
    Json entry = Json::object();
    // Microseconds, so that two assets added within one millisecond still differ.
    entry["id"] = u"asset-"_s + QString::number(tavviMicroseconds());
    entry["name"] = "";
    entry["description"] = "";
    if (kind == u"creatures")
        entry["assetType"] = "creature";
    list.push_back(std::move(entry));
    // The card index counts within the tab, not within the stored list, and must be worked out
    // after the push. If the tab now shows three entries of a list of eight, the new card gets
    // index 2.
    m_navigation.cardIndices.insert(kind, int(assetIndices(kind).size()) - 1);
    Q_EMIT changed();
}

const Json &TavviWorkspacePageState::asset(const QString &storage, int position) const
{
    // A static null gives the failure path something to refer to after the return. On success the
    // reference points into the draft, so it must not be used after the list is changed.
    static const Json none;
    const Json &list = tavviAt(m_draft, storage.toStdString());
    if (!list.is_array() || position < 0 || position >= int(list.size()))
        return none;
    return list[std::size_t(position)];
}

Json *TavviWorkspacePageState::editAsset(const QString &storage, int position)
{
    // The const lookup comes first because the non-const operator[] below would insert a missing
    // key and does not check the array index. The returned pointer holds only until the list is
    // next changed.
    if (!asset(storage, position).is_object())
        return nullptr;
    return &m_draft[storage.toStdString()][std::size_t(position)];
}

QString TavviWorkspacePageState::assetCardKey() const
{
    const QString storage = assetStorageKind(m_navigation.assetKind);
    // With no card at the index, the position is -1, asset() returns null and the key ends in an
    // empty id, for example "scenes:-1:".
    const int position = assetIndices(m_navigation.assetKind).value(cardIndex(), -1);
    const Json &entry = asset(storage, position);
    const QString id = entry.is_object() ? tavviAssetId(entry) : QString();
    return storage + u':' + QString::number(position) + u':' + id;
}

void TavviWorkspacePageState::renameAsset(const QString &storage, int position, const QString &name)
{
    Json *entry = editAsset(storage, position);
    if (!entry)
        return;
    // The id derived from the old name goes first, so jobs, details and shots keep matching.
    // A null id counts as none.
    if (!tavviAt(*entry, "id").is_string())
        (*entry)["id"] = tavviAssetId(*entry);
    (*entry)["name"] = name;
}

void TavviWorkspacePageState::setAssetGender(const QString &storage,
                                             int position,
                                             const QString &gender)
{
    Json *entry = editAsset(storage, position);
    if (!entry || sharedBlocked())
        return;
    (*entry)["gender"] = gender;
    Q_EMIT changed();
}

void TavviWorkspacePageState::setAssetDetails(const QString &storage,
                                              int position,
                                              const Json &patch)
{
    if (Json *entry = editAsset(storage, position))
        tavviSetAssetDetails(m_draft, *entry, patch);
}

// Returns the first match in job list order. The job recorded its inputs when it was made, so a
// later edit to the asset, or to the draft's style or ratio, stops it from matching.
std::optional<TavviJob> TavviWorkspacePageState::assetReference(const QString &storage,
                                                                const Json &asset) const
{
    const bool cast = castList(storage);
    const QString id = tavviAssetId(asset);
    for (const TavviJob &job : m_jobs) {
        // Costume images do not count as the asset's reference unless the job is marked as
        // adopted.
        if (job.status != u"succeeded" || !(job.webCostume.empty() || job.adoptedFrom))
            continue;
        if ((cast ? job.characterId : job.sceneId) != id)
            continue;
        if (!tavviSame(cast ? job.inputCharacter : job.inputScene, asset))
            continue;
        if (!tavviSame(tavviAt(job.inputContext, "style"), tavviAt(m_draft, "style")) ||
            !tavviSame(tavviAt(job.inputContext, "ratio"), tavviAt(m_draft, "ratio")))
            continue;
        if (isHidden(job))
            continue;
        return job;
    }
    return std::nullopt;
}

void TavviWorkspacePageState::setReferenceModel(const QString &model)
{
    if (sharedBlocked())
        return;
    m_models.imageModel = model;
    storeCreationSettings();
    Q_EMIT changed();
}

void TavviWorkspacePageState::generateReference(const QString &storage, int position)
{
    const Json &entry = asset(storage, position);
    if (!entry.is_object() || sharedBlocked() || !m_models.imageModel)
        return;
    Json extra = Json::object();
    extra[castList(storage) ? "characterId" : "sceneId"] = tavviAssetId(entry);
    runDetached(submit(u"image"_s, std::nullopt, std::move(extra)), u"tavvi reference"_s);
}

bool TavviWorkspacePageState::assetInUse(const QString &storage, const QString &id) const
{
    const bool cast = castList(storage);
    const auto anyUses = [cast, &id](const Json &list) {
        return list.is_array() && std::any_of(list.begin(), list.end(), [cast, &id](const Json &s) {
                   return shotUses(s, cast, id);
               });
    };
    // The current episode's shots are checked first, then the shots of the episodes listed in the
    // draft, because assets are shared between episodes.
    if (anyUses(shots()))
        return true;
    const Json episodes = tavviEpisodes(m_draft);
    return std::any_of(episodes.begin(), episodes.end(), [&anyUses](const Json &episode) {
        return anyUses(tavviAt(episode, "shots"));
    });
}

void TavviWorkspacePageState::deleteAsset(const QString &storage, int position)
{
    const Json &entry = asset(storage, position);
    if (!entry.is_object() || sharedBlocked())
        return;
    // The id is read before the erase below, since entry refers into the array being changed.
    if (assetInUse(storage, tavviAssetId(entry))) {
        m_ui.showInfo(TavviStrings(*m_strings).assetInUse());
        return;
    }
    // The asset's details stay in the document.
    m_draft[storage.toStdString()].erase(std::size_t(position));
    Q_EMIT changed();
}

void TavviWorkspacePageState::setRelationshipsEditor(RelationshipsEditor editor)
{
    m_relationshipsEditor = std::move(editor);
}

QCoro::Task<> TavviWorkspacePageState::editRelationships()
{
    if (!m_relationshipsEditor || !validScope())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<std::optional<Json>> editing = m_relationshipsEditor();
    const std::optional<Json> relationships = co_await std::move(editing);
    // The editor may stay open for long, so the scope and the lock are checked again here. alive
    // is tested first because the later checks read members. A result of none leaves the draft
    // untouched.
    if (!alive || !relationships || !relationships->is_array() || !current() || sharedBlocked())
        co_return;
    Json &details = m_draft["webDetails"];
    if (!details.is_object())
        details = Json::object();
    details["relationships"] = *relationships;
    Q_EMIT changed();
}

QCoro::Task<> TavviWorkspacePageState::adoptLook(QString jobId)
{
    if (sharedBlocked())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    const TavviStrings texts(*m_strings);
    QCoro::Task<bool> question = confirm(texts.adoptLookTitle(), texts.adoptLookBody());
    const bool confirmed = co_await std::move(question);
    if (!alive || !confirmed || !current())
        co_return;
    QCoro::Task<> running = guard([this, jobId]() -> QCoro::Task<> {
        // The operation takes its own guard, as it suspends several times and uses this after each
        // wait.
        const TaskOwner::Guard alive = m_tasks.guard();
        QCoro::Task<> saving = save();
        co_await std::move(saving);
        if (!alive || !current())
            co_return;
        // The ids are copied so that the later requests address the same project whatever the
        // members hold by then.
        const QString orgId = m_session.orgId;
        const QString projectId = m_project.id;
        // The project as saved carries the version the adoption is checked against.
        QCoro::Task<TavviJob> adopting = m_service.adoptLook(orgId, m_project, jobId);
        co_await std::move(adopting);
        if (!alive)
            co_return;
        QCoro::Task<TavviProject> loading = m_service.project(orgId, projectId);
        TavviProject project = co_await std::move(loading);
        if (!alive)
            co_return;
        QCoro::Task<QList<TavviJob>> listing = m_service.jobs(orgId, projectId);
        QList<TavviJob> jobs = co_await std::move(listing);
        if (!alive || !current())
            co_return;
        // Project and jobs are applied only after both have been fetched, so a failed request
        // leaves the page's old pair in place. The adoption itself may already have been made by
        // then.
        replaceProject(std::move(project));
        m_jobs = std::move(jobs);
        ++m_navigation.revision;
        syncSelection();
        Q_EMIT changed();
    });
    co_await std::move(running);
}
