// ImageCreationPageState: the gallery's filter, its client pages and deletes.

#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_service.h"
#include "features/image/page/image_artifact_list_model.h"

#include "core/strings/app_strings.h"
#include "features/image/page/image_confirm_dialog.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

// Keeps the gallery's visible slice in step with its filter, the pages loaded from the server and
// deletions. History pages are cut from the filtered entries already in memory; moving past them
// fetches server pages until enough entries pass the filter, and only then merges them into the
// gallery. filterArtifacts applies the filter's rules to a separate list, so fetched pages can be
// judged before the gallery changes. Deleting asks first, then removes the image on the server,
// and only after that from the gallery and the references. Both coroutines check after each wait
// that the page still exists and is open.
QList<ImageArtifact>
ImageCreationPageState::filterArtifacts(const QList<ImageArtifact> &artifacts) const
{
    QList<ImageArtifact> shown;
    const ImageArtifactListModel::ScenarioTitle title = [this](const QString &wire) {
        return m_strings->imageScenarioTitle(wire);
    };
    for (const ImageArtifact &artifact : artifacts) {
        if (!m_galleryFilter.passesVisibilityAndSource(artifact))
            continue;
        if (m_galleryFilter.searching() &&
            !m_galleryFilter.matchesSearch(ImageArtifactListModel::searchTextOf(artifact, title)))
            continue;
        shown.append(artifact);
    }
    return shown;
}

QList<ImageArtifact> ImageCreationPageState::filteredArtifacts() const
{
    return m_galleryFilter.artifacts();
}

QList<ImageArtifact> ImageCreationPageState::historyPageEntries() const
{
    QList<ImageArtifact> entries;
    const int first = m_historyPage * kHistoryPage;
    // The last page may be short. With a page size of 10 and 23 entries, page 2 covers rows 20 to
    // 22. A page beyond the end gives an empty list, because the loop never starts.
    const int end = std::min(first + kHistoryPage, filteredCount());
    for (int row = first; row < end; ++row)
        entries.append(m_galleryFilter.artifactAt(row));
    return entries;
}

bool ImageCreationPageState::hasNextHistoryPage() const
{
    // True if loaded entries reach past this page or the server has more. In the second case the
    // extra entries may all be hidden by the filter, so the page need not advance.
    return filteredCount() > (m_historyPage + 1) * kHistoryPage || m_artifactsHasMore;
}

void ImageCreationPageState::setGallerySource(const QString &source)
{
    if (!m_open)
        return;
    m_gallerySource = source;
    m_galleryFilter.setSource(source);
    // Page numbers refer to the filtered entries, so an index from the old source would point at
    // unrelated images.
    m_historyPage = 0;
    refreshGenerateState();
}

void ImageCreationPageState::setGalleryLayout(const QString &layout)
{
    if (!m_open || m_galleryLayout == layout)
        return;
    m_galleryLayout = layout;
    refreshGenerateState();
}

void ImageCreationPageState::previousHistoryPage()
{
    if (!m_open || m_historyPage == 0)
        return;
    --m_historyPage;
    refreshGenerateState();
}

QCoro::Task<> ImageCreationPageState::nextHistoryPage()
{
    // The loading flag lets one fetch run at a time; a second would start from the same cursor and
    // ask for the same page.
    if (!m_open || m_loadingMoreArtifacts)
        co_return;
    // The number of entries up to the end of the current page. With a page size of 10, page 0
    // needs more than 10 entries before page 1 has anything to show. The widening comes before the
    // multiplication, so the product is not computed in int.
    const qsizetype needed = qsizetype(m_historyPage + 1) * kHistoryPage;
    // If the next page is already loaded, no request is made.
    if (filteredCount() > needed) {
        ++m_historyPage;
        refreshGenerateState();
        co_return;
    }
    if (!m_artifactsHasMore || !m_artifactCursor)
        co_return;
    QPointer<ImageCreationPageState> self(this);
    m_loadingMoreArtifacts = true;
    refreshGenerateState();
    ImageService &images = m_images;
    // Copies, stored only at the end: the pages merged into the list as it was at the start.
    const quint64 startRevision = m_gallery.revision();
    QList<ImageArtifact> artifacts = m_gallery.artifacts();
    QList<ImageArtifact> fetched;
    std::optional<QString> cursor = m_artifactCursor;
    bool hasMore = m_artifactsHasMore;
    // Every cursor this run asked with: a server that hands one back again, even after
    // another, has nothing new to give.
    QSet<QString> used;
    try {
        // The filtered size decides, not the raw one: a fetched page may hold only images the
        // filter hides, and then the loop goes on until one entry lies beyond the current page or
        // the server runs out.
        while (filterArtifacts(artifacts).size() <= needed && hasMore && cursor) {
            used.insert(*cursor);
            const std::optional<QString> asked = cursor;
            QCoro::Task<ImageArtifactPage> loading = images.loadArtifacts(asked);
            const ImageArtifactPage page = co_await std::move(loading);
            if (!self || !self->m_open)
                co_return;
            artifacts = ImageArtifactListModel::merged(artifacts, page.items);
            fetched.append(page.items);
            // A missing or already used cursor counts as the end, which keeps the loop finite. If
            // A leads to B and B back to A, it stops after the second page.
            hasMore = page.hasMore && page.nextCursor && !used.contains(*page.nextCursor);
            cursor = page.nextCursor;
        }
        // The model merges by storage key as the copy did, keeping the search texts it made;
        // a list that changed meanwhile is replaced by the copy.
        if (m_gallery.revision() == startRevision)
            m_gallery.merge(fetched);
        else
            m_gallery.setArtifacts(artifacts);
        // Cursor and flag are stored only after the whole loop succeeded. A request that throws
        // leaves them and the gallery untouched, so the next try asks from the same place.
        m_artifactCursor = cursor;
        m_artifactsHasMore = hasMore;
        // The filter is consulted afresh, since it may have changed during the fetch; the page
        // stays put if nothing lies beyond it.
        if (filteredCount() > needed)
            ++m_historyPage;
    } catch (...) {
        if (!self || !self->m_open)
            co_return;
        m_error = friendlyError(std::current_exception());
    }
    m_loadingMoreArtifacts = false;
    refreshGenerateState();
}

void ImageCreationPageState::setDeleteConfirmation(DeleteConfirmation confirmation)
{
    m_deleteConfirmation = std::move(confirmation);
}

QCoro::Task<> ImageCreationPageState::deleteArtifact(ImageArtifact artifact)
{
    if (!m_open)
        co_return;
    QPointer<ImageCreationPageState> self(this);
    // The copy outlives the wait, which the fallback needs because its coroutine reads the
    // captured context and texts from the closure. If the dialog's widget is gone, the answer
    // counts as a no.
    DeleteConfirmation confirm = m_deleteConfirmation;
    if (!confirm) {
        QPointer<QWidget> context = m_dialogContext;
        const ImageTexts texts = this->texts();
        confirm = [context, texts]() -> QCoro::Task<bool> {
            if (!context)
                co_return false;
            ImageConfirmDialog::Texts question{.title = texts.deleteImageLabel(),
                                               .message = texts.deleteImageQuestion(),
                                               .cancel = texts.cancelLabel(),
                                               .confirm = texts.deleteImageLabel()};
            QCoro::Task<bool> asking = ImageConfirmDialog::ask(context, question);
            co_return co_await std::move(asking);
        };
    }
    QCoro::Task<bool> asking = confirm();
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || !self->m_open)
        co_return;
    ImageService &images = m_images;
    try {
        const QString key = artifact.storageKey;
        QCoro::Task<> deleting = images.deleteArtifact(key);
        // The server deletes first. If that throws, the gallery and the references stay as they
        // are and only the error is shown.
        co_await std::move(deleting);
        if (!self || !self->m_open)
            co_return;
        m_gallery.removeStorageKey(key);
        const int remaining = m_gallery.rowCount();
        const int lastPage = remaining == 0 ? 0 : (remaining - 1) / kHistoryPage;
        m_historyPage = std::min(m_historyPage, lastPage);
        // References that point to the deleted image are dropped as well, so a later generation
        // does not send a storage key that no longer exists.
        QList<UploadedReferenceImage> references;
        for (const UploadedReferenceImage &reference : m_references) {
            if (reference.storageKey != key)
                references.append(reference);
        }
        m_references = references;
        refreshGenerateState();
    } catch (...) {
        if (!self || !self->m_open)
            co_return;
        m_error = friendlyError(std::current_exception());
        refreshGenerateState();
    }
}
