#pragma once

#include "features/storage/storage_artifact_action.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

// Lets the user choose one of items from the artifact menu, shown as a popover over context's
// window next to the last press: the chosen action, or none when the menu was dismissed or
// there was nothing to choose.
QCoro::Task<std::optional<StorageArtifactAction>>
chooseStorageArtifactAction(QWidget *context, QList<StorageArtifactMenuItem> items);
