/*
 * Drives the deck of cards through which a project is worked on, from script to export. The stage
 * decides which cards exist, cardIndex finds the selected one, and mainAction derives from both
 * the button that runAction carries out. Stage, remembered card positions and selected shot live
 * in m_navigation, and cardLabels, selectionCard and mainAction depend on the same card order, so
 * they must change together. The rest prepares the input for whole productions and writes script,
 * title and shot group edits to the draft.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_episode_figures.h"
#include "features/studio/tavvi/tavvi_shot_groups.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stages run from 0 to 4: script, assets, shot images, shot videos, export.
constexpr int kLastStage = 4;

bool shotStage(int stage)
{
    return stage == 2 || stage == 3;
}

// Anything but a string counts as blank, so the text is read only when the value is one.
bool blank(const Json &value)
{
    return !value.is_string() || tavviTrimmed(value.get<QString>()).isEmpty();
}

} // namespace

// The key under which the card position is remembered. Stages 2 and 3 share one key because they
// show the same shots, so the position carries over between images and videos; each asset kind has
// its own.
QString TavviWorkspacePageState::memoryKey() const
{
    switch (m_navigation.stage) {
    case 0:
        return u"script"_s;
    case 1:
        return m_navigation.assetKind;
    case 2:
    case 3:
        return u"shots"_s;
    default:
        return u"export"_s;
    }
}

// Differs from memoryKey only in keeping the image and video decks apart.
QString TavviWorkspacePageState::deckKey() const
{
    switch (m_navigation.stage) {
    case 2:
        return u"images"_s;
    case 3:
        return u"videos"_s;
    default:
        return memoryKey();
    }
}

// Creatures have no list of their own: they are stored among the characters and told apart by
// assetType.
QString TavviWorkspacePageState::assetStorageKind(const QString &kind)
{
    return kind == u"creatures" ? u"characters"_s : kind;
}

// Returns positions in the stored list, not in the filtered one. If the list holds a person, a
// creature and a person, characters gives 0 and 2, creatures gives 1.
QList<int> TavviWorkspacePageState::assetIndices(const QString &kind) const
{
    const Json &list = tavviAt(m_draft, assetStorageKind(kind).toStdString());
    QList<int> result;
    if (!list.is_array())
        return result;
    for (int i = 0; i < int(list.size()); ++i) {
        const Json &entry = list[std::size_t(i)];
        if (!entry.is_object())
            continue;
        const bool creature = tavviAt(entry, "assetType") == "creature";
        // Scenes are taken whatever their assetType; for the other kinds the creature flag must
        // match the kind asked for.
        if (kind == u"scenes" || (kind == u"creatures") == creature)
            result.append(i);
    }
    return result;
}

// A job returned by shotJob decides first. Otherwise the first episode job of the same kind and
// shot does: if it succeeded although shotJob did not return it, the result needs regeneration,
// else its own status is shown. With no such job the label is that of an empty status.
QString TavviWorkspacePageState::shotStatusLabel(const Json &shot, const QString &kind) const
{
    const TavviStrings texts(*m_strings);
    if (const std::optional<TavviJob> current = shotJob(shot, kind))
        return isHidden(*current) ? texts.deckHidden() : texts.tavviStatus(u"succeeded"_s);
    const std::optional<qint64> id = shotId(shot);
    for (const TavviJob &job : episodeJobs()) {
        if (job.kind != kind || job.shotId != id)
            continue;
        return job.succeeded() ? texts.deckNeedsRegeneration() : texts.tavviStatus(job.status);
    }
    return texts.tavviStatus(QString());
}

// The result holds at least one label, a placeholder if need be. cardIndex depends on this, since
// its clamp needs an upper bound of 0 or more.
QStringList TavviWorkspacePageState::cardLabels() const
{
    const TavviStrings texts(*m_strings);
    QStringList labels;
    switch (m_navigation.stage) {
    case 0:
        return {texts.tavviScript(), texts.deckCreationSettings()};
    case 1: {
        const QString kind = m_navigation.assetKind;
        const Json &list = tavviAt(m_draft, assetStorageKind(kind).toStdString());
        const QString target = kind == u"scenes" ? u"scene"_s : u"character"_s;
        for (const int index : assetIndices(kind)) {
            const Json &asset = list[std::size_t(index)];
            if (textHidden(target, asset))
                labels.append(texts.deckHidden());
            else if (!blank(tavviAt(asset, "name")))
                labels.append(tavviAt(asset, "name").get<QString>());
            else
                labels.append(texts.deckUntitled());
        }
        return labels.isEmpty() ? QStringList{texts.deckNoContent()} : labels;
    }
    case 2:
    case 3:
        for (const Json &shot : shots()) {
            if (textHidden(u"shot"_s, shot))
                labels.append(texts.deckHidden());
            else
                labels.append(texts.deckShot(JsonRead::string(shot, "name"),
                                             shotStatusLabel(shot, u"image"_s),
                                             shotStatusLabel(shot, u"video"_s)));
        }
        return labels.isEmpty() ? QStringList{texts.deckNoShots()} : labels;
    default:
        // The order matters to selectionCard and mainAction: clip selection is card 1 once there
        // are exports and card 0 before, preview takes the other place, and subtitles stay at 2
        // with the captions behind.
        if (!exports().isEmpty())
            labels << texts.deckExportPreview() << texts.deckReexport();
        else
            labels << texts.deckSelectClips() << texts.deckExportPreview();
        labels << texts.tavviSubtitles();
        for (qint64 i = 1; i <= qint64(m_media.captions.size()); ++i)
            labels << texts.deckCaption(i);
        return labels;
    }
}

int TavviWorkspacePageState::cardIndex() const
{
    // The selected shot wins over the remembered position, so the selection follows a shot that
    // has moved in the list.
    if (shotStage(m_navigation.stage) && m_navigation.shotId) {
        const Json list = shots();
        for (int i = 0; i < int(list.size()); ++i) {
            if (shotId(list[std::size_t(i)]) == m_navigation.shotId)
                return i;
        }
    }
    // The remembered position may come from a longer list: with 5 remembered and three labels
    // left, the result is 2.
    const int last = int(cardLabels().size()) - 1;
    return std::clamp(m_navigation.cardIndices.value(memoryKey(), 0), 0, last);
}

bool TavviWorkspacePageState::selectionCard() const
{
    // Clip selection sits first without exports and second with them, as laid out in cardLabels.
    return m_navigation.stage == kLastStage && cardIndex() == (exports().isEmpty() ? 0 : 1);
}

void TavviWorkspacePageState::cardChanged(int index)
{
    m_navigation.cardIndices.insert(memoryKey(), index);
    const Json list = shots();
    // On the shot stages the shot must be stored too. cardIndex prefers it, so the position alone
    // would leave the old card selected.
    if (shotStage(m_navigation.stage) && index >= 0 && index < int(list.size()))
        m_navigation.shotId = shotId(list[std::size_t(index)]);
    Q_EMIT changed();
}

void TavviWorkspacePageState::crossStep(int step)
{
    const int stage = m_navigation.stage + step;
    if (stage < 0 || stage > kLastStage)
        return;
    // Set before the lines below, because cardLabels and memoryKey both read the stage.
    m_navigation.stage = stage;
    // Going forward lands on the first card, going back on the last: a step from stage 2 back to
    // four assets selects position 3.
    const int position = step > 0 ? 0 : int(cardLabels().size()) - 1;
    m_navigation.cardIndices.insert(memoryKey(), position);
    const Json list = shots();
    // Without shots there is still one placeholder label, so position 0 can lie outside the empty
    // list; the selected shot then stays as it was.
    if (shotStage(stage) && position < int(list.size()))
        m_navigation.shotId = shotId(list[std::size_t(position)]);
    Q_EMIT changed();
}

void TavviWorkspacePageState::selectDesktopSection(TavviDesktopSection section,
                                                   std::optional<int> stage,
                                                   std::optional<int> scriptCard)
{
    if (navigationBlocked())
        return;
    m_navigation.desktopSection = section;
    m_navigation.tasksOpen = false;
    if (stage)
        m_navigation.stage = *stage;
    // Stored under the script key whatever the stage is, so it takes effect whenever stage 0 is
    // shown.
    if (scriptCard)
        m_navigation.cardIndices.insert(u"script"_s, *scriptCard);
    // Other sections leave the asset kind alone, so the last one chosen is kept.
    if (section == TavviDesktopSection::characters)
        m_navigation.assetKind = u"characters"_s;
    else if (section == TavviDesktopSection::scenes)
        m_navigation.assetKind = u"scenes"_s;
    else if (section == TavviDesktopSection::creatures)
        m_navigation.assetKind = u"creatures"_s;
    Q_EMIT changed();
}

void TavviWorkspacePageState::setTasksOpen(bool open)
{
    m_navigation.tasksOpen = open;
    Q_EMIT changed();
}

// The shared condition for buttons: whatever their own rule says, they are off while the workspace
// is blocked or loading.
bool TavviWorkspacePageState::buttonEnabled(bool enabled) const
{
    return enabled && !blocked() && !m_loading;
}

TavviWorkspaceAction TavviWorkspacePageState::mainAction() const
{
    using Kind = TavviWorkspaceAction::Kind;
    const TavviStrings texts(*m_strings);
    TavviWorkspaceAction action;
    const int stage = m_navigation.stage;
    const int index = cardIndex();
    if (stage == 0) {
        action = {Kind::analyze,
                  texts.tavviAnalyze(),
                  u"tavvi-analyze"_s,
                  m_models.chatModel.has_value() && !blank(tavviAt(m_draft, "script"))};
    } else if (stage == 1) {
        action = {Kind::confirmCast, texts.actionConfirmCast(), u"tavvi-confirm-cast"_s, true};
    } else if (shotStage(stage)) {
        const bool video = stage == 3;
        const Json list = shots();
        // With no shots the index points at the placeholder card, so it is checked before the list
        // is read.
        bool enabled = index < int(list.size());
        if (enabled) {
            const Json &shot = list[std::size_t(index)];
            const std::optional<qint64> id = shotId(shot);
            const bool reset = id && tavviAt(tavviShotResets(m_draft), tavviKey(*id)).is_object();
            // A shot with a reset entry needs a current image before its video can be made;
            // without a reset the image is not asked for here. The shot must also be complete and
            // not hidden, and the model for the wanted kind chosen.
            enabled = tavviShotComplete(shot) && !(video && reset && !shotJob(shot, u"image"_s)) &&
                      !textHidden(u"shot"_s, shot) &&
                      (video ? m_models.videoModel : m_models.imageModel).has_value();
        }
        action = {video ? Kind::generateVideo : Kind::generateImage,
                  video ? texts.actionGenerateVideo() : texts.actionGenerateImage(),
                  video ? u"tavvi-generate-video"_s : u"tavvi-generate-image"_s,
                  enabled};
    } else if (selectionCard()) {
        // Once there are exports, this card offers no action until the re-export is opened, so the
        // default action is returned.
        if (!exports().isEmpty() && !m_media.reexportOpen)
            return action;
        const qint64 count = m_media.exportShots.size();
        // Fewer than two clips use the export wording, two or more the combine wording; with none
        // the button is off.
        action = {Kind::exportClips,
                  count < 2 ? texts.actionExportClips(count) : texts.actionCombineClips(count),
                  u"tavvi-export"_s,
                  count > 0};
    } else if (index < 2) {
        // Of the first two cards, this is the one that is not the clip selection: card 0 with
        // exports, card 1 without.
        action = {Kind::previewExport,
                  texts.tavviPreview() + u" · "_s + texts.tavviShare(),
                  u"tavvi-preview-export"_s,
                  selectedExport().has_value()};
    } else {
        // From card 2 on, the subtitles card and each caption card share this action, which covers
        // the whole caption list.
        action = {Kind::exportCaptions,
                  texts.tavviCaptionExport(),
                  u"tavvi-export-captions"_s,
                  validCaptions() && currentExport() && !reportedCaptions()};
    }
    action.enabled = buttonEnabled(action.enabled);
    return action;
}

void TavviWorkspacePageState::runAction(TavviWorkspaceAction::Kind kind)
{
    using Kind = TavviWorkspaceAction::Kind;
    const Json list = shots();
    const int index = cardIndex();
    // Resolved from the card selected now, with no id if the list is empty or the card lies beyond
    // it.
    const std::optional<qint64> shot =
        index < int(list.size()) ? shotId(list[std::size_t(index)]) : std::nullopt;
    switch (kind) {
    case Kind::none:
        return;
    case Kind::previewExport:
        if (const std::optional<TavviJob> shown = selectedExport())
            runDetached(preview(*shown), u"tavvi export preview"_s);
        return;
    case Kind::analyze:
        runDetached(submit(u"story"_s), u"tavvi analyze"_s);
        return;
    case Kind::confirmCast:
        // Confirming submits nothing; it only moves on to the shot images.
        m_navigation.stage = 2;
        Q_EMIT changed();
        return;
    case Kind::generateImage:
        runDetached(submit(u"image"_s, shot), u"tavvi shot image"_s);
        return;
    case Kind::generateVideo:
        runDetached(submit(u"video"_s, shot), u"tavvi shot video"_s);
        return;
    case Kind::exportClips:
        runDetached(submit(u"export"_s), u"tavvi export"_s);
        return;
    case Kind::exportCaptions: {
        // Caption export uses the same job kind as clip export. The captions and the id of their
        // source job are what set it apart, the id being null when none is known.
        Json extra = {
            {"sourceJobId", m_media.captionSourceId ? Json(*m_media.captionSourceId) : Json()},
            {"captions", m_media.captions}};
        runDetached(submit(u"export"_s, std::nullopt, std::move(extra)), u"tavvi captions"_s);
        return;
    }
    }
}

std::optional<QString> TavviWorkspacePageState::headerProgress() const
{
    if (!shotStage(m_navigation.stage))
        return std::nullopt;
    const Json list = shots();
    qint64 images = 0;
    for (const Json &shot : list) {
        const std::optional<TavviJob> image = shotJob(shot, u"image"_s);
        // Counts a shot only if it has a current image that is not hidden, so a shot awaiting
        // regeneration lowers the number.
        images += image && !isHidden(*image) ? 1 : 0;
    }
    return TavviStrings(*m_strings)
        .actionProgress(images, qint64(list.size()), m_media.exportCandidates.size());
}

bool TavviWorkspacePageState::saveEnabled() const
{
    return !blocked() && !m_loading && documentDirty();
}

void TavviWorkspacePageState::startSave()
{
    // Asked again here, so a call while blocked, loading or without changes does nothing.
    if (!saveEnabled())
        return;
    runDetached(guard([this]() -> QCoro::Task<> { co_await save(); }), u"tavvi save"_s);
}

bool TavviWorkspacePageState::workflowEnabled() const
{
    // A production covers every step, so all three models must be chosen, unlike the analyze
    // action, which needs only the chat model.
    return buttonEnabled(m_models.chatModel && m_models.imageModel && m_models.videoModel &&
                         !blank(tavviAt(m_draft, "script")));
}

Json TavviWorkspacePageState::workflowInput() const
{
    const auto model = [](const std::optional<QString> &name) {
        return name ? Json(*name) : Json();
    };
    Json input = {{"autoSubtitles", m_media.autoSubtitles},
                  {"imageModel", model(m_models.imageModel)},
                  {"videoModel", model(m_models.videoModel)}};
    const Json list = shots();
    // With no shots there is nothing to join, and the input goes out without a junctions entry.
    if (list.empty())
        return input;
    // All shots with an id count as chosen here, whatever clips are picked for export.
    QSet<qint64> every;
    for (const Json &shot : list) {
        if (const std::optional<qint64> id = shotId(shot))
            every.insert(*id);
    }
    Json overrides = Json::object();
    for (auto entry = m_media.transitions.cbegin(); entry != m_media.transitions.cend(); ++entry)
        overrides[entry.key().toStdString()] = entry.value();
    input["junctions"] = tavviExportJunctions(
        list, every, overrides, tavviRows(tavviAt(m_draft, "junctions")), transitionVideoShots());
    return input;
}

void TavviWorkspacePageState::startWorkflow()
{
    if (!workflowEnabled())
        return;
    // The same job kind as the plain analysis in runAction; the workflow entry is what makes it a
    // whole production.
    runDetached(submit(u"story"_s, std::nullopt, {{"workflow", workflowInput()}}),
                u"tavvi production"_s);
}

void TavviWorkspacePageState::openCreationSettings()
{
    m_navigation.stage = 0;
    // Card 1 of the script stage is creation settings in cardLabels, and "script" is the memoryKey
    // of stage 0.
    m_navigation.cardIndices.insert(u"script"_s, 1);
    Q_EMIT changed();
}

QHash<qint64, Json> TavviWorkspacePageState::transitionVideoShots() const
{
    QHash<qint64, Json> result;
    for (const Json &shot : shots()) {
        const std::optional<qint64> id = shotId(shot);
        if (!id)
            continue;
        const std::optional<TavviJob> video = shotJob(shot, u"video"_s);
        // A finished clip reflects the shot as submitted, so the job's recorded input is preferred
        // over the draft, which may have been edited since. A missing or empty record falls back
        // to the draft's shot.
        const bool made = video && video->inputShot.is_object() && !video->inputShot.empty();
        result.insert(*id, made ? video->inputShot : shot);
    }
    return result;
}

QString TavviWorkspacePageState::episodeName(const Json &episode) const
{
    return tavviEpisodeName(TavviStrings(*m_strings), episode);
}

void TavviWorkspacePageState::setScriptEditorOpen(bool open)
{
    m_navigation.scriptEditorOpen = open;
    // The revision is raised on closing only, not on opening.
    if (!open)
        ++m_navigation.revision;
    Q_EMIT changed();
}

void TavviWorkspacePageState::writeScript(const QString &text)
{
    if (!validScope())
        return;
    m_draft["script"] = text;
    Q_EMIT changed();
}

void TavviWorkspacePageState::writeEpisodeTitle(const QString &title)
{
    Json &list = m_draft["episodes"];
    if (!list.is_array())
        return;
    const qint64 number = episodeNumber();
    // There is no break, so if several entries carry the number, each gets the title.
    for (Json &episode : list) {
        if (episode.is_object() && tavviAt(episode, "number") == number)
            episode["title"] = title;
    }
    Q_EMIT changed();
}

void TavviWorkspacePageState::setShotGroupEditor(ShotGroupEditor editor)
{
    m_shotGroupEditor = std::move(editor);
}

QCoro::Task<> TavviWorkspacePageState::editShotGroup(Json shot)
{
    if (!m_shotGroupEditor)
        co_return;
    // The editor may stay open for long, so the guard is taken before the wait.
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<std::optional<Json>> editing = m_shotGroupEditor(tavviShotGroup(m_draft, shot));
    const std::optional<Json> group = co_await std::move(editing);
    // No group means the editor gave no result. The guard comes first because current and blocked
    // read this object.
    if (!alive || !group || !current() || blocked())
        co_return;
    const std::optional<qint64> id = shotId(shot);
    QCoro::Task<> applying = guard([this, id, group]() -> QCoro::Task<> {
        if (!tavviAt(m_draft, "shots").is_array())
            co_return;
        // The shot is searched again by id, since the draft may have changed while the editor was
        // open and the shot passed in is only a copy. If it is gone, nothing is written.
        for (Json &entry : m_draft["shots"]) {
            if (entry.is_object() && shotId(entry) == id) {
                tavviSaveShotGroup(m_draft, entry, *group);
                break;
            }
        }
        ++m_navigation.revision;
        syncSelection();
        co_return;
    });
    co_await std::move(applying);
}
