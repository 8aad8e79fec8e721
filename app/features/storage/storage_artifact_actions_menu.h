#pragma once

#include "features/storage/storage_artifact_action.h"

#include <QList>
#include <QWidget>

// The menu of one artifact: one 48-high item per action, its icon at 18, 10 of gap and its
// label on one line. Shown as a popover inside the window beside what opened it
// (chooseStorageArtifactAction), which it closes with the chosen action.
class StorageArtifactActionsMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kItemHeight = 48;
    static constexpr int kWidth = 260;

    explicit StorageArtifactActionsMenu(const QList<StorageArtifactMenuItem> &items,
                                        QWidget *parent = nullptr);
};
