#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QString>
#include <QWidget>

class ModalSelectField;
class PullToRefresh;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TavviScrollMemory;
class TavviWorkspacePageState;
struct TavviJob;

// The task history of the workspace: its header with the episode filter and the switch for
// earlier production versions, the page's entries of at most 30 jobs with their commands, and
// the pager. One scrolling list, remembered as "tavvi-task-scroll"; pulling it down (or F5)
// refreshes the workspace.
class TavviTaskHistory : public QWidget
{
    Q_OBJECT

public:
    TavviTaskHistory(TavviWorkspacePageState &state,
                     TavviScrollMemory &memory,
                     QWidget *parent = nullptr);

    PullToRefresh *pull() const { return m_pull; }
    QLabel *pagerText() const { return m_pagerText; }

    // Builds the view from the state; nothing while the history is closed.
    void refresh();

private:
    QWidget *entryOf(const TavviJob &job);
    // What the entries show: they are made again only when it changes.
    QString signature(const QList<TavviJob> &jobs) const;

    TavviWorkspacePageState &m_state;
    PullToRefresh *m_pull = nullptr;
    QLabel *m_title = nullptr;
    ModalSelectField *m_episode = nullptr;
    QCheckBox *m_allVersions = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_entries = nullptr;
    QVBoxLayout *m_entryColumn = nullptr;
    QString m_signature;
    QWidget *m_pager = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_pagerText = nullptr;
    QPushButton *m_next = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               m_signature.clear();
                               refresh();
                           })};
};
