#pragma once

#include "features/storage/storage_artifact.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QStackedWidget;
class StorageService;
class StorageZoomView;

// The preview of one artifact: its title, kind and size with the report and close buttons,
// then an image in a pan-and-zoom view, the video panel or the unavailable panel, and the
// download button where downloading is allowed. A reported artifact shows only the hidden
// text.
class StoragePreviewSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kHeightShare = 0.82;

    // download is empty without the right to download; storage outlives the sheet.
    StoragePreviewSheet(StorageArtifact artifact,
                        StorageService &storage,
                        std::function<void()> download,
                        bool reported,
                        QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context,
                              StorageArtifact artifact,
                              StorageService &storage,
                              std::function<void()> download,
                              bool reported);

    // The first of the preview, card, list and playback addresses that has a scheme.
    static std::optional<QString> usablePreviewUrl(const StorageArtifact &artifact);

    QStackedWidget *area() const { return m_area; }
    StorageZoomView *image() const { return m_image; }

private:
    QCoro::Task<> loadImage(QString url, bool fromContent);
    void showUnavailable();

    StorageArtifact m_artifact;
    StorageService &m_storage;
    QStackedWidget *m_area = nullptr;
    StorageZoomView *m_image = nullptr;
    TaskOwner m_tasks;
};
