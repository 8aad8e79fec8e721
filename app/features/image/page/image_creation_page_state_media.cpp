// ImageCreationPageState: saving, reporting and the reference images.

#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_service.h"
#include "features/image/page/choose_gallery_image.h"
#include "features/image/page/image_report_dialog.h"
#include "features/image/studio_image_names.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "features/reporting/content_report_flow.h"

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// A result with a storage key is identified by that key, any other by its URL. reportImage()
// builds its target through the same imageReportTarget(), so the visibility keys it hides are the
// ones looked up here for the same image.
ContentReportTarget resultTarget(const ImageGenerationResult &result)
{
    return result.storageKey ? imageReportTarget(*result.storageKey, true)
                             : imageReportTarget(result.url, false);
}

} // namespace

// Replaces the picker used by chooseGalleryReference(). An empty function makes that method build
// its own sheet from the loaded gallery.
void ImageCreationPageState::setGalleryPicker(GalleryPicker picker)
{
    m_galleryPicker = std::move(picker);
}

// Either handler may be empty. reportImage() then falls back to the matching built-in dialog for
// that route alone.
void ImageCreationPageState::setImageReportDialogs(StoredImageReport stored, UrlImageReport byUrl)
{
    m_storedImageReport = std::move(stored);
    m_urlImageReport = std::move(byUrl);
}

QList<ImageGenerationResult>
ImageCreationPageState::visibleResults(const QList<ImageGenerationResult> &results) const
{
    QList<ImageGenerationResult> visible;
    // Without the reported-content controller nobody can tell what was hidden, so no result at all
    // is shown rather than all of them.
    if (!m_reportedContent)
        return visible;
    for (const ImageGenerationResult &result : results) {
        if (!m_reportedContent->isHidden(resultTarget(result).visibilityKeys()))
            visible.append(result);
    }
    return visible;
}

// Loads the image, hands the bytes to the photo library writer and ends in one success or failure
// notice. The strings are taken by value because the coroutine outlives the caller's arguments.
QCoro::Task<> ImageCreationPageState::saveImageToGallery(QString url, QString fileName)
{
    if (m_savingImage || !m_open)
        co_return;
    QPointer<ImageCreationPageState> self(this);
    // Set before the first wait, so a second save started meanwhile returns at the guard above.
    m_savingImage = true;
    refreshGenerateState();
    // Taken into locals before suspending, so the work between the waits does not read members of
    // a page state that may already be destroyed.
    ImageService &images = m_images;
    const PhotoLibraryWriter writer = m_writeToPhotoLibrary;
    bool saved = false;
    try {
        QCoro::Task<QByteArray> loading = images.loadImageBytes(url);
        const QByteArray bytes = co_await std::move(loading);
        // Thrown inside the try block so that a missing writer takes the same path as a failed
        // download or write.
        if (!writer)
            throw std::runtime_error("no photo library writer");
        QCoro::Task<> writing = writer(bytes, fileName);
        co_await std::move(writing);
        saved = true;
    } catch (...) {
        saved = false;
    }
    // The guarded pointer must be tested before any member is used, and a closed page gets no
    // notice.
    if (!self || !self->m_open)
        co_return;
    m_savingImage = false;
    refreshGenerateState();
    const ImageTexts inline_ = texts();
    if (saved)
        Q_EMIT noticeRequested(inline_.imageSavedMessage(), AppToastTone::success);
    else
        Q_EMIT noticeRequested(inline_.imageSaveFailedMessage(), AppToastTone::error);
}

// Asks for a report on one image and, once it is submitted, hides that image everywhere on the
// page. Returns true when the image is hidden already or has just been hidden, and false when
// nothing was submitted or the page or reporting scope changed during the dialog.
QCoro::Task<bool> ImageCreationPageState::reportImage(QString value, bool isStorageKey)
{
    if (!m_open || !m_reportedContent)
        co_return false;
    QPointer<ImageCreationPageState> self(this);
    const ContentReportTarget target = imageReportTarget(value, isStorageKey);
    const QPointer<ReportedContentController> controller = m_reportedContent;
    // Remembered to compare after the dialog: a report begun under one scope must not hide content
    // under another.
    const std::optional<QString> scope = controller->scopeKey();
    if (controller->isHidden(target.visibilityKeys()))
        co_return true;

    bool submitted = false;
    if (isStorageKey) {
        // The local copy also keeps the closure alive across the wait below. The fallback is a
        // coroutine lambda, which reads its captures from the closure object after resuming, so
        // the object must outlive the task.
        StoredImageReport stored = m_storedImageReport;
        if (!stored) {
            QPointer<QWidget> context = m_dialogContext;
            ImageService *images = &m_images;
            stored = [context, images](QString key) -> QCoro::Task<std::optional<bool>> {
                if (!context)
                    co_return std::nullopt;
                QCoro::Task<std::optional<bool>> dialog =
                    showImageReportDialog(context, *images, key);
                co_return co_await std::move(dialog);
            };
        }
        QCoro::Task<std::optional<bool>> dialog = stored(value);
        // An empty answer, such as the fallback gives when its context widget is gone, counts as
        // not submitted.
        submitted = (co_await std::move(dialog)).value_or(false);
    } else {
        UrlImageReport byUrl = m_urlImageReport;
        if (!byUrl) {
            QPointer<QWidget> context = m_dialogContext;
            byUrl = [context](ContentReportTarget generic) -> QCoro::Task<bool> {
                if (!context)
                    co_return false;
                QCoro::Task<bool> flow = reportAppContent(context, generic);
                co_return co_await std::move(flow);
            };
        }
        QCoro::Task<bool> flow = byUrl(target);
        submitted = co_await std::move(flow);
    }
    // The order matters: self is tested before m_reportedContent is read, and the controller
    // before its scope is queried.
    if (!submitted || !self || !self->m_open || !controller || controller != m_reportedContent ||
        controller->scopeKey() != scope)
        co_return false;
    QCoro::Task<> hiding = controller->hide(target.visibilityKeys());
    co_await std::move(hiding);
    // The content is already hidden by now, so a page closed in the meantime still yields true and
    // only the list updates are skipped.
    if (!self || !self->m_open)
        co_return true;
    m_results = visibleResults(m_results);
    QList<ImageBatchItem> items;
    items.reserve(m_batchItems.size());
    // Batches are refiltered one by one. An item whose results are all hidden stays in the list
    // with an empty result list.
    for (const ImageBatchItem &item : m_batchItems) {
        ImageBatchItem::Change change;
        change.results = visibleResults(item.results);
        items.append(item.copyWith(change));
    }
    m_batchItems = items;
    QList<UploadedReferenceImage> references;
    for (const UploadedReferenceImage &reference : m_references) {
        if (reference.storageKey != value)
            references.append(reference);
    }
    m_references = references;
    m_historyPage = 0;
    refreshGenerateState();
    // Only the storage key route raises a notice here; the URL route ends without one from this
    // method.
    if (isStorageKey)
        Q_EMIT noticeRequested(contentReportSubmittedMessage(*m_strings), AppToastTone::info);
    co_return true;
}

// Common end of uploading and gallery picking. A styling model image replaces the single slot in
// the settings, while other images join the list, cut to the scenario's limit. Both end the
// uploading state, and virtual styling images may then start an analysis.
void ImageCreationPageState::addReference(const UploadedReferenceImage &reference,
                                          bool stylingModel,
                                          bool keepNewest)
{
    // Must be worked out before the append below, since afterwards the list is no longer empty.
    const bool firstProduct =
        !stylingModel && m_scenario == ImageScenario::virtualStyling && m_references.isEmpty();
    if (stylingModel) {
        ImageScenarioSettings settings = m_settings;
        settings.stylingModelReference = reference;
        // Stands until analyzeVirtualReference() puts a verdict in its place.
        settings.stylingModelAssessment = u"checking"_s;
        m_settings = settings;
    } else {
        QList<UploadedReferenceImage> references = m_references;
        references.append(reference);
        const int limit = referenceLimit();
        // With a limit of 4 and 5 entries, keepNewest takes mid(1) and drops the oldest, otherwise
        // mid(0, 4) drops the one just added.
        if (references.size() > limit)
            references =
                keepNewest ? references.mid(references.size() - limit) : references.mid(0, limit);
        m_references = references;
    }
    m_uploadingReference = false;
    refreshGenerateState();
    // Only the first product image is analysed, as later ones would otherwise overwrite the
    // category already found.
    if (stylingModel || firstProduct)
        runDetached(analyzeVirtualReference(reference, stylingModel), u"image styling analysis"_s);
}

// Picks a file, checks type and size, uploads it and passes it to addReference(). Picking and
// uploading have separate flags, and each exit on an open page clears the flag it set before
// refreshing.
QCoro::Task<> ImageCreationPageState::chooseReference(bool stylingModel)
{
    if (readOnly() || m_pickingReference || m_uploadingReference || m_generating || !m_open)
        co_return;
    // The limit covers the ordinary list only; the styling model has a slot of its own.
    if (!stylingModel && m_references.size() >= referenceLimit())
        co_return;
    QPointer<ImageCreationPageState> self(this);
    m_pickingReference = true;
    m_error.reset();
    refreshGenerateState();
    std::optional<PickedReferenceImage> picked;
    try {
        if (!m_pickReference)
            throw std::runtime_error("no reference picker");
        QCoro::Task<std::optional<PickedReferenceImage>> picking = m_pickReference();
        picked = co_await std::move(picking);
    } catch (...) {
        // A member access here would be invalid if the page state was destroyed while the picker
        // was open.
        if (!self || !self->m_open)
            co_return;
        m_pickingReference = false;
        m_error = friendlyError(std::current_exception());
        refreshGenerateState();
        co_return;
    }
    if (!self || !self->m_open)
        co_return;
    m_pickingReference = false;
    // No picked file means the user backed out, so no error is set.
    if (!picked) {
        refreshGenerateState();
        co_return;
    }
    const ImageTexts inline_ = texts();
    if (!picked->mimeType.startsWith(u"image/")) {
        m_error = inline_.chooseImageFileMessage();
        refreshGenerateState();
        co_return;
    }
    // A file of exactly kMaxReferenceBytes is still accepted.
    if (picked->bytes.size() > kMaxReferenceBytes) {
        m_error = inline_.imageTooLargeMessage();
        refreshGenerateState();
        co_return;
    }
    m_uploadingReference = true;
    m_error.reset();
    refreshGenerateState();
    ImageService &images = m_images;
    try {
        const QByteArray bytes = picked->bytes;
        const QString mimeType = picked->mimeType;
        QCoro::Task<UploadedReferenceImage> uploading =
            images.uploadReference(bytes, mimeType, picked->name);
        const UploadedReferenceImage uploaded = co_await std::move(uploading);
        if (!self || !self->m_open)
            co_return;
        // Shown from the picked bytes at once, without a download.
        const UploadedReferenceImage reference = uploaded.copyWith(
            u"data:"_s + mimeType + u";base64,"_s + QString::fromLatin1(bytes.toBase64()));
        // This also clears m_uploadingReference. With keepNewest false, references that filled the
        // list during the upload stay and the new one is cut.
        addReference(reference, stylingModel, false);
        QCoro::Task<> refreshing = refreshGallery();
        co_await std::move(refreshing);
    } catch (...) {
        if (!self || !self->m_open)
            co_return;
        m_uploadingReference = false;
        m_error = friendlyError(std::current_exception());
        refreshGenerateState();
    }
}

// Offers the loaded gallery artifacts and adds the chosen one. An empty gallery, a pick or upload
// in progress, or a full list for an ordinary reference ends it at once.
QCoro::Task<> ImageCreationPageState::chooseGalleryReference(bool stylingModel)
{
    if (m_pickingReference || m_uploadingReference || m_gallery.artifacts().isEmpty() || !m_open)
        co_return;
    if (!stylingModel && m_references.size() >= referenceLimit())
        co_return;
    QPointer<ImageCreationPageState> self(this);
    GalleryPicker picker = m_galleryPicker;
    if (!picker) {
        QPointer<QWidget> context = m_dialogContext;
        ImageService *images = &m_images;
        // The fallback captures copies of the list and paging state instead of this, so the sheet
        // does not depend on the page state staying alive.
        const QList<ImageArtifact> artifacts = m_gallery.artifacts();
        const std::optional<QString> cursor = m_artifactCursor;
        const bool hasMore = m_artifactsHasMore;
        picker = [context, images, artifacts, cursor, hasMore]()
            -> QCoro::Task<std::optional<ImageArtifact>> {
            if (!context)
                co_return std::nullopt;
            QCoro::Task<std::optional<ImageArtifact>> sheet =
                MediaPickSheet::chooseValue<ImageArtifact>(
                    context, galleryPickerInputs(*images, artifacts, cursor, hasMore));
            co_return co_await std::move(sheet);
        };
    }
    QCoro::Task<std::optional<ImageArtifact>> choosing = picker();
    const std::optional<ImageArtifact> chosen = co_await std::move(choosing);
    if (!chosen || !self || !self->m_open)
        co_return;
    // Picking an image that is already listed changes nothing. The styling model is exempt because
    // it may be the same image as a product reference.
    if (!stylingModel && isReference(chosen->storageKey))
        co_return;
    // The list may have filled up while the picker was open; keepNewest then keeps the user's
    // latest choice and drops the oldest.
    addReference(chosen->reference(), stylingModel, true);
}

bool ImageCreationPageState::isReference(const QString &storageKey) const
{
    for (const UploadedReferenceImage &reference : m_references) {
        if (reference.storageKey == storageKey)
            return true;
    }
    return false;
}

// A listed image can be toggled even at the limit, since that removes it. With 4 of 4 used, only
// those four can be toggled.
bool ImageCreationPageState::canToggleGalleryReference(const ImageArtifact &artifact) const
{
    return isReference(artifact.storageKey) || m_references.size() < referenceLimit();
}

void ImageCreationPageState::toggleGalleryReference(const ImageArtifact &artifact)
{
    if (!m_open || !canToggleGalleryReference(artifact))
        return;
    QList<UploadedReferenceImage> references;
    if (isReference(artifact.storageKey)) {
        for (const UploadedReferenceImage &reference : m_references) {
            if (reference.storageKey != artifact.storageKey)
                references.append(reference);
        }
    } else {
        references = m_references;
        references.append(artifact.reference());
        references = references.mid(0, referenceLimit());
    }
    m_references = references;
    refreshGenerateState();
}

// The index refers to the current list. The range check comes first because removeAt() requires a
// valid position.
void ImageCreationPageState::removeReference(int index)
{
    if (!m_open || index < 0 || index >= m_references.size() || m_generating || readOnly())
        return;
    QList<UploadedReferenceImage> references = m_references;
    references.removeAt(index);
    m_references = references;
    refreshGenerateState();
}
