/*
 * Turns the project's assets, visuals, voices and style into service requests and answers the
 * questions that enable those actions. The queries compute their results afresh from m_state on
 * each call; of its own state this code changes just the chosen generation policy, which later
 * generation requests carry. Actions that go on after an await first take a guard from m_state,
 * test it afterwards and stop quietly when it no longer holds. Most edits also name the revision
 * they started from. Failures are not caught here, so they reach whoever awaits the action.
 */
#include "features/studio/studio_assets_stage.h"

#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_asset_dialogs.h"
#include "features/studio/studio_asset_library.h"
#include "features/studio/studio_asset_library_dialog.h"
#include "features/studio/studio_production_dialogs.h"
#include "features/studio/studio_story_workflow_panel_state.h"
#include "features/studio/texts/studio_fixed_texts.h"

#include "core/api/api_request_exception.h"
#include "core/json.h"
#include "platform/controls/select_gallery_image.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view kMediumTypes[] = {"live_action", "2d", "3d", "mixed"};
constexpr std::string_view kRealismLevels[] = {
    "documentary", "cinematic", "stylized_realism", "stylized", "animated"};

// The accessors below return spans over these arrays, which is why they need static storage. The
// "name" entry is special: editDefinition() takes it out of the edited record, since it belongs to
// the asset and not to its definition.
constexpr StudioEditField kAssetFields[] = {
    {.key = "name", .label = &StudioWorkflowTexts::assetFieldName, .required = true},
    {.key = "description", .label = &StudioWorkflowTexts::assetFieldDescription, .lines = 3},
    {.key = "visualDescription",
     .label = &StudioWorkflowTexts::assetFieldVisualDescription,
     .lines = 3},
};

// These keys address the content of a style revision, which editStyle() passes to the form and
// then sends back as the content of a new revision.
constexpr StudioEditField kStyleFields[] = {
    {.key = "source.directorBrief", .label = &StudioWorkflowTexts::styleDirectorBrief, .lines = 3},
    {.key = "medium.type", .label = &StudioWorkflowTexts::styleMedium, .choices = kMediumTypes},
    {.key = "medium.realismLevel",
     .label = &StudioWorkflowTexts::styleRealism,
     .choices = kRealismLevels},
    {.key = "world.productionDesign",
     .label = &StudioWorkflowTexts::styleProductionDesign,
     .lines = 2},
    {.key = "world.wardrobeDirection", .label = &StudioWorkflowTexts::styleWardrobe, .lines = 2},
    {.key = "casting.aesthetic", .label = &StudioWorkflowTexts::styleCasting, .lines = 2},
    {.key = "lighting.keyStyle", .label = &StudioWorkflowTexts::styleLighting, .lines = 2},
    {.key = "color.palette",
     .label = &StudioWorkflowTexts::stylePalette,
     .lines = 2,
     .lineList = true},
    {.key = "cinematography.cameraMovement",
     .label = &StudioWorkflowTexts::styleCameraMovement,
     .lines = 2},
    {.key = "negativeConstraints",
     .label = &StudioWorkflowTexts::styleNegative,
     .lines = 2,
     .lineList = true},
};

// A missing value becomes an explicit JSON null, so the key is still present in the request body.
Json orNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

} // namespace

std::span<const StudioEditField> StudioAssetsStage::assetFields()
{
    return kAssetFields;
}

std::span<const StudioEditField> StudioAssetsStage::styleFields()
{
    return kStyleFields;
}

// The mapping covers three asset types, and any other type falls through to "cinematic_anchor".
// Both the batch request and the single request take their purpose from here, so an asset is
// generated for the same purpose either way.
QString StudioAssetsStage::purpose(const Json &asset)
{
    const QString type = JsonRead::toString(JsonRead::entry(asset, "assetType"));
    if (type == u"character")
        return u"identity_face"_s;
    if (type == u"scene")
        return u"scene_canon"_s;
    if (type == u"prop")
        return u"prop_canon"_s;
    return u"cinematic_anchor"_s;
}

// The type is judged by the file name alone, ignoring case: "Face.PNG" gives image/png, and a name
// with neither known ending gives image/jpeg. The bytes are not inspected.
QString StudioAssetsStage::imageContentType(const QString &fileName)
{
    const QString name = fileName.toLower();
    if (name.endsWith(u".png"))
        return u"image/png"_s;
    if (name.endsWith(u".webp"))
        return u"image/webp"_s;
    return u"image/jpeg"_s;
}

QList<Json> StudioAssetsStage::assets() const
{
    return studioRows(JsonRead::entry(m_state.workspace(), "assets"));
}

QList<Json> StudioAssetsStage::candidatesOf(const QString &assetId) const
{
    return studioRows(JsonRead::entry(m_state.candidates().value(assetId), "candidates"));
}

// An asset with no candidate rows counts as not adopted, because any_of is false for an empty
// list.
bool StudioAssetsStage::hasAdoptedVisual(const QString &assetId) const
{
    const QList<Json> candidates = candidatesOf(assetId);
    return std::any_of(candidates.cbegin(), candidates.cend(), [](const Json &candidate) {
        return JsonRead::entry(candidate, "status") == Json("adopted");
    });
}

// missingVisualBatches() uses this to leave out assets whose generation is still running, so they
// are not requested twice.
bool StudioAssetsStage::candidateActive(const QString &assetId) const
{
    const QList<Json> candidates = candidatesOf(assetId);
    return std::any_of(candidates.cbegin(), candidates.cend(), [](const Json &candidate) {
        return studioJobActive(JsonRead::entry(candidate, "status"));
    });
}

// Style assets are passed over, as they are in missingVisualBatches(), so a project holding only
// those gives false.
bool StudioAssetsStage::missingVisualsEnabled() const
{
    const QList<Json> list = assets();
    return std::any_of(list.cbegin(), list.cend(), [this](const Json &asset) {
        return JsonRead::toString(JsonRead::entry(asset, "assetType")) != u"style" &&
               !hasAdoptedVisual(JsonRead::toString(JsonRead::entry(asset, "id")));
    });
}

// A preview needs a style revision to refer to, and no image of the last preview may still be in
// progress. With no images yet, none_of is true and the revision alone decides.
bool StudioAssetsStage::previewEnabled() const
{
    const QList<Json> images = previewImages();
    return !revisionId().is_null() &&
           std::none_of(images.cbegin(), images.cend(), [](const Json &image) {
               return studioJobActive(JsonRead::entry(image, "status"));
           });
}

QList<Json> StudioAssetsStage::previewImages() const
{
    return studioRows(JsonRead::entry(m_state.stylePreview(), "images"));
}

QList<Json> StudioAssetsStage::adoptedVoices(const QString &assetId) const
{
    QList<Json> adopted;
    for (const Json &profile : m_state.voices()) {
        // Ids are compared as text, and only a JSON true counts as adopted; a string "true" or the
        // number 1 does not.
        if (JsonRead::toString(JsonRead::entry(profile, "assetId")) == assetId &&
            JsonRead::entry(profile, "adopted") == Json(true))
            adopted.append(profile);
    }
    return adopted;
}

// Callers put the result into request bodies as it is and previewEnabled() tests it for null, so
// it stays JSON and is not turned into text.
Json StudioAssetsStage::revisionId() const
{
    return JsonRead::entry(JsonRead::entry(m_state.visual(), "currentRevision"), "id");
}

// Works in two passes: it first collects each asset that is not a style, has no adopted visual and
// has no candidate in progress, then cuts that selection into request bodies. Each body repeats
// the style revision and the policy, since each one is sent as a separate command. If nothing
// qualifies, the result is an empty list.
QList<Json> StudioAssetsStage::missingVisualBatches() const
{
    Json selection = Json::array();
    for (const Json &asset : assets()) {
        const QString id = JsonRead::toString(JsonRead::entry(asset, "id"));
        if (JsonRead::toString(JsonRead::entry(asset, "assetType")) == u"style" ||
            hasAdoptedVisual(id) || candidateActive(id))
            continue;
        Json item = Json::object();
        item["assetId"] = JsonRead::entry(asset, "id");
        item["assetRevisionId"] = JsonRead::entry(JsonRead::entry(asset, "currentRevision"), "id");
        item["purpose"] = purpose(asset).toStdString();
        selection.push_back(std::move(item));
    }
    QList<Json> batches;
    for (std::size_t start = 0; start < selection.size(); start += kBatchSize) {
        Json batch = Json::array();
        // The upper bound is capped at the selection's size, so the last batch may be short. If
        // kBatchSize were 4, ten entries would give batches of 4, 4 and 2, starting at 0, 4 and 8.
        for (std::size_t i = start; i < std::min(selection.size(), start + kBatchSize); ++i)
            batch.push_back(selection[i]);
        Json body = Json::object();
        body["assets"] = std::move(batch);
        body["visualBibleRevisionId"] = revisionId();
        body["generationPolicyId"] = orNull(m_generationPolicyId);
        batches.append(std::move(body));
    }
    return batches;
}

// Carries the same four facts as a batch, but for one asset, whose id goes into the request path
// and not into the body. The asset is not filtered here, so one that already has an adopted visual
// can be generated again.
Json StudioAssetsStage::visualBody(const Json &asset) const
{
    Json body = Json::object();
    body["assetRevisionId"] = JsonRead::entry(JsonRead::entry(asset, "currentRevision"), "id");
    body["purpose"] = purpose(asset).toStdString();
    body["visualBibleRevisionId"] = revisionId();
    body["generationPolicyId"] = orNull(m_generationPolicyId);
    return body;
}

QCoro::Task<> StudioAssetsStage::extract()
{
    co_await m_state.write(studioSegments(u"commands"_s, u"extract-story-assets"_s));
}

QCoro::Task<> StudioAssetsStage::generateMissing()
{
    const auto guard = m_state.guard();
    // The batches are fixed before the first write, so a state change between writes does not
    // alter which assets are sent. They go out one after another, and a failed write ends the loop
    // with the earlier batches already sent.
    const QList<Json> batches = missingVisualBatches();
    for (const Json &body : batches) {
        co_await m_state.write(studioSegments(u"commands"_s, u"generate-asset-candidates"_s), body);
        if (!guard)
            co_return;
    }
}

QCoro::Task<> StudioAssetsStage::generateVisual(Json asset)
{
    co_await m_state.write(studioSegments(u"assets"_s,
                                          JsonRead::toString(JsonRead::entry(asset, "id")),
                                          u"candidates"_s),
                           visualBody(asset));
}

QCoro::Task<> StudioAssetsStage::adoptVisual(QString assetId, QString candidateId)
{
    co_await m_state.write(
        studioSegments(u"assets"_s, assetId, u"candidates"_s, candidateId, u"adopt"_s));
}

// The common last step of both imports: the image is already stored under storageKey, and this
// ties it to the asset's current revision as a candidate.
QCoro::Task<> StudioAssetsStage::importKey(Json asset, QString storageKey)
{
    Json body = Json::object();
    body["assetRevisionId"] = JsonRead::entry(JsonRead::entry(asset, "currentRevision"), "id");
    body["storageKey"] = storageKey.toStdString();
    co_await m_state.write(studioSegments(u"assets"_s,
                                          JsonRead::toString(JsonRead::entry(asset, "id")),
                                          u"candidates"_s,
                                          u"import"_s),
                           std::move(body));
}

// Runs in three steps that depend on each other: pick a local file, upload its bytes, then import
// the storage key the upload answered with. Cancelling the selection ends it without an error,
// whereas an unreadable file, an oversized one or an answer without a key throws.
QCoro::Task<> StudioAssetsStage::importVisual(Json asset)
{
    const auto guard = m_state.guard();
    const std::optional<QString> picked =
        co_await selectGalleryImage(m_state.context(), m_state.inputs().imageSelector);
    if (!guard || !picked)
        co_return;
    QFile file(*picked);
    // The length first: an oversized file is never read.
    if (!file.open(QIODevice::ReadOnly))
        throw ApiRequestException(u"studio_visual_import_failed"_s);
    // A file of exactly kMaximumImageBytes is still accepted.
    if (file.size() > kMaximumImageBytes)
        throw ApiRequestException(u"studio_image_too_large"_s);
    const QByteArray bytes = file.readAll();
    file.close();
    const QString name = QFileInfo(*picked).fileName();
    StudioWorkflowService &service = *m_state.inputs().service;
    const Json answer = co_await service.uploadMediaImage(bytes, name, imageContentType(name));
    if (!guard)
        co_return;
    const QString key = JsonRead::toString(JsonRead::entry(answer, "storageKey"));
    // Without a key there is nothing to attach, so the import stops here and no candidate is
    // requested.
    if (key.isEmpty())
        throw ApiRequestException(u"studio_visual_import_failed"_s);
    co_await importKey(std::move(asset), key);
}

// The first page is loaded before the dialog opens, so a failure there is thrown to the caller.
// Failures of later pages are turned into text by the message callback and shown inside the
// dialog. A new library object is made per call, so paging starts from the beginning each time.
QCoro::Task<> StudioAssetsStage::importLibraryVisual(Json asset)
{
    const auto guard = m_state.guard();
    StudioWorkflowService &service = *m_state.inputs().service;
    auto library = std::make_shared<StudioAssetLibrary>(service);
    co_await library->load();
    if (!guard)
        co_return;
    const std::optional<QString> key = co_await chooseStudioLibraryVisual(
        m_state.context(), library, [this](const std::exception &failure) {
            return m_state.message(failure);
        });
    // A row without a storage key comes back as an empty string and is treated like a cancelled
    // choice.
    if (!guard || !key || key->isEmpty())
        co_return;
    co_await importKey(std::move(asset), *key);
}

QCoro::Task<> StudioAssetsStage::restore(Json missing)
{
    Json body = Json::object();
    body["assetType"] = JsonRead::entry(missing, "assetType");
    body["stableKey"] = JsonRead::entry(missing, "stableKey");
    co_await m_state.write(studioSegments(u"assets"_s, u"missing"_s), std::move(body));
}

// The form edits one flat record, while the service keeps the name apart from the definition. So
// {name: "Mia"} and a definition {description: "tall"} are merged into one record for editing and
// separated again afterwards. The asset is a by-value parameter, which keeps the revision
// reference valid across the awaits.
QCoro::Task<> StudioAssetsStage::editDefinition(Json asset)
{
    const auto guard = m_state.guard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    const Json &revision = JsonRead::entry(asset, "currentRevision");
    Json record = Json::object();
    record["name"] = JsonRead::entry(asset, "name");
    const Json &definition = JsonRead::entry(revision, "definition");
    if (definition.is_object()) {
        // The definition is copied after the name, so a "name" key inside it would replace the
        // asset's own name in the form.
        for (auto it = definition.begin(); it != definition.end(); ++it)
            record[it.key()] = it.value();
    }
    std::optional<Json> edited =
        co_await m_state.edit(texts.assetEditTitle(), record, assetFields());
    if (!guard || !edited)
        co_return;
    // The name has to be read before it is erased, and erased before the rest is moved into
    // "definition"; otherwise it would be lost or sent twice.
    Json name = JsonRead::entry(*edited, "name");
    edited->erase("name");
    Json body = Json::object();
    body["projectId"] = m_state.project().id.toStdString();
    body["name"] = std::move(name);
    body["definition"] = std::move(*edited);
    // This is the revision the form was filled from, not whichever is current when the user
    // finishes.
    body["expectedRevisionId"] = JsonRead::entry(revision, "id");
    body["reason"] =
        studioFixedText(StudioFixedTexts::kRevisionReasonAssetDefinition).toStdString();
    StudioWorkflowService &service = *m_state.inputs().service;
    co_await service.writeStudioResource(
        studioSegments(u"assets"_s, JsonRead::toString(JsonRead::entry(asset, "id"))),
        std::move(body),
        StudioWriteMethod::patch);
}

QCoro::Task<> StudioAssetsStage::remove(Json asset)
{
    const auto guard = m_state.guard();
    const bool confirmed = co_await askStudioAssetRemoval(m_state.context());
    if (!guard || !confirmed)
        co_return;
    Json body = Json::object();
    body["projectId"] = m_state.project().id.toStdString();
    body["expectedRevisionId"] = JsonRead::entry(JsonRead::entry(asset, "currentRevision"), "id");
    StudioWorkflowService &service = *m_state.inputs().service;
    co_await service.writeStudioResource(
        studioSegments(u"assets"_s, JsonRead::toString(JsonRead::entry(asset, "id"))),
        std::move(body),
        StudioWriteMethod::deleteResource);
    // The request goes directly to the service, so the refresh is marked here, after the deletion
    // has succeeded. A thrown failure skips it.
    if (guard)
        m_state.markRefreshPending();
}

// Choosing a voice takes two writes: a put that creates the profile from the catalogue voice, and
// a patch that adopts it. The second needs the profile id from the first one's answer, so they
// cannot be swapped or sent together. If the guard fails in between, the profile has been created
// but is not adopted here.
QCoro::Task<> StudioAssetsStage::chooseVoice(Json asset)
{
    const auto guard = m_state.guard();
    Json query = Json::object();
    query["characterAssetId"] = JsonRead::entry(asset, "id");
    const Json answer = co_await m_state.read(studioSegments(u"voice-catalog"_s), query);
    if (!guard)
        co_return;
    const std::optional<QString> voice = co_await chooseStudioVoice(
        m_state.context(), studioRows(JsonRead::entry(answer, "voices")));
    if (!guard || !voice)
        co_return;
    Json create = Json::object();
    create["assetId"] = JsonRead::entry(asset, "id");
    create["catalogVoiceId"] = voice->toStdString();
    const Json created = co_await m_state.write(
        studioSegments(u"voice-profiles"_s), std::move(create), StudioWriteMethod::put);
    if (!guard)
        co_return;
    Json adopt = Json::object();
    adopt["action"] = "adopt";
    adopt["assetId"] = JsonRead::entry(asset, "id");
    adopt["voiceProfileId"] = JsonRead::entry(JsonRead::entry(created, "profile"), "id");
    co_await m_state.write(
        studioSegments(u"voice-profiles"_s), std::move(adopt), StudioWriteMethod::patch);
}

QCoro::Task<> StudioAssetsStage::audition(QString profileId)
{
    const auto guard = m_state.guard();
    const Json answer =
        co_await m_state.write(studioSegments(u"voice-profiles"_s, profileId, u"audition"_s));
    // The address is opened only if the guard still holds, so a late answer does not open audio
    // for a view that has moved on.
    if (guard)
        m_state.storyboard().openUrl(
            JsonRead::toString(JsonRead::entry(JsonRead::entry(answer, "audition"), "audioUrl")));
}

// Creates a style revision and then adopts it. The current id is read once, before the first
// write, and sent with both requests, so both refer to the same starting point even if the state
// changes meanwhile. If the current revision is r4 and the first answer names r5, the second
// request adopts r5 while still expecting r4.
QCoro::Task<> StudioAssetsStage::reviseStyle(Json content, Json bindings)
{
    const auto guard = m_state.guard();
    const Json expected = revisionId();
    Json body = Json::object();
    body["content"] = std::move(content);
    body["referenceBindings"] = std::move(bindings);
    body["expectedCurrentRevisionId"] = expected;
    const Json answer =
        co_await m_state.write(studioSegments(u"visual-bible"_s, u"revisions"_s), std::move(body));
    if (!guard)
        co_return;
    Json adopt = Json::object();
    adopt["expectedCurrentRevisionId"] = expected;
    co_await m_state.write(studioSegments(u"visual-bible"_s,
                                          JsonRead::toString(JsonRead::entry(
                                              JsonRead::entry(answer, "revision"), "id")),
                                          u"adopt"_s),
                           std::move(adopt));
}

QCoro::Task<> StudioAssetsStage::editStyle()
{
    const auto guard = m_state.guard();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(m_state.context());
    const Json &revision = JsonRead::entry(m_state.visual(), "currentRevision");
    const Json content = studioMap(JsonRead::entry(revision, "content"));
    const std::optional<Json> edited =
        co_await m_state.edit(texts.styleEditTitle(), content, styleFields());
    if (!guard || !edited)
        co_return;
    // The new revision gets its reference bindings from this request, so the existing ones are
    // carried over. Each is cut down to the four keys listed; other keys of the stored binding are
    // not sent.
    Json bindings = Json::array();
    for (const Json &binding : studioRows(JsonRead::entry(revision, "referenceBindings"))) {
        Json reduced = Json::object();
        for (const char *key : {"artifactId", "role", "influence", "rightsDeclaration"})
            reduced[key] = JsonRead::entry(binding, key);
        bindings.push_back(std::move(reduced));
    }
    co_await reviseStyle(*edited, std::move(bindings));
}

QCoro::Task<> StudioAssetsStage::chooseStylePreset()
{
    const auto guard = m_state.guard();
    Json query = Json::object();
    query["recommendedFor"] = m_state.project().id.toStdString();
    StudioWorkflowService &service = *m_state.inputs().service;
    const Json answer =
        co_await service.loadStudioResource(studioSegments(u"style-presets"_s), query);
    if (!guard)
        co_return;
    const QList<Json> presets = studioRows(JsonRead::entry(answer, "presets"));
    const std::optional<QString> chosen =
        co_await chooseStudioStylePreset(m_state.context(), presets);
    if (!guard || !chosen)
        co_return;
    // The dialog returns only an id, so the full row is looked up again in the list it was given.
    // An id that is not found ends the action without a write.
    const auto preset = std::find_if(presets.cbegin(), presets.cend(), [&chosen](const Json &row) {
        return JsonRead::toString(JsonRead::entry(row, "id")) == *chosen;
    });
    if (preset == presets.cend())
        co_return;
    // The preset's profile becomes the whole content, and the empty array means that the
    // references of the current revision are not carried over, unlike in editStyle().
    co_await reviseStyle(JsonRead::entry(*preset, "profile"), Json::array());
}

QCoro::Task<> StudioAssetsStage::generateStylePreview()
{
    const auto guard = m_state.guard();
    Json body = Json::object();
    body["visualBibleRevisionId"] = revisionId();
    body["generationPolicyId"] = orNull(m_generationPolicyId);
    const Json answer =
        co_await m_state.write(studioSegments(u"style-previews"_s), std::move(body));
    // previewImages() and previewEnabled() read what is stored here, so an image still in progress
    // blocks another preview.
    if (guard)
        m_state.setStylePreview(studioMap(JsonRead::entry(answer, "preview")));
}

// The picker gives three outcomes: no value leaves the policy alone, an empty name selects the
// automatic mode, and any other name is sent as a manual override. Despite the picker's name, the
// list it shows comes from a query for image models.
QCoro::Task<> StudioAssetsStage::chooseImageModel()
{
    const auto guard = m_state.guard();
    Json query = Json::object();
    query["type"] = "image";
    query["projectId"] = m_state.project().id.toStdString();
    StudioWorkflowService &service = *m_state.inputs().service;
    const Json answer = co_await service.loadStudioResource(studioSegments(u"models"_s), query);
    if (!guard)
        co_return;
    const std::optional<QString> name = co_await pickStudioVideoModel(
        m_state.context(), studioRows(JsonRead::entry(answer, "models")));
    if (!guard || !name)
        co_return;
    Json body = Json::object();
    // An empty name must be told apart from no value, which has already returned above.
    if (name->isEmpty()) {
        body["selectionMode"] = "automatic";
    } else {
        body["selectionMode"] = "manual";
        body["modelOverride"] = Json::object();
        body["modelOverride"]["modelId"] = name->toStdString();
        body["modelOverride"]["variantId"] = nullptr;
    }
    const Json policy =
        co_await m_state.write(studioSegments(u"generation-policy"_s), std::move(body));
    // The id is remembered only after the policy has been written. From then on the batches,
    // single visuals and style previews send it; until a policy is chosen, an unset id goes out as
    // null.
    if (guard)
        m_generationPolicyId =
            JsonRead::toString(JsonRead::entry(JsonRead::entry(policy, "policy"), "id"));
}
