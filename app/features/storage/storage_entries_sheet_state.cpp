/*
 * Keeps the selected entry and fetches its bytes in a detached coroutine. select resets the
 * preview fields and starts load, or cancels interest in a running one; load writes its result
 * back and both emit changed. preview derives what to show from the selection, the two flags and
 * the bytes, so it is not stored anywhere.
 */
#include "features/storage/storage_entries_sheet_state.h"

#include "features/storage/storage_service.h"

#include "core/detached_task.h"

using namespace Qt::StringLiterals;

StorageEntriesSheetState::StorageEntriesSheetState(StorageService &storage,
                                                   QList<StorageArtifactEntry> entries,
                                                   QObject *parent)
    : QObject(parent), m_storage(storage), m_entries(std::move(entries))
{
    const auto previewable =
        std::find_if(m_entries.cbegin(), m_entries.cend(), [](const StorageArtifactEntry &entry) {
            return entry.previewable;
        });
    if (previewable != m_entries.cend())
        select(*previewable);
    else if (!m_entries.isEmpty())
        select(m_entries.constFirst());
}

StorageEntriesSheetState::Preview
StorageEntriesSheetState::previewKindOf(const StorageArtifactEntry &entry)
{
    // For example, image/svg+xml is an image, application/json is text through the json check, and
    // notes.md is text whatever its type unless that starts with image/.
    if (entry.mimeType.startsWith(u"image/"))
        return Preview::image;
    if (entry.mimeType.startsWith(u"text/") || entry.mimeType.contains(u"json") ||
        entry.filename.endsWith(u".md"))
        return Preview::text;
    return Preview::unavailable;
}

StorageEntriesSheetState::Preview StorageEntriesSheetState::preview() const
{
    if (!m_selected || !m_selected->previewable)
        return Preview::unavailable;
    if (m_loading)
        return Preview::loading;
    // Covers a failed load and also a successful one that returned no bytes.
    if (!m_loaded || m_bytes.isEmpty())
        return Preview::unavailable;
    return previewKindOf(*m_selected);
}

void StorageEntriesSheetState::select(const std::optional<StorageArtifactEntry> &entry)
{
    m_selected = entry;
    m_bytes.clear();
    m_loaded = false;
    // Set before load is called, because a QCoro task starts running at once and may clear the
    // flag before it returns.
    m_loading = entry && entry->previewable;
    if (m_loading)
        runDetached(load(*entry), u"storage entry preview"_s);
    else
        m_tasks.supersede(u"preview");
    Q_EMIT changed();
}

// The entry is taken by value since the coroutine outlives the reference passed to select.
QCoro::Task<> StorageEntriesSheetState::load(StorageArtifactEntry entry)
{
    // A newer selection makes this load stale: its answer is dropped.
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"preview");
    QByteArray bytes;
    bool failed = false;
    try {
        QCoro::Task<QByteArray> request = m_storage.loadUrlBytes(entry.contentUrl);
        bytes = co_await std::move(request);
    } catch (const std::exception &) {
        failed = true;
    }
    // Checked before any field is written, so an older answer cannot replace the newer selection's
    // bytes or end its loading state.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    m_loaded = !failed;
    m_bytes = bytes;
    Q_EMIT changed();
}
