#pragma once

#include "features/image/image_artifact.h"

#include <QPointer>
#include <QSortFilterProxyModel>

class ImageArtifactListModel;
class ReportedContentController;

// The gallery entries the history shows, in the gallery's order: not hidden ("media:" and the
// storage key; while the hidden list is unknown or reloading nothing passes), of the chosen
// source, and holding the search text in the entry's search text.
class ImageGalleryFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ImageGalleryFilterProxy(QObject *parent = nullptr);

    void setGallery(ImageArtifactListModel *gallery);
    ImageArtifactListModel *gallery() const { return m_gallery; }
    // Not owned; without one nothing passes.
    void setReportedContent(ReportedContentController *controller);
    // "all", "generated" or "uploaded".
    void setSource(const QString &source);
    // Trimmed and lower-cased here.
    void setSearch(const QString &search);
    // Asks again after the hidden list or the texts changed.
    void refilter();

    // The rules on an entry outside the gallery; searchText is asked for only while searching.
    bool passesVisibilityAndSource(const ImageStudio::ImageArtifact &artifact) const;
    bool searching() const { return !m_search.isEmpty(); }
    bool matchesSearch(const QString &searchText) const;

    const ImageStudio::ImageArtifact &artifactAt(int row) const;
    QList<ImageStudio::ImageArtifact> artifacts() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<ImageArtifactListModel> m_gallery;
    QPointer<ReportedContentController> m_reportedContent;
    QString m_source = QStringLiteral("all");
    QString m_search;
};
