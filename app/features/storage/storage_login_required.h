#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The body of the storage page while nobody is signed in: a notice and the way to sign in.
class StorageLoginRequired : public QWidget
{
    Q_OBJECT

public:
    explicit StorageLoginRequired(std::function<void()> openLogin, QWidget *parent = nullptr);

    QPushButton *loginButton() const { return m_login; }

private:
    void refresh();

    std::function<void()> m_openLogin;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_login = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
