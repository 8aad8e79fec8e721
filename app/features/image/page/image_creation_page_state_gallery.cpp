// ImageCreationPageState: the gallery's filter, its client pages and deletes.

#include "features/image/page/image_creation_page_state.h"

#include "features/image/image_service.h"
#include "features/image/page/image_artifact_list_model.h"

#include "core/strings/app_strings.h"
#include "features/image/page/image_confirm_dialog.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

QList<ImageArtifact>
ImageCreationPageState::filterArtifacts(const QList<ImageArtifact> &artifacts) const
{
    QList<ImageArtifact> shown;
    // While the hidden list reloads, what it will hide is not known yet.
    if (!m_reportedContent || m_reportedContent->isLoading())
        return shown;
    const QString search = m_gallerySearch.trimmed().toLower();
    for (const ImageArtifact &artifact : artifacts) {
        if (m_reportedContent->isHidden({u"media:"_s + artifact.storageKey}))
            continue;
        if (m_gallerySource != u"all" && artifact.sourceType != m_gallerySource)
            continue;
        if (!search.isEmpty()) {
            const QString scenario = artifact.scenario.value_or(QString());
            const QStringList parts{
                artifact.name,
                artifact.modelLabel.value_or(QString()),
                scenario,
                scenario.isEmpty() ? QString() : m_strings->imageScenarioTitle(scenario),
                artifact.generationTemplate ? artifact.generationTemplate->prompt : QString()};
            if (!parts.join(u' ').toLower().contains(search))
                continue;
        }
        shown.append(artifact);
    }
    return shown;
}

QList<ImageArtifact> ImageCreationPageState::filteredArtifacts() const
{
    return filterArtifacts(m_artifacts);
}

QList<ImageArtifact> ImageCreationPageState::historyPageEntries() const
{
    return filteredArtifacts().mid(qsizetype(m_historyPage) * kHistoryPage, kHistoryPage);
}

bool ImageCreationPageState::hasNextHistoryPage() const
{
    return filteredArtifacts().size() > qsizetype(m_historyPage + 1) * kHistoryPage ||
           m_artifactsHasMore;
}

void ImageCreationPageState::setGallerySource(const QString &source)
{
    if (!m_open)
        return;
    m_gallerySource = source;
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
    if (!m_open || m_loadingMoreArtifacts)
        co_return;
    const qsizetype needed = qsizetype(m_historyPage + 1) * kHistoryPage;
    if (filteredArtifacts().size() > needed) {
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
    // Copies, stored only at the end.
    QList<ImageArtifact> artifacts = m_artifacts;
    std::optional<QString> cursor = m_artifactCursor;
    bool hasMore = m_artifactsHasMore;
    // Every cursor this run asked with: a server that hands one back again, even after
    // another, has nothing new to give.
    QSet<QString> used;
    try {
        while (filterArtifacts(artifacts).size() <= needed && hasMore && cursor) {
            used.insert(*cursor);
            const std::optional<QString> asked = cursor;
            QCoro::Task<ImageArtifactPage> loading = images.loadArtifacts(asked);
            const ImageArtifactPage page = co_await std::move(loading);
            if (!self || !self->m_open)
                co_return;
            artifacts = ImageArtifactListModel::merged(artifacts, page.items);
            hasMore = page.hasMore && page.nextCursor && !used.contains(*page.nextCursor);
            cursor = page.nextCursor;
        }
        m_artifacts = artifacts;
        m_artifactCursor = cursor;
        m_artifactsHasMore = hasMore;
        if (filteredArtifacts().size() > needed)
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
        co_await std::move(deleting);
        if (!self || !self->m_open)
            co_return;
        QList<ImageArtifact> remaining;
        for (const ImageArtifact &entry : m_artifacts) {
            if (entry.storageKey != key)
                remaining.append(entry);
        }
        m_artifacts = remaining;
        const int lastPage = remaining.isEmpty() ? 0 : int((remaining.size() - 1) / kHistoryPage);
        m_historyPage = std::min(m_historyPage, lastPage);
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
