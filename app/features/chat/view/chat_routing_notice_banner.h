#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;

// A full-width notice of how a message was or will be routed: an information icon and,
// beside it, the text in the small body style.
class ChatRoutingNoticeBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ChatRoutingNoticeBanner(QWidget *parent = nullptr);

    // Hidden without a text.
    void setNotice(const std::optional<QString> &notice);
    QString text() const;

private:
    void refreshStyle();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
