/*
 * Ties a library asset of the draft to its editor: libraryInputs() hands out the asset with a
 * permission check and a write callback, and that callback comes back through applyLibraryPatch().
 * Between these steps the asset is tracked by id, because its position in the list can change
 * while an editor is open.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_library_state.h"

using namespace Qt::StringLiterals;

TavviAuthoringService TavviWorkspacePageState::libraryAuthoring() const
{
    return m_service.authoring();
}

QString TavviWorkspacePageState::libraryKey(const QString &storage, int position) const
{
    const Json &entry = asset(storage, position);
    const QString id = entry.is_object() ? tavviAssetId(entry) : QString();
    // Organization, project and asset id are joined, so the same asset id in two projects gives
    // two keys. An entry that is not an object leaves the last part empty.
    return u"library:"_s + m_session.orgId + u':' + m_project.id + u':' + id;
}

TavviLibraryInputs TavviWorkspacePageState::libraryInputs(const QString &storage, int position)
{
    const Json &entry = asset(storage, position);
    const QString id = entry.is_object() ? tavviAssetId(entry) : QString();
    // The callbacks may outlive this object. The QPointer is null by then, so the check answers
    // false and a late patch is dropped.
    const QPointer<TavviWorkspacePageState> self(this);
    return TavviLibraryInputs::of(
        m_draft,
        entry,
        m_draftGeneration,
        m_session.orgId,
        sharedBlocked(),
        [self] { return self && self->canAuthor(); },
        [self, storage, id](const Json &patch) {
            if (self)
                self->applyLibraryPatch(storage, id, patch);
        });
}

void TavviWorkspacePageState::applyLibraryPatch(const QString &storage,
                                                const QString &assetId,
                                                const Json &patch)
{
    // Permission is tested again at write time, since a job may have locked the project after the
    // inputs were made.
    if (!canAuthor())
        return;
    if (const std::optional<int> position = assetPosition(storage, assetId)) {
        setAssetDetails(storage, *position, patch);
        fieldEdited();
    }
}

std::optional<int> TavviWorkspacePageState::assetPosition(const QString &storage,
                                                          const QString &assetId) const
{
    const Json &list = tavviAt(m_draft, storage.toStdString());
    for (int position = 0; list.is_array() && position < int(list.size()); ++position) {
        const Json &entry = list[std::size_t(position)];
        if (entry.is_object() && tavviAssetId(entry) == assetId)
            return position;
    }
    return std::nullopt;
}
