#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A failure that fills the page: the message, centred, and "Retry" under it.
class OrgErrorStateView : public QWidget
{
    Q_OBJECT

public:
    explicit OrgErrorStateView(std::function<void()> retry, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;

private:
    void refreshTexts();

    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
