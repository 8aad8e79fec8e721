/*
 * Takes a product picture from the picker or the gallery and turns it into a filled-in brief. A
 * picked file is checked and uploaded, while a gallery item is used directly; both then run
 * analyzeImage unless an effect template is selected. applyBrief copies the answer into the text
 * fields and option indexes. The coroutines share m_productImage, which also tells a late analysis
 * whether its picture is still the current one.
 */
#include "features/video/page/video_creation_page_state.h"

#include "features/video/page/video_text_model.h"
#include "features/video/video_service.h"

#include "core/api/api_request_exception.h"

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// With no suggestions this gives an empty string, so applyBrief blanks the field instead of
// leaving text from the former product.
QString firstSuggestionText(const QList<ProductVideoSuggestion> &suggestions)
{
    return suggestions.isEmpty() ? QString() : suggestions.first().text;
}

} // namespace

// A reported type is used only if it starts with "image/"; otherwise the file name decides.
// "Photo.JPG" gives "image/jpeg", and "notes.txt" gives "application/octet-stream", which
// chooseImage then refuses.
QString VideoCreationPageState::imageMimeType(const QString &fileName,
                                              const std::optional<QString> &reported)
{
    if (reported && reported->startsWith(u"image/"))
        return *reported;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name without a dot is taken as the extension itself, so a file called just "png" still
    // counts as image/png.
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (extension == u"jpg" || extension == u"jpeg")
        return u"image/jpeg"_s;
    if (extension == u"png" || extension == u"webp" || extension == u"heic")
        return u"image/"_s + extension;
    return u"application/octet-stream"_s;
}

// m_analyzingImage is not tested, so a new picture may be chosen while the former one is still
// being analysed. analyzeImage has to cope with that.
bool VideoCreationPageState::imageChoiceEnabled() const
{
    return !readOnly() && !m_uploadingImage && !m_generating && !m_resetting &&
           m_keyframeStatus != u"generating";
}

QCoro::Task<> VideoCreationPageState::chooseImage()
{
    if (!imageChoiceEnabled() || !m_pickProductImage)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    std::optional<PickedProductImage> picked;
    try {
        QCoro::Task<std::optional<PickedProductImage>> picking = m_pickProductImage();
        picked = co_await std::move(picking);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!guard || m_disposed)
            co_return;
        update([&] { m_error = friendlyError(failure); });
        co_return;
    }
    // An empty choice means no picture came back, and the method ends without an error and with
    // the present picture kept.
    if (!guard || m_disposed || !picked)
        co_return;
    // The picker may have stayed open while a run or a reset began.
    if (!imageChoiceEnabled())
        co_return;
    picked->mimeType = imageMimeType(picked->name, picked->mimeType);
    if (!picked->mimeType->startsWith(u"image/")) {
        update([this] { m_error = texts().chooseImageFileMessage(); });
        co_return;
    }
    // A picture of exactly kMaxProductImageBytes still passes. Both checks come before the update
    // below, so a refused file leaves the current picture and its results in place.
    if (picked->bytes.size() > kMaxProductImageBytes) {
        update([this] { m_error = texts().imageTooLargeMessage(); });
        co_return;
    }
    // Everything derived from the former picture is dropped in the same update that sets the new
    // one, so no old brief, keyframe or result is shown beside it. Raising m_uploadingImage also
    // makes imageChoiceEnabled false, which keeps a second choice from starting during the upload.
    update([&] {
        m_pickedImage = picked;
        m_previewUrl.reset();
        m_productImage.reset();
        m_briefResult.reset();
        m_selectedResult.reset();
        m_results = {};
        m_firstKeyframe.reset();
        m_endKeyframe.reset();
        m_keyframeSignature.reset();
        m_keyframeError.reset();
        m_keyframeStatus = u"idle"_s;
        m_uploadingImage = true;
        m_analyzingImage = false;
        m_error.reset();
    });
    VideoService &videos = m_videos;
    std::optional<UploadedProductImage> uploaded;
    try {
        QCoro::Task<UploadedProductImage> uploading =
            videos.uploadProductImage(picked->bytes, *picked->mimeType, picked->name);
        uploaded = co_await std::move(uploading);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!guard || m_disposed)
            co_return;
        QString message = texts().uploadFailedMessage();
        // The stored exception is thrown again just to sort it by type: an ApiRequestException
        // brings its own message, and anything else keeps the general upload text.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiRequestException &error) {
            message = error.message();
        } catch (...) {
        }
        update([&] {
            m_uploadingImage = false;
            m_analyzingImage = false;
            m_error = message;
        });
        co_return;
    }
    if (!guard || m_disposed)
        co_return;
    update([&] {
        m_productImage = uploaded;
        m_uploadingImage = false;
    });
    // Read after the upload, so a template selected in the meantime also skips the analysis.
    if (!m_selectedEffectTemplate) {
        QCoro::Task<> analysing = analyzeImage(*uploaded);
        co_await std::move(analysing);
    }
}

// No upload is needed, because the item already yields an UploadedProductImage. The picked image
// therefore has empty bytes, and m_previewUrl takes the item's URL.
QCoro::Task<> VideoCreationPageState::useGalleryImage(VideoArtifact item)
{
    if (!imageChoiceEnabled())
        co_return;
    const UploadedProductImage uploaded = item.productImage();
    update([&] {
        m_pickedImage =
            PickedProductImage{.bytes = {}, .name = item.name, .mimeType = item.mimeType};
        m_previewUrl = item.url;
        m_productImage = uploaded;
        m_briefResult.reset();
        m_firstKeyframe.reset();
        m_endKeyframe.reset();
        m_keyframeSignature.reset();
        m_keyframeError.reset();
        m_keyframeStatus = u"idle"_s;
        m_selectedResult.reset();
        m_results = {};
        // An analysis of the former picture may still be running. It returns early once it sees
        // another m_productImage and does not lower this flag, so the flag is lowered here.
        m_analyzingImage = false;
        m_error.reset();
    });
    if (!m_selectedEffectTemplate) {
        QCoro::Task<> analysing = analyzeImage(uploaded);
        co_await std::move(analysing);
    }
}

// The image is taken by value so that the coroutine keeps its own copy across the wait, both for
// the request and for the comparison with m_productImage afterwards.
QCoro::Task<> VideoCreationPageState::analyzeImage(UploadedProductImage image)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    update([this] { m_analyzingImage = true; });
    VideoService &videos = m_videos;
    const QString locale = languageCode();
    std::optional<ProductVideoBriefResult> brief;
    std::exception_ptr failure;
    try {
        QCoro::Task<ProductVideoBriefResult> analysing = videos.analyzeProduct(image, locale);
        brief = co_await std::move(analysing);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer choice owns the flag and the card.
    if (!guard || m_disposed || m_productImage != image)
        co_return;
    if (brief) {
        applyBrief(*brief);
        co_return;
    }
    // A failed analysis is reported only while no effect template is selected, and one may have
    // been selected during the wait.
    update([&] {
        m_analyzingImage = false;
        if (!m_selectedEffectTemplate)
            m_error = friendlyError(failure);
    });
}

// Overwrites what the fields held, including text typed while the analysis ran. The four option
// indexes go back to 0 and their custom texts are cleared, so no choice made for the former
// product carries over.
void VideoCreationPageState::applyBrief(const ProductVideoBriefResult &result)
{
    const ProductVideoBrief &brief = result.brief;
    m_productName->setText(brief.productName);
    m_sellingPoints->setText(firstSuggestionText(brief.sellingPointSuggestions));
    m_brandStyle->setText(firstSuggestionText(brief.brandStyleSuggestions));
    m_direction->setText(firstSuggestionText(brief.videoDirectionSuggestions));
    update([&] {
        m_briefResult = result;
        m_analyzingImage = false;
        m_colorPaletteIndex = 0;
        m_targetAudienceIndex = 0;
        m_environmentIndex = 0;
        m_adConceptIndex = 0;
        // Raised just around the four clears, and lowered again before the subtitle lines are
        // replaced.
        m_inUpdate = true;
        m_colorPaletteCustom->clear();
        m_targetAudienceCustom->clear();
        m_environmentCustom->clear();
        m_adConceptCustom->clear();
        m_inUpdate = false;
        replaceSubtitleLines(
            {brief.productName, firstSuggestionText(brief.sellingPointSuggestions)}, false, true);
    });
    scheduleDraftSave();
}

void VideoCreationPageState::setBriefOptionIndex(BriefOption option, int index)
{
    update([this, option, index] {
        switch (option) {
        case BriefOption::colorPalette:
            m_colorPaletteIndex = index;
            break;
        case BriefOption::targetAudience:
            m_targetAudienceIndex = index;
            break;
        case BriefOption::environment:
            m_environmentIndex = index;
            break;
        case BriefOption::adConcept:
            m_adConceptIndex = index;
            break;
        }
    });
    scheduleDraftSave();
}

int VideoCreationPageState::briefOptionIndex(BriefOption option) const
{
    switch (option) {
    case BriefOption::colorPalette:
        return m_colorPaletteIndex;
    case BriefOption::targetAudience:
        return m_targetAudienceIndex;
    case BriefOption::environment:
        return m_environmentIndex;
    case BriefOption::adConcept:
        return m_adConceptIndex;
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new BriefOption is not handled.
    return 0;
}
