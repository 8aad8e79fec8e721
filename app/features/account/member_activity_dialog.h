#pragma once

#include "features/account/member_activity_dialog_state.h"
#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One member's spend this cycle: the total, by day and by model; while loading a progress
// indicator, after a failure its text and Retry. "Close" pops it.
class MemberActivityDialog : public QWidget
{
    Q_OBJECT

public:
    MemberActivityDialog(MemberQuotaMember member,
                         OrgManagementService &service,
                         QWidget *parent = nullptr);

    MemberActivityDialogState &state() const { return *m_state; }
    // The rows shown, "label\tvalue", section titles as lines of their own.
    QStringList shownLines() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    MemberActivityDialogState *m_state = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QStringList m_lines;
    QPushButton *m_close = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
