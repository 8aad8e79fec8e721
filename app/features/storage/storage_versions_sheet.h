#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_version_history.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QListView;
class QStandardItemModel;

// The version history of one artifact: a badge "vN", the file name, the size, status and
// date, a "Current" chip and a download button for versions with content. The list it was
// given; not refreshed while open.
class StorageVersionsSheet : public QWidget
{
    Q_OBJECT

public:
    using Download = std::function<void(const StorageArtifactVersionHistory &version)>;
    static constexpr int kRowHeight = 64;
    // The share of the window's height the sheet takes, within the modal's cap.
    static constexpr double kHeightShare = 0.78;

    StorageVersionsSheet(StorageArtifact artifact,
                         QList<StorageArtifactVersionHistory> versions,
                         Download download,
                         QWidget *parent = nullptr);

    // Opens the sheet over context's window and completes when it closes.
    static QCoro::Task<> show(QWidget *context,
                              StorageArtifact artifact,
                              QList<StorageArtifactVersionHistory> versions,
                              Download download);

    QListView *list() const { return m_list; }
    // Presses the download button of the row, as a click on it does.
    void downloadRow(int row);
    // Where the download button of a row painted in rowRect sits.
    static QRect downloadRect(const QRect &rowRect);
    // "2.0 KB · ready · 2026-03-04": the size, the status and the finalised (else created) date.
    static QString subtitle(const StorageArtifactVersionHistory &version);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StorageArtifact m_artifact;
    QList<StorageArtifactVersionHistory> m_versions;
    Download m_download;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
};
