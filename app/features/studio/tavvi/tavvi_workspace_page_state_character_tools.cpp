/*
 * Connects the character tools of an asset to the workspace. characterTools hands out one shared
 * state per asset and refreshes its inputs on each request, while the callbacks in those inputs
 * send edits, submissions and previews back here. The callbacks hold a QPointer, so they do
 * nothing once the workspace is gone.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_character_tools_state.h"

#include "core/detached_task.h"

using namespace Qt::StringLiterals;

TavviCharacterToolsInputs TavviWorkspacePageState::characterToolsInputs(const QString &storage,
                                                                        int position)
{
    const Json &entry = asset(storage, position);
    // The callbacks keep the id and not the position, since the asset may move within its list
    // before they run.
    const QString id = entry.is_object() ? tavviAssetId(entry) : QString();
    const QPointer<TavviWorkspacePageState> self(this);
    TavviCharacterToolsInputs inputs = TavviCharacterToolsInputs::of(
        m_draft, entry.is_object() ? entry : Json::object(), m_jobs, [this](const TavviJob &job) {
            return !isHidden(job);
        });
    inputs.session = m_session;
    inputs.locked = sharedBlocked();
    inputs.imageModel = m_models.imageModel;
    inputs.reference = entry.is_object() ? assetReference(storage, entry) : std::nullopt;
    inputs.onDetails = [self, storage, id](const Json &patch) {
        if (self)
            self->applyCharacterPatch(storage, id, patch);
    };
    inputs.onSubmit = [self](const QString &kind, const Json &extra) {
        if (self)
            runDetached(self->submit(kind, std::nullopt, extra), u"tavvi character tools"_s);
    };
    inputs.onAdoptLook = [self](const QString &jobId) {
        if (self)
            runDetached(self->adoptLook(jobId), u"tavvi adopt look"_s);
    };
    inputs.onPreview = [self](const TavviJob &job) {
        if (self)
            runDetached(self->preview(job), u"tavvi costume preview"_s);
    };
    inputs.onThumbnail = [self](const TavviJob &job) {
        // Without a workspace the caller receives a default-constructed task in place of a poster.
        return self ? self->poster(job.id) : SharedTask<QByteArray>();
    };
    return inputs;
}

std::shared_ptr<TavviCharacterToolsState>
TavviWorkspacePageState::characterTools(const QString &storage, int position)
{
    const Json &entry = asset(storage, position);
    // A position without an asset object leaves only the prefix, so such requests share one key.
    const QString key =
        u"character-tools:"_s + (entry.is_object() ? tavviAssetId(entry) : QString());
    // Drops entries whose state has been released. erase returns the following iterator, so the
    // loop steps forward itself only when it keeps an entry.
    for (auto kept = m_characterTools.begin(); kept != m_characterTools.end();)
        kept = kept->expired() ? m_characterTools.erase(kept) : std::next(kept);
    if (const std::shared_ptr<TavviCharacterToolsState> known =
            m_characterTools.value(key).lock()) {
        // An existing state gets fresh inputs, so it follows the current draft, jobs, model and
        // lock.
        known->setInputs(characterToolsInputs(storage, position));
        return known;
    }
    auto made = std::make_shared<TavviCharacterToolsState>(characterToolsInputs(storage, position));
    made->setObjectName(key);
    // The map keeps only a weak reference: the state lives as long as a caller holds the returned
    // pointer.
    m_characterTools.insert(key, made);
    return made;
}

void TavviWorkspacePageState::applyCharacterPatch(const QString &storage,
                                                  const QString &assetId,
                                                  const Json &patch)
{
    // The lock is tested again because the patch can arrive long after the inputs were made. An
    // asset that has since been removed is passed over below.
    if (sharedBlocked())
        return;
    if (const std::optional<int> position = assetPosition(storage, assetId)) {
        setAssetDetails(storage, *position, patch);
        fieldEdited();
    }
}
