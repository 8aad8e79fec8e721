/*
 * Decides whether the draft differs from the loaded project and sends it to the service if it
 * does. save() tests for changes first, then the description length, then the required fields, and
 * reports the last two by throwing. Only after that does it prepare a document with the current
 * stage, the replaced scripts and a captured version, and the service's answer becomes the new
 * project. Model settings live beside the draft and reach it only through storeCreationSettings().
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_remember_script.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include "core/format_exception.h"

using namespace Qt::StringLiterals;

// The draft of the workspace: its dirty test, required fields, saving and model settings.

namespace {

// The longest description of a character or scene that is saved, in UTF-16 code units.
constexpr qsizetype kTavviDescriptionLimit = 2000;

// A missing value, a null or a number counts as blank too, since only a string can hold text.
bool blank(const Json &value)
{
    return !value.is_string() ||
           tavviTrimmed(QString::fromStdString(value.get<std::string>())).isEmpty();
}

// Stops at the first asset that fails. Empty lists pass, so a draft without characters or scenes
// is accepted.
template <typename Test> bool everyAsset(const Json &draft, Test test)
{
    for (const char *list : {"characters", "scenes"}) {
        for (const Json &asset : tavviRows(tavviAt(draft, list))) {
            if (!test(asset))
                return false;
        }
    }
    return true;
}

} // namespace

bool TavviWorkspacePageState::documentDirty() const
{
    // Both sides are normalised and then compared as serialized bytes, so pending shot drafts take
    // part in the test.
    return toJsonBytes(tavviPersistShotDrafts(m_draft)) !=
           toJsonBytes(tavviSyncEpisodes(m_project.document));
}

bool TavviWorkspacePageState::captionDirty() const
{
    return toJsonBytes(m_media.captions) != m_media.captionsSaved;
}

bool TavviWorkspacePageState::validDraft() const
{
    if (blank(tavviAt(m_draft, "title")))
        return false;
    // The top-level script may be blank as long as the draft has at least one episode row.
    if (blank(tavviAt(m_draft, "script")) && tavviRows(tavviAt(m_draft, "episodes")).empty())
        return false;
    const Json resets = tavviShotResets(m_draft);
    for (const Json &shot : shots()) {
        if (tavviShotComplete(shot))
            continue;
        const std::optional<qint64> id = shotId(shot);
        // An incomplete shot is still accepted if the resets hold a draft object under its id.
        // Without an id there is nothing to look up, so the draft is invalid.
        if (!id || !tavviPath(resets, {tavviKey(*id), "draft"}).is_object())
            return false;
    }
    return everyAsset(m_draft, [](const Json &asset) {
        return !blank(tavviAt(asset, "name")) && !blank(tavviAt(asset, "description"));
    });
}

QCoro::Task<> TavviWorkspacePageState::save()
{
    if (!documentDirty() || !current())
        co_return;
    // A description of 2000 units passes and one of 2001 fails; a character outside the basic
    // plane counts as two. A value that isn't a string passes here and is turned down by
    // validDraft().
    const bool withinLimit = everyAsset(m_draft, [](const Json &asset) {
        const Json &description = tavviAt(asset, "description");
        return !description.is_string() ||
               QString::fromStdString(description.get<std::string>()).size() <=
                   kTavviDescriptionLimit;
    });
    if (!withinLimit)
        throw FormatException(u"Character description exceeds the text limit"_s);
    if (!validDraft())
        throw FormatException(u"required_fields"_s);

    Json document = tavviCopy(m_draft);
    document["stage"] = m_navigation.stage;
    document = tavviPersistShotDrafts(document);
    const Json updated = tavviEpisodes(tavviSyncEpisodes(document));
    // Episodes are paired by number. When the script differs, the old episode is remembered in the
    // outgoing document before the version is captured; an old episode with no counterpart is
    // skipped.
    for (const Json &old : tavviEpisodes(tavviSyncEpisodes(m_project.document))) {
        for (const Json &episode : updated) {
            if (tavviSame(tavviAt(episode, "number"), tavviAt(old, "number"))) {
                if (!tavviSame(tavviAt(episode, "script"), tavviAt(old, "script")))
                    tavviRememberScript(document, old);
                break;
            }
        }
    }
    tavviCaptureVersion(document);

    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<TavviProject> saving =
        m_service.save(m_session.orgId, m_project, std::move(document));
    TavviProject saved = co_await std::move(saving);
    // The page may be gone after the wait, so the guard is tested before current() touches any
    // member.
    if (!alive || !current())
        co_return;
    replaceProject(std::move(saved));
    Q_EMIT changed();
}

void TavviWorkspacePageState::restoreCreationSettings()
{
    m_models = TavviModelSettings::fromDocument(m_draft);
}

void TavviWorkspacePageState::setModels()
{
    m_models.reconcile(m_session);
}

void TavviWorkspacePageState::storeCreationSettings()
{
    m_models.storeInto(m_draft);
}
