#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;

// The call to action at the foot of a studio card: the label, able to wrap, and an arrow.
class StudioDesktopActionHint : public QWidget
{
    Q_OBJECT

public:
    explicit StudioDesktopActionHint(const QString &label, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

private:
    void refreshStyle();

    QLabel *m_label = nullptr;
    QLabel *m_icon = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
