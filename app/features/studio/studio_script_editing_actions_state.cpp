/*
 * Runs the edits of a story's adopted texts, each as a coroutine that fills a form, awaits the
 * user's answer and writes the result through the workflow service. run wraps an action: it sets
 * the busy flag, turns application exceptions into the error text, awaits onChanged after a
 * success and clears the flag at the end. Between awaits the actions test a task guard and end
 * quietly when it no longer holds or a dialog was cancelled. The field tables describe the forms,
 * and their keys are the JSON keys of the records read and sent.
 */
#include "features/studio/studio_script_editing_actions_state.h"

#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_scene_chooser.h"
#include "features/studio/studio_story_workflow_panel_state.h"
#include "features/studio/texts/studio_fixed_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/json.h"

#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Texts = StudioWorkflowTexts;

// The tables are constants with static storage, so the spans made from them stay valid while a
// coroutine waits for a dialog.
constexpr StudioEditField kPlanFields[] = {
    {.key = "title", .label = &Texts::scriptFieldTitle, .required = true},
    {.key = "logline", .label = &Texts::scriptFieldLogline, .lines = 3},
};
constexpr StudioEditField kBeatFields[] = {
    {.key = "title", .label = &Texts::scriptFieldTitle},
    {.key = "summary", .label = &Texts::scriptFieldSummary, .lines = 3},
};
constexpr StudioEditRows kPlanRows[] = {
    {.key = "beats", .title = &Texts::scriptFieldStoryBeats, .fields = kBeatFields},
};
constexpr StudioEditField kFullStoryFields[] = {
    {.key = "title", .label = &Texts::scriptFieldTitle, .required = true},
    {.key = "text", .label = &Texts::scriptFieldFullStory, .lines = 8, .required = true},
};
// "targetDurationSeconds" is put into the scene by editableScenes, so this form expects scenes
// that went through it.
constexpr StudioEditField kSceneFields[] = {
    {.key = "title", .label = &Texts::scriptFieldTitle, .required = true},
    {.key = "slugline", .label = &Texts::scriptFieldSlugline},
    {.key = "summary", .label = &Texts::scriptFieldPurpose, .lines = 3},
    {.key = "actionText", .label = &Texts::scriptFieldAction, .lines = 4},
    {.key = "targetDurationSeconds", .label = &Texts::scriptFieldDuration, .numeric = true},
    {.key = "beats", .label = &Texts::scriptFieldBeats, .lines = 3, .lineList = true},
};
// "speechType" without choices offers the four built-in speech types.
constexpr StudioEditField kLineFields[] = {
    {.key = "speaker", .label = &Texts::scriptFieldSpeaker, .required = true},
    {.key = "line", .label = &Texts::scriptFieldLine, .lines = 2, .required = true},
    {.key = "emotion", .label = &Texts::scriptFieldEmotion},
    {.key = "speechType", .label = &Texts::scriptFieldSpeechType},
};
constexpr StudioEditRows kSceneRows[] = {
    {.key = "dialogue", .title = &Texts::scriptFieldDialogue, .fields = kLineFields},
};
constexpr StudioEditField kInstructionFields[] = {
    {.key = "instruction", .label = &Texts::scriptFieldInstruction, .lines = 4, .required = true},
};
constexpr std::string_view kIntensities[] = {"light", "reimagine"};
constexpr StudioEditField kDirectionFields[] = {
    {.key = "directionBrief", .label = &Texts::scriptFieldDirection, .lines = 4, .required = true},
    {.key = "revisionIntensity", .label = &Texts::scriptFieldIntensity, .choices = kIntensities},
};

// An empty string still counts as a text; a value of another kind gives none.
std::optional<QString> textOf(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return utf8Text(value.get_ref<const std::string &>());
}

} // namespace

StudioScriptEditingActionsState::StudioScriptEditingActionsState(
    StudioScriptEditingActionsInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    // From here on both functions are set, so the actions call them without a check.
    if (!m_inputs.editor)
        m_inputs.editor = showStudioRecordEditor;
    if (!m_inputs.chooseScene)
        m_inputs.chooseScene = showStudioSceneChooser;
}

void StudioScriptEditingActionsState::update(std::optional<QString> baseCandidateId,
                                             std::optional<QString> model)
{
    // The page may pass the same pair repeatedly without causing a repaint.
    if (baseCandidateId == m_inputs.baseCandidateId && model == m_inputs.model)
        return;
    m_inputs.baseCandidateId = std::move(baseCandidateId);
    m_inputs.model = std::move(model);
    Q_EMIT changed();
}

std::span<const StudioEditField> StudioScriptEditingActionsState::planFields()
{
    return kPlanFields;
}

std::span<const StudioEditRows> StudioScriptEditingActionsState::planRows()
{
    return kPlanRows;
}

std::span<const StudioEditField> StudioScriptEditingActionsState::fullStoryFields()
{
    return kFullStoryFields;
}

std::span<const StudioEditField> StudioScriptEditingActionsState::sceneFields()
{
    return kSceneFields;
}

std::span<const StudioEditRows> StudioScriptEditingActionsState::sceneRows()
{
    return kSceneRows;
}

std::span<const StudioEditField> StudioScriptEditingActionsState::instructionFields()
{
    return kInstructionFields;
}

std::span<const StudioEditField> StudioScriptEditingActionsState::directionFields()
{
    return kDirectionFields;
}

QList<Json> StudioScriptEditingActionsState::editableScenes(const Json &workspace)
{
    QList<Json> scenes = studioRows(JsonRead::entry(workspace, "scenes"));
    for (Json &scene : scenes) {
        // This refers into the scene that gains a key below. The right side of an assignment is
        // evaluated before the left, so the number is read before the insertion; 1500 gives 1.5.
        const Json &milliseconds = JsonRead::entry(scene, "targetDurationMs");
        // A real even for whole seconds: 12000 gives 12.0.
        scene["targetDurationSeconds"] =
            milliseconds.is_number() ? Json(milliseconds.get<double>() / 1000.0) : Json(0);
    }
    return scenes;
}

// With project "p7", the segments {"a", "b"} become {"projects", "p7", "a", "b"}.
QStringList StudioScriptEditingActionsState::path(const QStringList &segments) const
{
    return QStringList{u"projects"_s, m_inputs.projectId} + segments;
}

// The action is taken by value so that the callable and its captures live in the coroutine's frame
// until its task is done. A call made while another action runs ends at once and leaves the error
// as it is.
QCoro::Task<> StudioScriptEditingActionsState::run(Action action)
{
    if (m_busy)
        co_return;
    // Set before the signal and the callback, so that a listener calling run again from either is
    // turned away.
    m_busy = true;
    m_error.reset();
    const TaskOwner::Guard guard = m_tasks.guard();
    Q_EMIT changed();
    tellBusy(true);
    // Also when a failure outside AppException passes through.
    const auto finish = qScopeGuard([this, guard] {
        if (!guard)
            return;
        m_busy = false;
        Q_EMIT changed();
        tellBusy(false);
    });
    // A listener of the signal or of onBusy may have ended the owner's life, so this is tested
    // before the action starts. The early return still passes through finish, which makes the same
    // test.
    if (!guard)
        co_return;
    std::optional<QString> failure;
    try {
        co_await action();
        // Inside the try on purpose: if this follow-up fails, its message is shown although the
        // action itself went through.
        if (guard && m_inputs.onChanged)
            co_await m_inputs.onChanged();
    } catch (const ApiRequestException &error) {
        // This handler stands first so that a request's own message is kept, while other
        // application failures get the general text. The actions throw this type themselves when a
        // needed revision or model is missing, to have their text shown here.
        failure = error.message();
    } catch (const AppException &) {
        failure = text(&Texts::scriptSaveFailed);
    }
    // Runs before finish does at the end of the scope, so the changed signal sent there finds the
    // new error and the cleared busy flag together.
    if (guard && failure)
        m_error = failure;
}

// Does not catch anything: a failure thrown by the service passes through the calling action up to
// run.
QCoro::Task<Json> StudioScriptEditingActionsState::load()
{
    const Json answer =
        co_await m_inputs.service->loadStudioResource(path(studioSegments(u"story-workspace"_s)));
    co_return studioMap(JsonRead::entry(answer, "workspace"));
}

QCoro::Task<> StudioScriptEditingActionsState::editPlan()
{
    // Not a coroutine itself. It passes on the task of editRevision, whose by-value parameters
    // move into that coroutine's frame, so the temporary type name does not dangle.
    return editRevision(u"story.plan"_s, kPlanFields, kPlanRows, &Texts::scriptEditPlan);
}

QCoro::Task<> StudioScriptEditingActionsState::editFullStory()
{
    return editRevision(u"story.full"_s, kFullStoryFields, {}, &Texts::scriptEditFull);
}

// Edits the head revision of one type. The head's content fills the form, and the confirmed form
// is written as a new revision that names the head it was based on.
QCoro::Task<> StudioScriptEditingActionsState::editRevision(QString revisionType,
                                                            std::span<const StudioEditField> fields,
                                                            std::span<const StudioEditRows> rows,
                                                            StudioTextRow title)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const Json workspace = co_await load();
    const std::string type = revisionType.toStdString();
    // Refers into workspace, a local of the coroutine, so it stays valid across the awaits below.
    const Json &head = JsonRead::entry(JsonRead::entry(workspace, "heads"), type.c_str());
    // Without an adopted revision there is nothing to edit; run shows this text as the error.
    if (!head.is_object() || head.empty())
        throw ApiRequestException(text(&Texts::scriptAdoptPlanFirst));
    if (!guard)
        co_return;
    // The title as shown is also the revision's reason.
    const QString shownTitle = text(title);
    const std::optional<Json> edited = co_await m_inputs.editor(
        m_context, fields, studioMap(JsonRead::entry(head, "content")), shownTitle, rows);
    if (!guard || !edited)
        co_return;
    Json body = Json::object();
    body["revisionType"] = type;
    body["content"] = *edited;
    // The id read before the dialog opened, however long the user took. Reading it again here
    // would hide a head that was replaced in the meantime.
    body["expectedHeadRevisionId"] = JsonRead::entry(head, "id");
    body["source"] = "user";
    body["reason"] = shownTitle.toStdString();
    co_await m_inputs.service->writeStudioResource(path(studioSegments(u"revisions"_s)), body);
}

// Lets the user choose a scene and opens it in the scene form. With ai set, an instruction is
// asked for first and the server's revision is laid over the scene, so the form shows the proposal
// and nothing is written to the script until the user confirms it.
QCoro::Task<> StudioScriptEditingActionsState::editScenes(bool ai)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const Json workspace = co_await load();
    const QList<Json> scenes = editableScenes(workspace);
    if (scenes.isEmpty())
        throw ApiRequestException(text(&Texts::scriptAdoptScriptFirst));
    if (!guard)
        co_return;
    const std::optional<QString> choice = co_await m_inputs.chooseScene(m_context, scenes);
    if (!guard || !choice)
        co_return;
    // Held as Json so that it is compared as a JSON value: the text "7" does not match an id that
    // is the number 7.
    const Json chosenId = choice->toStdString();
    const auto chosen =
        std::find_if(scenes.cbegin(), scenes.cend(), [&chosenId](const Json &scene) {
            return JsonRead::entry(scene, "id") == chosenId;
        });
    // The chooser answers with an empty text for a scene whose "id" is not a text. Such an answer
    // does not match that scene, and when no other matches, the action ends without an error.
    if (chosen == scenes.cend())
        co_return;
    Json record = *chosen;
    QString title = text(&Texts::scriptEditScene);
    if (ai) {
        Json request = Json::object();
        request["instruction"] = "";
        const std::optional<Json> instruction = co_await m_inputs.editor(
            m_context, kInstructionFields, request, text(&Texts::scriptReviseScene), {});
        if (!guard || !instruction)
            co_return;
        // Asked for only once the instruction is confirmed, so a cancelled dialog costs no request
        // for the models.
        const std::optional<QString> model = co_await storyModel();
        if (!guard)
            co_return;
        if (!model)
            throw ApiRequestException(text(&Texts::scriptNoStoryModel));
        Json body = Json::object();
        body["scene"] = *chosen;
        body["instruction"] = JsonRead::entry(*instruction, "instruction");
        body["model"] = model->toStdString();
        const Json answer = co_await m_inputs.service->writeStudioResource(
            path(studioSegments(u"commands"_s, u"revise-scene"_s)), body);
        if (!guard)
            co_return;
        const Json revised =
            studioMap(JsonRead::entry(JsonRead::entry(answer, "revision"), "scene"));
        // Only the keys in the answer are replaced. A scene {title: A, slugline: S} revised by
        // {title: B} becomes {title: B, slugline: S}, so fields the answer leaves out are not
        // lost.
        for (const auto &[key, value] : revised.items())
            record[key] = value;
        title = text(&Texts::scriptReviewRevision);
    }
    const std::optional<Json> edited =
        co_await m_inputs.editor(m_context, kSceneFields, record, title, kSceneRows);
    if (!guard || !edited)
        co_return;
    // The request carries the whole script in its old order, not just the edited scene. For scenes
    // a, b, c with b chosen it holds a, the edited record, c.
    Json saved = Json::array();
    for (const Json &scene : scenes)
        saved.push_back(JsonRead::entry(scene, "id") == chosenId ? *edited : scene);
    Json body = Json::object();
    body["scenes"] = std::move(saved);
    body["expectedHeadRevisionId"] =
        JsonRead::entry(JsonRead::entry(JsonRead::entry(workspace, "heads"), "story.script"), "id");
    // Data the server keeps, the same in every language.
    body["reason"] = studioFixedText(StudioFixedTexts::kRevisionReasonSceneScript).toStdString();
    co_await m_inputs.service->writeStudioResource(path(studioSegments(u"script-revisions"_s)),
                                                   body);
}

// Takes the page's choice without a request; otherwise the last used model goes before the
// recommended one. None means that neither name was a text, which editScenes reports as an error.
QCoro::Task<std::optional<QString>> StudioScriptEditingActionsState::storyModel()
{
    if (m_inputs.model)
        co_return m_inputs.model;
    Json query = Json::object();
    query["type"] = "chat";
    query["purpose"] = "story";
    query["projectId"] = m_inputs.projectId.toStdString();
    const Json models =
        co_await m_inputs.service->loadStudioResource(studioSegments(u"models"_s), query);
    if (std::optional<QString> lastUsed = textOf(JsonRead::entry(models, "lastUsedModelName")))
        co_return lastUsed;
    co_return textOf(JsonRead::entry(models, "recommendedModelName"));
}

// Needs no workspace, as it starts from a candidate and not from a head. The form opens with
// "light", which has to be one of the values in kIntensities.
QCoro::Task<> StudioScriptEditingActionsState::generateDirection()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    Json initial = Json::object();
    initial["directionBrief"] = "";
    initial["revisionIntensity"] = "light";
    const std::optional<Json> edited = co_await m_inputs.editor(
        m_context, kDirectionFields, initial, text(&Texts::scriptNewDirection), {});
    if (!guard || !edited)
        co_return;
    Json body = Json::object();
    // Read after the dialog, so an update that came while it was open counts. Without a candidate
    // the key is sent as null and not left out.
    body["baseCandidateId"] =
        m_inputs.baseCandidateId ? Json(m_inputs.baseCandidateId->toStdString()) : Json();
    body["directionBrief"] = JsonRead::entry(*edited, "directionBrief");
    body["revisionIntensity"] = JsonRead::entry(*edited, "revisionIntensity");
    // Unlike the scene revision, this looks up no other model; without a choice on the page the
    // key is simply missing from the request.
    if (m_inputs.model)
        body["model"] = m_inputs.model->toStdString();
    co_await m_inputs.service->writeStudioResource(
        path(studioSegments(u"commands"_s, u"generate-story"_s)), body);
}

// The row is a pointer to a member function of the texts. It is resolved on each call, so a change
// of language during an action shows in the next text.
QString StudioScriptEditingActionsState::text(StudioTextRow row) const
{
    return (StudioWorkflowTexts::of(m_context).*row)();
}

void StudioScriptEditingActionsState::tellBusy(bool busy) const
{
    if (m_inputs.onBusy)
        m_inputs.onBusy(busy);
}
