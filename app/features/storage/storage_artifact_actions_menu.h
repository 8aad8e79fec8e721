#pragma once

#include "features/storage/storage_artifact_action.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

// The menu of one artifact: one 48-high item per action, its icon at 18, 10 of gap and its
// label on one line. Shown as a popover inside the window beside what opened it.
class StorageArtifactActionsMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kItemHeight = 48;
    static constexpr int kWidth = 260;

    explicit StorageArtifactActionsMenu(const QList<StorageArtifactMenuItem> &items,
                                        QWidget *parent = nullptr);

    // Opens the menu over context's window, next to the last press; the chosen action, or
    // none when it was dismissed.
    static QCoro::Task<std::optional<StorageArtifactAction>>
    choose(QWidget *context, QList<StorageArtifactMenuItem> items);
};
