/*
 * Decides which actions an artifact's menu offers and in what order. The list is built top to
 * bottom from the artifact's state, its permissions and two flags from the caller, so the order of
 * the append calls is the order on screen. Nothing is carried out here; each item only pairs an
 * action with its label and glyph.
 */
#include "features/storage/storage_artifact_action.h"

#include "features/storage/storage_texts.h"

#include "platform/controls/lucide_glyphs.h"

using namespace Qt::StringLiterals;

namespace StorageArtifactMenu {

bool hasEntries(const StorageArtifact &artifact)
{
    // Built once on the first call; kinds are compared exactly, including case.
    static const QStringList kKinds = {u"code_project"_s, u"bundle"_s, u"dataset"_s, u"cad"_s};
    return kKinds.contains(artifact.kind);
}

QList<StorageArtifactMenuItem> items(const StorageTexts &texts,
                                     const StorageArtifact &artifact,
                                     bool canReplaceContent,
                                     bool canManageCollections)
{
    using A = StorageArtifactAction;
    namespace G = LucideGlyphs;
    // Has to come first: a deleted artifact must not reach the checks below, whatever its
    // permissions.
    if (artifact.isDeleted())
        return {{A::restore, texts.actionRestore(), G::kRestore}};
    const bool manage = artifact.permissions.manage;
    const bool content = artifact.contentUrl.has_value();
    QList<StorageArtifactMenuItem> menu{{A::report, texts.actionReport(), G::kReport}};
    if (content)
        menu.append({A::preview, texts.actionPreview(), G::kPreview});
    if (content && artifact.permissions.download)
        menu.append({A::download, texts.actionDownload(), G::kDownload});
    if (artifact.source && artifact.source->contextUrl)
        menu.append({A::source, texts.actionOpenSource(), G::kOpenSource});
    if (hasEntries(artifact))
        menu.append({A::files, texts.actionBrowseFiles(), G::kFolder});
    menu.append({A::favorite,
                 artifact.userState.favorited ? texts.actionUnfavorite() : texts.actionFavorite(),
                 G::kFavorite});
    // Replacing needs the right, the caller's consent and an active artifact, so an archived one
    // does not offer it.
    if (manage && canReplaceContent && artifact.lifecycleState == u"active")
        menu.append({A::replace, texts.actionReplace(), G::kUpload});
    if (manage) {
        menu.append({A::versions, texts.actionVersions(), G::kVersions});
        menu.append({A::share, texts.actionShare(), G::kShare});
        menu.append({A::details, texts.actionDetails(), G::kDetails});
    }
    // Depends on the caller's flag alone, not on the manage right, and so splits the manage items
    // in two to keep its place.
    if (canManageCollections)
        menu.append({A::collections, texts.actionCollections(), G::kCollection});
    if (manage) {
        menu.append({A::rename, texts.actionRename(), G::kRename});
        // One action serves both directions: only the label changes, so whoever handles archive
        // must look at lifecycleState to know which is meant.
        menu.append(
            {A::archive,
             artifact.lifecycleState == u"archived" ? texts.actionRestore() : texts.actionArchive(),
             G::kArchive});
        menu.append({A::deleteArtifact, texts.actionDelete(), G::kTrash});
    }
    return menu;
}

} // namespace StorageArtifactMenu
