/*
 * Shows the storyboard stage as one vertical column: a storyboard section, a card for each shot
 * group and, once groups exist, a production section. refresh() reads the stage and packs what
 * each section depends on into a JSON value, and place() compares that value with the one kept in
 * the section's slot to keep or swap the widget. The section builders draw mostly from that JSON,
 * while button callbacks go back to the live stage. Whatever a builder shows must therefore also
 * be in its JSON, or a change to it leaves the old section standing.
 */
#include "features/studio/studio_storyboard_stage_view.h"

#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_stage_view_parts.h"
#include "features/studio/studio_story_workflow_panel.h"
#include "features/studio/studio_workflow_glyphs.h"
#include "features/studio/studio_workflow_section.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Hands back two things: the row widget, which the caller puts in its column, and through wrap the
// layout that the buttons go into. Buttons take the row as their parent, so they are deleted with
// it.
QWidget *buttonRow(QWidget *parent, WrapLayout *&wrap)
{
    auto *row = new QWidget(parent);
    wrap = new WrapLayout(8, row);
    return row;
}

} // namespace

// Sets up the empty column only; no section exists until refresh() is called.
StudioStoryboardStageView::StudioStoryboardStageView(StudioStoryWorkflowPanel &panel,
                                                     QWidget *parent)
    : QWidget(parent), m_panel(panel)
{
    setObjectName(u"studio-storyboard-stage"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
}

// Puts one section at the given column index and records what it was built from. The widget must
// be null when the slot is unchanged, because the early return ignores it and a section built for
// nothing would stay behind as a child of this view. A null widget for a changed slot removes the
// section and leaves the slot empty.
void StudioStoryboardStageView::place(
    Slot &slot, const Json &input, int index, bool force, QWidget *widget)
{
    if (!force && slot.widget && slot.input == input) {
        // Inserting a widget that the column already holds moves it, so kept sections follow the
        // current order.
        m_column->insertWidget(index, slot.widget);
        return;
    }
    // Nameless until it goes, so lookups by key find only the new section.
    if (slot.widget) {
        slot.widget->setObjectName({});
        // findChildren() searches the whole subtree, so buttons nested in rows lose their names
        // too. The replacement was built before this call and already carries the same names.
        for (QObject *named : slot.widget->findChildren<QObject *>())
            named->setObjectName({});
        // Deletion waits for the event loop, so without hiding, the old section would show beside
        // the new one until then. The delay also keeps a button alive if its own click handler led
        // to this refresh.
        slot.widget->hide();
        slot.widget->deleteLater();
    }
    slot.input = input;
    slot.widget = widget;
    if (widget)
        m_column->insertWidget(index, widget);
}

// Works from top to bottom, with index as the next position in the column. A replaced section
// stays in the layout until it is deleted, but each new one is inserted in front of it, so the
// visible order holds.
void StudioStoryboardStageView::refresh(bool force)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioStoryboardStage &stage = state.storyboard();
    // Exact opposite of the early return in place(). The two tests must stay in step: if only one
    // is altered, a section is either built and dropped, or replaced by nothing.
    const auto changed = [force](const Slot &slot, const Json &input) {
        return force || !slot.widget || slot.input != input;
    };
    int index = 0;
    Json head = Json::object();
    head["generating"] = stage.generating();
    head["jobs"] = studioRowsJson(stage.generationJobs());
    head["candidates"] = studioRowsJson(stage.suggestedCandidates());
    place(m_storyboard,
          head,
          index++,
          force,
          changed(m_storyboard, head) ? storyboardSection(head) : nullptr);

    const QList<Json> groups = stage.groups();
    // Slots belong to positions and not to group ids, so surplus ones are dropped from the end.
    // The widget may already be gone, which its QPointer reports as null.
    while (m_groups.size() > groups.size()) {
        if (QWidget *gone = m_groups.takeLast().widget)
            gone->deleteLater();
    }
    // Added slots have no widget, which counts as changed, so their cards are built below. Because
    // matching is by position, putting a group X before A and B makes all three cards new: slot 0
    // held A and now gets X, slot 1 held B and now gets A, and slot 2 is empty.
    m_groups.resize(groups.size());
    const Json &selected = JsonRead::entry(state.production(), "selectedTakeByGroup");
    for (qsizetype i = 0; i < groups.size(); ++i) {
        Json input = Json::object();
        input["group"] = groups[i];
        input["jobs"] = studioRowsJson(stage.groupJobs(groups[i]));
        input["takes"] = studioRowsJson(stage.groupTakes(groups[i]));
        // groupCard() never reads this entry; it is here for the comparison alone. It holds the
        // selection of all groups, so choosing a take in one group rebuilds every card.
        input["selected"] = selected;
        place(m_groups[i],
              input,
              index++,
              force,
              changed(m_groups[i], input) ? groupCard(input) : nullptr);
    }

    // Stays null while there are no groups, which stands for having no production section.
    Json production;
    if (!groups.isEmpty()) {
        production = Json::object();
        production["preflight"] = state.preflight();
        production["model"] = state.requestedModelName().toStdString();
    }
    // With no groups the slot has no widget, so this is true on each refresh. The null check below
    // is what prevents a section from being built then.
    const bool rebuild = changed(m_production, production);
    place(m_production,
          production,
          index,
          force,
          rebuild && !production.is_null() ? productionSection(production) : nullptr);
    // Retry buttons made during this pass start out enabled, so the busy state has to be applied
    // after the sections are built.
    refreshControls();
}

void StudioStoryboardStageView::refreshControls()
{
    // Buttons vanish together with their cards and leave null pointers in the list. They must be
    // removed first, since the loop uses each pointer without a check.
    m_retries.removeIf([](const QPointer<QPushButton> &button) { return !button; });
    for (const QPointer<QPushButton> &retry : std::as_const(m_retries))
        retry->setEnabled(!m_panel.state().busy());
}

// Builds the generate button, the job status lines and the candidates with their adopt buttons.
// The callbacks hold the stage by reference, so it has to outlive the section.
QWidget *StudioStoryboardStageView::storyboardSection(const Json &input)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioStoryboardStage &stage = state.storyboard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.storyboardSection(), this);
    QVBoxLayout *column = section->column();
    column->addWidget(studioStageLine(texts.storyboardIntro(), section, true));
    // The label is fixed when the section is built, while the second callback asks the live stage.
    // The flag is part of the input, so the label changes through a rebuild when generation starts
    // or ends.
    const bool generating = input.value("generating", false);
    column->addWidget(m_panel.button(
        generating ? texts.storyboardGenerating() : texts.storyboardGenerate(),
        [&stage] { return stage.generate(); },
        [&stage] { return !stage.generating(); },
        StudioWorkflowGlyphs::kSparkles,
        u"studio-workflow-generate-storyboard"_s,
        section));
    // These lines are named by position, not by job id, so the first job shown is always number 0.
    int jobIndex = 0;
    for (const Json &job : input["jobs"]) {
        auto *status = studioStageLine(state.status(JsonRead::entry(job, "status")), section);
        status->setObjectName(u"studio-workflow-generation-job-%1"_s.arg(jobIndex++));
        column->addWidget(status);
        if (job.contains("errorMessage"))
            column->addWidget(
                studioStageLine(JsonRead::toString(job["errorMessage"]), section, true));
    }
    for (const Json &candidate : input["candidates"]) {
        const Json &content = JsonRead::entry(candidate, "content");
        auto *title =
            studioStageLine(JsonRead::toString(JsonRead::entry(content, "title")), section);
        title->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
        column->addWidget(title);
        for (const Json &group : studioRows(JsonRead::entry(content, "groups"))) {
            column->addWidget(
                studioStageLine(JsonRead::toString(JsonRead::entry(group, "title")), section));
            column->addWidget(studioStageLine(
                JsonRead::toString(JsonRead::entry(group, "narrativeJob")), section, true));
        }
        // Copied out and captured by value, because the candidate lives in a JSON value local to
        // refresh() and is gone by the time the button is clicked.
        const QString id = JsonRead::toString(JsonRead::entry(candidate, "id"));
        column->addWidget(m_panel.button(
            texts.storyboardAdopt(),
            [&stage, id] { return stage.adopt(id); },
            {},
            StudioWorkflowGlyphs::kCheck,
            u"studio-workflow-adopt-"_s + id,
            section));
    }
    return section;
}

// Builds one group's card: microshots, group actions, recent job lines and then takes, each with
// its own row of buttons. Object names end in the group, job or take id so that the same control
// can be told apart between cards.
QWidget *StudioStoryboardStageView::groupCard(const Json &input)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioStoryboardStage &stage = state.storyboard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    // A copy, since the button callbacks below capture the group and run long after the input has
    // gone. An edit to the group changes the input, so the new card captures the new version.
    const Json group = input["group"];
    const QString groupId = JsonRead::toString(JsonRead::entry(group, "id"));
    auto *section =
        new StudioWorkflowSection(state, JsonRead::toString(JsonRead::entry(group, "title")), this);
    section->setObjectName(u"studio-workflow-group-"_s + groupId);
    QVBoxLayout *column = section->column();
    column->addWidget(
        studioStageLine(JsonRead::toString(JsonRead::entry(group, "narrativeJob")), section));
    for (const Json &microshot : studioRows(JsonRead::entry(group, "microshots"))) {
        auto *shot = new QWidget(section);
        auto *lines = new QVBoxLayout(shot);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(studioStageLine(
            texts.microshotLine(studioShownValue(JsonRead::entry(microshot, "startMs")),
                                studioShownValue(JsonRead::entry(microshot, "endMs")),
                                JsonRead::toString(JsonRead::entry(microshot, "shotSize"))),
            shot));
        // Action and dialogue share one label, with the dialogue on the second line.
        lines->addWidget(
            studioStageLine(JsonRead::toString(JsonRead::entry(microshot, "action")) + u'\n' +
                                JsonRead::toString(JsonRead::entry(microshot, "dialogue")),
                            shot,
                            true));
        column->addWidget(shot);
    }

    // Taken from what this card shows, not from the stage at click time. A card built with no
    // takes passes false to produceGroup(); when the first take arrives the input differs, and the
    // rebuilt card passes true.
    const bool hadTakes = !input["takes"].empty();
    WrapLayout *wrap = nullptr;
    QWidget *actions = buttonRow(section, wrap);
    wrap->addWidget(m_panel.button(
        texts.storyboardEditGroup(),
        [&stage, group] { return stage.editGroup(group); },
        {},
        StudioWorkflowGlyphs::kEdit,
        u"studio-workflow-edit-group-"_s + groupId,
        actions));
    wrap->addWidget(m_panel.button(
        texts.storyboardEditBindings(),
        [&stage, group] { return stage.editBindings(group); },
        {},
        StudioWorkflowGlyphs::kLink,
        u"studio-workflow-bindings-"_s + groupId,
        actions));
    wrap->addWidget(m_panel.button(
        texts.audioPolicy(),
        [&stage, group] { return stage.editAudioPolicy(group); },
        {},
        StudioWorkflowGlyphs::kVolume,
        u"studio-workflow-audio-"_s + groupId,
        actions));
    wrap->addWidget(m_panel.button(
        texts.produceGroup(),
        [&stage, group, hadTakes] { return stage.produceGroup(group, hadTakes); },
        [&stage, group] { return !stage.groupActive(group); },
        StudioWorkflowGlyphs::kPlay,
        u"studio-workflow-produce-"_s + groupId,
        actions));
    column->addWidget(actions);

    const Json &jobs = input["jobs"];
    // Only the first three jobs get a line, so with five jobs those at 0, 1 and 2 appear. The
    // other two are still in the compared input, and a change in them rebuilds the card as well.
    for (std::size_t i = 0; i < jobs.size() && i < 3; ++i) {
        const Json &job = jobs[i];
        const QString jobId = JsonRead::toString(JsonRead::entry(job, "id"));
        auto *jobLine = new QWidget(section);
        auto *row = new QHBoxLayout(jobLine);
        row->setContentsMargins(0, 0, 0, 0);
        auto *status = studioStageLine(state.status(JsonRead::entry(job, "status")), jobLine);
        status->setObjectName(u"studio-workflow-job-status-"_s + jobId);
        row->addWidget(status);
        // Either the message or an empty stretch takes the spare width, which keeps a retry button
        // at the far end of the row in both cases.
        if (job.contains("errorMessage"))
            row->addWidget(studioStageLine(JsonRead::toString(job["errorMessage"]), jobLine, true),
                           1);
        else
            row->addStretch(1);
        if (JsonRead::entry(job, "status") == Json("failed")) {
            auto *retry = new QPushButton(texts.jobRetry(), jobLine);
            retry->setObjectName(u"studio-workflow-retry-job-"_s + jobId);
            retry->setProperty("variant", u"text"_s);
            // Made directly and not through the panel's button(), so this handler has to go
            // through the state's run() itself. The job id is captured by value because the loop
            // variable is gone when the click comes.
            connect(retry, &QPushButton::clicked, this, [&state, &stage, jobId] {
                runDetached(state.run([&stage, jobId] { return stage.retryJob(jobId); }),
                            u"studio production retry"_s);
            });
            // Registers the button with refreshControls(), which is what disables it while the
            // state is busy.
            m_retries.append(retry);
            row->addWidget(retry);
        }
        column->addWidget(jobLine);
    }

    for (const Json &take : input["takes"]) {
        const QString takeId = JsonRead::toString(JsonRead::entry(take, "id"));
        // Fixed for the life of the card. That holds up because the selection is part of the
        // input, so a new choice brings a new card.
        const bool selected = stage.takeSelected(group, take);
        auto *title = studioStageLine(
            texts.takeLine(studioShownValue(JsonRead::entry(take, "takeNumber")),
                           selected ? texts.takeSelected()
                                    : state.status(JsonRead::entry(take, "status"))),
            section);
        title->setObjectName(u"studio-workflow-take-line-"_s + takeId);
        column->addWidget(title);
        WrapLayout *takeWrap = nullptr;
        QWidget *takeRow = buttonRow(section, takeWrap);
        // One of the two addresses is enough for a preview button; the whole take is passed on so
        // that preview() can choose between them.
        if (!JsonRead::toString(JsonRead::entry(take, "previewUrl")).isEmpty() ||
            !JsonRead::toString(JsonRead::entry(take, "rawPreviewUrl")).isEmpty()) {
            takeWrap->addWidget(m_panel.button(
                texts.takePreview(),
                [&stage, take] { return stage.preview(take); },
                {},
                StudioWorkflowGlyphs::kPlay,
                u"studio-workflow-preview-"_s + takeId,
                takeRow));
        }
        takeWrap->addWidget(m_panel.button(
            texts.takeDubbing(),
            [&stage, takeId] { return stage.generateDubbing(takeId); },
            {},
            StudioWorkflowGlyphs::kPlay,
            u"studio-workflow-dubbing-"_s + takeId,
            takeRow));
        // Playback is offered only once the take has a dubbing address, whereas the button that
        // generates dubbing is there for every take.
        if (!JsonRead::toString(
                 JsonRead::entry(JsonRead::entry(take, "dubbingPreview"), "previewUrl"))
                 .isEmpty()) {
            takeWrap->addWidget(m_panel.button(
                texts.takePlayDubbing(),
                [&stage, take] { return stage.playDubbing(take); },
                {},
                StudioWorkflowGlyphs::kPlay,
                u"studio-workflow-play-dubbing-"_s + takeId,
                takeRow));
        }
        // Disabled on the take that is already selected, whose title line also shows the selected
        // text in place of its status.
        takeWrap->addWidget(m_panel.button(
            texts.takeSelect(),
            [&stage, groupId, takeId] { return stage.selectTake(groupId, takeId); },
            [selected] { return !selected; },
            StudioWorkflowGlyphs::kPlay,
            u"studio-workflow-take-"_s + takeId,
            takeRow));
        column->addWidget(takeRow);
    }
    return section;
}

// Builds the preparation buttons, the model line, the preflight result and the batch button.
// refresh() calls it only when there is at least one group.
QWidget *StudioStoryboardStageView::productionSection(const Json &input)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioStoryboardStage &stage = state.storyboard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.productionSection(), this);
    section->setObjectName(u"studio-workflow-production"_s);
    QVBoxLayout *column = section->column();
    WrapLayout *wrap = nullptr;
    QWidget *actions = buttonRow(section, wrap);
    wrap->addWidget(m_panel.button(
        texts.productionMaterialize(),
        [&stage] { return stage.materialize(); },
        {},
        StudioWorkflowGlyphs::kLink,
        u"studio-workflow-materialize"_s,
        actions));
    wrap->addWidget(m_panel.button(
        texts.productionChooseModel(),
        [&stage] { return stage.chooseModel(); },
        {},
        StudioWorkflowGlyphs::kTune,
        u"studio-workflow-choose-model"_s,
        actions));
    wrap->addWidget(m_panel.button(
        texts.productionPreflight(),
        [&stage] { return stage.checkReadiness(); },
        {},
        StudioWorkflowGlyphs::kChecklist,
        u"studio-workflow-preflight"_s,
        actions));
    column->addWidget(actions);
    // The text comes from the stage and not from the input; the model name in the input is there
    // so that choosing another model triggers a rebuild.
    auto *model = studioStageLine(stage.modelLine(), section);
    model->setObjectName(u"studio-workflow-model"_s);
    column->addWidget(model);
    const Json &preflight = input["preflight"];
    // A missing or empty preflight shows no result at all, so it is not mistaken for a blocked
    // one.
    if (preflight.is_object() && !preflight.empty()) {
        // Only the exact value "ready" counts. Every other status gets the blocked text and the
        // error tone.
        const bool ready = JsonRead::entry(preflight, "status") == Json("ready");
        auto *status =
            studioStageLine(ready ? texts.productionReady() : texts.productionBlocked(), section);
        status->setObjectName(u"studio-workflow-preflight-status"_s);
        if (!ready)
            status->setProperty("tone", u"error"_s);
        column->addWidget(status);
        auto *cost = studioStageLine(stage.costLine(preflight), section);
        cost->setObjectName(u"studio-workflow-cost"_s);
        column->addWidget(cost);
        // Blocking issues are listed before warnings, and both are shown even when the status is
        // ready.
        for (const char *kind : {"blockingIssues", "warnings"}) {
            for (const Json &issue : studioRows(JsonRead::entry(preflight, kind)))
                column->addWidget(studioStageLine(
                    JsonRead::toString(JsonRead::entry(issue, "message")), section, true));
        }
    }
    // Whether a batch may start is asked of the live stage, not worked out from the preflight
    // shown above.
    column->addWidget(m_panel.button(
        texts.productionBatch(),
        [&stage] { return stage.startBatch(); },
        [&stage] { return stage.batchEnabled(); },
        StudioWorkflowGlyphs::kPlay,
        u"studio-workflow-produce"_s,
        section));
    return section;
}
