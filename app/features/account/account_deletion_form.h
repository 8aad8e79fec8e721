#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QWidget>

class AccountDeletionPageState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The request form of the account deletion page: the acknowledgements, the e-mail or the
// provider re-authentication, and the submit button. A view over the page's state.
class AccountDeletionForm : public QWidget
{
    Q_OBJECT

public:
    explicit AccountDeletionForm(AccountDeletionPageState &state, QWidget *parent = nullptr);

    void refresh();

private:
    void setupContent();
    QString languageCode() const;

    AccountDeletionPageState &m_state;
    QLabel *m_title = nullptr;
    QLabel *m_intro = nullptr;
    QList<QCheckBox *> m_acknowledgements;
    QLineEdit *m_email = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLabel *m_emailHelp = nullptr;
    QLabel *m_ssoIntro = nullptr;
    QList<QPushButton *> m_providers;
    QLabel *m_reauthLine = nullptr;
    QPushButton *m_submit = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
