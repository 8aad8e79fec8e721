#pragma once

#include "features/storage/storage_artifact.h"

#include <QList>
#include <QString>

class StorageTexts;

// What the user can do with one artifact from its menu.
enum class StorageArtifactAction {
    report,
    preview,
    download,
    source,
    files,
    replace,
    versions,
    share,
    favorite,
    details,
    collections,
    rename,
    archive,
    deleteArtifact,
    restore,
};

// One item of an artifact's menu.
struct StorageArtifactMenuItem
{
    StorageArtifactAction action;
    QString label;
    char32_t glyph = 0;
};

namespace StorageArtifactMenu {

// The items in the menu's order (not the enumeration's): an artifact in Trash gets "Restore"
// alone; a reader without manage rights sees only what reading allows.
QList<StorageArtifactMenuItem> items(const StorageTexts &texts,
                                     const StorageArtifact &artifact,
                                     bool canReplaceContent,
                                     bool canManageCollections);

// Whether the artifact holds entries to browse.
bool hasEntries(const StorageArtifact &artifact);

} // namespace StorageArtifactMenu
