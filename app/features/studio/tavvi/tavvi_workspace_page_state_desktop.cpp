/*
 * Builds the model that the desktop workspace is drawn from: the synced document, its episodes,
 * the visible jobs, the stage steps, the material entries and the callbacks behind them. Each call
 * makes a new model from the draft, the jobs and the navigation state, and callbacks are filled in
 * only while navigation is allowed. Opening or adding an episode ends in changeEpisode() as a
 * detached task, while an episode that is already open just changes the section.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "platform/controls/lucide_glyphs.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The icons of the five stages.
constexpr std::array<char32_t, 5> kStageIcons{LucideGlyphs::kDocument,
                                              LucideGlyphs::kUser,
                                              LucideGlyphs::kImage,
                                              LucideGlyphs::kVideo,
                                              LucideGlyphs::kPlay};

} // namespace

TavviDesktopWorkspaceModel TavviWorkspacePageState::desktopWorkspace() const
{
    using Section = TavviDesktopSection;
    const TavviStrings texts(*m_strings);
    const QStringList stages = texts.tavviStages();
    const bool allowed = !navigationBlocked() && validScope();
    const bool tasks = m_navigation.tasksOpen;
    const Section section = m_navigation.desktopSection;
    // The step row belongs to sections that work on one episode, so the episode list and the
    // overview get none.
    const bool deck = section != Section::episodes && section != Section::overview;

    TavviDesktopWorkspaceModel model;
    model.section = section;
    model.tasksOpen = tasks;
    // The episodes below are taken from this synced copy, so the two model fields agree. The draft
    // itself isn't updated here.
    model.document = tavviSyncEpisodes(m_draft);
    model.episodes = tavviEpisodes(model.document);
    for (const TavviJob &job : m_jobs) {
        // Hidden jobs drop out here, so the video count further down leaves them out as well.
        if (!isHidden(job))
            model.jobs.append(job);
    }
    // The step and material commands go through the page, which owns this state.
    auto *self = const_cast<TavviWorkspacePageState *>(this);
    if (!tasks && deck) {
        for (int i = 0; i <= 4; ++i) {
            // The number shown is one higher than the stage index, so stage 0 is labelled "1 · "
            // and its name. A stage list that is too short gives an empty name, not a failed read.
            TavviNavigationItem step{.label = QString::number(i + 1) + u" · "_s + stages.value(i),
                                     .icon = kStageIcons[std::size_t(i)],
                                     .selected = i == m_navigation.stage};
            // The index is captured by value because the callback runs after the loop. The state
            // is held as a plain pointer, so it has to outlive the model's callbacks.
            if (allowed)
                step.open = [self, i] {
                    self->selectDesktopSection(Section::editor, i);
                };
            model.steps.append(step);
        }
    }

    // The import entry comes first and gets neither a count nor an open callback.
    TavviNavigationItem files{.label = texts.deskFilesImport(), .icon = LucideGlyphs::kFolder};
    model.materials.append(files);
    qint64 videos = 0;
    // The conditional binds last, so a job adds 1 only if it is a video and has succeeded.
    for (const TavviJob &job : model.jobs)
        videos += job.kind == u"video" && job.succeeded() ? 1 : 0;
    // The section decides whether the entry is selected; the stage is only handed on when it is
    // opened.
    struct Material
    {
        QString label;
        qint64 count;
        Section section;
        int stage;
        char32_t icon;
    };
    // Characters, scenes and creatures share stage 1, so only their section tells them apart.
    const Material materials[] = {
        {stages.value(0), qint64(model.episodes.size()), Section::script, 0, kStageIcons[0]},
        {texts.deskCharacters(),
         assetIndices(u"characters"_s).size(),
         Section::characters,
         1,
         LucideGlyphs::kUser},
        {texts.deskScenes(),
         qint64(tavviRows(tavviAt(m_draft, "scenes")).size()),
         Section::scenes,
         1,
         LucideGlyphs::kImage},
        {texts.deskCreatures(),
         assetIndices(u"creatures"_s).size(),
         Section::creatures,
         1,
         LucideGlyphs::kFavorite},
        {texts.deskVideo(), videos, Section::videos, 3, LucideGlyphs::kVideo},
    };
    for (const Material &material : materials) {
        TavviNavigationItem item{.label = material.label,
                                 .count = material.count,
                                 .icon = material.icon,
                                 .selected = !tasks && section == material.section};
        if (allowed) {
            // Only the script entry has stage 0, and it also asks for card 0. The others pass no
            // card.
            const std::optional<int> card =
                material.stage == 0 ? std::optional<int>(0) : std::nullopt;
            item.open = [self, material, card] {
                self->selectDesktopSection(material.section, material.stage, card);
            };
        }
        model.materials.append(item);
    }

    if (!tasks && section == Section::editor)
        model.selectedEpisode = episodeNumber();
    // Adding needs a writable session and room for one more episode, whereas opening below is also
    // offered in a read-only session.
    if (allowed && !m_session.readOnly && model.episodes.size() < kTavviEpisodeLimit)
        model.onAddEpisode = [self] {
            self->addEpisode();
        };
    if (allowed) {
        model.onOpenEpisode = [self](qint64 number, std::optional<int> stage) {
            self->openDesktopEpisode(number, stage);
        };
    }
    return model;
}

void TavviWorkspacePageState::openDesktopEpisode(qint64 number, std::optional<int> stage)
{
    // changeEpisode() returns at once for the current number, so the open episode has to be
    // handled here. An empty stage doesn't equal 0 and therefore passes no card.
    if (number == episodeNumber()) {
        selectDesktopSection(
            TavviDesktopSection::editor, stage, stage == 0 ? std::optional<int>(0) : std::nullopt);
        return;
    }
    runDetached(changeEpisode(number, {.desktopStage = stage, .openDesktopEditor = true}),
                u"tavvi open episode"_s);
}

void TavviWorkspacePageState::addEpisode()
{
    // Checked again because the callback may come from a model built before the session or the
    // episode count changed.
    if (m_session.readOnly || episodes().size() >= kTavviEpisodeLimit)
        return;
    runDetached(changeEpisode(std::nullopt, {.add = true, .openDesktopEditor = true}),
                u"tavvi add episode"_s);
}
