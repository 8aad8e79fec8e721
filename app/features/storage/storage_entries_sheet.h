/*
 * Declares the widget that joins a selection state, a list model and a stack of preview pages.
 * Callers normally go through show, which creates the sheet and awaits it; the constructor and the
 * accessors give direct reach to the same parts. The state is the source of truth, and the private
 * refresh brings the widgets in line with it.
 */
#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_entry.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class StorageEntriesModel;
class StorageEntriesSheetState;
class StorageService;
class StorageZoomView;

// The files of a multi-file artifact: a list 180 high, the selected file's path with its
// download button, and its preview (an image, text, or the unavailable panel).
class StorageEntriesSheet : public QWidget
{
    Q_OBJECT

public:
    using Download = std::function<void(const StorageArtifactEntry &entry)>;
    static constexpr int kListHeight = 180;
    static constexpr double kHeightShare = 0.86;

    StorageEntriesSheet(StorageArtifact artifact,
                        QList<StorageArtifactEntry> entries,
                        StorageService &storage,
                        Download download,
                        QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context,
                              StorageArtifact artifact,
                              QList<StorageArtifactEntry> entries,
                              StorageService &storage,
                              Download download);

    // Set for each sheet, even one without entries.
    StorageEntriesSheetState *state() const { return m_state; }
    // This and the three preview accessors below return null when the sheet was built with no
    // entries.
    QListView *list() const { return m_list; }
    QPlainTextEdit *textPreview() const { return m_text; }
    StorageZoomView *imagePreview() const { return m_image; }
    QStackedWidget *previewStack() const { return m_preview; }

private:
    void refresh();

    StorageArtifact m_artifact;
    // May be empty; the button's handler checks before calling it.
    Download m_download;
    StorageEntriesSheetState *m_state = nullptr;
    // Holds the same entries as the state, in the same order, so a row number can be turned into
    // an entry to select.
    StorageEntriesModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_path = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QStackedWidget *m_preview = nullptr;
    QPlainTextEdit *m_text = nullptr;
    StorageZoomView *m_image = nullptr;
};
