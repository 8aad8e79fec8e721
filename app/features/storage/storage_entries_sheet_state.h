#pragma once

#include "features/storage/storage_artifact_entry.h"

#include "core/task_owner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

class StorageService;

// The entries sheet's selection and the preview bytes of the selected file. Each selection
// of a previewable file loads anew; only the newest load is shown.
class StorageEntriesSheetState : public QObject
{
    Q_OBJECT

public:
    enum class Preview { unavailable, loading, image, text };

    // storage outlives the state. Selects the first previewable entry, else the first.
    StorageEntriesSheetState(StorageService &storage,
                             QList<StorageArtifactEntry> entries,
                             QObject *parent = nullptr);

    const QList<StorageArtifactEntry> &entries() const { return m_entries; }
    const std::optional<StorageArtifactEntry> &selected() const { return m_selected; }
    Preview preview() const;
    const QByteArray &bytes() const { return m_bytes; }
    // How an entry of this type and name is shown once its bytes are in (case-sensitive, the
    // image check first).
    static Preview previewKindOf(const StorageArtifactEntry &entry);

    void select(const std::optional<StorageArtifactEntry> &entry);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(StorageArtifactEntry entry);

    StorageService &m_storage;
    QList<StorageArtifactEntry> m_entries;
    std::optional<StorageArtifactEntry> m_selected;
    bool m_loading = false;
    bool m_loaded = false;
    QByteArray m_bytes;
    TaskOwner m_tasks;
};
