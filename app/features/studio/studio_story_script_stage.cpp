/*
 * Builds the Script stage once in the constructor, then keeps it in step with the shared page
 * state. Clicks go into m_state, and refresh() reads that state back to decide what is visible,
 * enabled and selected. The plan and scenes views are replaced when the workspace or the language
 * differs from their last build. refreshTexts() sets the texts, fonts and icons of the lasting
 * widgets and then forces that rebuild, because the two views fix theirs while being built. The
 * state is held by reference, so it must outlive the stage.
 */
#include "features/studio/studio_story_script_stage.h"

#include "features/studio/desktop/studio_desktop_story_layout.h"
#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_script_editing_actions.h"
#include "features/studio/studio_story_creative_input.h"
#include "features/studio/studio_story_workspace_page_state.h"
#include "features/studio/texts/studio_texts.h"
#include "features/studio/texts/studio_workflow_texts.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/segmented_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A value's text form; empty for none.
QString textForm(const Json &value)
{
    // A null would dump as the word null; an empty string lets callers test with isEmpty() and use
    // a fallback.
    if (value.is_null())
        return {};
    // dump() would wrap a string in quotes and escape it, so strings are taken as they are. Other
    // values keep their JSON form: the number 12 becomes the text 12.
    if (value.is_string())
        return utf8Text(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

// The entries of a list that are maps; nothing for anything else.
QList<Json> maps(const Json &value)
{
    QList<Json> list;
    // Iterating a JSON object walks its values, so without this test an object holding objects
    // would pass for a list.
    if (!value.is_array())
        return list;
    for (const Json &item : value) {
        if (item.is_object())
            list.append(item);
    }
    return list;
}

// Plain text format shows angle brackets in a story title as typed instead of reading them as rich
// text. The label has no parent yet; the layout it is added to gives it one.
QLabel *textLabel(const QString &text, const QString &name, const QString &tone = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

// These keys must match those in setSegments() and in the handler of SegmentedSelector::chosen.
// The switch has no default, so a compiler can warn about a new section; the last return covers a
// value outside the enumerators.
QString sectionKey(StudioScriptSection section)
{
    switch (section) {
    case StudioScriptSection::input:
        return u"input"_s;
    case StudioScriptSection::plan:
        return u"plan"_s;
    case StudioScriptSection::scenes:
        return u"scenes"_s;
    }
    return u"input"_s;
}

// Hands back the view alone, without a parent, so the caller has to add it to a layout.
QWidget *emptyCard(const QString &name, const QString &message)
{
    const StudioStoryEmptyCard card = studioStoryEmptyCard(name);
    card.message->setText(message);
    return card.view;
}

// The number of a beat in a small filled circle.
QLabel *beatNumber(int number, const VantleAppTheme &theme)
{
    auto *label = new QLabel(QString::number(number));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(24, 24);
    // The radius of 12 is half the side of 24, which makes the square a circle. The colours are
    // written in as they are now, so a new theme reaches the number by way of a rebuilt plan.
    label->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 12px; }"_s.arg(
        theme.scheme.primaryContainer.name(), theme.scheme.onPrimaryContainer.name()));
    return label;
}

} // namespace

// Widgets made here without a parent get one through the layouts. The closing refreshTexts() also
// runs refresh(), so the members those two use without a null check have to be set before it.
StudioStoryScriptStage::StudioStoryScriptStage(StudioStoryWorkspacePageState &state,
                                               QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"studio-story-script-stage"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Kept outside m_content, so that refresh() can show the one while it hides the other.
    m_noData = studioStoryEmptyCard(u"studio-story-no-data"_s);
    column->addWidget(m_noData.view);

    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    column->addWidget(m_content);

    m_upload = new QPushButton;
    m_upload->setObjectName(u"studio-story-upload"_s);
    m_upload->setProperty("variant", u"outlined"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] {
        runDetached(m_state.uploadSource(), u"studio story upload"_s);
    });
    m_model = new QPushButton;
    m_model->setObjectName(u"studio-story-model"_s);
    m_model->setProperty("variant", u"outlined"_s);
    connect(m_model, &QPushButton::clicked, this, [this] {
        runDetached(m_state.chooseStoryModel(), u"studio story model"_s);
    });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_upload);
    buttons->addWidget(m_model);
    buttons->addStretch(1);
    content->addLayout(buttons);

    m_actions = new QWidget;
    m_actions->setObjectName(u"studio-story-script-actions"_s);
    m_actionsColumn = new QVBoxLayout(m_actions);
    m_actionsColumn->setContentsMargins(0, 0, 0, 0);
    StudioScriptEditingActionsInputs actions;
    // The project id and the service are read once, here; refresh() later passes on just the
    // candidate and the model.
    actions.projectId = m_state.project().id;
    actions.service = &m_state.workflow();
    actions.onChanged = [this] {
        return m_state.loadStoryWithoutSpinner();
    };
    // The page's one busy flag also holds back its stage switches and its own actions.
    actions.onBusy = [this](bool busy) {
        m_state.setBusy(busy);
    };
    m_editingActions = new StudioScriptEditingActions(std::move(actions));
    m_actionsColumn->addWidget(m_editingActions);
    content->addWidget(m_actions);

    m_header = studioStoryStageHeader(u"studio-story-stage-header"_s);
    content->addWidget(m_header.view);
    m_generating = studioStoryStatusCard(u"studio-story-generating"_s);
    content->addWidget(m_generating.view);

    m_sections = new SegmentedSelector(u"studio-story-section-"_s);
    m_sections->setObjectName(u"studio-story-sections"_s);
    connect(m_sections, &SegmentedSelector::chosen, this, [this](const QString &key) {
        // A key other than plan or scenes selects the input section. The handler writes to the
        // state alone; the visible section changes when refresh() reads it back.
        m_state.setScriptSection(key == u"plan"     ? StudioScriptSection::plan
                                 : key == u"scenes" ? StudioScriptSection::scenes
                                                    : StudioScriptSection::input);
    });
    content->addWidget(m_sections, 0, Qt::AlignLeft);

    // Only the chosen section is shown, so the stage is as tall as that one.
    m_input = new StudioStoryCreativeInput(m_state);
    m_planHolder = new QWidget;
    m_planHolder->setLayout(new QVBoxLayout);
    m_planHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_scenesHolder = new QWidget;
    m_scenesHolder->setLayout(new QVBoxLayout);
    m_scenesHolder->layout()->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_input);
    content->addWidget(m_planHolder);
    content->addWidget(m_scenesHolder);
    content->addStretch(1);

    // With m_input as the context, the connection ends together with the widget the handler uses.
    connect(&m_state, &StudioStoryWorkspacePageState::formChanged, m_input, [this] {
        m_input->syncForm();
    });
    refreshTexts();
}

// Safe to repeat after any state change: the lasting widgets are set afresh each time, while the
// plan and scenes are rebuilt on a difference alone. Without a workspace it stops early and leaves
// m_shown as it was, so the same workspace coming back needs no rebuild.
void StudioStoryScriptStage::refresh()
{
    const std::optional<StudioStoryWorkspace> &workspace = m_state.workspace();
    m_noData.view->setVisible(!workspace);
    m_content->setVisible(workspace.has_value());
    if (!workspace)
        return;
    const bool busy = m_state.busy();
    const bool chinese = strings(this).isChinese();
    // Skipping equal workspaces keeps opened scene cards open when, say, just the busy flag
    // changes, since a rebuild starts them all closed. The first workspace differs from the empty
    // m_shown and so is built. This comes before the enabling below, because new buttons start out
    // enabled.
    if (m_shown != workspace || m_shownChinese != chinese) {
        m_shown = workspace;
        m_shownChinese = chinese;
        rebuildPlan(*workspace);
        rebuildScenes(*workspace);
    }
    m_upload->setEnabled(!busy);
    m_model->setEnabled(!busy);
    m_model->setText(
        m_state.storyModel().value_or(studioLabel(this, &StudioWorkflowTexts::storyChooseModel)));
    // The editing actions need something to work on: a script head or at least one candidate.
    m_actions->setVisible(workspace->head(u"story.script") || !workspace->candidates.isEmpty());
    const std::optional<StudioStoryCandidate> suggested = workspace->suggestedCandidate();
    // Runs even while the actions are hidden, so they already hold the current candidate and model
    // when they appear. Without a suggested candidate the id is passed as none.
    m_editingActions->update(suggested ? std::optional(suggested->id) : std::nullopt,
                             m_state.storyModel());
    m_generating.view->setVisible(m_state.jobActive());

    // Either a candidate or an adopted plan head opens the plan segment.
    const bool hasPlan = !workspace->candidates.isEmpty() || workspace->head(u"story.plan");
    const QString selected = sectionKey(m_state.scriptSection());
    m_sections->setSelected(selected);
    if (QPushButton *plan = m_sections->button(u"plan"_s))
        plan->setEnabled(hasPlan);
    // Disabling a segment doesn't leave its section: if scenes is chosen and the list runs empty,
    // its holder stays visible with the empty card.
    if (QPushButton *scenes = m_sections->button(u"scenes"_s))
        scenes->setEnabled(!workspace->scenes.isEmpty());
    m_input->setVisible(m_state.scriptSection() == StudioScriptSection::input);
    m_planHolder->setVisible(m_state.scriptSection() == StudioScriptSection::plan);
    m_scenesHolder->setVisible(m_state.scriptSection() == StudioScriptSection::scenes);
    m_input->refresh();
    // Which of these buttons exist depends on the last rebuild. The QPointers turn null once an
    // old view is deleted, so each is tested first.
    if (m_adopt)
        m_adopt->setEnabled(!busy);
    // Follows the scenes and not the busy flag, since the button just switches sections and starts
    // no task.
    if (m_openScenes)
        m_openScenes->setEnabled(!workspace->scenes.isEmpty());
    if (m_continue)
        m_continue->setEnabled(!busy);
}

void StudioStoryScriptStage::refreshTexts()
{
    const StudioTexts texts = StudioTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_noData.message->setText(texts.storyNoData());
    refreshStudioStoryEmptyCard(m_noData);
    m_upload->setText(studioLabel(this, &StudioWorkflowTexts::storyUploadSource));
    m_upload->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kUpload, 18, theme.components.outlinedButton.foreground));
    m_model->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kDataset, 18, theme.components.outlinedButton.foreground));
    m_header.step->setText(texts.storyStageOne());
    m_header.title->setText(texts.storyScriptTitle());
    m_header.title->setFont(theme.textTheme.headlineSmall.font());
    m_header.description->setText(texts.storyScriptDescription());
    m_generating.title->setText(texts.storyGenerating());
    m_generating.title->setFont(theme.textTheme.titleSmall.font());
    m_generating.subtitle->setText(texts.storyGeneratingDescription());
    m_sections->setSegments({{u"input"_s, texts.storySectionInput(), {}},
                             {u"plan"_s, texts.storySectionPlan(), {}},
                             {u"scenes"_s, texts.storySectionScenes(), {}}});
    // A theme change alone leaves workspace and language equal, so refresh() would keep the views
    // with their old fonts and icon colours. Clearing the record makes it rebuild them.
    m_shown.reset();
    refresh();
}

void StudioStoryScriptStage::rebuildPlan(const StudioStoryWorkspace &workspace)
{
    // The rebuild may be reached from a click on a button inside this very view, so deletion waits
    // for the event loop. Until then m_adopt or m_openScenes may still point into the old view.
    if (m_plan)
        m_plan->deleteLater();
    const StudioTexts texts = StudioTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    // The plan comes from the state; the workspace passed in supplies the candidate for the button
    // at the bottom. A missing plan, a non-object and an empty object all end in the empty card.
    const std::optional<Json> plan = m_state.storyPlan();
    if (!plan || !plan->is_object() || plan->empty()) {
        m_plan = emptyCard(u"studio-story-no-plan"_s, texts.storyNoPlan());
        m_planHolder->layout()->addWidget(m_plan);
        return;
    }
    auto *card = new OutlinedCard(u"studio-story-plan"_s, 20, 8);
    m_plan = card;
    QString title = textForm(JsonRead::entry(*plan, "title"));
    auto *heading =
        textLabel(title.isEmpty() ? texts.storyPlanTitle() : title, u"studio-story-plan-title"_s);
    heading->setFont(theme.textTheme.titleLarge.font());
    card->column()->addWidget(heading);
    const QString logline = textForm(JsonRead::entry(*plan, "logline"));
    if (!logline.isEmpty())
        card->column()->addWidget(textLabel(logline, u"studio-story-plan-logline"_s, u"muted"_s));
    // Beats are numbered after entries that aren't maps are dropped: a map, a string and a map
    // give beats 1 and 2, and their object names use the same numbers.
    const QList<Json> beats = maps(JsonRead::entry(*plan, "beats"));
    if (!beats.isEmpty()) {
        card->column()->addWidget(studioStoryDivider(u"plan-beats"_s));
        auto *beatsHeading = textLabel(texts.storyBeats(), u"studio-story-beats-title"_s);
        beatsHeading->setFont(theme.textTheme.titleMedium.font());
        card->column()->addWidget(beatsHeading);
        for (int i = 0; i < beats.size(); ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(beatNumber(i + 1, theme), 0, Qt::AlignTop);
            auto *lines = new QVBoxLayout;
            lines->setSpacing(2);
            const QString prefix = u"studio-story-beat-%1"_s.arg(i + 1);
            auto *beatTitle =
                textLabel(textForm(JsonRead::entry(beats[i], "title")), prefix + u"-title"_s);
            beatTitle->setFont(theme.textTheme.titleSmall.font());
            lines->addWidget(beatTitle);
            lines->addWidget(textLabel(textForm(JsonRead::entry(beats[i], "summary")),
                                       prefix + u"-summary"_s,
                                       u"muted"_s));
            row->addLayout(lines, 1);
            card->column()->addLayout(row);
        }
    }
    card->column()->addWidget(studioStoryDivider(u"plan-action"_s));
    const std::optional<StudioStoryCandidate> candidate = workspace.suggestedCandidate();
    auto *action = new QPushButton;
    // A candidate still marked as suggested can be adopted; with any other status, or no
    // candidate, the button leads to the scenes instead. Just one of m_adopt and m_openScenes is
    // set per build.
    if (candidate && candidate->status == u"suggested") {
        action->setObjectName(u"studio-story-adopt"_s);
        action->setText(texts.storyAdoptPlan());
        action->setIcon(LucideGlyphs::icon(
            LucideGlyphs::kFavorite, 18, theme.components.filledButton.foreground));
        // The handler keeps its own copy of the candidate, because the local one is gone by the
        // time of the click.
        connect(action, &QPushButton::clicked, this, [this, chosen = *candidate] {
            runDetached(m_state.adoptCandidate(chosen), u"studio story adopt"_s);
        });
        m_adopt = action;
    } else {
        action->setObjectName(u"studio-story-open-scenes"_s);
        action->setText(texts.storyOpenScenes());
        action->setProperty("variant", u"outlined"_s);
        connect(action, &QPushButton::clicked, this, [this] {
            m_state.setScriptSection(StudioScriptSection::scenes);
        });
        m_openScenes = action;
    }
    card->column()->addWidget(studioStoryAction(action));
    m_planHolder->layout()->addWidget(card);
}

void StudioStoryScriptStage::rebuildScenes(const StudioStoryWorkspace &workspace)
{
    // Deferred for the same reason as in rebuildPlan(): the continue button lives inside this
    // view.
    if (m_scenes)
        m_scenes->deleteLater();
    const StudioTexts texts = StudioTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    if (workspace.scenes.isEmpty()) {
        m_scenes = emptyCard(u"studio-story-no-scenes"_s, texts.storyNoScenes());
        m_scenesHolder->layout()->addWidget(m_scenes);
        return;
    }
    auto *list = new QWidget;
    list->setObjectName(u"studio-story-scenes"_s);
    m_scenes = list;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Sorting needs a copy, as the workspace is const. The stable sort keeps scenes with equal
    // positions in workspace order: A, B, C at 2, 1, 1 come out as B, C, A.
    QList<StudioScriptScene> scenes = workspace.scenes;
    std::stable_sort(scenes.begin(), scenes.end(), [](const auto &a, const auto &b) {
        return a.position < b.position;
    });
    for (const StudioScriptScene &scene : std::as_const(scenes)) {
        auto *card = new OutlinedCard(u"studio-story-scene-"_s + scene.id, 16, 6);
        auto *toggle =
            new QPushButton(scene.title.isEmpty() ? texts.storyUntitledScene() : scene.title);
        toggle->setObjectName(u"studio-story-scene-toggle-"_s + scene.id);
        toggle->setProperty("variant", u"text"_s);
        toggle->setCheckable(true);
        toggle->setFont(theme.textTheme.titleSmall.font());
        card->column()->addWidget(studioStoryAction(toggle));
        // Under the toggle's text, past its padding.
        auto *body = new QVBoxLayout;
        body->setContentsMargins(12, 0, 12, 0);
        card->column()->addLayout(body);
        if (!scene.slugline.isEmpty())
            body->addWidget(textLabel(scene.slugline, {}, u"muted"_s));
        auto *details = new QWidget;
        auto *detailLines = new QVBoxLayout(details);
        detailLines->setContentsMargins(0, 4, 0, 0);
        if (!scene.summary.isEmpty())
            detailLines->addWidget(textLabel(scene.summary, {}));
        if (!scene.actionText.isEmpty())
            detailLines->addWidget(textLabel(scene.actionText, {}, u"muted"_s));
        // Matches the toggle, which starts unchecked; from here on its checked state drives the
        // visibility directly.
        details->setVisible(false);
        body->addWidget(details);
        connect(toggle, &QPushButton::toggled, details, &QWidget::setVisible);
        column->addWidget(card);
    }
    column->addWidget(studioStoryDivider(u"scenes-action"_s));
    auto *next = new QPushButton(texts.storyContinueAssets());
    next->setObjectName(u"studio-story-continue-assets"_s);
    next->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kNext, 18, theme.components.filledButton.foreground));
    // Moves the whole page to the assets stage, unlike the plan's button, which stays within this
    // stage.
    connect(next, &QPushButton::clicked, this, [this] {
        runDetached(m_state.selectStage(StudioStoryStage::assets), u"studio story stage"_s);
    });
    m_continue = next;
    column->addWidget(studioStoryAction(next));
    m_scenesHolder->layout()->addWidget(list);
}
