/*
 * Decides what can be done with one character's costumes and voice, and turns user actions into
 * patches and job submissions. The inputs are replaced as a whole by setInputs(); an edit is not
 * written into them but sent out through a callback, and it shows once it comes back in new
 * inputs. The selected costume, the checked references and the loaded thumbnails live only here
 * and outlast such a replacement. current() caches its verdicts in m_current, which has to be
 * cleared whenever the inputs or the selection change. A callback may replace the inputs or
 * destroy this object, so callbacks are copied before the call and a guard is tested before
 * members are used again.
 */
#include "features/studio/tavvi/tavvi_character_tools_state.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_document.h"

#include "core/detached_task.h"
#include "core/json.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool blank(const QString &text)
{
    return tavviTrimmed(text).isEmpty();
}

} // namespace

// Cuts a draft down to what one character needs: style, ratio, this asset's details, whether there
// are shots, and the character's own jobs. The lock, the models and the callbacks are not set here
// and remain for the caller to fill in.
TavviCharacterToolsInputs
TavviCharacterToolsInputs::of(const Json &draft,
                              const Json &asset,
                              const QList<TavviJob> &jobs,
                              const std::function<bool(const TavviJob &job)> &shown)
{
    TavviCharacterToolsInputs inputs;
    const QString id = tavviAssetId(asset);
    // A missing value is left out and not stored as null, so the reduced document lacks the same
    // members as the draft.
    for (const char *key : {"style", "ratio"}) {
        if (const Json &value = tavviAt(draft, key); !value.is_null())
            inputs.document[key] = value;
    }
    inputs.hasShots = !tavviRows(tavviAt(draft, "shots")).empty();
    const Json &details =
        tavviAt(tavviAt(tavviAt(draft, "webDetails"), "assets"), id.toStdString());
    // Rebuilds the same webDetails, assets, id path as in the draft, so a lookup written for a
    // full draft also works on the reduced document.
    if (!details.is_null())
        inputs.document["webDetails"]["assets"][id.toStdString()] = details;
    inputs.asset = asset;
    for (const TavviJob &job : jobs) {
        // Image jobs name their character in characterId. Auditions are submitted with webVoice
        // instead, as generateAudition() shows, so they need the second test.
        const bool own = job.characterId == id || (job.kind == u"audio" && job.webVoice == id);
        // An empty filter lets each of the character's jobs through.
        if (own && (!shown || shown(job)))
            inputs.jobs.append(job);
    }
    return inputs;
}

TavviCharacterToolsState::TavviCharacterToolsState(Inputs inputs, QObject *parent) : QObject(parent)
{
    setInputs(std::move(inputs));
}

// The order matters. The cached verdicts belong to the old inputs and go first; the asset id and
// details must be in place before pruneReferences(), which reaches them through current() and
// costume(). The selected costume id is kept, so a rebuild does not lose the user's choice.
void TavviCharacterToolsState::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    m_current.clear();
    m_assetId = tavviAssetId(m_inputs.asset);
    m_details = tavviAssetDetails(m_inputs.document, m_inputs.asset);
    pruneReferences();
    Q_EMIT changed();
}

// Drops checks whose job has left the inputs or no longer fits the costume. With j1 and j2 checked
// and only j2 still listed and current, just j2 stays checked.
void TavviCharacterToolsState::pruneReferences()
{
    QSet<QString> kept;
    for (const TavviJob &job : std::as_const(m_inputs.jobs)) {
        if (m_selectedReferences.contains(job.id) && current(job))
            kept.insert(job.id);
    }
    m_selectedReferences = std::move(kept);
}

Json TavviCharacterToolsState::costumes() const
{
    return tavviRows(tavviAt(m_details, "costumes"));
}

// Also empty when the selected id is no longer in the list. The selection itself is not reset by
// that, so callers have to test this result and not only m_selectedCostume.
std::optional<Json> TavviCharacterToolsState::costume() const
{
    if (!m_selectedCostume)
        return std::nullopt;
    for (const Json &entry : costumes()) {
        if (JsonRead::string(entry, "id") == *m_selectedCostume)
            return entry;
    }
    return std::nullopt;
}

// Lists the selected costume's jobs of one stage, in the order of the inputs. Jobs that carry
// adoptedFrom are left out.
QList<TavviJob> TavviCharacterToolsState::candidates(const QString &stage) const
{
    QList<TavviJob> found;
    if (!m_selectedCostume)
        return found;
    for (const TavviJob &job : m_inputs.jobs) {
        if (job.characterId != m_assetId || job.adoptedFrom ||
            JsonRead::string(job.webCostume, "id") != *m_selectedCostume ||
            JsonRead::string(job.webCostume, "stage") != stage)
            continue;
        found.append(job);
    }
    return found;
}

// The verdict depends on the inputs and the selected costume, so a cached one holds only until
// either changes. Code that sets m_selectedCostume must clear m_current as well.
bool TavviCharacterToolsState::current(const TavviJob &job) const
{
    if (const auto known = m_current.constFind(job.id); known != m_current.cend())
        return *known;
    const std::optional<Json> selected = costume();
    const bool matches =
        selected &&
        tavviCurrentCostume(job, m_inputs.document, m_inputs.asset, *selected, m_inputs.reference);
    m_current.insert(job.id, matches);
    return matches;
}

// The checked ids are kept in a set, which has no order, so the result follows the order of the
// jobs and not the order in which the boxes were checked.
QStringList TavviCharacterToolsState::chosenReferences() const
{
    QStringList chosen;
    for (const TavviJob &job : candidates(u"reference"_s)) {
        if (m_selectedReferences.contains(job.id) && current(job))
            chosen.append(job.id);
    }
    return chosen;
}

bool TavviCharacterToolsState::canAddCostume() const
{
    return !m_inputs.locked && costumes().size() < kCostumeLimit;
}

// Name and description must be filled in, while scene and prompt may stay empty. The test of
// selected has to come before the lines that dereference it.
bool TavviCharacterToolsState::canGenerate() const
{
    const std::optional<Json> selected = costume();
    return !m_inputs.locked && m_inputs.imageModel && selected &&
           JsonRead::string(m_inputs.asset, "description").size() <= kDescriptionLimit &&
           !blank(JsonRead::string(*selected, "name")) &&
           !blank(JsonRead::string(*selected, "description"));
}

bool TavviCharacterToolsState::canGenerateLook() const
{
    return canGenerate() && m_inputs.reference && !chosenReferences().isEmpty();
}

bool TavviCharacterToolsState::referenceChecked(const TavviJob &job) const
{
    return m_selectedReferences.contains(job.id) && current(job);
}

// At the limit, boxes not yet checked are disabled, but checked ones stay enabled so that one can
// be given up for another.
bool TavviCharacterToolsState::referenceEnabled(const TavviJob &job) const
{
    return !m_inputs.locked && current(job) &&
           (m_selectedReferences.contains(job.id) || m_selectedReferences.size() < kReferenceLimit);
}

bool TavviCharacterToolsState::approved(const TavviJob &job) const
{
    return JsonRead::string(m_details, "approvedLookJobId") == job.id;
}

bool TavviCharacterToolsState::adoptEnabled(const TavviJob &job) const
{
    return !m_inputs.locked && current(job) && !approved(job);
}

Json TavviCharacterToolsState::voice() const
{
    return tavviMap(tavviAt(m_details, "voice"));
}

QList<TavviModel> TavviCharacterToolsState::speechModels() const
{
    return m_inputs.session.modelsOf(u"audio"_s);
}

// Falls back to the first model when the stored name is empty or no longer on offer, so the result
// is empty only if there are no speech models.
std::optional<TavviModel> TavviCharacterToolsState::speechModel() const
{
    const QList<TavviModel> models = speechModels();
    const QString named = JsonRead::string(voice(), "model");
    for (const TavviModel &model : models) {
        if (model.name == named)
            return model;
    }
    if (models.isEmpty())
        return std::nullopt;
    return models.constFirst();
}

bool TavviCharacterToolsState::hasShots() const
{
    return m_inputs.hasShots;
}

// The voice id is required only by models that ask for one; the text and at least one shot are
// needed in either case.
bool TavviCharacterToolsState::canGenerateAudition() const
{
    const std::optional<TavviModel> model = speechModel();
    const Json settings = voice();
    return !m_inputs.locked && model && hasShots() && !blank(JsonRead::string(settings, "text")) &&
           (!model->requiresVoice || !blank(JsonRead::string(settings, "voiceId")));
}

QList<TavviJob> TavviCharacterToolsState::auditions() const
{
    QList<TavviJob> found;
    for (const TavviJob &job : m_inputs.jobs) {
        if (job.kind == u"audio" && job.webVoice == m_assetId)
            found.append(job);
    }
    return found;
}

// The first call for a job starts its load, and later calls return what is stored. A failed load
// is stored too, so it is not tried again at each refresh.
TavviCharacterToolsState::Thumbnail TavviCharacterToolsState::thumbnail(const TavviJob &job)
{
    const auto known = m_thumbnails.constFind(job.id);
    if (known != m_thumbnails.cend())
        return *known;
    // Entered before the load starts, so another call for the same job finds an entry and does not
    // start a second load.
    m_thumbnails.insert(job.id, {});
    SharedTask<QByteArray> pending;
    if (m_inputs.onThumbnail)
        pending = m_inputs.onThumbnail(job);
    // A load that is already finished completes inside runDetached(). The caller gets its result
    // as the return value, so fetch() must not send changed() then, which would run refresh()
    // inside the refresh that asked.
    m_asking = true;
    runDetached(fetch(job.id, std::move(pending)), u"tavvi costume thumbnail"_s);
    m_asking = false;
    // Looked up again, as fetch() may have replaced the entry in the meantime.
    return m_thumbnails.value(job.id);
}

// Both arguments are taken by value, because the coroutine can go on after the caller has
// returned. The guard is taken before the first wait for the same reason.
QCoro::Task<> TavviCharacterToolsState::fetch(QString jobId, SharedTask<QByteArray> pending)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    Thumbnail result{.picture = Picture::failed};
    // Without a thumbnail callback the task is not valid, and the result stays failed.
    if (pending.isValid()) {
        try {
            result.bytes = co_await pending;
            result.picture = Picture::ready;
        } catch (...) {
            result.picture = Picture::failed;
        }
    }
    // The state may have been destroyed during the wait. Up to here only locals are used, so no
    // member is touched before this test.
    if (!alive)
        co_return;
    m_thumbnails.insert(jobId, result);
    if (!m_asking)
        Q_EMIT changed();
}

void TavviCharacterToolsState::send(const Json &patch) const
{
    // The workspace rebuilds the tools with new inputs while it takes the patch.
    const Inputs::Details details = m_inputs.onDetails;
    if (details)
        details(patch);
}

// Sends the whole list with the new entry at its end, and selects that entry only afterwards. By
// then the patch has been handed over, so the new inputs can already contain the costume.
void TavviCharacterToolsState::addCostume(const QString &name)
{
    if (!canAddCostume())
        return;
    const QString id = tavviNewId();
    Json added = Json::object();
    added["id"] = id;
    added["name"] = name;
    added["scene"] = "";
    added["description"] = "";
    added["prompt"] = "";
    Json list = costumes();
    list.push_back(std::move(added));
    Json patch = Json::object();
    patch["costumes"] = std::move(list);
    const TaskOwner::Guard alive = m_tasks.guard();
    send(patch);
    // Taking the patch can end with this state destroyed, so the members below are set only if it
    // still exists.
    if (!alive)
        return;
    m_selectedCostume = id;
    m_current.clear();
    m_selectedReferences.clear();
    Q_EMIT changed();
}

// The cached verdicts and the checked references belong to the costume shown before, so both are
// dropped. There is no test of the lock, as a selection changes no data.
void TavviCharacterToolsState::selectCostume(const QString &id)
{
    m_selectedCostume = id;
    m_current.clear();
    m_selectedReferences.clear();
    Q_EMIT changed();
}

// Sends the whole list with one member of one entry changed. An edit of any field unchecks the
// references. m_current is left alone, since the new text counts only once it comes back through
// setInputs().
void TavviCharacterToolsState::edit(const QString &key, const QString &value)
{
    if (m_inputs.locked || !m_selectedCostume)
        return;
    m_selectedReferences.clear();
    Json list = costumes();
    for (Json &entry : list) {
        if (JsonRead::string(entry, "id") == *m_selectedCostume)
            entry[key.toStdString()] = value;
    }
    Json patch = Json::object();
    patch["costumes"] = std::move(list);
    const TaskOwner::Guard alive = m_tasks.guard();
    send(patch);
    if (alive)
        Q_EMIT changed();
}

// Does not test whether generating is allowed; its two callers do that first.
void TavviCharacterToolsState::submitImage(const char *stage, const QStringList &references)
{
    if (!m_inputs.onSubmit || !m_selectedCostume)
        return;
    Json costumeInput = Json::object();
    costumeInput["id"] = *m_selectedCostume;
    costumeInput["stage"] = stage;
    // Set even when there are no references, so the "reference" stage sends an empty list and not
    // a missing member.
    costumeInput["referenceJobIds"] = Json::array();
    for (const QString &id : references)
        costumeInput["referenceJobIds"].push_back(id);
    Json extra = Json::object();
    extra["model"] = m_inputs.imageModel.value_or(QString());
    extra["characterId"] = m_assetId;
    extra["webCostume"] = std::move(costumeInput);
    const Inputs::Submit submit = m_inputs.onSubmit;
    submit(u"image"_s, extra);
}

void TavviCharacterToolsState::generateCostumeReference()
{
    if (canGenerate())
        submitImage("reference", {});
}

void TavviCharacterToolsState::generateLook()
{
    if (canGenerateLook())
        submitImage("look", chosenReferences());
}

void TavviCharacterToolsState::toggleReference(const QString &jobId, bool checked)
{
    // A refused change still signals, so a check box that flipped on its own flips back.
    const bool full =
        !m_selectedReferences.contains(jobId) && m_selectedReferences.size() >= kReferenceLimit;
    // With the limit reached, a new id makes full true and is refused, while unchecking still
    // works. A locked state refuses both.
    if (!m_inputs.locked && checked && !full)
        m_selectedReferences.insert(jobId);
    else if (!m_inputs.locked && !checked)
        m_selectedReferences.remove(jobId);
    Q_EMIT changed();
}

void TavviCharacterToolsState::adoptLook(const QString &jobId)
{
    // Searching the candidates means an id is accepted only if it is a look of the selected
    // costume that may still be adopted. The method returns right after the callback, which may
    // have replaced the inputs.
    for (const TavviJob &job : candidates(u"look"_s)) {
        if (job.id == jobId && adoptEnabled(job) && m_inputs.onAdoptLook) {
            const Inputs::Adopt adopt = m_inputs.onAdoptLook;
            adopt(jobId);
            return;
        }
    }
}

void TavviCharacterToolsState::preview(const TavviJob &job) const
{
    if (m_inputs.onPreview) {
        const Inputs::Preview show = m_inputs.onPreview;
        show(job);
    }
}

// The patch carries the complete voice object, so the members not being edited are kept. No signal
// is sent here; the controls follow when the new inputs arrive.
void TavviCharacterToolsState::setVoice(const QString &key, const QString &value)
{
    if (m_inputs.locked)
        return;
    Json settings = voice();
    settings[key.toStdString()] = value;
    Json patch = Json::object();
    patch["voice"] = std::move(settings);
    send(patch);
}

void TavviCharacterToolsState::generateAudition()
{
    if (!canGenerateAudition() || !m_inputs.onSubmit)
        return;
    const Json settings = voice();
    Json extra = Json::object();
    // canGenerateAudition() has made sure that there is a model. It may be the fallback one, so
    // the name is taken from speechModel() and not from the stored settings.
    extra["model"] = speechModel()->name;
    extra["audioText"] = tavviTrimmed(JsonRead::string(settings, "text"));
    extra["audioVoice"] = tavviTrimmed(JsonRead::string(settings, "voiceId"));
    extra["webVoice"] = m_assetId;
    const Inputs::Submit submit = m_inputs.onSubmit;
    submit(u"audio"_s, extra);
}

// Asks first and removes only after a yes. The callback is taken by value, so it and its captures
// stay in this coroutine's frame while its own coroutine is waiting.
QCoro::Task<> TavviCharacterToolsState::removeCostume(Ask ask)
{
    if (m_inputs.locked || !m_selectedCostume || !ask)
        co_return;
    // A copy, because the selection can change while the question is open, and the answer is about
    // this costume only.
    const QString remembered = *m_selectedCostume;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<bool> asking = ask();
    const bool yes = co_await std::move(asking);
    // The conditions are tested again, as the inputs may have been locked or another costume
    // selected during the wait. The guard comes first, since the later tests read members.
    if (!alive || !yes || m_inputs.locked || m_selectedCostume != remembered)
        co_return;
    Json kept = Json::array();
    for (const Json &entry : costumes()) {
        if (JsonRead::string(entry, "id") != remembered)
            kept.push_back(entry);
    }
    Json patch = Json::object();
    patch["costumes"] = std::move(kept);
    // The active costume is cleared only if it is the one being removed; otherwise the patch does
    // not mention it.
    if (JsonRead::string(m_details, "activeCostume") == remembered)
        patch["activeCostume"] = "";
    send(patch);
    if (!alive)
        co_return;
    // The removed id must not stay selected, and the verdicts and checks that were tied to it go
    // with it.
    m_selectedCostume.reset();
    m_current.clear();
    m_selectedReferences.clear();
    Q_EMIT changed();
}
