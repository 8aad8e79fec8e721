#pragma once

#include "features/storage/storage_collection.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

// "Set collections": one row per collection, its icon, name and item count; a press closes
// the modal with that collection.
namespace StorageCollectionChooser {

QCoro::Task<std::optional<StorageCollection>> choose(QWidget *context,
                                                     QList<StorageCollection> collections);

} // namespace StorageCollectionChooser
