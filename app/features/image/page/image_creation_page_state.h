#pragma once

#include "features/image/image_artifact.h"
#include "features/image/image_generation_status.h"
#include "features/image/image_model_info.h"
#include "features/image/image_share_sheet.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_batch_item.h"
#include "features/image/page/image_gallery_filter_proxy.h"
#include "features/image/page/image_icon_export_selection.h"
#include "features/image/page/image_job_follower.h"
#include "features/image/page/image_scenario_settings.h"
#include "features/image/picked_reference_image.h"

#include "core/reporting/content_report_target.h"
#include "core/reporting/reported_content_controller.h"
#include "core/task_owner.h"
#include "platform/desktop/app_toast.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppClock;
class AppStrings;
class AuthSessionController;
class ImageService;
class Preferences;
class QWidget;

// The state of the image studio page: the model catalogue and choice, the scenario and its
// settings, references, the running generation with its batch items, results, the gallery
// and the page's one error message. Every change of several fields is one changed(); lists
// and maps are replaced, never edited in place. Runs are numbered by the generation token: a
// run goes on after each wait only while the page is open and the token is unchanged.
class ImageCreationPageState : public QObject
{
    Q_OBJECT

public:
    using ReferencePicker =
        std::function<QCoro::Task<std::optional<ImageStudio::PickedReferenceImage>>()>;
    using PhotoLibraryWriter = std::function<QCoro::Task<>(QByteArray bytes, QString name)>;
    // count bytes from a cryptographically secure source.
    using RandomBytes = std::function<QByteArray(int count)>;
    // The accepted text of a dialog, or none when it was cancelled.
    using TextRequest = std::function<QCoro::Task<std::optional<QString>>()>;
    // The gallery image chosen in the picker sheet, or none.
    using GalleryPicker = std::function<QCoro::Task<std::optional<ImageStudio::ImageArtifact>>()>;
    // The image report dialog for a storage key: true once a report went through.
    using StoredImageReport = std::function<QCoro::Task<std::optional<bool>>(QString storageKey)>;
    // The export sheet's choice, or none when it was closed.
    using IconExportChooser =
        std::function<QCoro::Task<std::optional<ImageStudio::IconExportSelection>>()>;
    // The generic report flow for an image known only by its URL: true once reported.
    using UrlImageReport = std::function<QCoro::Task<bool>(ContentReportTarget target)>;

    static constexpr int kMerchConcurrency = 3;
    static constexpr int kStylingConcurrency = 2;
    static constexpr std::chrono::minutes kAnalysisPatience{5};
    static constexpr qint64 kMaxReferenceBytes = 15 * 1024 * 1024;

    struct Inputs
    {
        AuthSessionController &session;
        ImageService &images;
        // For the hidden-content list the state makes when no scope gives it one.
        Preferences &preferences;
        ReportedContentController::LoadRemote loadHiddenKeys;
        ReferencePicker pickReference;
        PhotoLibraryWriter writeToPhotoLibrary;
        std::chrono::milliseconds pollInterval{3000};
        // AppClock::system() when null.
        AppClock *clock = nullptr;
        // QRandomGenerator::system() when empty.
        RandomBytes randomBytes;
    };

    explicit ImageCreationPageState(Inputs inputs, QObject *parent = nullptr);
    ~ImageCreationPageState() override;

    // Makes its own hidden-content list unless a scope gave one, follows it, and loads the
    // workspace when a user is signed in.
    void start();
    // Adopts the content-report scope's controller instead of the current one (not owned).
    void useScopeController(ReportedContentController *controller);
    // The table in force: inline texts and the locale follow it.
    void setStrings(const AppStrings &strings);
    // Where dialogs open; the refinement dialog needs it unless a request is set.
    void setDialogContext(QWidget *context);
    void setRefineDirectionsRequest(TextRequest request);
    // In place of the picker sheet and the report dialogs over the dialog context.
    void setGalleryPicker(GalleryPicker picker);
    void setImageReportDialogs(StoredImageReport stored, UrlImageReport byUrl);
    void setIconExportChooser(IconExportChooser chooser);
    // Not owned; the save-dialog form when none is set.
    void setShareSheet(ImageStudio::ImageShareSheet *sheet);
    // Retires every run (their jobs go on on the server) and releases what the state owns.
    void close();

    bool isOpen() const { return m_open; }
    AuthSessionController &session() const { return m_session; }
    ImageService &images() const { return m_images; }
    const AppStrings &strings() const { return *m_strings; }
    ImageTexts texts() const { return ImageTexts(*m_strings); }
    // "zh" or "en".
    QString locale() const;
    ReportedContentController *reportedContent() const { return m_reportedContent; }
    bool ownsReportedContent() const { return m_ownedReportedContent != nullptr; }

    const QString &prompt() const { return m_prompt; }
    const QString &gallerySearch() const { return m_gallerySearch; }
    bool loading() const { return m_loading; }
    bool pickingReference() const { return m_pickingReference; }
    bool uploadingReference() const { return m_uploadingReference; }
    bool generating() const { return m_generating; }
    bool savingImage() const { return m_savingImage; }
    qint64 generationToken() const { return m_generationToken; }
    bool modelsLoaded() const { return m_modelsLoaded; }
    const QList<ImageStudio::ImageModelInfo> &models() const { return m_models; }
    const std::optional<ImageStudio::ImageModelInfo> &selectedModel() const
    {
        return m_selectedModel;
    }
    ImageStudio::ImageScenario scenario() const { return m_scenario; }
    const Json &params() const { return m_params; }
    const std::optional<ImageStudio::ImageOutputPreset> &outputPreset() const
    {
        return m_outputPreset;
    }
    const ImageStudio::ImageScenarioSettings &settings() const { return m_settings; }
    const QList<ImageStudio::UploadedReferenceImage> &references() const { return m_references; }
    const QList<ImageStudio::ImageGenerationResult> &results() const { return m_results; }
    const QList<ImageStudio::ImageBatchItem> &batchItems() const { return m_batchItems; }
    const QList<ImageStudio::ImageArtifact> &artifacts() const { return m_gallery.artifacts(); }
    // The gallery filtered as the history shows it; views read it, only the state changes it.
    ImageGalleryFilterProxy *galleryFilter() { return &m_galleryFilter; }
    int filteredCount() const { return m_galleryFilter.rowCount(); }
    const std::optional<QString> &artifactCursor() const { return m_artifactCursor; }
    bool artifactsHasMore() const { return m_artifactsHasMore; }
    int historyPage() const { return m_historyPage; }
    bool loadingMoreArtifacts() const { return m_loadingMoreArtifacts; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &gallerySource() const { return m_gallerySource; }
    const QString &galleryLayout() const { return m_galleryLayout; }
    const QString &iconPreviewBackground() const { return m_iconPreviewBackground; }

    // The editor's changes, each one state update.
    void setPrompt(const QString &prompt);
    void setGallerySearch(const QString &search);
    void setSettings(const ImageStudio::ImageScenarioSettings &settings);
    void setReferences(const QList<ImageStudio::UploadedReferenceImage> &references);
    void setParams(const Json &params);
    void setOutputPreset(const std::optional<ImageStudio::ImageOutputPreset> &preset);

    bool readOnly() const;
    int referenceLimit() const;
    bool hasRequiredInput() const;
    QList<ImageStudio::ImageModelInfo> compatibleModels() const;
    bool virtualModelReady() const;
    // The message of the error card for failure, in the table's language.
    QString friendlyError(const std::exception_ptr &failure) const;

    // Models and the first gallery page.
    QCoro::Task<> loadWorkspace();
    // The hidden list reloaded, then the first gallery page; failures leave the gallery.
    QCoro::Task<> refreshGallery();
    void selectScenario(ImageStudio::ImageScenario scenario);
    void selectModel(const QString &modelId);
    void resetScenarioControls(bool clearPrompt = true, bool notify = true);

    // One job, or a batch for merchandise and styling.
    QCoro::Task<> generate();
    QCoro::Task<> retryBatchItem(ImageStudio::ImageBatchItem item);

    // Analyses a styling reference and applies what the server found.
    QCoro::Task<> analyzeVirtualReference(ImageStudio::UploadedReferenceImage image,
                                          bool stylingModel);
    // Asks for directions and runs a one-look refinement of a succeeded look.
    QCoro::Task<> refineVirtualLook(ImageStudio::ImageBatchItem item);
    // Copies a look's settings into the editor; then toastRequested().
    void createVirtualVariant(const ImageStudio::ImageBatchItem &item);
    // Restores a gallery image's generation template into the editor.
    QCoro::Task<> applyGenerationTemplate(ImageStudio::ImageArtifact artifact);

    // A version-4 UUID over the random source.
    QString uuidV4() const;

    // The results whose report target is not hidden, in order; none while the hidden list
    // has not loaded.
    QList<ImageStudio::ImageGenerationResult>
    visibleResults(const QList<ImageStudio::ImageGenerationResult> &results) const;
    // Loads the image's bytes and hands them to the photo-library writer; a second save while
    // one runs is ignored. Ends with a toast either way.
    QCoro::Task<> saveImageToGallery(QString url, QString fileName);
    // Reports an image by its storage key or (isStorageKey false) its URL. True when it is
    // hidden now: at once when it already was, else after the dialog, under an unchanged
    // account, with the hidden images pruned from results, batches and references.
    QCoro::Task<bool> reportImage(QString value, bool isStorageKey = true);

    // Picks a file, checks and uploads it and adds it as a reference (or as the styling
    // model).
    QCoro::Task<> chooseReference(bool stylingModel = false);
    // Lets the user choose a gallery image as a reference (or as the styling model).
    QCoro::Task<> chooseGalleryReference(bool stylingModel = false);
    // Whether a gallery tile offers its reference toggle, and the toggle itself.
    bool canToggleGalleryReference(const ImageStudio::ImageArtifact &artifact) const;
    bool isReference(const QString &storageKey) const;
    void toggleGalleryReference(const ImageStudio::ImageArtifact &artifact);
    void removeReference(int index);

    // The scenario controls' selection rules; each is one state update.
    static QStringList toggleValue(const QStringList &list, const QString &value);
    static constexpr int kMaxMerchProducts = 6;
    void selectReshootScene(const QString &key);
    void toggleVariationType(const QString &key);
    // The last chosen scene and light stay chosen.
    void toggleStylingScene(const QString &key);
    void toggleStylingLighting(const QString &key);
    // False, changing nothing, for a seventh product; the last product stays chosen.
    bool toggleMerchProduct(const QString &key);
    void selectMerchStyle(const QString &key);
    void selectIconStyle(const QString &key);
    void selectStylingModelPreset(const QString &key);
    // Also sets the type's default style, detail, safe area, background and output preset.
    void selectIconAssetType(const QString &type);
    // "custom" with no colours starts them with the first preset.
    void selectIconPalette(const QString &mode);
    // "smart" and "catalog" clear the model reference.
    void selectStylingModelSource(const QString &source);
    void clearStylingModelReference();
    void setStylingLookCount(qint64 count);
    // Edits the settings and stores them as one update.
    void updateSettings(const std::function<void(ImageStudio::ImageScenarioSettings &)> &edit);
    void setParam(const QString &name, const Json &value);
    void setIconPreviewBackground(const QString &background);
    // The gallery: the visible entries that match the source and the search text, pages of
    // kHistoryPage over them, further server pages fetched as the pages need them.
    static constexpr int kHistoryPage = 6;
    QList<ImageStudio::ImageArtifact>
    filterArtifacts(const QList<ImageStudio::ImageArtifact> &artifacts) const;
    QList<ImageStudio::ImageArtifact> filteredArtifacts() const;
    QList<ImageStudio::ImageArtifact> historyPageEntries() const;
    bool hasNextHistoryPage() const;
    // Search and source return to the first page; the layout keeps it.
    void setGallerySource(const QString &source);
    void setGalleryLayout(const QString &layout);
    void previousHistoryPage();
    QCoro::Task<> nextHistoryPage();
    // The confirmation, or none when cancelled; true to delete.
    using DeleteConfirmation = std::function<QCoro::Task<bool>()>;
    void setDeleteConfirmation(DeleteConfirmation confirmation);
    QCoro::Task<> deleteArtifact(ImageStudio::ImageArtifact artifact);
    // Asks for a format and size, exports the stored icon and hands the file to the share
    // sheet; a failure becomes the page's error message.
    QCoro::Task<> openIconExport(QString storageKey);

Q_SIGNALS:
    void changed();
    // A success toast the page shows.
    void toastRequested(const QString &message);
    // A toast of another tone.
    void noticeRequested(const QString &message, AppToastTone tone);

private:
    bool isCurrent(qint64 token) const { return m_open && token == m_generationToken; }
    void advanceToken();
    void followReportedContent(ReportedContentController *controller);
    void releaseReportedContent();
    void refreshGenerateState();
    std::optional<ImageStudio::ImageModelInfo>
    chooseModel(ImageStudio::ImageScenario scenario) const;
    Json defaultParams() const;
    QString requestId(const QString &suffix) const;

    QCoro::Task<> runSingleJob(qint64 token);
    QCoro::Task<> runMerchBatch(qint64 token);
    QCoro::Task<> runStylingBatch(qint64 token);
    // Reads the prompt, count and references as the item's task starts.
    QCoro::Task<> startBatchItem(ImageStudio::ImageBatchItem item,
                                 qint64 token,
                                 ImageStudio::ImageModelInfo model);
    QCoro::Task<> submitBatchItem(ImageStudio::ImageBatchItem item,
                                  qint64 count,
                                  qint64 token,
                                  ImageStudio::ImageModelInfo model,
                                  QString prompt,
                                  Json references,
                                  ImageStudio::ImageScenario scenario);
    QCoro::Task<ImageStudio::ImageGenerationStatus> awaitGeneration(QString jobId, qint64 token);
    QCoro::Task<> finishBatch(qint64 token);
    void updateBatchItem(const QString &id, const ImageStudio::ImageBatchItem::Change &change);
    void updateBatchItemWithoutNotify(const QString &id,
                                      const ImageStudio::ImageBatchItem::Change &change);
    QCoro::Task<std::optional<QString>> requestRefineDirections();
    // Appends a reference (or sets the styling model) and starts the styling analysis that
    // the first product or the model asks for.
    void addReference(const ImageStudio::UploadedReferenceImage &reference,
                      bool stylingModel,
                      bool keepNewest);

    AuthSessionController &m_session;
    ImageService &m_images;
    Preferences &m_preferences;
    ReportedContentController::LoadRemote m_loadHiddenKeys;
    ReferencePicker m_pickReference;
    PhotoLibraryWriter m_writeToPhotoLibrary;
    AppClock &m_clock;
    RandomBytes m_randomBytes;
    ImageStudio::ImageJobFollower m_follower;
    const AppStrings *m_strings;
    QPointer<QWidget> m_dialogContext;
    TextRequest m_refineDirections;
    GalleryPicker m_galleryPicker;
    StoredImageReport m_storedImageReport;
    UrlImageReport m_urlImageReport;
    IconExportChooser m_iconExportChooser;
    DeleteConfirmation m_deleteConfirmation;
    ImageStudio::SaveDialogShareSheet m_defaultShareSheet;
    ImageStudio::ImageShareSheet *m_shareSheet = nullptr;

    std::unique_ptr<ReportedContentController> m_ownedReportedContent;
    QPointer<ReportedContentController> m_reportedContent;
    QMetaObject::Connection m_reportedContentConnection;
    bool m_open = true;
    bool m_started = false;

    QString m_prompt;
    QString m_gallerySearch;
    bool m_loading = false;
    bool m_pickingReference = false;
    bool m_uploadingReference = false;
    bool m_generating = false;
    bool m_savingImage = false;
    qint64 m_generationToken = 0;
    bool m_modelsLoaded = false;
    QList<ImageStudio::ImageModelInfo> m_models;
    std::optional<ImageStudio::ImageModelInfo> m_selectedModel;
    ImageStudio::ImageScenario m_scenario = ImageStudio::ImageScenario::textToImage;
    Json m_params = Json::object();
    std::optional<ImageStudio::ImageOutputPreset> m_outputPreset;
    ImageStudio::ImageScenarioSettings m_settings;
    QList<ImageStudio::UploadedReferenceImage> m_references;
    QList<ImageStudio::ImageGenerationResult> m_results;
    QList<ImageStudio::ImageBatchItem> m_batchItems;
    // The whole gallery and the history's filter over it.
    ImageArtifactListModel m_gallery;
    ImageGalleryFilterProxy m_galleryFilter;
    std::optional<QString> m_artifactCursor;
    bool m_artifactsHasMore = false;
    int m_historyPage = 0;
    bool m_loadingMoreArtifacts = false;
    std::optional<QString> m_error;
    QString m_gallerySource = QStringLiteral("all");
    QString m_galleryLayout = QStringLiteral("comfortable");
    QString m_iconPreviewBackground = QStringLiteral("light");

    // Token changes supersede it, which ends every wait of the retired runs at once.
    TaskOwner::Ticket m_generationTicket;
    TaskOwner m_tasks;
};
