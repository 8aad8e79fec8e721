#pragma once

#include <QList>

// How the artifact area is drawn; kept on this device only.
enum class StorageLayout {
    block, // a masonry of cards keeping their preview proportions
    grid,  // cards of one size
    list,  // rows with a selection box
};

inline QList<StorageLayout> allStorageLayouts()
{
    return {StorageLayout::block, StorageLayout::grid, StorageLayout::list};
}
