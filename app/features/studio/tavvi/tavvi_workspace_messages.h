#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TavviWorkspacePageState;

// The banner of workspace messages over the state: the read-only notice, the credits, the
// progress of step-by-step production with its controls, a card for each job that locks the
// episode, and the last failure. Follows the state's changed() and the scopes it sits in.
class TavviWorkspaceMessages : public QWidget
{
    Q_OBJECT

public:
    explicit TavviWorkspaceMessages(TavviWorkspacePageState &state, QWidget *parent = nullptr);

private:
    struct Card
    {
        QString jobId;
        QWidget *frame = nullptr;
        QLabel *label = nullptr;
        QPushButton *recover = nullptr;
    };

    void refresh();
    void refreshCards(bool enabled);

    QPointer<TavviWorkspacePageState> m_state;
    QLabel *m_readOnly = nullptr;
    QLabel *m_credits = nullptr;
    QLabel *m_progress = nullptr;
    QWidget *m_controls = nullptr;
    QPushButton *m_control = nullptr;
    QPushButton *m_reject = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QList<Card> m_cards;
    QLabel *m_error = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
