/*
 * Brings the results of two side pages, the material import and the assistant, back into the
 * workspace. Each page is opened through a stored callback and gets an Inputs value whose onApply
 * leads back here. An import result is merged into the draft, saved through the service and then
 * replaces the project, while an assistant answer changes the draft without saving it. Both paths
 * ask canAuthor again when they apply, because the right to author may have gone while the page
 * was open. A refusal is an exception with a fixed text, so it travels through the awaited task to
 * the page.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_import.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/format_exception.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using namespace TavviFixedTexts;

namespace {

// Lengths are those of QString::size, so they count UTF-16 units. The limit itself still passes:
// an asset answer of 1500 units is taken, one of 1501 refused.
constexpr qsizetype kAssetAnswerLimit = 1'500;
constexpr qsizetype kGroupAnswerLimit = 5'000;
constexpr qsizetype kScriptAnswerLimit = 40'000;

// Callers depend on this not returning: after a failed lookup they go straight on to use the
// pointer they have just tested.
[[noreturn]] void refuse(const char16_t *text)
{
    throw FormatException(tavviFixedText(text));
}

// The first entry of list whose key equals value, or null.
Json *entryWith(Json &list, const char *key, const Json &value)
{
    // A missing list gives the same null as a missing entry, so callers need one test for both.
    if (!list.is_array())
        return nullptr;
    for (Json &entry : list) {
        if (entry.is_object() && tavviAt(entry, key) == value)
            return &entry;
    }
    return nullptr;
}

} // namespace

void TavviWorkspacePageState::setImportOpener(ImportOpener opener)
{
    m_importOpener = std::move(opener);
}

void TavviWorkspacePageState::setAssistantOpener(AssistantOpener opener)
{
    m_assistantOpener = std::move(opener);
}

QCoro::Task<> TavviWorkspacePageState::importMaterials()
{
    if (!validScope() || !canAuthor())
        co_return;
    // Taken before the first wait, so that it can tell afterwards whether this object still
    // exists.
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<> saving = guard([this]() -> QCoro::Task<> { co_await save(); });
    // The wait lets other code run, so the conditions are tested afresh below, with alive first
    // because the others read members. A draft that is still dirty, after a failed save or a new
    // edit, ends the import here.
    co_await std::move(saving);
    // The import always starts from a stored project.
    if (!alive || !current() || !canAuthor() || documentDirty() || !m_importOpener)
        co_return;
    // The callbacks can outlive this object. They hold a QPointer, which turns null on
    // destruction, instead of this.
    const QPointer<TavviWorkspacePageState> self(this);
    TavviImportPageState::Inputs inputs;
    inputs.project = m_project;
    inputs.session = m_session;
    inputs.userId = m_scope.recorded().userId();
    inputs.canAuthor = [self] {
        return self && self->canAuthor();
    };
    inputs.onApply = [self](Json result) -> QCoro::Task<> {
        // Throwing, and not just returning, keeps the page from taking a lost workspace for a
        // successful import.
        if (!self)
            refuse(kApplyScopeChanged);
        QCoro::Task<> applying = self->applyImportResult(std::move(result));
        co_await std::move(applying);
    };
    inputs.onBackground = [] {
    };
    QCoro::Task<> shown = m_importOpener(std::move(inputs));
    co_await std::move(shown);
}

QCoro::Task<> TavviWorkspacePageState::applyImportResult(Json result)
{
    if (!canAuthor())
        refuse(kApplyScopeChanged);
    // Read from the stored project, not the draft, because the repeat and version tests below are
    // about what has been saved.
    const Json &last = tavviAt(tavviAt(m_project.document, "webDetails"), "lastImport");
    const Json &requestId = tavviAt(result, "requestId");
    // The string test keeps two absent ids from counting as the same request.
    const bool sameRequest = requestId.is_string() && tavviAt(last, "requestId") == requestId;
    // This revision of the request is already in the project, so a repeated apply ends without a
    // second save.
    if (sameRequest && tavviAt(last, "importRevision") == tavviAt(result, "importRevision"))
        co_return;
    const Json version(m_project.version);
    // A result must fit the project's version, or continue the request that produced it. With the
    // project at 8, a result made for 7 passes only if the last import has the same request id and
    // appliedVersion 8; after another save to 9 it is refused.
    if (tavviAt(result, "projectVersion") != version &&
        !(sameRequest && tavviAt(last, "appliedVersion") == version))
        refuse(kImportVersionChanged);

    Json answer = tavviCopy(result);
    // The number is written before the save because it travels inside the saved document; it
    // counts on the save raising the version by one.
    if (answer.contains("importRevision"))
        answer["appliedVersion"] = m_project.version + 1;
    // Merged into the draft and not into the stored document, so edits made since the last save go
    // along with the import.
    const Json next = tavviApplyImport(m_draft, answer);
    const Json skippedOnSave =
        tavviAt(tavviAt(tavviAt(next, "webDetails"), "lastImport"), "skippedOnSave");

    // Outside guard: the import page waits on this save, and the poll may run meanwhile; a
    // poll that fetched before the project is replaced below drops what it fetched.
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<TavviProject> saving =
        m_service.save(m_session.orgId, m_project, tavviPersistShotDrafts(next));
    TavviProject saved = co_await std::move(saving);
    // The save stands on the service; a poll that runs meanwhile locks authoring, yet the
    // workspace must still move to the saved version or it would show and save stale work.
    if (!alive || !current())
        co_return;
    m_ui.showInfo(importToast(result, skippedOnSave));
    // Showing the message calls out to the interface, so the guard is asked again before members
    // are touched.
    if (!alive)
        co_return;
    // Must be read before saved is moved from on the next line.
    const int stage = saved.stage();
    replaceProject(std::move(saved));
    m_navigation.stage = stage;
    ++m_navigation.revision;
    syncSelection();
    Q_EMIT changed();
}

// Builds one to four sentences. Three episodes, a cancelled job, skippedItems 2 and one skipped
// relation give three: three episodes saved, batches unfinished, three skipped.
QString TavviWorkspacePageState::importToast(const Json &result, const Json &skippedOnSave) const
{
    const TavviStrings texts(*m_strings);
    QStringList sentences;
    const Json &episodes = tavviAt(tavviAt(result, "result"), "episodes");
    const qint64 imported = episodes.is_array() ? qint64(episodes.size()) : 0;
    sentences.append(imported == 0 ? texts.importSavedAssets()
                                   : texts.importSavedEpisodes(imported));
    const Json &status = tavviAt(tavviAt(result, "job"), "status");
    if (status == "needs_attention" || status == "cancelled")
        sentences.append(texts.importBatchesUnfinished());
    const Json &relations = tavviAt(result, "skippedRelations");
    const qint64 skipped = JsonRead::integer(result, "skippedItems") +
                           (relations.is_array() ? qint64(relations.size()) : 0);
    if (skipped > 0)
        sentences.append(texts.importSkipped(skipped));
    if (skippedOnSave.is_number_integer() && skippedOnSave.get<qint64>() > 0)
        sentences.append(texts.importSkippedOnSave(skippedOnSave.get<qint64>()));
    return sentences.join(u' ');
}

QCoro::Task<> TavviWorkspacePageState::assistant()
{
    if (!canAuthor() || !m_assistantOpener)
        co_return;
    const QPointer<TavviWorkspacePageState> self(this);
    TavviAssistantPageState::Inputs inputs;
    // The page works on a copy of the draft, unsaved edits included. The draft can move on
    // meanwhile, which is why appliedAnswer looks its target up again.
    inputs.document = tavviCopy(m_draft);
    inputs.orgId = m_session.orgId;
    inputs.userId = m_scope.recorded().userId();
    inputs.projectId = m_project.id;
    inputs.chatModels = m_session.modelsOf(u"chat"_s);
    inputs.canAuthor = [self] {
        return self && self->canAuthor();
    };
    inputs.onApply = [self](Json target, QString text) -> QCoro::Task<> {
        if (!self)
            refuse(kApplyScopeChanged);
        QCoro::Task<> applying = self->applyAssistantResponse(std::move(target), std::move(text));
        co_await std::move(applying);
    };
    QCoro::Task<> shown = m_assistantOpener(std::move(inputs));
    co_await std::move(shown);
}

QCoro::Task<> TavviWorkspacePageState::applyAssistantResponse(Json target, QString text)
{
    if (!canAuthor())
        refuse(kApplyScopeChanged);
    const QString kind = JsonRead::string(target, "kind");
    // These answers are only for reading: the draft stays as it is and no change is signalled.
    if (kind == u"review" || kind == u"analysis")
        co_return;
    // appliedAnswer works on a copy and may throw, so a refused answer leaves the draft untouched.
    replaceDraft(appliedAnswer(target, text));
    ++m_navigation.revision;
    syncSelection();
    Q_EMIT changed();
}

Json TavviWorkspacePageState::appliedAnswer(const Json &target, const QString &text) const
{
    const QString kind = JsonRead::string(target, "kind");
    const qint64 episode = episodeNumber();
    Json next = tavviCopy(m_draft);
    if (kind == u"book")
        return tavviApplyBook(next, tavviParseBook(text, episode), true);

    if (kind == u"asset") {
        if (text.size() > kAssetAnswerLimit)
            refuse(kApplyAssetTooLong);
        const QString assetId = JsonRead::string(target, "assetId");
        const QString group = JsonRead::string(target, "group");
        // Only these two names are looked up; any other group ends in the same refusal as a
        // removed asset.
        const auto list = group == u"characters" || group == u"scenes"
                              ? next.find(group.toStdString())
                              : next.end();
        Json *asset = nullptr;
        if (list != next.end() && list->is_array()) {
            for (Json &entry : *list) {
                if (entry.is_object() && tavviAssetId(entry) == assetId) {
                    asset = &entry;
                    break;
                }
            }
        }
        if (!asset)
            refuse(kApplyAssetRemoved);
        Json changes = Json::object();
        const Json &costumeId = tavviAt(target, "costumeId");
        // Without a costume the answer belongs to the asset itself, and any field other than
        // description goes to the prompt.
        if (costumeId.is_null()) {
            const bool profile = JsonRead::string(target, "field") == u"description";
            changes[profile ? "description" : "prompt"] = text;
        } else {
            // A copy of the whole list is changed and handed back, so the other costumes stay in
            // it. The pointer refers into this copy and must be used before the list is moved.
            Json costumes = tavviAt(tavviAssetDetails(next, *asset), "costumes");
            Json *costume = entryWith(costumes, "id", costumeId);
            if (!costume)
                refuse(kApplyCostumeRemoved);
            (*costume)["prompt"] = text;
            changes["costumes"] = std::move(costumes);
        }
        tavviSetAssetDetails(next, *asset, changes);
        return next;
    }

    if (kind == u"shot-group") {
        if (text.size() > kGroupAnswerLimit)
            refuse(kApplyGroupTooLong);
        const auto shots = next.find("shots");
        Json *shot =
            shots != next.end() ? entryWith(*shots, "id", tavviAt(target, "shotId")) : nullptr;
        // The answer must also belong to the open episode: one written for episode 2 is refused
        // while episode 3 is open.
        if (!shot || tavviAt(target, "number") != Json(episode))
            refuse(kApplyGroupRemoved);
        (*shot)["prompt"] = text;
        return next;
    }

    // An episode's script: the current one, the next, or an answer from the history.
    if (text.size() > kScriptAnswerLimit || tavviTrimmed(text).isEmpty())
        refuse(kApplyInvalidScript);
    const Json &number = tavviAt(target, "number");
    Json entry = Json::object();
    // A target without a number means the open episode.
    entry["number"] = number.is_null() ? Json(episode) : number;
    entry["script"] = text;
    next = tavviApplyBook(next, Json::array({std::move(entry)}));
    // The script may belong to another episode, so the one that was open before is passed on here.
    return tavviChangeEpisode(next, episode);
}
