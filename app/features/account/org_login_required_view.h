#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The organisation pages signed out: a centred "Login" button that opens the sign-in page.
class OrgLoginRequiredView : public QWidget
{
    Q_OBJECT

public:
    explicit OrgLoginRequiredView(std::function<void()> signIn, QWidget *parent = nullptr);

private:
    void refreshTexts();

    QPushButton *m_button = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
