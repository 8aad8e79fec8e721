/*
 * Holds what the image studio page shows and turns user edits, scenario or model choices and
 * server loads into field changes followed by changed(). The constructor wires the gallery model
 * into its filter; start() then sets up the hidden-content list and launches loadWorkspace(),
 * which fills models, defaults and the first gallery page. Model, parameters and output preset
 * depend on each other in that order, so whichever method replaces the model recomputes the other
 * two after it. Coroutines hold a QPointer to the state and test it together with m_open after a
 * wait, since the page can close in between. Closing or resetting raises the generation token,
 * which retires running generations.
 */
#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_service.h"
#include "features/image/page/image_request_parts.h"

#include "core/api/api_request_exception.h"
#include "core/app_clock.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_id.h"
#include "core/strings/app_strings.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

constexpr QStringView kGeneration = u"generation";

// bounded(256) yields 0 to 255, so each byte value can occur. The array may start uninitialised
// because the loop writes all of it.
QByteArray systemRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

} // namespace

ImageCreationPageState::ImageCreationPageState(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_session(inputs.session)
    , m_images(inputs.images)
    , m_preferences(inputs.preferences)
    , m_loadHiddenKeys(std::move(inputs.loadHiddenKeys))
    , m_pickReference(std::move(inputs.pickReference))
    , m_writeToPhotoLibrary(std::move(inputs.writeToPhotoLibrary))
    , m_clock(inputs.clock ? *inputs.clock : AppClock::system())
    , m_randomBytes(inputs.randomBytes ? std::move(inputs.randomBytes) : systemRandomBytes)
    , m_follower(m_images, m_clock, inputs.pollInterval)
    , m_strings(&AppStrings::english())
{
    // Taken in the body, not the initialiser list: m_tasks is declared last and does not exist yet
    // while the members before it are being set up.
    m_generationTicket = m_tasks.supersede(kGeneration);
    // The lambda reads m_strings when it is called, not when it is stored, so it gives titles from
    // the table then in force.
    m_gallery.setScenarioTitle(
        [this](const QString &wire) { return m_strings->imageScenarioTitle(wire); });
    m_galleryFilter.setGallery(&m_gallery);
}

ImageCreationPageState::~ImageCreationPageState()
{
    close();
}

void ImageCreationPageState::start()
{
    // Works once, and not after close(). A second call would otherwise load the workspace again.
    if (m_started || !m_open)
        return;
    m_started = true;
    // A controller adopted through useScopeController() before the start is kept, and no own one
    // is made.
    if (!m_reportedContent) {
        m_ownedReportedContent = std::make_unique<ReportedContentController>(
            m_session, m_session.config().apiBaseUrl, m_preferences, m_loadHiddenKeys);
        followReportedContent(m_ownedReportedContent.get());
    }
    // With nobody signed in no request goes out, and the models and gallery stay empty.
    if (!m_session.userId().isEmpty())
        runDetached(loadWorkspace(), u"image workspace load"_s);
}

void ImageCreationPageState::useScopeController(ReportedContentController *controller)
{
    if (!m_open || !controller || controller == m_reportedContent)
        return;
    // Release comes before follow: it clears m_reportedContent and the filter's controller, so in
    // the reverse order it would drop the one just adopted. The early return for the same
    // controller keeps an owned one from being destroyed and then followed.
    releaseReportedContent();
    followReportedContent(controller);
    refreshGenerateState();
}

void ImageCreationPageState::followReportedContent(ReportedContentController *controller)
{
    m_reportedContent = controller;
    m_galleryFilter.setReportedContent(controller);
    m_reportedContentConnection =
        connect(controller, &ReportedContentController::changed, this, [this] {
            // The filter is brought up to date before changed() goes out, so views that read
            // filteredCount() in response get the new rows.
            m_galleryFilter.refilter();
            refreshGenerateState();
        });
}

void ImageCreationPageState::releaseReportedContent()
{
    // The signal and the filter are detached first, so neither is still tied to the owned
    // controller when it is disposed and destroyed. An adopted controller is only let go, not
    // disposed.
    disconnect(m_reportedContentConnection);
    m_reportedContent = nullptr;
    m_galleryFilter.setReportedContent(nullptr);
    if (m_ownedReportedContent) {
        m_ownedReportedContent->dispose();
        m_ownedReportedContent.reset();
    }
}

void ImageCreationPageState::setStrings(const AppStrings &strings)
{
    // Tables are compared by address and only the pointer is kept, so the table passed in must
    // outlive its use here.
    if (m_strings == &strings)
        return;
    m_strings = &strings;
    // The search texts hold the scenario titles of the old language.
    m_gallery.setScenarioTitle(
        [this](const QString &wire) { return m_strings->imageScenarioTitle(wire); });
    if (m_galleryFilter.searching())
        m_galleryFilter.refilter();
    refreshGenerateState();
}

void ImageCreationPageState::setDialogContext(QWidget *context)
{
    m_dialogContext = context;
}

void ImageCreationPageState::setRefineDirectionsRequest(TextRequest request)
{
    m_refineDirections = std::move(request);
}

void ImageCreationPageState::close()
{
    // Makes a second close harmless, as when the owner closes the state and the destructor does so
    // again.
    if (!m_open)
        return;
    releaseReportedContent();
    advanceToken();
    m_open = false;
}

void ImageCreationPageState::advanceToken()
{
    // The number rises before the ticket is superseded, so a wait that ends because of the ticket
    // already fails isCurrent().
    ++m_generationToken;
    m_generationTicket = m_tasks.supersede(kGeneration);
}

// The common way to announce a change; it is silent once the state is closed, so late edits do not
// reach the views.
void ImageCreationPageState::refreshGenerateState()
{
    if (m_open)
        Q_EMIT changed();
}

QString ImageCreationPageState::locale() const
{
    return m_strings->isChinese() ? u"zh"_s : u"en"_s;
}

QString ImageCreationPageState::uuidV4() const
{
    // A UUID has 128 bits, hence 16 bytes.
    return uuidV4FromBytes(m_randomBytes(16));
}

QString ImageCreationPageState::requestId(const QString &suffix) const
{
    return imageRequestId(m_clock.wallTime(), suffix);
}

void ImageCreationPageState::setPrompt(const QString &prompt)
{
    // Setting the same text emits nothing, so an editor that writes its text back on changed()
    // does not start a loop.
    if (m_prompt == prompt)
        return;
    m_prompt = prompt;
    refreshGenerateState();
}

void ImageCreationPageState::setGallerySearch(const QString &search)
{
    if (m_gallerySearch == search)
        return;
    m_gallerySearch = search;
    m_galleryFilter.setSearch(search);
    // The page index belongs to the old matches. At 6 entries a page, index 3 starts at entry 18
    // and would show nothing if the new search leaves 4 matches.
    m_historyPage = 0;
    refreshGenerateState();
}

void ImageCreationPageState::setSettings(const ImageScenarioSettings &settings)
{
    m_settings = settings;
    refreshGenerateState();
}

void ImageCreationPageState::setReferences(const QList<UploadedReferenceImage> &references)
{
    m_references = references;
    refreshGenerateState();
}

void ImageCreationPageState::setParams(const Json &params)
{
    // Anything but a JSON object, such as null or an array, becomes an empty object.
    m_params = params.is_object() ? params : Json::object();
    refreshGenerateState();
}

void ImageCreationPageState::setOutputPreset(const std::optional<ImageOutputPreset> &preset)
{
    m_outputPreset = preset;
    refreshGenerateState();
}

bool ImageCreationPageState::readOnly() const
{
    const std::optional<AuthOrgMembership> membership = m_session.currentOrg();
    // Without a current organisation the page is editable.
    return membership && membership->role == u"readonly";
}

int ImageCreationPageState::referenceLimit() const
{
    switch (m_scenario) {
    case ImageScenario::textToImage:
    case ImageScenario::productReshoot:
        return 10;
    case ImageScenario::expandImage:
    case ImageScenario::varyImage:
        return 1;
    case ImageScenario::iconMaker:
        // The one limit here that depends on the model: 0 with no model or one without reference
        // support. selectModel() therefore trims the list after a switch.
        return m_selectedModel && m_selectedModel->supportsReferenceImage ? 4 : 0;
    case ImageScenario::brandMerch:
    case ImageScenario::virtualStyling:
        return 4;
    }
    return 0;
}

// Decides by scenario what must be present. All but text-to-image and icon making need a reference
// first. A reshoot then needs nothing more, merchandise needs a product, styling needs a ready
// model, and a variation needs a chosen type or a prompt. The others need a prompt that is not
// just whitespace.
bool ImageCreationPageState::hasRequiredInput() const
{
    const bool needsReference =
        m_scenario != ImageScenario::textToImage && m_scenario != ImageScenario::iconMaker;
    if (needsReference && m_references.isEmpty())
        return false;
    switch (m_scenario) {
    case ImageScenario::productReshoot:
        return true;
    case ImageScenario::varyImage:
        if (!m_settings.variationTypes.isEmpty())
            return true;
        break;
    case ImageScenario::brandMerch:
        return !m_settings.merchProducts.isEmpty();
    case ImageScenario::virtualStyling:
        return virtualModelReady();
    default:
        break;
    }
    return !m_prompt.trimmed().isEmpty();
}

bool ImageCreationPageState::virtualModelReady() const
{
    if (m_settings.stylingModelSource != u"reference")
        return true;
    // A model taken from a reference counts only when the picture is there and its assessment is
    // exactly "supported_adult"; an empty or different assessment blocks generation.
    return m_settings.stylingModelReference &&
           m_settings.stylingModelAssessment == u"supported_adult";
}

QList<ImageModelInfo> ImageCreationPageState::compatibleModels() const
{
    QList<ImageModelInfo> compatible;
    // The extra one is the styling model's own picture, which is kept outside m_references. Three
    // references plus a model picture need a model that accepts at least 4.
    const qint64 needed = m_references.size() + 1;
    for (const ImageModelInfo &model : m_models) {
        if (!model.supportsScenario(m_scenario))
            continue;
        if (m_scenario == ImageScenario::virtualStyling && m_settings.stylingModelReference &&
            model.maxReferenceImages < needed)
            continue;
        compatible.append(model);
    }
    return compatible;
}

// Failures without a usable answer from the server get a fixed text by kind: timeouts one,
// connection and certificate trouble another. A bad response, a cancel or a missing cause falls
// through to the exception's own message. The pointer must not be null, as std::rethrow_exception
// requires.
QString ImageCreationPageState::friendlyError(const std::exception_ptr &failure) const
{
    const ImageTexts inline_ = texts();
    try {
        std::rethrow_exception(failure);
    } catch (const ApiBillingRequiredException &) {
        return m_strings->billingRequiredMessage();
    } catch (const ApiRequestException &error) {
        if (error.cause()) {
            switch (error.cause()->kind()) {
            case HttpFailureKind::connectionTimeout:
            case HttpFailureKind::sendTimeout:
            case HttpFailureKind::receiveTimeout:
                return inline_.connectionTimedOutMessage();
            case HttpFailureKind::badCertificate:
            case HttpFailureKind::connectionError:
            case HttpFailureKind::unknown:
                return inline_.cannotConnectMessage();
            case HttpFailureKind::badResponse:
            case HttpFailureKind::cancel:
                break;
            }
        }
        return error.message();
    } catch (...) {
        return inline_.generationFailedMessage();
    }
}

// Prefers the model already selected, then one marked as default, then the first that supports the
// scenario. The result is the entry from m_models, so after a reload a kept choice carries the new
// data. None is returned when no model fits.
std::optional<ImageModelInfo> ImageCreationPageState::chooseModel(ImageScenario scenario) const
{
    QList<ImageModelInfo> supporting;
    for (const ImageModelInfo &model : m_models) {
        if (model.supportsScenario(scenario))
            supporting.append(model);
    }
    if (m_selectedModel) {
        for (const ImageModelInfo &model : supporting) {
            if (model.id == m_selectedModel->id)
                return model;
        }
    }
    for (const ImageModelInfo &model : supporting) {
        if (model.isDefault)
            return model;
    }
    if (!supporting.isEmpty())
        return supporting.constFirst();
    return std::nullopt;
}

Json ImageCreationPageState::defaultParams() const
{
    // Reads m_selectedModel, so callers set the model first.
    return m_selectedModel ? m_selectedModel->defaultParameterValues() : Json::object();
}

QCoro::Task<> ImageCreationPageState::loadWorkspace()
{
    QPointer<ImageCreationPageState> self(this);
    m_loading = true;
    m_error.reset();
    refreshGenerateState();
    // Taken before the first wait, so the service can be reached later without going through the
    // state.
    ImageService &images = m_images;
    std::exception_ptr failure;
    try {
        if (m_reportedContent) {
            // The current load, not a new one: it ends after a failed sync too.
            const SharedTask<void> hiddenList = m_reportedContent->currentLoad();
            // The shared task sits in a local because the controller may be replaced or released
            // during the wait.
            co_await hiddenList;
        }
        if (!self || !self->m_open)
            co_return;
        // Both requests run at once; each is awaited on its own so neither is left behind.
        QCoro::Task<QList<ImageModelInfo>> modelsTask = images.loadModels();
        // A named local stays alive until the page has arrived, even if the request keeps only a
        // reference to it. Having no cursor asks for the first page.
        const std::optional<QString> firstPage;
        QCoro::Task<ImageArtifactPage> galleryTask = images.loadArtifacts(firstPage);
        std::optional<QList<ImageModelInfo>> models;
        std::optional<ImageArtifactPage> gallery;
        std::exception_ptr partFailure;
        try {
            models = co_await std::move(modelsTask);
        } catch (...) {
            partFailure = std::current_exception();
        }
        try {
            gallery = co_await std::move(galleryTask);
        } catch (...) {
            // When both requests fail, the models' failure is the one reported.
            if (!partFailure)
                partFailure = std::current_exception();
        }
        if (partFailure)
            std::rethrow_exception(partFailure);
        if (!self || !self->m_open)
            co_return;
        m_models = *models;
        // The scenario is read after the waits, so one picked during the load gets a model that
        // suits it.
        m_selectedModel = chooseModel(m_scenario);
        m_modelsLoaded = true;
        m_params = defaultParams();
        m_outputPreset = defaultOutputPresetFor(
            m_selectedModel ? &*m_selectedModel : nullptr, m_scenario, m_settings.iconAssetType);
        m_gallery.setArtifacts(gallery->items);
        m_artifactCursor = gallery->nextCursor;
        // Without a cursor the next page could not be asked for, so "has more" alone does not
        // count.
        m_artifactsHasMore = gallery->hasMore && gallery->nextCursor.has_value();
        m_historyPage = 0;
        m_loadingMoreArtifacts = false;
        Q_EMIT changed();
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again because a request may have thrown after the page closed, and a slot of
    // changed() may have closed it just now.
    if (!self || !self->m_open)
        co_return;
    if (failure)
        m_error = friendlyError(failure);
    m_loading = false;
    Q_EMIT changed();
}

// Works quietly: it sets neither m_loading nor m_error. If reloading the hidden list throws, the
// gallery request is not made.
QCoro::Task<> ImageCreationPageState::refreshGallery()
{
    QPointer<ImageCreationPageState> self(this);
    ImageService &images = m_images;
    try {
        if (m_reportedContent) {
            QCoro::Task<> hiddenList = m_reportedContent->refresh();
            co_await std::move(hiddenList);
        }
        if (!self || !self->m_open)
            co_return;
        const std::optional<QString> firstPage;
        QCoro::Task<ImageArtifactPage> galleryTask = images.loadArtifacts(firstPage);
        const ImageArtifactPage gallery = co_await std::move(galleryTask);
        if (!self || !self->m_open)
            co_return;
        m_gallery.setArtifacts(gallery.items);
        m_artifactCursor = gallery.nextCursor;
        m_artifactsHasMore = gallery.hasMore && gallery.nextCursor.has_value();
        m_historyPage = 0;
        Q_EMIT changed();
    } catch (...) {
        // The gallery keeps what it showed; a later refresh tries again.
    }
}

void ImageCreationPageState::selectScenario(ImageScenario scenario)
{
    // Retires the running generation before its scenario and results are replaced.
    advanceToken();
    m_selectedModel = chooseModel(scenario);
    m_scenario = scenario;
    m_references = {};
    m_results = {};
    m_batchItems = {};
    m_generating = false;
    m_error.reset();
    // Must follow the new model and scenario, from which it derives parameters and preset. It is
    // told not to notify, so the whole switch is one changed().
    resetScenarioControls(true, false);
    refreshGenerateState();
}

void ImageCreationPageState::selectModel(const QString &modelId)
{
    // An unknown id leaves no model selected, with empty parameters. The token stays as it is, so
    // a running generation goes on.
    m_selectedModel.reset();
    for (const ImageModelInfo &model : m_models) {
        if (model.id == modelId) {
            m_selectedModel = model;
            break;
        }
    }
    m_params = defaultParams();
    m_outputPreset = defaultOutputPresetFor(
        m_selectedModel ? &*m_selectedModel : nullptr, m_scenario, m_settings.iconAssetType);
    const int limit = referenceLimit();
    // Keeps the earliest references. An icon with 4 references switched to a model without
    // reference support has limit 0 and loses them all.
    if (m_references.size() > limit)
        m_references = m_references.mid(0, limit);
    // A transparent background is kept only if the new model can produce it; with no model it also
    // falls back to solid.
    if (m_settings.iconBackground == u"transparent" &&
        !(m_selectedModel && m_selectedModel->supportsTransparentBackground)) {
        ImageScenarioSettings settings = m_settings;
        settings.iconBackground = u"solid"_s;
        m_settings = settings;
    }
    m_error.reset();
    refreshGenerateState();
}

// Scenario and selected model survive; with clearPrompt false so does the prompt.
void ImageCreationPageState::resetScenarioControls(bool clearPrompt, bool notify)
{
    advanceToken();
    if (clearPrompt)
        m_prompt.clear();
    m_settings = ImageScenarioSettings();
    m_params = defaultParams();
    // Comes after the settings are renewed, because the preset depends on their icon asset type.
    m_outputPreset = defaultOutputPresetFor(
        m_selectedModel ? &*m_selectedModel : nullptr, m_scenario, m_settings.iconAssetType);
    m_references = {};
    m_results = {};
    m_batchItems = {};
    // Cleared here because the run just retired no longer counts as current.
    m_generating = false;
    m_error.reset();
    if (notify)
        refreshGenerateState();
}
