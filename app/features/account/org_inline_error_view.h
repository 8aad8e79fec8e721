#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// A failure above content that stays: a card in the error colours with the message and a
// retry button.
class OrgInlineErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit OrgInlineErrorView(std::function<void()> retry, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_mark = nullptr;
    QLabel *m_message = nullptr;
    QToolButton *m_retry = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
