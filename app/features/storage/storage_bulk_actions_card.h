#pragma once

#include "platform/scope_follower.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class StoragePageState;

// The bulk actions of the list layout's selection: the count with "Clear selection", a
// progress bar while a run goes on, and the actions of the view (Trash: "Restore" alone).
class StorageBulkActionsCard : public QFrame
{
    Q_OBJECT

public:
    // state outlives the card.
    explicit StorageBulkActionsCard(StoragePageState &state, QWidget *parent = nullptr);

    void refresh();

private:
    void refreshStyle();

    StoragePageState &m_state;
    QLabel *m_count = nullptr;
    QPushButton *m_clear = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_favorite = nullptr;
    QPushButton *m_collections = nullptr;
    QPushButton *m_lifecycle = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_restore = nullptr;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { refresh(); }, [this] { refreshStyle(); })};
};
