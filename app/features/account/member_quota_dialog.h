#pragma once

#include "features/account/member_quota_dialog_state.h"
#include "platform/scope_follower.h"

#include <QWidget>

class CircularProgressIndicator;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Edits one member's limits, hard caps, frozen state and (in an organisation) tags, and saves
// them through the action it is given; pops true once saved. Cancel pops without a value.
class MemberQuotaDialog : public QWidget
{
    Q_OBJECT

public:
    MemberQuotaDialog(MemberQuotaMember member,
                      bool personal,
                      MemberQuotaDialogState::SaveAction save,
                      QWidget *parent = nullptr);

    MemberQuotaDialogState &state() const { return *m_state; }
    QLineEdit *field(MemberQuotaDialogState::Field field) const;
    QCheckBox *switchFor(MemberQuotaDialogState::Switch which) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *errorLabel() const { return m_error; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    MemberQuotaDialogState *m_state = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_fieldLabels[4] = {};
    QLineEdit *m_fields[4] = {};
    QCheckBox *m_switches[4] = {};
    QWidget *m_explanationBox = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    CircularProgressIndicator *m_saving = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
