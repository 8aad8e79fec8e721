/*
 * Shows the film stage as a column of sections: the main actions, one section per track, render
 * jobs, outputs and the interchange. refresh() reduces each section to a JSON input, and place()
 * rebuilds a section only when that input differs from the one it was built from, or when forced.
 * What changes more often, such as the busy state, is left out of the inputs and applied by
 * refreshControls() to the existing widgets. User actions go to StudioFilmStage, whose results
 * come back through the panel state.
 */
#include "features/studio/studio_film_stage_view.h"

#include "features/studio/desktop/studio_desktop_story_layout.h"
#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_clip_list_view.h"
#include "features/studio/studio_stage_view_parts.h"
#include "features/studio/studio_story_workflow_panel.h"
#include "features/studio/studio_workflow_glyphs.h"
#include "features/studio/studio_workflow_section.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/wrap_layout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *notice(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("tone", u"muted"_s);
    return label;
}

} // namespace

// Sets up only the empty column; refresh() builds the sections.
StudioFilmStageView::StudioFilmStageView(StudioStoryWorkflowPanel &panel, QWidget *parent)
    : QWidget(parent), m_panel(panel)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
}

// Brings one slot up to date and puts its widget at index. A null input means the section is not
// shown, so an existing widget is removed and nothing is built. Callers go from top to bottom,
// which pushes widgets still waiting for deletion behind the current ones.
void StudioFilmStageView::place(Slot &slot,
                                const Json &input,
                                int index,
                                bool force,
                                QWidget *(StudioFilmStageView::*build)(const Json &))
{
    const bool shown = !input.is_null();
    if (!force && slot.widget && slot.input == input) {
        // Inserting a widget the layout already holds moves it, so a reused section still ends up
        // at the right index.
        m_column->insertWidget(index, slot.widget);
        return;
    }
    // Later: the section may be the sender of the signal that got here (the mute switch).
    if (slot.widget) {
        slot.widget->hide();
        slot.widget->deleteLater();
        // Cleared before build runs, because trackSection() finds its own slot by looking for the
        // first one without a widget.
        slot.widget = nullptr;
    }
    slot.input = input;
    if (!shown)
        return;
    slot.widget = (this->*build)(input);
    ++m_sectionsBuilt;
    m_column->insertWidget(index, slot.widget);
}

// Recomputes the inputs of the sections and places them in order, with index as the next free
// position in the column. Passing force rebuilds sections even when their input is equal.
void StudioFilmStageView::refresh(bool force)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioFilmStage &film = state.film();
    const bool hasTimeline = state.timeline().has_value();
    // Holds what filmSection() reads from its input, so a change in one of these values rebuilds
    // that section. The interchange section reuses the same input.
    Json head = Json::object();
    head["dirty"] = state.timelineDirty();
    head["takesChanged"] = film.takesChanged();
    head["timeline"] = hasTimeline;
    int index = 0;
    place(m_film, head, index++, force, &StudioFilmStageView::filmSection);

    const QList<Json> tracks =
        state.document() ? studioRows(JsonRead::entry(*state.document(), "tracks")) : QList<Json>();
    // Slots belong to positions, not to track keys, and surplus ones are dropped from the end. If
    // A, B, C becomes B, C, the third slot goes and the first two are rebuilt, since A now meets B
    // and B meets C.
    while (m_tracks.size() > tracks.size()) {
        if (QWidget *gone = m_tracks.takeLast().widget)
            gone->deleteLater();
        m_trackControls.removeLast();
    }
    m_tracks.resize(tracks.size());
    // Kept as long as m_tracks, since both lists are addressed by the same track position.
    m_trackControls.resize(tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        Json input = tracks[i];
        // Adds a value from outside the track to the comparison, so a change in takesChanged
        // rebuilds the section as well. The leading control character sets it apart from the
        // track's own entries.
        input["\x01takesChanged"] = film.takesChanged();
        place(m_tracks[i], input, index++, force, &StudioFilmStageView::trackSection);
    }

    const QList<Json> jobs = film.renderJobs();
    // An empty list is passed as null, which removes the section instead of showing an empty one.
    place(m_renders,
          jobs.isEmpty() ? Json() : studioRowsJson(jobs),
          index,
          force,
          &StudioFilmStageView::renderSection);
    // Advances only if the section exists. With two tracks the jobs sit at 3 and the outputs at 4;
    // without jobs the outputs take 3.
    index += m_renders.widget ? 1 : 0;
    const QList<Json> outputs = film.outputs();
    place(m_outputs,
          outputs.isEmpty() ? Json() : studioRowsJson(outputs),
          index,
          force,
          &StudioFilmStageView::outputSection);
    index += m_outputs.widget ? 1 : 0;
    place(m_interchange,
          hasTimeline ? head : Json(),
          index,
          force,
          &StudioFilmStageView::interchangeSection);
    // Comes last, so that controls built above also get their enabled state.
    refreshControls();
}

// Updates the enabled state of existing controls without rebuilding anything. Track controls need
// an idle panel, current takes and an unlocked track; downloads need only an idle panel.
void StudioFilmStageView::refreshControls()
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    const bool open = !state.busy() && !state.film().takesChanged();
    for (const TrackControls &controls : std::as_const(m_trackControls)) {
        if (controls.mute)
            controls.mute->setEnabled(open && !controls.locked);
        if (controls.clips)
            controls.clips->setEditEnabled(open && !controls.locked);
    }
    // Buttons of rebuilt output sections have been deleted and their pointers are null, so they
    // are dropped before the loop dereferences the rest.
    m_downloads.removeIf([](const QPointer<QToolButton> &button) { return !button; });
    for (const QPointer<QToolButton> &download : std::as_const(m_downloads))
        download->setEnabled(!state.busy());
}

// The notices and the set of buttons come from input, while the buttons' conditions read the live
// state. With unsaved edits and current takes only saving qualifies; with no edits but changed
// takes, only the rough cut and the take sync do. The conditions hold references to state and
// film, which must outlive the buttons.
QWidget *StudioFilmStageView::filmSection(const Json &input)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioFilmStage &film = state.film();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.filmSection(), this);
    if (input.value("dirty", false))
        section->column()->addWidget(notice(texts.filmDirtyNotice(), section));
    if (input.value("takesChanged", false))
        section->column()->addWidget(notice(texts.filmTakesChanged(), section));
    auto *row = new QWidget(section);
    auto *wrap = new WrapLayout(8, row);
    const auto clean = [&state] {
        return !state.timelineDirty();
    };
    const auto current = [&state, &film] {
        return !state.timelineDirty() && !film.takesChanged();
    };
    // Offered without a timeline too, unlike the buttons in the block below.
    wrap->addWidget(m_panel.button(
        texts.filmRoughCut(),
        [&film] { return film.buildRoughCut(); },
        clean,
        StudioWorkflowGlyphs::kFilm,
        u"studio-workflow-rough-cut"_s,
        row));
    if (input.value("timeline", false)) {
        wrap->addWidget(m_panel.button(
            texts.filmSyncTakes(),
            [&film] { return film.syncTakes(); },
            clean,
            StudioWorkflowGlyphs::kSync,
            u"studio-workflow-sync-takes"_s,
            row));
        wrap->addWidget(m_panel.button(
            texts.filmSyncSubtitles(),
            [&film] { return film.syncSubtitles(); },
            current,
            StudioWorkflowGlyphs::kSubtitles,
            u"studio-workflow-sync-subtitles"_s,
            row));
        wrap->addWidget(m_panel.button(
            texts.filmSaveTimeline(),
            [&film] { return film.saveTimeline(); },
            [&state, &film] { return state.timelineDirty() && !film.takesChanged(); },
            StudioWorkflowGlyphs::kSave,
            u"studio-workflow-save-timeline"_s,
            row));
        wrap->addWidget(m_panel.button(
            texts.filmRender(),
            [&film] { return film.render(); },
            [current, &film] { return current() && !film.renderActive(); },
            StudioWorkflowGlyphs::kFilmReel,
            u"studio-workflow-render"_s,
            row));
    }
    section->column()->addWidget(row);
    if (!input.value("timeline", false))
        section->column()->addWidget(notice(texts.filmNoTimeline(), section));
    return section;
}

// Builds the mute switch and clip list of one track and records both for refreshControls().
// Whether the track is locked is read once here; a change to it alters the input and so rebuilds
// the section.
QWidget *StudioFilmStageView::trackSection(const Json &track)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioFilmStage &film = state.film();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section =
        new StudioWorkflowSection(state, JsonRead::toString(JsonRead::entry(track, "name")), this);
    // Copied, because the handlers below run long after the track reference is gone.
    const Json trackKey = JsonRead::entry(track, "trackKey");
    const bool caption = JsonRead::toString(JsonRead::entry(track, "trackType")) == u"caption";
    auto *mute = new QCheckBox(texts.filmMute(), section);
    mute->setObjectName(u"studio-workflow-mute-%1"_s.arg(JsonRead::toString(trackKey)));
    // Set before connecting, so that showing the current value does not count as an edit.
    mute->setChecked(JsonRead::entry(track, "muted") == Json(true));
    connect(mute, &QCheckBox::toggled, this, [&film, trackKey](bool checked) {
        film.setMuted(trackKey, checked);
    });
    section->column()->addWidget(mute);
    auto *clips = new StudioClipListView(section);
    clips->setObjectName(u"studio-workflow-clips-%1"_s.arg(JsonRead::toString(trackKey)));
    clips->setAccessibleName(JsonRead::toString(JsonRead::entry(track, "name")));
    clips->setEditTooltip(caption ? texts.filmEditCaption() : texts.filmEditClip());
    clips->clips()->setClips(studioRows(JsonRead::entry(track, "clips")));
    clips->setOnEdit([clips, &film, trackKey, caption](int row) {
        // Read when the edit starts, so the handler gets the row's clip from the list at that
        // moment.
        const Json clip = clips->clips()->clip(row);
        runDetached(caption ? film.editCaption(trackKey, clip) : film.editClip(trackKey, clip),
                    u"studio clip edit"_s);
    });
    section->column()->addWidget(clips);
    // Finds this track's position: place() fills the slots in order and has just emptied this one,
    // so the first slot without a widget is the one being built.
    const qsizetype slot =
        std::find_if(m_tracks.cbegin(), m_tracks.cend(), [](const Slot &s) { return !s.widget; }) -
        m_tracks.cbegin();
    if (slot < m_trackControls.size())
        m_trackControls[slot] = {mute, clips, JsonRead::entry(track, "locked") == Json(true)};
    return section;
}

// Lists each job's status and error, with the action its status allows: cancel while active, retry
// after "failed" or "cancelled", otherwise none.
QWidget *StudioFilmStageView::renderSection(const Json &jobs)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioFilmStage &film = state.film();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.filmRenderJobs(), this);
    for (const Json &job : jobs) {
        const QString id = JsonRead::toString(JsonRead::entry(job, "id"));
        const Json &status = JsonRead::entry(job, "status");
        auto *label = new QLabel(state.status(status), section);
        label->setObjectName(u"studio-workflow-render-status-%1"_s.arg(id));
        section->column()->addWidget(label);
        if (job.contains("errorMessage"))
            section->column()->addWidget(notice(JsonRead::toString(job["errorMessage"]), section));
        if (studioJobActive(status)) {
            section->column()->addWidget(m_panel.button(
                texts.filmCancelRender(),
                [&film, id] { return film.cancelRender(id); },
                {},
                StudioWorkflowGlyphs::kClose,
                u"studio-workflow-cancel-render-%1"_s.arg(id),
                section));
        }
        if (status == Json("failed") || status == Json("cancelled")) {
            section->column()->addWidget(m_panel.button(
                texts.filmRetryRender(),
                [&film, id] { return film.retryRender(id); },
                {},
                StudioWorkflowGlyphs::kRetry,
                u"studio-workflow-retry-render-%1"_s.arg(id),
                section));
        }
    }
    return section;
}

QWidget *StudioFilmStageView::outputSection(const Json &outputs)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioFilmStage &film = state.film();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.filmOutputs(), this);
    for (const Json &output : outputs) {
        auto *line = new QWidget(section);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *labels = new QVBoxLayout;
        labels->addWidget(
            new QLabel(JsonRead::toString(JsonRead::entry(output, "filename")), line));
        // dump() writes the numbers as JSON text, so 1920 and 1080 show as "1920×1080".
        labels->addWidget(notice(u"%1×%2"_s.arg(utf8Text(JsonRead::entry(output, "width").dump()),
                                                utf8Text(JsonRead::entry(output, "height").dump())),
                                 line));
        row->addLayout(labels, 1);
        auto *download = new QToolButton(line);
        const QString id = JsonRead::toString(JsonRead::entry(output, "id"));
        download->setObjectName(u"studio-workflow-download-%1"_s.arg(id));
        download->setToolTip(texts.filmDownload());
        download->setAccessibleName(texts.filmDownload());
        download->setIcon(LucideGlyphs::icon(
            StudioWorkflowGlyphs::kDownload, 20, ThemeScope::of(this).scheme.onSurfaceVariant));
        // The output is captured by value, since the loop's reference ends with this call. The
        // download goes through state.run(), whereas clip edits start directly.
        connect(download, &QToolButton::clicked, this, [&state, &film, output] {
            runDetached(state.run([&film, output] { return film.download(output); }),
                        u"studio film download"_s);
        });
        // Remembered so that refreshControls() can disable it while the panel is busy.
        m_downloads.append(download);
        row->addWidget(download);
        section->column()->addWidget(line);
    }
    return section;
}

// The input is unnamed because it serves only place()'s comparison.
QWidget *StudioFilmStageView::interchangeSection(const Json &)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioFilmStage &film = state.film();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.filmInterchange(), this);
    auto *row = new QWidget(section);
    auto *wrap = new WrapLayout(8, row);
    // Exports are fetched through the state without sending the local document, and an import
    // names the timeline's revision as its base. Each button therefore requires that there are no
    // unsaved edits and that the takes are current.
    const auto current = [&state, &film] {
        return !state.timelineDirty() && !film.takesChanged();
    };
    wrap->addWidget(m_panel.button(
        texts.filmImportOtio(),
        [&film] { return film.importOtio(); },
        current,
        StudioWorkflowGlyphs::kUpload,
        u"studio-workflow-import-otio"_s,
        row));
    wrap->addWidget(m_panel.button(
        texts.filmExportOtio(),
        [&film] { return film.exportInterchange(u"otio"_s); },
        current,
        StudioWorkflowGlyphs::kDownload,
        u"studio-workflow-export-otio"_s,
        row));
    wrap->addWidget(m_panel.button(
        texts.filmExportEdl(),
        [&film] { return film.exportInterchange(u"edl"_s); },
        current,
        StudioWorkflowGlyphs::kDownload,
        u"studio-workflow-export-edl"_s,
        row));
    section->column()->addWidget(row);
    return section;
}
