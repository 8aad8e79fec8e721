/*
 * Answers what the storyboard stage shows from the JSON documents held by the panel state, and
 * turns the user's actions into writes through that same state. The queries filter on each call
 * and cache nothing. The editing actions ask through dialogs, check the result and then send the
 * storyboard as a whole through saveGroups(), together with the revision id it is based on. A
 * stored preflight links checking and producing: checkReadiness() and produceGroup() set it,
 * startBatch() sends its id, and a new storyboard, audio policy or model empties it. Coroutines
 * that use the state after a suspension take a guard beforehand and test it first.
 */
#include "features/studio/studio_storyboard_stage.h"

#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_bindings_dialog.h"
#include "features/studio/studio_production_dialogs.h"
#include "features/studio/studio_story_workflow_panel_state.h"
#include "features/studio/texts/studio_fixed_texts.h"

#include "core/api/api_request_exception.h"
#include "core/json.h"
#include "platform/external_link.h"

#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The strings are sent to the server as they stand. The first one is also what editAudioPolicy()
// preselects for a group without a policy.
constexpr std::string_view kAudioPolicies[] = {"keep_native_all",
                                               "keep_native_ambience_replace_dialogue",
                                               "mute_native_use_post_audio",
                                               "native_video_no_dialogue",
                                               "audio_reference_driven"};

// The keys are the entry names in the group's JSON. Labels are pointers to members of
// StudioWorkflowTexts, not texts, so the tables can be constexpr and are resolved against the
// language in use.
constexpr StudioEditField kGroupFields[] = {
    {.key = "title", .label = &StudioWorkflowTexts::groupTitle, .required = true},
    {.key = "narrativeJob", .label = &StudioWorkflowTexts::groupNarrativeJob, .lines = 2},
    {.key = "feltIntent", .label = &StudioWorkflowTexts::groupFeltIntent, .lines = 2},
    {.key = "targetDurationMs", .label = &StudioWorkflowTexts::groupDuration, .numeric = true},
    {.key = "lightingAndEnvironment", .label = &StudioWorkflowTexts::groupLighting, .lines = 2},
    {.key = "performanceIntent", .label = &StudioWorkflowTexts::groupPerformance, .lines = 2},
    {.key = "continuityLocks",
     .label = &StudioWorkflowTexts::groupContinuity,
     .lines = 2,
     .lineList = true},
};

// The times count from the start of the group, not of the microshot; checkTimings() relies on
// that.
constexpr StudioEditField kMicroshotFields[] = {
    {.key = "microshotKey", .label = &StudioWorkflowTexts::microshotKey, .required = true},
    {.key = "startMs", .label = &StudioWorkflowTexts::microshotStart, .numeric = true},
    {.key = "endMs", .label = &StudioWorkflowTexts::microshotEnd, .numeric = true},
    {.key = "shotSize", .label = &StudioWorkflowTexts::microshotSize},
    {.key = "camera", .label = &StudioWorkflowTexts::microshotCamera},
    {.key = "action", .label = &StudioWorkflowTexts::microshotAction, .lines = 2},
    {.key = "sound", .label = &StudioWorkflowTexts::microshotSound, .lines = 2},
};

// These rows are edited in the same dialog as kGroupFields, which is why the times and the group's
// duration can be checked together afterwards.
constexpr StudioEditRows kMicroshotRows[] = {
    {.key = "microshots",
     .title = &StudioWorkflowTexts::groupMicroshots,
     .fields = kMicroshotFields},
};

// Dialogue has a form of its own, opened once for each microshot after the group's form.
constexpr StudioEditField kDialogueFields[] = {
    {.key = "dialogue", .label = &StudioWorkflowTexts::dialogueSummary, .lines = 2},
};

// "speechType" without choices offers the record editor's four speech types.
constexpr StudioEditField kDialogueLineFields[] = {
    {.key = "speakerStableKey",
     .label = &StudioWorkflowTexts::dialogueSpeakerKey,
     .required = true},
    {.key = "speakerName", .label = &StudioWorkflowTexts::dialogueSpeakerName, .required = true},
    {.key = "text", .label = &StudioWorkflowTexts::dialogueText, .lines = 2, .required = true},
    {.key = "speechType", .label = &StudioWorkflowTexts::dialogueSpeechType},
    {.key = "emotion", .label = &StudioWorkflowTexts::dialogueEmotion},
    {.key = "startMs", .label = &StudioWorkflowTexts::microshotStart, .numeric = true},
    {.key = "endMs", .label = &StudioWorkflowTexts::microshotEnd, .numeric = true},
};

// The lines' times are on the group's time line too, and checkDialogue() compares them directly
// with the microshot's.
constexpr StudioEditRows kDialogueRows[] = {
    {.key = "dialogueLines",
     .title = &StudioWorkflowTexts::dialogueLines,
     .fields = kDialogueLineFields},
};

constexpr StudioEditField kAudioPolicyFields[] = {
    {.key = "policy", .label = &StudioWorkflowTexts::audioPolicyField, .choices = kAudioPolicies},
};

// A null entry counts as absent, so the defaults in saveGroups() replace it.
bool absent(const Json &map, const char *key)
{
    return JsonRead::entry(map, key).is_null();
}

// Numbers by value, so 1000 and 1000.0 are the same time.
std::optional<double> numberOf(const Json &value)
{
    // Text such as "1000" is no number here, and both checks below treat a missing number as a
    // failure.
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// The microshots tile the group from 0: each starts where the previous ended (cut to a whole
// number) and ends after it; the last ends at the group's duration.
void checkTimings(const Json &group, const StudioWorkflowTexts &texts)
{
    // With microshots 0 to 1500 and 1500 to 4000 the cursor goes 0, 1500, 4000, and a group
    // duration of 4000 passes. A second start of 1600 fails the continuity test, a duration of
    // 5000 the end test. Without microshots the cursor stays 0, so only a duration of 0 passes.
    double cursor = 0;
    for (const Json &microshot : studioRows(JsonRead::entry(group, "microshots"))) {
        const std::optional<double> start = numberOf(JsonRead::entry(microshot, "startMs"));
        const std::optional<double> end = numberOf(JsonRead::entry(microshot, "endMs"));
        if (!start || *start != cursor || !end || *end <= cursor)
            throw ApiRequestException(texts.timingContinuity());
        // An end of 1500.6 moves the cursor to 1500, so the next microshot must start at exactly
        // 1500.
        cursor = std::trunc(*end);
    }
    const std::optional<double> duration = numberOf(JsonRead::entry(group, "targetDurationMs"));
    if (!duration || *duration != cursor)
        throw ApiRequestException(texts.timingGroupEnd());
}

// Each line must lie within its microshot and last longer than nothing; the borders count as
// inside. In a microshot from 1500 to 4000, a line from 1500 to 4000 passes and one from 1400 to
// 2000 throws. Lines may overlap, and a microshot without lines needs no times here.
void checkDialogue(const Json &microshot, const StudioWorkflowTexts &texts)
{
    const std::optional<double> shotStart = numberOf(JsonRead::entry(microshot, "startMs"));
    const std::optional<double> shotEnd = numberOf(JsonRead::entry(microshot, "endMs"));
    for (const Json &line : studioRows(JsonRead::entry(microshot, "dialogueLines"))) {
        const std::optional<double> start = numberOf(JsonRead::entry(line, "startMs"));
        const std::optional<double> end = numberOf(JsonRead::entry(line, "endMs"));
        if (!start || !end || !shotStart || !shotEnd || *start < *shotStart || *end > *shotEnd ||
            *end <= *start)
            throw ApiRequestException(texts.timingDialogue());
    }
}

} // namespace

// The spans returned here and below point into static tables, so callers may keep them.
std::span<const StudioEditField> StudioStoryboardStage::groupFields()
{
    return kGroupFields;
}

std::span<const StudioEditRows> StudioStoryboardStage::microshotRows()
{
    return kMicroshotRows;
}

std::span<const StudioEditField> StudioStoryboardStage::dialogueFields()
{
    return kDialogueFields;
}

std::span<const StudioEditRows> StudioStoryboardStage::dialogueRows()
{
    return kDialogueRows;
}

std::span<const StudioEditField> StudioStoryboardStage::audioPolicyFields()
{
    return kAudioPolicyFields;
}

// Looks at the jobs that draft the storyboard; those that produce video are counted by
// productionActive(). No jobs means false.
bool StudioStoryboardStage::generating() const
{
    const QList<Json> jobs =
        studioRows(JsonRead::entry(m_state.workspace(), "storyboardGenerationJobs"));
    return std::any_of(jobs.cbegin(), jobs.cend(), [](const Json &job) {
        return studioJobActive(JsonRead::entry(job, "status"));
    });
}

// At most the first three, in the order the workspace lists them.
QList<Json> StudioStoryboardStage::generationJobs() const
{
    return studioRows(JsonRead::entry(m_state.workspace(), "storyboardGenerationJobs")).mid(0, 3);
}

QList<Json> StudioStoryboardStage::suggestedCandidates() const
{
    QList<Json> candidates = studioRows(JsonRead::entry(m_state.workspace(), "candidates"));
    // Filters the copied list, so the workspace itself keeps all candidates. One without a status
    // is dropped as well.
    candidates.removeIf([](const Json &candidate) {
        return JsonRead::entry(candidate, "status") != Json("suggested");
    });
    return candidates;
}

QList<Json> StudioStoryboardStage::groups() const
{
    return studioRows(JsonRead::entry(m_state.workspace(), "groups"));
}

QList<Json> StudioStoryboardStage::groupJobs(const Json &group) const
{
    const Json &id = JsonRead::entry(group, "id");
    QList<Json> jobs = studioRows(JsonRead::entry(m_state.production(), "jobs"));
    jobs.removeIf(
        [&id](const Json &job) { return JsonRead::entry(job, "generationGroupId") != id; });
    return jobs;
}

// A take counts for a group when it was generated for it or lists it as available. For group "g1",
// a take of "g2" stays if its availableInGroupIds contains "g1" and is removed otherwise.
QList<Json> StudioStoryboardStage::groupTakes(const Json &group) const
{
    const Json &id = JsonRead::entry(group, "id");
    QList<Json> takes = studioRows(JsonRead::entry(m_state.production(), "takes"));
    takes.removeIf([&id](const Json &take) {
        const Json &available = JsonRead::entry(take, "availableInGroupIds");
        // The list may be missing, so its type is tested before it is searched; the take then
        // depends on its own group id alone.
        const bool listed = available.is_array() &&
                            std::find(available.begin(), available.end(), id) != available.end();
        return JsonRead::entry(take, "generationGroupId") != id && !listed;
    });
    return takes;
}

bool StudioStoryboardStage::groupActive(const Json &group) const
{
    const QList<Json> jobs = groupJobs(group);
    return std::any_of(jobs.cbegin(), jobs.cend(), [](const Json &job) {
        return studioJobActive(JsonRead::entry(job, "status"));
    });
}

// Covers the jobs of all groups, unlike groupActive(); one running job anywhere holds back the
// batch.
bool StudioStoryboardStage::productionActive() const
{
    const QList<Json> jobs = studioRows(JsonRead::entry(m_state.production(), "jobs"));
    return std::any_of(jobs.cbegin(), jobs.cend(), [](const Json &job) {
        return studioJobActive(JsonRead::entry(job, "status"));
    });
}

bool StudioStoryboardStage::takeSelected(const Json &group, const Json &take) const
{
    const Json &selected = JsonRead::entry(m_state.production(), "selectedTakeByGroup");
    const QString groupId = JsonRead::toString(JsonRead::entry(group, "id"));
    // The temporary string lives until the end of this statement, which is as long as the key
    // pointer is needed.
    const Json &chosen = JsonRead::entry(selected, groupId.toStdString().c_str());
    // The null test matters: without it, a group with no selection would match a take with no id,
    // since two nulls compare equal.
    return !chosen.is_null() && chosen == JsonRead::entry(take, "id");
}

// produceGroup() stores its preflight in the same place as checkReadiness(), so the scope is
// tested as well as the status: a ready check of a single group must not start the batch.
bool StudioStoryboardStage::batchEnabled() const
{
    const Json &preflight = m_state.preflight();
    return JsonRead::entry(preflight, "status") == Json("ready") &&
           JsonRead::entry(preflight, "scope") != Json("single") && !productionActive();
}

// Builds the text for the cost question. A missing pricing still gives a line, with "USD" as the
// currency and a dash for the amount.
QString StudioStoryboardStage::costLine(const Json &preflight) const
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    const Json &pricing = JsonRead::entry(preflight, "pricing");
    const Json &currency = JsonRead::entry(pricing, "currency");
    const Json &total = JsonRead::entry(pricing, "totalEstimatedCostUsd");
    // As sent: a number as the JSON layer writes it, a text without its quotes.
    QString amount = u"—"_s;
    // A total sent as the text "1.20" appears as 1.20, keeping its last zero; going through the
    // JSON writer would add the quotes.
    if (total.is_string())
        amount = JsonRead::toString(total);
    else if (!total.is_null())
        amount = utf8Text(toJsonBytes(total));
    return texts.productionCost(currency.is_string() ? JsonRead::toString(currency) : u"USD"_s,
                                amount);
}

QString StudioStoryboardStage::modelLine() const
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    const QString &name = m_state.requestedModelName();
    return name.isEmpty() ? texts.productionModelAutomatic() : texts.productionModel(name);
}

// With a group id the preflight covers that group; without one the key is left out. The model name
// is left out too when none was chosen, the case modelLine() shows as automatic.
Json StudioStoryboardStage::preflightBody(const std::optional<Json> &groupId) const
{
    Json body = Json::object();
    if (groupId)
        body["generationGroupId"] = *groupId;
    const Json &aspect = JsonRead::entry(m_state.project().metadata, "aspectRatio");
    body["aspectRatio"] = aspect.is_null() ? Json("16:9") : aspect;
    if (!m_state.requestedModelName().isEmpty())
        body["requestedModelName"] = m_state.requestedModelName().toStdString();
    return body;
}

// The id of the revision the workspace holds now. Read it when the body is built, as a later load
// of the workspace can change it.
Json StudioStoryboardStage::revisionHead() const
{
    return JsonRead::entry(JsonRead::entry(m_state.workspace(), "revision"), "id");
}

// Requests a draft with groups of at most 12 seconds. The stored preflight is kept, as the
// storyboard changes only once a candidate is adopted.
QCoro::Task<> StudioStoryboardStage::generate()
{
    Json body = Json::object();
    body["maxGroupDurationSeconds"] = 12;
    co_await m_state.write(studioSegments(u"commands"_s, u"generate-storyboard"_s),
                           std::move(body));
}

QCoro::Task<> StudioStoryboardStage::adopt(QString candidateId)
{
    const auto guard = m_state.guard();
    Json body = Json::object();
    body["expectedStoryboardHead"] = revisionHead();
    co_await m_state.write(studioSegments(u"storyboard-candidates"_s, candidateId, u"adopt"_s),
                           std::move(body));
    // The preflight was made for the storyboard just replaced. Emptying it turns batchEnabled()
    // off until the next check. If the write throws, this is not reached and the preflight stays.
    if (guard)
        m_state.setPreflight(Json::object());
}

// Asks for the group first, then for the dialogue of each microshot in turn. Nothing is written
// before the last dialog is confirmed, so closing one of them or failing a check drops the whole
// edit.
QCoro::Task<> StudioStoryboardStage::editGroup(Json group)
{
    const auto guard = m_state.guard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    std::optional<Json> edited =
        co_await m_state.edit(texts.storyboardEditGroup(), group, groupFields(), microshotRows());
    if (!guard || !edited)
        co_return;
    // Must come before the dialogue dialogs, because the lines are measured against the microshot
    // times accepted here.
    checkTimings(*edited, texts);
    Json microshots = Json::array();
    // Works on copies and collects them in a new array, which replaces the old one only after all
    // dialogs are done.
    for (Json microshot : studioRows(JsonRead::entry(*edited, "microshots"))) {
        const std::optional<Json> dialogue = co_await m_state.edit(
            texts.shotDialogueTitle(JsonRead::toString(JsonRead::entry(microshot, "microshotKey"))),
            microshot,
            dialogueFields(),
            dialogueRows());
        if (!guard || !dialogue)
            co_return;
        // Reads the microshot's startMs and endMs from the dialog's result, so the edit has to
        // hand them back along with the lines.
        checkDialogue(*dialogue, texts);
        // Merges key by key: entries the dialog did not return stay as they were in the microshot.
        for (const auto &[key, value] : dialogue->items())
            microshot[key] = value;
        microshots.push_back(std::move(microshot));
    }
    (*edited)["microshots"] = std::move(microshots);
    // The local variable hides the method of the same name even in its own initialiser, hence
    // this->. The list is fetched after the dialogs, so the other groups are as the workspace has
    // them now.
    QList<Json> groups = this->groups();
    for (Json &row : groups) {
        if (JsonRead::entry(row, "id") == JsonRead::entry(group, "id"))
            row = *edited;
    }
    co_await saveGroups(std::move(groups));
}

QCoro::Task<> StudioStoryboardStage::editBindings(Json group)
{
    const auto guard = m_state.guard();
    const std::optional<Json> bindings =
        co_await StudioBindingsDialog::ask(m_state, JsonRead::entry(group, "assetBindings"));
    if (!guard || !bindings)
        co_return;
    // Only the bindings of the matching group change, but the full list is passed on because
    // saveGroups() replaces all groups of the revision.
    QList<Json> groups = this->groups();
    for (Json &row : groups) {
        if (JsonRead::entry(row, "id") == JsonRead::entry(group, "id"))
            row["assetBindings"] = *bindings;
    }
    co_await saveGroups(std::move(groups));
}

// Sends a complete new revision: the current content as the base, a few fixed entries, and the
// given groups in list order. Both group editors end here.
QCoro::Task<> StudioStoryboardStage::saveGroups(QList<Json> groups)
{
    const auto guard = m_state.guard();
    // Set on a copy: present keys keep their places, new ones go last.
    Json content =
        studioMap(JsonRead::entry(JsonRead::entry(m_state.workspace(), "revision"), "content"));
    content["storyboardVersion"] = 1;
    // A title already in the content wins; the project's title only fills a gap.
    content["title"] = absent(content, "title") ? Json(m_state.project().title.toStdString())
                                                : Json(content["title"]);
    content["plannerVersion"] = "storyboard-planner-v1";
    content["textOnly"] = true;
    content["staticPreviewsGenerated"] = false;
    content["assumptions"] =
        absent(content, "assumptions") ? Json::array() : Json(content["assumptions"]);
    Json sent = Json::array();
    for (Json group : groups) {
        // The id and the position are entries of the workspace's rows and are left out of the
        // revision; the order of the array remains.
        group.erase("id");
        group.erase("position");
        // The contains() test comes first because operator[] would add a null entry to a group
        // that has no bindings.
        if (group.contains("assetBindings") && group["assetBindings"].is_array()) {
            for (Json &binding : group["assetBindings"]) {
                if (binding.is_object()) {
                    // The asset's name and description are dropped from each binding; its
                    // remaining entries are sent unchanged.
                    binding.erase("assetName");
                    binding.erase("promptDescription");
                }
            }
        }
        sent.push_back(std::move(group));
    }
    content["groups"] = std::move(sent);
    // Has to run before the body is built, which repeats this id beside the content. It falls back
    // to the current "story.script" head.
    if (absent(content, "sourceScriptRevisionId")) {
        content["sourceScriptRevisionId"] = JsonRead::entry(
            JsonRead::entry(JsonRead::entry(m_state.visual(), "heads"), "story.script"), "id");
    }
    Json body = Json::object();
    // Copied, not moved, because the content is read once more for the script revision below.
    body["content"] = content;
    body["expectedStoryboardHead"] = revisionHead();
    body["sourceScriptRevisionId"] = content["sourceScriptRevisionId"];
    body["reason"] = studioFixedText(StudioFixedTexts::kRevisionReasonTextStoryboard).toStdString();
    co_await m_state.write(studioSegments(u"storyboard-revisions"_s), std::move(body));
    if (guard)
        m_state.setPreflight(Json::object());
}

QCoro::Task<> StudioStoryboardStage::editAudioPolicy(Json group)
{
    const auto guard = m_state.guard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    // These references point into the group, a by-value parameter that lives in the coroutine's
    // frame, so they stay valid across the dialog.
    const Json &metadata = JsonRead::entry(group, "metadata");
    const Json &policy = JsonRead::entry(metadata, "audioPolicy");
    Json value = Json::object();
    value["policy"] = policy.is_null() ? Json("keep_native_all") : policy;
    const std::optional<Json> edited =
        co_await m_state.edit(texts.audioPolicy(), value, audioPolicyFields());
    if (!guard || !edited)
        co_return;
    const Json &settings = JsonRead::entry(metadata, "audioSettings");
    Json body = Json::object();
    body["policy"] = JsonRead::entry(*edited, "policy");
    // The dialog edits only the policy. The settings travel in the same request and are returned
    // as they were, or as an empty object.
    body["settings"] = settings.is_null() ? Json::object() : settings;
    co_await m_state.write(studioSegments(u"generation-groups"_s,
                                          JsonRead::toString(JsonRead::entry(group, "id")),
                                          u"audio-policy"_s),
                           std::move(body),
                           StudioWriteMethod::put);
    if (guard)
        m_state.setPreflight(Json::object());
}

// Runs a preflight for this one group, asks the user to accept its cost, then starts production.
// hadTakes only selects the command: a retake when the group has takes already, a first start
// otherwise.
QCoro::Task<> StudioStoryboardStage::produceGroup(Json group, bool hadTakes)
{
    const auto guard = m_state.guard();
    const Json groupId = JsonRead::entry(group, "id");
    const Json answer = co_await m_state.write(
        studioSegments(u"commands"_s, u"preflight-production"_s), preflightBody(groupId));
    if (!guard)
        co_return;
    const Json preflight = studioMap(JsonRead::entry(answer, "preflight"));
    // Stored before the status is tested, so a preflight that is not ready is kept in the state as
    // well.
    m_state.setPreflight(preflight);
    if (JsonRead::entry(preflight, "status") != Json("ready"))
        co_return;
    const bool confirmed =
        co_await askStudioProductionStart(m_state.context(), costLine(preflight));
    if (!guard || !confirmed)
        co_return;
    Json body = Json::object();
    body["generationGroupId"] = groupId;
    // Ties the start to the preflight whose cost the user has just confirmed.
    body["preflightId"] = JsonRead::entry(preflight, "preflightId");
    co_await m_state.write(
        studioSegments(u"commands"_s,
                       hadTakes ? u"retake-production-group"_s : u"start-production"_s),
        std::move(body));
}

QCoro::Task<> StudioStoryboardStage::retryJob(QString jobId)
{
    co_await m_state.write(studioSegments(u"production-jobs"_s, jobId, u"retry"_s));
}

QCoro::Task<> StudioStoryboardStage::preview(Json take)
{
    const QString url = JsonRead::toString(JsonRead::entry(take, "previewUrl"));
    // The raw preview is used only when the take has no finished one. With neither, openUrl() gets
    // an empty text and throws.
    openUrl(url.isEmpty() ? JsonRead::toString(JsonRead::entry(take, "rawPreviewUrl")) : url);
    // Makes the function a coroutine although it awaits nothing; without it there would be no task
    // to return. An exception from openUrl() then reaches whoever awaits the task.
    co_return;
}

QCoro::Task<> StudioStoryboardStage::generateDubbing(QString takeId)
{
    const auto guard = m_state.guard();
    const Json answer =
        co_await m_state.write(studioSegments(u"takes"_s, takeId, u"dubbing-preview"_s));
    const QString url =
        JsonRead::toString(JsonRead::entry(JsonRead::entry(answer, "variant"), "previewUrl"));
    // An answer without an address opens nothing and is no error here, whereas playDubbing()
    // passes an empty one on and openUrl() throws.
    if (guard && !url.isEmpty())
        openUrl(url);
}

QCoro::Task<> StudioStoryboardStage::playDubbing(Json take)
{
    openUrl(
        JsonRead::toString(JsonRead::entry(JsonRead::entry(take, "dubbingPreview"), "previewUrl")));
    co_return;
}

QCoro::Task<> StudioStoryboardStage::selectTake(QString groupId, QString takeId)
{
    co_await m_state.write(
        studioSegments(u"generation-groups"_s, groupId, u"takes"_s, takeId, u"select"_s));
}

// Sends the head like the other storyboard changes and empties the preflight afterwards, so
// readiness has to be checked again.
QCoro::Task<> StudioStoryboardStage::materialize()
{
    const auto guard = m_state.guard();
    Json body = Json::object();
    body["expectedStoryboardHead"] = revisionHead();
    co_await m_state.write(studioSegments(u"commands"_s, u"materialize-storyboard-bindings"_s),
                           std::move(body));
    if (guard)
        m_state.setPreflight(Json::object());
}

QCoro::Task<> StudioStoryboardStage::chooseModel()
{
    const auto guard = m_state.guard();
    Json query = Json::object();
    query["type"] = "video";
    query["projectId"] = m_state.project().id.toStdString();
    StudioWorkflowService &service = *m_state.inputs().service;
    const Json answer = co_await service.loadStudioResource(studioSegments(u"models"_s), query);
    if (!guard)
        co_return;
    const QList<Json> models = studioRows(JsonRead::entry(answer, "models"));
    // The list is kept in the state even if the picker is then closed.
    m_state.setVideoModels(models);
    const std::optional<QString> name = co_await pickStudioVideoModel(m_state.context(), models);
    if (!guard || !name)
        co_return;
    m_state.setRequestedModelName(*name);
    // The model name is part of the preflight request, so a result obtained with another model no
    // longer applies.
    m_state.setPreflight(Json::object());
}

// Checks the storyboard without naming a group and stores the outcome. Nothing starts here;
// startBatch() does that with the stored id.
QCoro::Task<> StudioStoryboardStage::checkReadiness()
{
    const auto guard = m_state.guard();
    const Json answer = co_await m_state.write(
        studioSegments(u"commands"_s, u"preflight-production"_s), preflightBody(std::nullopt));
    if (guard)
        m_state.setPreflight(studioMap(JsonRead::entry(answer, "preflight")));
}

// Does not test batchEnabled() itself, so the caller has to before starting.
QCoro::Task<> StudioStoryboardStage::startBatch()
{
    Json body = Json::object();
    body["preflightId"] = JsonRead::entry(m_state.preflight(), "preflightId");
    co_await m_state.write(studioSegments(u"commands"_s, u"start-production"_s), std::move(body));
}

// Opens web links only. The scheme is tested first, so a "file" link or an empty text never
// reaches openExternalLink(). A refused link and one the platform fails to open end in the same
// message.
void StudioStoryboardStage::openUrl(const QString &url) const
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool web = parsed.isValid() && (scheme == u"http" || scheme == u"https");
    if (!web || !openExternalLink(url))
        throw ApiRequestException(StudioWorkflowTexts::of(m_state.context()).previewUnavailable());
}
