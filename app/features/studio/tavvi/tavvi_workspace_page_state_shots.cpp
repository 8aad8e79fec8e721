/*
 * Edits the shot list of the draft and works out which takes, batches and models belong to it.
 * Shots are addressed by id and turned into a position right before each write, because moving and
 * deleting shift positions. Edits go straight into m_draft, the card index and selected shot in
 * m_navigation follow, and changed() comes last. Batch work is only collected here and then handed
 * to submit().
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/app_exception.h"
#include "core/detached_task.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShotLimit = 12;
// Adding needs fewer than 12 shots, so at most 11 ids are taken when addShot() searches, and the
// range 1 to 15 still has a free one.
constexpr int kLargestShotId = 15;
constexpr int kNewShotSeconds = 5;
// The deck keeps at most this card position for the shot list.
constexpr int kLastShotCard = 12;

// Must be the same for reading in takePickerShown() and erasing in deleteShot(), or a deleted shot
// would leave its choice behind.
std::string selectionKey(const QString &kind, qint64 id)
{
    return kind.toStdString() + ':' + tavviKey(id);
}

} // namespace

void TavviWorkspacePageState::setPreviewer(Previewer previewer)
{
    m_previewer = std::move(previewer);
}

void TavviWorkspacePageState::setDeliveryOpener(PageOpener opener)
{
    m_deliveryOpener = std::move(opener);
}

// The job is taken by value because a coroutine may still run after the caller's object is gone.
// Hidden jobs and a missing previewer end it without any message.
QCoro::Task<> TavviWorkspacePageState::preview(TavviJob job)
{
    if (!validScope() || isHidden(job) || !m_previewer)
        co_return;
    QCoro::Task<> shown = m_previewer(std::move(job));
    co_await std::move(shown);
}

std::optional<int> TavviWorkspacePageState::shotPosition(qint64 id) const
{
    const Json list = shots();
    for (int i = 0; i < int(list.size()); ++i) {
        // shotId() gives an optional, and an empty one never equals a number, so shots without an
        // id are passed over.
        if (shotId(list[std::size_t(i)]) == id)
            return i;
    }
    return std::nullopt;
}

QList<TavviJob> TavviWorkspacePageState::shotTakes(const Json &shot, const QString &kind) const
{
    QList<TavviJob> takes;
    for (const TavviJob &job : episodeJobs()) {
        // A take counts only while it still fits the shot, the draft's context and its references.
        // Editing any of these can therefore shrink the list without a job being removed.
        if (job.kind == kind && job.succeeded() && job.matchesShot(shot) &&
            job.matchesContext(m_draft) && job.matchesReferences(m_jobs, m_draft) && !isHidden(job))
            takes.append(job);
    }
    return takes;
}

bool TavviWorkspacePageState::takePickerShown(const Json &shot, const QString &kind) const
{
    // Two fitting takes always offer a choice. With one take B, the picker appears only if the
    // stored choice is another job A; with no stored choice, or with B itself chosen, there is
    // nothing to pick.
    const QList<TavviJob> takes = shotTakes(shot, kind);
    if (takes.size() >= 2)
        return true;
    const std::optional<qint64> id = shotId(shot);
    if (takes.isEmpty() || !id)
        return false;
    // A chosen take that went stale would otherwise leave its one successor unreachable.
    const Json selections = tavviMediaSelections(m_draft);
    const Json &chosen = tavviAt(selections, selectionKey(kind, *id));
    return chosen.is_string() && chosen.get<QString>() != takes.constFirst().id;
}

void TavviWorkspacePageState::chooseTake(const TavviJob &take)
{
    if (blocked())
        return;
    try {
        // When tavviChooseMedia() throws, replaceDraft() is not reached, so the draft keeps its
        // earlier choice and only the error is shown.
        replaceDraft(tavviChooseMedia(m_draft, take));
    } catch (const AppException &failure) {
        m_ui.showError(TavviStrings(*m_strings).tavviError(failure));
        return;
    }
    syncSelection();
    Q_EMIT changed();
}

bool TavviWorkspacePageState::shotHasReset(const Json &shot) const
{
    const std::optional<qint64> id = shotId(shot);
    return id && tavviAt(tavviShotResets(m_draft), tavviKey(*id)).is_object();
}

bool TavviWorkspacePageState::addShotEnabled() const
{
    return !blocked() && shots().size() < kShotLimit;
}

void TavviWorkspacePageState::addShot()
{
    if (!addShotEnabled())
        return;
    QSet<qint64> used;
    for (const Json &shot : shots()) {
        if (const std::optional<qint64> id = shotId(shot))
            used.insert(*id);
    }
    // Takes the lowest free id, not the next higher one: with 1, 2 and 4 in use the new shot gets
    // 3. This reuse is why deleteShot() has to clear media choices.
    qint64 id = 1;
    while (id < kLargestShotId && used.contains(id))
        ++id;
    Json shot = Json::object();
    shot["id"] = id;
    shot["name"] = TavviStrings(*m_strings).shotNew();
    shot["prompt"] = "";
    shot["framing"] = "";
    shot["duration"] = kNewShotSeconds;
    // push_back() needs an array, so a missing or differently typed value is replaced first.
    if (!m_draft["shots"].is_array())
        m_draft["shots"] = Json::array();
    m_draft["shots"].push_back(std::move(shot));
    m_navigation.shotId = id;
    m_navigation.cardIndices.insert(u"shots"_s, int(m_draft["shots"].size()) - 1);
    ++m_navigation.revision;
    Q_EMIT changed();
}

void TavviWorkspacePageState::moveShot(qint64 id, int step)
{
    const std::optional<int> from = shotPosition(id);
    if (blocked() || !from || !m_draft["shots"].is_array())
        return;
    Json &list = m_draft["shots"];
    // The step may be negative. A target before the first or after the last shot leaves the order
    // as it is, without a signal.
    const int to = *from + step;
    if (to < 0 || to >= int(list.size()))
        return;
    std::swap(list[std::size_t(*from)], list[std::size_t(to)]);
    m_navigation.shotId = id;
    ++m_navigation.revision;
    syncSelection();
    Q_EMIT changed();
}

void TavviWorkspacePageState::deleteShot(qint64 id)
{
    const std::optional<int> removed = shotPosition(id);
    if (blocked() || !removed || !m_draft["shots"].is_array())
        return;
    Json &list = m_draft["shots"];
    list.erase(list.begin() + *removed);
    // A later shot that takes the free id must not inherit this one's media.
    const std::string episode = tavviKey(tavviCurrentEpisode(m_draft));
    const std::string version = tavviVersionId(m_draft).toStdString();
    // Tested with a read-only lookup first, because the chained operator[] below would create
    // every missing level in the draft.
    if (tavviPath(m_draft, {"webDetails", "mediaSelections", episode, version}).is_object()) {
        Json &chosen = m_draft["webDetails"]["mediaSelections"][episode][version];
        chosen.erase(selectionKey(u"image"_s, id));
        chosen.erase(selectionKey(u"video"_s, id));
    }
    const int count = int(list.size());
    if (count == 0) {
        m_navigation.shotId.reset();
        m_navigation.cardIndices.insert(u"shots"_s, 0);
    } else {
        // The shot that moves into the gap becomes the selected one. Deleting position 2 of three
        // shots leaves a count of 2, so min(2, 1) selects the new last shot at position 1.
        const int position = std::min(*removed, count - 1);
        m_navigation.shotId = shotId(list[std::size_t(position)]);
        m_navigation.cardIndices.insert(
            u"shots"_s, std::clamp(*removed, 0, std::min(count - 1, kLastShotCard)));
    }
    ++m_navigation.revision;
    syncSelection();
    Q_EMIT changed();
}

// Writes without testing blocked() and without emitting changed(); editShot() does both around it.
// An id that is no longer in the list is ignored.
void TavviWorkspacePageState::writeShot(qint64 id, const QString &key, Json value)
{
    const std::optional<int> position = shotPosition(id);
    if (!position || !validScope())
        return;
    m_draft["shots"][std::size_t(*position)][key.toStdString()] = std::move(value);
}

// Pass sync as true when the new value can affect the selection. The signal is sent even if the id
// was not found.
void TavviWorkspacePageState::editShot(qint64 id, const QString &key, Json value, bool sync)
{
    if (blocked())
        return;
    writeShot(id, key, std::move(value));
    if (sync)
        syncSelection();
    Q_EMIT changed();
}

void TavviWorkspacePageState::toggleShotCharacter(qint64 id, const QString &asset)
{
    const std::optional<Json> shot = shotById(id);
    if (!shot)
        return;
    const Json &cast = tavviAt(*shot, "characterIds");
    // Works on a copy, so a lock found later in editShot() leaves the draft untouched. A value
    // that is not an array starts as an empty list.
    Json list = cast.is_array() ? cast : Json::array();
    const auto entry = std::find_if(list.begin(), list.end(), [&asset](const Json &value) {
        return value.is_string() && value.get<QString>() == asset;
    });
    if (entry == list.end())
        list.push_back(asset);
    else
        list.erase(entry);
    editShot(id, u"characterIds"_s, std::move(list), false);
}

QList<qint64> TavviWorkspacePageState::batchShots(const QString &kind) const
{
    QList<qint64> ids;
    const bool video = kind == u"video";
    for (const Json &shot : shots()) {
        const std::optional<qint64> id = shotId(shot);
        // Leaves out shots that already have a job of this kind, which lets a batch be started
        // again to fill only the gaps.
        if (!id || !tavviShotComplete(shot) || shotJob(shot, kind) || textHidden(u"shot"_s, shot))
            continue;
        // A reset shot first needs a new image, otherwise its video would be made without one.
        // submitTargetsReady() applies the same rule.
        if (video && shotHasReset(shot) && !shotJob(shot, u"image"_s))
            continue;
        ids.append(*id);
    }
    return ids;
}

QString TavviWorkspacePageState::batchStatus(const QString &kind) const
{
    const TavviStrings texts(*m_strings);
    const QList<TavviJob> jobs = episodeJobs();
    // The first job of this kind with a batch id decides which batch is described. submit() puts
    // new jobs at the front of m_jobs.
    const auto first = std::find_if(jobs.cbegin(), jobs.cend(), [&kind](const TavviJob &job) {
        return job.kind == kind && job.batchId;
    });
    if (first == jobs.cend())
        return texts.settingsSkipCompleted();
    qint64 succeeded = 0;
    qint64 failed = 0;
    qint64 total = 0;
    bool paused = false;
    for (const TavviJob &job : jobs) {
        if (job.batchId != first->batchId)
            continue;
        // Jobs still running count only in the total: five jobs with three succeeded and one
        // failed are reported as 3, 5 and 1.
        ++total;
        succeeded += job.status == u"succeeded" ? 1 : 0;
        failed += job.status == u"failed" ? 1 : 0;
        paused = paused || job.status == u"needs_reconciliation";
    }
    return texts.settingsBatchStatus(succeeded, total, failed) +
           (paused ? texts.settingsBatchPaused() : QString());
}

void TavviWorkspacePageState::startBatch(const QString &kind)
{
    Json ids = Json::array();
    for (const qint64 id : batchShots(kind))
        ids.push_back(id);
    runDetached(submit(kind, std::nullopt, {{"shotIds", std::move(ids)}}), u"tavvi batch"_s);
}

// Every kind other than video sets the image model.
void TavviWorkspacePageState::chooseStageModel(const QString &kind, const QString &name)
{
    if (sharedBlocked())
        return;
    (kind == u"video" ? m_models.videoModel : m_models.imageModel) = name;
    setModels();
    storeCreationSettings();
    Q_EMIT changed();
}

void TavviWorkspacePageState::chooseResolution(const QString &resolution)
{
    if (sharedBlocked())
        return;
    m_models.resolution = resolution;
    storeCreationSettings();
    Q_EMIT changed();
}

QStringList TavviWorkspacePageState::videoResolutions() const
{
    for (const TavviModel &model : m_session.modelsOf(u"video"_s)) {
        // A model that is not chosen, not offered in this session or without resolutions of its
        // own ends at the single fallback below.
        if (m_models.videoModel && model.name == *m_models.videoModel &&
            !model.videoResolutions.isEmpty())
            return model.videoResolutions;
    }
    return {u"720p"_s};
}
