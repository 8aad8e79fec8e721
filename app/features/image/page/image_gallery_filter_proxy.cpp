/*
 * Decides which gallery entries the history shows, keeping the gallery's own order. A setter
 * stores its new condition and, if it differs from the old one, has the rows filtered again;
 * filterAcceptsRow() then tests visibility and source first and the search text last. The two
 * tests are also callable on their own, so an entry that is not in the gallery can be judged by
 * the same rules.
 */
#include "features/image/page/image_gallery_filter_proxy.h"

#include "features/image/page/image_artifact_list_model.h"

#include "core/reporting/reported_content_controller.h"

using namespace Qt::StringLiterals;
using namespace ImageStudio;

ImageGalleryFilterProxy::ImageGalleryFilterProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Never sorts: the gallery's order is the service's.
    setDynamicSortFilter(true);
}

void ImageGalleryFilterProxy::setGallery(ImageArtifactListModel *gallery)
{
    // Stored before the base class resets, because views may ask for rows during that reset and
    // filterAcceptsRow() reads this pointer.
    m_gallery = gallery;
    setSourceModel(gallery);
}

void ImageGalleryFilterProxy::setReportedContent(ReportedContentController *controller)
{
    if (m_reportedContent == controller)
        return;
    m_reportedContent = controller;
    refilter();
}

void ImageGalleryFilterProxy::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    refilter();
}

void ImageGalleryFilterProxy::setSearch(const QString &search)
{
    const QString lowered = search.trimmed().toLower();
    if (m_search == lowered)
        return;
    m_search = lowered;
    refilter();
}

void ImageGalleryFilterProxy::refilter()
{
    invalidateRowsFilter();
}

bool ImageGalleryFilterProxy::passesVisibilityAndSource(const ImageArtifact &artifact) const
{
    // While the hidden list reloads, what it will hide is not known yet.
    if (!m_reportedContent || m_reportedContent->isLoading())
        return false;
    if (m_source != u"all" && artifact.sourceType != m_source)
        return false;
    return !m_reportedContent->isHidden({u"media:"_s + artifact.storageKey});
}

bool ImageGalleryFilterProxy::matchesSearch(const QString &searchText) const
{
    // The comparison is case-sensitive and m_search is lower-case, so "Cat" in the text would not
    // match a search for "cat"; the text has to arrive lower-cased.
    return m_search.isEmpty() || searchText.contains(m_search);
}

bool ImageGalleryFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_gallery || sourceRow >= m_gallery->rowCount())
        return false;
    if (!passesVisibilityAndSource(m_gallery->artifact(sourceRow)))
        return false;
    return !searching() || matchesSearch(m_gallery->searchText(sourceRow));
}

const ImageArtifact &ImageGalleryFilterProxy::artifactAt(int row) const
{
    // Needs a gallery and a row below rowCount(); neither is checked here.
    return m_gallery->artifact(mapToSource(index(row, 0)).row());
}

QList<ImageArtifact> ImageGalleryFilterProxy::artifacts() const
{
    QList<ImageArtifact> shown;
    const int count = rowCount();
    shown.reserve(count);
    for (int row = 0; row < count; ++row)
        shown.append(artifactAt(row));
    return shown;
}
