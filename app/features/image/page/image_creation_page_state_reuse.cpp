/*
 * Analyses virtual styling images, refines a finished look, and rebuilds the page's settings from
 * an earlier look or a stored template. The asynchronous methods check after a wait that the page
 * state still exists and that their token or the open page still holds before they write to it.
 * Stored JSON is read through tolerant helpers, so missing or unknown values fall back to a
 * default or the present setting. Settings are edited on a copy and assigned back in one step
 * before listeners are notified.
 */
#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_service.h"
#include "features/image/page/image_option_keys.h"
#include "features/image/page/image_text_input_dialog.h"

#include "core/app_clock.h"
#include "core/cancel_token.h"
#include "core/strings/app_strings.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace ImageStudio;
namespace Keys = ImageStudio::ImageOptionKeys;

namespace {

// Longest text the refine dialog accepts.
constexpr qsizetype kMaxDirections = 2000;
// Product findings below this are ignored; exactly 0.5 still counts.
constexpr double kMinConfidence = 0.5;

// Looks up a key without throwing: a value that is not an object, or lacks the key, gives a shared
// null, so lookups can be nested. The result refers into the given object, which must therefore
// outlive it.
const Json &field(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

// get<std::string>() throws on any other JSON type, so those become an empty string here.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Caps how many references a template may restore. A template with six ordinary references keeps
// only the first for expandImage and the first four for virtualStyling.
int templateReferenceLimit(ImageScenario scenario)
{
    switch (scenario) {
    case ImageScenario::textToImage:
    case ImageScenario::productReshoot:
        return 10;
    case ImageScenario::expandImage:
    case ImageScenario::varyImage:
        return 1;
    default:
        return 4;
    }
}

} // namespace

// Started detached by addReference(). It creates an analysis job and polls it until it succeeds,
// fails, outlasts kAnalysisPatience or the token goes stale. A product image that cannot be judged
// leaves the settings alone, while a styling model image ends as unable_to_verify. The image is
// taken by value because the caller's reference may be gone after the first wait.
QCoro::Task<> ImageCreationPageState::analyzeVirtualReference(UploadedReferenceImage image,
                                                              bool stylingModel)
{
    QPointer<ImageCreationPageState> self(this);
    // These are read before the first suspension, so the loop can go on using them without
    // touching a destroyed page state.
    const qint64 token = m_generationToken;
    const std::shared_ptr<CancelToken> cancel = m_generationTicket.token();
    ImageService &images = m_images;
    AppClock &clock = m_clock;
    const std::chrono::milliseconds interval = m_follower.interval();
    const QString purpose =
        stylingModel ? u"virtual_styling_model"_s : u"virtual_styling_product"_s;
    bool decided = false;
    try {
        QCoro::Task<QString> start = images.createVirtualStylingAnalysis(locale(), purpose, image);
        const QString id = co_await std::move(start);
        // Patience is counted from the moment the job exists, not from the upload.
        const AppClock::TimePoint started = clock.monotonicNow();
        // The wait comes before each poll, so a new job gets one interval before it is first asked
        // about.
        while (self && self->isCurrent(token)) {
            QCoro::Task<> pause = clock.wait(interval, cancel);
            co_await std::move(pause);
            if (!self || !self->isCurrent(token))
                break;
            QCoro::Task<MaterialAnalysisStatus> poll = images.loadMaterialAnalysis(id);
            const MaterialAnalysisStatus status = co_await std::move(poll);
            if (status.status == u"failed")
                break;
            if (status.status == u"succeeded") {
                // Set before the checks below, so a finished job never falls through to the
                // unable_to_verify step, even when its findings are not used.
                decided = true;
                if (!self || !self->isCurrent(token))
                    break;
                // Missing findings become an empty object, which gives unable_to_verify for a
                // model image and no change for a product image.
                const Json findings = status.virtualStyling.value_or(Json::object());
                ImageScenarioSettings settings = m_settings;
                if (stylingModel) {
                    // The user may have chosen another model image during the wait, and findings
                    // for the old one must not be applied to it.
                    if (!settings.stylingModelReference ||
                        settings.stylingModelReference->storageKey != image.storageKey)
                        break;
                    const QString assessment = textOf(field(findings, "adultAssessment"));
                    // Only the two known verdicts are passed on. A missing adultAssessment, for
                    // example, reads as an empty string and becomes unable_to_verify.
                    settings.stylingModelAssessment =
                        assessment == u"supported_adult" || assessment == u"unsupported"
                            ? assessment
                            : u"unable_to_verify"_s;
                } else {
                    const std::optional<QString> category =
                        Keys::recognised(field(findings, "category"), Keys::stylingProductTypes());
                    const Json &confidence = field(findings, "confidence");
                    // All three must hold: a known category, a numeric confidence and at least
                    // kMinConfidence. A known category with confidence 0.4 leaves the settings as
                    // they were.
                    if (!category || !confidence.is_number() ||
                        confidence.get<double>() < kMinConfidence)
                        break;
                    settings.stylingProductCategory = *category;
                    const std::optional<QString> kind = Keys::recognised(
                        field(findings, "apparelKind"), Keys::stylingApparelKinds());
                    // The apparel kind matters only for apparel; for a bag the earlier kind is
                    // kept.
                    if (*category == u"apparel" && kind)
                        settings.stylingApparelKind = *kind;
                }
                m_settings = settings;
                Q_EMIT changed();
                break;
            }
            // Tested after a poll, so at least one poll takes place, and the total can exceed the
            // limit by one interval plus a request.
            if (clock.monotonicNow() - started > kAnalysisPatience)
                break;
        }
    } catch (...) {
        // Only the styling model's assessment tells of a failed analysis, below.
    }
    if (decided || !stylingModel || !self || !self->isCurrent(token))
        co_return;
    // Replaces the checking state that addReference() set, but only if the same image is still in
    // the slot.
    if (m_settings.stylingModelReference &&
        m_settings.stylingModelReference->storageKey == image.storageKey) {
        ImageScenarioSettings settings = m_settings;
        settings.stylingModelAssessment = u"unable_to_verify"_s;
        m_settings = settings;
        Q_EMIT changed();
    }
}

// Gets the user's wording for a refinement, from the injected function if there is one, otherwise
// from a text dialog. An empty optional means there is nothing to refine.
QCoro::Task<std::optional<QString>> ImageCreationPageState::requestRefineDirections()
{
    if (m_refineDirections) {
        QCoro::Task<std::optional<QString>> request = m_refineDirections();
        co_return co_await std::move(request);
    }
    if (!m_dialogContext)
        co_return std::nullopt;
    const ImageTexts inline_ = texts();
    ImageTextInputDialog::Options options;
    options.title = inline_.refineLookLabel();
    options.hint = inline_.refineDirectionsHint();
    options.cancelLabel = inline_.cancelLabel();
    options.confirmLabel = inline_.refineLookLabel();
    options.maxLength = kMaxDirections;
    // Text of spaces only is refused, and accepted text is trimmed, so "  softer light " comes
    // back as "softer light".
    options.accept = [](const QString &text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    };
    options.minLines = 3;
    options.maxLines = 6;
    QCoro::Task<std::optional<QString>> dialog =
        ImageTextInputDialog::request(m_dialogContext, std::move(options));
    co_return co_await std::move(dialog);
}

// Creates a new look from the first result of an existing one, following the user's directions.
// The new item is added to the batch list before it is submitted, so it shows while it runs, and
// finishBatch() closes the run.
QCoro::Task<> ImageCreationPageState::refineVirtualLook(ImageBatchItem item)
{
    // Used both before and after the dialog. It reads members through this, so after the wait self
    // has to be tested first.
    const auto ready = [this](const ImageBatchItem &look) {
        return m_open && m_selectedModel && !look.results.isEmpty() &&
               look.results.constFirst().storageKey && !m_references.isEmpty() && !m_generating &&
               !readOnly();
    };
    if (!ready(item))
        co_return;
    QPointer<ImageCreationPageState> self(this);
    QCoro::Task<std::optional<QString>> ask = requestRefineDirections();
    const std::optional<QString> directions = co_await std::move(ask);
    // Anything may have changed while the dialog was open.
    if (!self || !directions || !ready(item))
        co_return;

    const QString batchId = uuidV4();
    ImageBatchItem refined;
    // The id is the batch id plus the look's index, which is 0 because the batch has a single
    // look.
    refined.id = batchId + u":0"_s;
    refined.label = texts().refineLookLabel();
    // Starts from the source look's configuration so that its styling choices carry over; only the
    // four keys below are replaced.
    refined.scenarioConfig = item.scenarioConfig.is_object() ? item.scenarioConfig : Json::object();
    refined.scenarioConfig["mode"] = "refine";
    refined.scenarioConfig["batchId"] = batchId;
    refined.scenarioConfig["lookIndex"] = 0;
    refined.scenarioConfig["lookCount"] = 1;

    // Taken after the dialog, so it belongs to the state that ready() has just confirmed.
    const qint64 token = m_generationToken;
    // Set before the submission suspends, so that methods which test m_generating refuse to start
    // beside this run.
    m_generating = true;
    QList<ImageBatchItem> items = m_batchItems;
    items.append(refined);
    m_batchItems = items;
    Q_EMIT changed();

    Json references = Json::array();
    // The optional key can be dereferenced because ready() confirmed it and nothing has suspended
    // since. The same holds for m_selectedModel and the first reference below.
    references.push_back(
        {{"storageKey", *item.results.constFirst().storageKey}, {"role", "composition_source"}});
    references.push_back(
        {{"storageKey", m_references.constFirst().storageKey}, {"role", "product_primary"}});
    // The model image is sent only if the source look was made with one and the slot is still
    // filled. Otherwise the request carries two references instead of three.
    if (textOf(field(item.scenarioConfig, "modelSource")) == u"reference" &&
        m_settings.stylingModelReference) {
        references.push_back({{"storageKey", m_settings.stylingModelReference->storageKey},
                              {"role", "model_identity"}});
    }
    QCoro::Task<> submit = submitBatchItem(refined,
                                           1,
                                           token,
                                           *m_selectedModel,
                                           *directions,
                                           references,
                                           ImageScenario::virtualStyling);
    co_await std::move(submit);
    if (!self)
        co_return;
    QCoro::Task<> finish = finishBatch(token);
    co_await std::move(finish);
}

// Copies the options of an earlier look into the settings for the next run, without starting one.
// An option that is missing or no longer known keeps its present value.
void ImageCreationPageState::createVirtualVariant(const ImageBatchItem &item)
{
    const Json &config = item.scenarioConfig;
    ImageScenarioSettings settings = m_settings;
    settings.stylingProductCategory = Keys::recognisedOr(field(config, "productCategory"),
                                                         Keys::stylingProductTypes(),
                                                         settings.stylingProductCategory);
    settings.stylingApparelKind = Keys::recognisedOr(
        field(config, "apparelKind"), Keys::stylingApparelKinds(), settings.stylingApparelKind);
    settings.stylingModelSource = Keys::recognisedOr(
        field(config, "modelSource"), Keys::stylingModelSources(), settings.stylingModelSource);
    settings.stylingModelPresetId = Keys::recognisedOr(
        field(config, "modelPresetId"), Keys::stylingModelPresets(), settings.stylingModelPresetId);
    settings.stylingMakeup = Keys::recognisedOr(
        field(config, "makeupKey"), Keys::stylingMakeups(), settings.stylingMakeup);
    // Settings hold lists of scenes and lightings, but a look has one of each, so the list shrinks
    // to one entry. With an unknown sceneKey the first current scene remains; value(0) gives an
    // empty string if there is none.
    settings.stylingScenes = {Keys::recognisedOr(
        field(config, "sceneKey"), Keys::stylingScenes(), settings.stylingScenes.value(0))};
    settings.stylingLightings = {Keys::recognisedOr(field(config, "lightingKey"),
                                                    Keys::stylingLightings(),
                                                    settings.stylingLightings.value(0))};
    settings.stylingLookCount = 1;
    m_settings = settings;
    refreshGenerateState();
    Q_EMIT toastRequested(texts().variantReadyMessage());
}

// Restores a stored template in three stages: choose a model, resolve the reference images, then
// build complete settings in locals. Members describing the page are replaced only at the end, so
// an early return leaves the user's current work in place.
QCoro::Task<> ImageCreationPageState::applyGenerationTemplate(ImageArtifact artifact)
{
    if (!m_open || !artifact.canApplyTemplate() || m_generating)
        co_return;
    // Copied into the coroutine frame, since the loops below hold references into it across waits.
    const ImageGenerationTemplate stored = *artifact.generationTemplate;
    const ImageScenario scenario = stored.scenario;

    // The template's own model is preferred if it is still listed and supports the scenario;
    // otherwise the first listed model that supports it is used.
    std::optional<ImageModelInfo> model;
    for (const ImageModelInfo &candidate : m_models) {
        if (candidate.id == stored.model && candidate.supportsScenario(scenario)) {
            model = candidate;
            break;
        }
    }
    if (!model) {
        for (const ImageModelInfo &candidate : m_models) {
            if (candidate.supportsScenario(scenario)) {
                model = candidate;
                break;
            }
        }
    }
    if (!model) {
        m_error = texts().templateRestoreFailedMessage();
        Q_EMIT changed();
        co_return;
    }

    // Images already in the loaded gallery need no lookup.
    QHash<QString, UploadedReferenceImage> available;
    for (const ImageArtifact &image : m_gallery.artifacts())
        available.insert(image.storageKey, image.reference());
    QPointer<ImageCreationPageState> self(this);
    ImageService &images = m_images;
    // Remembers keys that could not be resolved, so a repeated one is not requested again but
    // still counts. One bad key used twice costs one lookup and adds 2 to missing.
    QSet<QString> unavailable;
    qint64 missing = 0;
    // One key at a time, so each answer says which image it resolves.
    for (const ImageGenerationTemplateReference &reference : stored.references) {
        const QString &key = reference.storageKey;
        if (available.contains(key))
            continue;
        if (unavailable.contains(key)) {
            ++missing;
            continue;
        }
        std::optional<QString> url;
        try {
            const QStringList keys{key};
            QCoro::Task<QMap<QString, QString>> lookup = images.loadStorageUrls(keys);
            const QMap<QString, QString> urls = co_await std::move(lookup);
            // An empty URL is treated like no answer.
            if (urls.contains(key) && !urls.value(key).isEmpty())
                url = urls.value(key);
        } catch (...) {
            // A failed lookup counts as one missing image and does not stop the restore.
            url.reset();
        }
        if (!self || !self->m_open)
            co_return;
        if (!url) {
            unavailable.insert(key);
            ++missing;
            continue;
        }
        // Only the key and URL are known here, so the type is generic and the size is 0. The name
        // is the last path part, so "a/b/c.png" gives "c.png".
        available.insert(key,
                         UploadedReferenceImage{.storageKey = key,
                                                .mimeType = u"image/*"_s,
                                                .name = key.section(u'/', -1),
                                                .size = 0,
                                                .url = url});
    }
    // A run may have started while the references were resolved; it wins.
    if (m_generating)
        co_return;

    QList<UploadedReferenceImage> references;
    std::optional<UploadedReferenceImage> stylingModelReference;
    const bool styling = scenario == ImageScenario::virtualStyling;
    // Walks the template again so that its order is kept, whichever source resolved each image.
    for (const ImageGenerationTemplateReference &reference : stored.references) {
        const auto found = available.constFind(reference.storageKey);
        if (found == available.cend())
            continue;
        const QString role = reference.role.value_or(QString());
        // These roles are written by refineVirtualLook(). The first model_identity goes to the
        // model slot and composition_source is dropped, so neither ends up among the product
        // references.
        if (styling && (role == u"model_identity" || role == u"composition_source")) {
            if (role == u"model_identity" && !stylingModelReference)
                stylingModelReference = *found;
            continue;
        }
        references.append(*found);
    }

    // With an empty object every lookup below ends in its default, so the rest needs no special
    // case.
    const Json config = stored.scenarioConfig && stored.scenarioConfig->is_object()
                            ? *stored.scenarioConfig
                            : Json::object();
    // Read first because it decides the list of icon styles, the output presets and the default
    // detail.
    const QString assetType =
        Keys::recognisedOr(field(config, "assetType"), Keys::iconAssetTypes(), u"app_icon"_s);
    const QStringList &styles = Keys::iconStylesOf(assetType);
    const QString iconStyle =
        Keys::recognisedOr(field(config, "stylePresetKey"), styles, styles.constFirst());
    const QString product =
        Keys::recognisedOr(field(config, "productKey"), Keys::merchProducts(), u"t_shirt"_s);
    QString modelSource =
        Keys::recognisedOr(field(config, "modelSource"), Keys::stylingModelSources(), u"smart"_s);

    // Starts from the model's defaults and takes over stored values only for parameters this model
    // lets the user edit. That matters when another model stands in for the stored one.
    Json params = model->defaultParameterValues();
    for (const ImageParameter &parameter : model->editableParameters()) {
        const Json &value = field(stored.params, parameter.name.toStdString().c_str());
        if (!value.is_null())
            params[parameter.name.toStdString()] = value;
    }
    const QString outputSize = textOf(field(stored.params, "output_size"));
    // The default stays in place if the stored output_size is not among the presets this model
    // offers.
    std::optional<ImageOutputPreset> preset = defaultOutputPresetFor(&*model, scenario, assetType);
    for (const ImageOutputPreset &candidate : outputPresetsFor(&*model, scenario, assetType)) {
        if (candidate.key == outputSize) {
            preset = candidate;
            break;
        }
    }

    // The model may differ from the stored one and may not accept images for plain text prompts.
    if (scenario == ImageScenario::textToImage && !model->supportsReferenceImage)
        references = {};
    references = references.mid(0, templateReferenceLimit(scenario));

    // Built from scratch rather than from m_settings, so options of the page's previous state do
    // not leak into the template.
    ImageScenarioSettings settings;
    settings.merchBrandName = textOf(field(config, "brandName"));
    settings.iconBrandName = settings.merchBrandName;
    settings.merchSlogan = textOf(field(config, "slogan"));
    // Virtual styling is restored with a single image, whatever count was stored.
    settings.count = styling ? 1 : stored.count;
    if (scenario == ImageScenario::productReshoot && !stored.presetKeys.isEmpty())
        settings.reshootScene = Keys::recognisedOr(
            Json(stored.presetKeys.constFirst()), Keys::reshootScenes(), u"all_white"_s);
    if (scenario == ImageScenario::varyImage) {
        // Keeps known types in stored order and without repeats. If none is left, the default of
        // the fresh settings stands.
        QStringList types;
        for (const QString &key : stored.presetKeys) {
            if (Keys::variationTypes().contains(key) && !types.contains(key))
                types.append(key);
        }
        if (!types.isEmpty())
            settings.variationTypes = types;
    }
    settings.iconAssetType = assetType;
    settings.iconStyle = iconStyle;
    // A missing palette is a null value, on which the nested lookups also give null, so mode falls
    // back to auto.
    const Json &palette = field(config, "palette");
    settings.iconPalette =
        Keys::recognisedOr(field(palette, "mode"), Keys::paletteModes(), u"auto"_s);
    settings.iconColors = Keys::hexColors(field(palette, "colors"));
    // Transparent is offered only if the chosen model supports it; a stored transparent background
    // otherwise becomes solid.
    QStringList backgrounds{u"solid"_s, u"gradient"_s};
    if (model->supportsTransparentBackground)
        backgrounds.append(u"transparent"_s);
    settings.iconBackground =
        Keys::recognisedOr(field(config, "background"), backgrounds, u"solid"_s);
    settings.iconDetail = Keys::recognisedOr(field(config, "detail"),
                                             Keys::iconDetails(),
                                             assetType == u"ui_icon" ? u"simple"_s : u"balanced"_s);
    settings.iconSafeArea =
        Keys::recognisedOr(field(config, "safeArea"), Keys::iconSafeAreas(), u"standard"_s);
    settings.merchProducts = {product};
    // The colour is filed under the product, and only when the stored value parses as a colour.
    if (const std::optional<QString> color = Keys::hexColor(field(config, "productColor")))
        settings.merchProductColors = {{product, *color}};
    settings.merchBrandColors = Keys::hexColors(field(config, "brandColors"));
    settings.merchStyle =
        Keys::recognisedOr(field(config, "styleKey"), Keys::merchStyles(), u"minimal"_s);
    settings.merchApplication =
        Keys::recognisedOr(field(config, "applicationKey"), Keys::merchApplications(), u"auto"_s);
    settings.merchPlacement =
        Keys::recognisedOr(field(config, "placementKey"), Keys::merchPlacements(), u"auto"_s);
    // The same sceneKey is read again for stylingScenes below. Each is checked against its own
    // list, so a key known to only one of them gives the other its default.
    settings.merchScene =
        Keys::recognisedOr(field(config, "sceneKey"), Keys::merchScenes(), u"studio"_s);
    settings.merchBaseColor =
        Keys::recognisedOr(field(config, "baseColorKey"), Keys::merchBaseColors(), u"auto"_s);
    settings.stylingProductCategory =
        Keys::recognisedOr(field(config, "productCategory"), Keys::stylingProductTypes(), u"bag"_s);
    settings.stylingApparelKind =
        Keys::recognisedOr(field(config, "apparelKind"), Keys::stylingApparelKinds(), u"top"_s);
    settings.stylingMakeup =
        Keys::recognisedOr(field(config, "makeupKey"), Keys::stylingMakeups(), u"auto"_s);
    // A reference source needs its image. If that could not be resolved, the source falls back to
    // smart.
    if (modelSource == u"reference" && !stylingModelReference)
        modelSource = u"smart"_s;
    settings.stylingModelSource = modelSource;
    settings.stylingModelPresetId = Keys::recognisedOr(
        field(config, "modelPresetId"), Keys::stylingModelPresets(), u"look_01"_s);
    settings.stylingModelReference = stylingModelReference;
    // Set directly, without starting analyzeVirtualReference(): a restored model image gets
    // supported_adult, an empty slot gets idle.
    settings.stylingModelAssessment = stylingModelReference ? u"supported_adult"_s : u"idle"_s;
    settings.stylingScenes = {
        Keys::recognisedOr(field(config, "sceneKey"), Keys::stylingScenes(), u"warm_studio"_s)};
    settings.stylingLightings = {
        Keys::recognisedOr(field(config, "lightingKey"), Keys::stylingLightings(), u"auto"_s)};
    settings.stylingLookCount = 1;

    // Comes before the new state is stored, so that work holding the earlier token does not write
    // into it. Nothing suspends from here to the signal, so listeners see the whole change at
    // once.
    advanceToken();
    m_prompt = stored.prompt;
    m_scenario = scenario;
    m_selectedModel = model;
    m_params = params;
    m_outputPreset = preset;
    m_settings = settings;
    m_references = references;
    // Earlier results belong to the settings that were just replaced.
    m_results = {};
    m_batchItems = {};
    m_generating = false;
    // The template is applied even with some references missing; the message gives their number.
    if (missing > 0)
        m_error = m_strings->templateReferencesMissing(missing);
    else
        m_error.reset();
    Q_EMIT changed();
}
